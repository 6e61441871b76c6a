#pragma once

#include "changes/VolatileLines.h"
#include "changes/ui/DiffRows.h"

#include <QByteArray>

// The work a comparison window hands to threads of its own, in two steps so the
// changes show before every line is ready. No widgets: it runs off the GUI thread.
// Lines of `oldText` missing from `newText` are removed, those new in it added.

struct ChangedLines {
    DiffRows rows;  // the changes, each with a few kept lines around it; its highest line is the texts' own
    int added = 0;
    int removed = 0;

    bool identical() const { return added == 0 && removed == 0; }
};

ChangedLines CompareChangedLines(const QByteArray &oldText, const QByteArray &newText,
                                 const VolatileLines &volatileLines);

// Every line of both sides, the changes among them.
DiffRows CompareAllLines(const QByteArray &oldText, const QByteArray &newText, const VolatileLines &volatileLines);
