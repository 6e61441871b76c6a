#pragma once

#include <QString>

class QTextDocument;

enum class FindDirection { Down, Up };

// Down: the position of the first hit of `text` at or after `from`; Up: of the
// last hit that starts before `from`. -1 when there is none. A whole-word hit
// has no letter or digit right before or after it.
int FindText(const QTextDocument &document, const QString &text, int from, bool matchCase, bool wholeWord,
             FindDirection direction = FindDirection::Down);
