#pragma once

#include <QString>

class QTextDocument;

// The position of the first hit of `text` at or after `from`, or -1. A
// whole-word hit has no letter or digit right before or after it.
int FindText(const QTextDocument &document, const QString &text, int from, bool matchCase, bool wholeWord);
