#pragma once

#include <QtGlobal>

// Lines of a stored text or of the pane: a line ends at CR LF, a lone LF or a
// lone CR; text after the last line end is one more line; a line end at the very
// end adds no empty line; an empty text has no lines. Works on QByteArrayView
// and QStringView alike.

// Position of the first CR or LF at or after `from`, or the text's size.
template <typename View>
qsizetype FindLineEnd(View text, qsizetype from)
{
    const qsizetype size = text.size();
    while (from < size && text[from] != u'\n' && text[from] != u'\r')
        ++from;
    return from;
}

// Number of characters of the line end at `end` (0 at the end of the text).
template <typename View>
qsizetype LineEndLength(View text, qsizetype end)
{
    if (end >= text.size())
        return 0;
    return text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1;
}

// Walks the lines of a text forwards.
template <typename View>
class LineCursor {
public:
    explicit LineCursor(View text) : text_(text), end_(FindLineEnd(text, 0)) {}

    int lineNumber() const { return number_; }
    qsizetype lineStart() const { return start_; }
    qsizetype lineEnd() const { return end_; }
    View line() const { return text_.sliced(start_, end_ - start_); }
    bool onLine() const { return start_ < text_.size(); }

    void nextLine()
    {
        start_ = end_ + LineEndLength(text_, end_);
        end_ = FindLineEnd(text_, start_);
        ++number_;
    }

    // Moves to the line that holds `position`.
    void advanceTo(qsizetype position)
    {
        while (end_ < position)
            nextLine();
    }

    // Moves to line `number`; false when the text has fewer lines.
    bool advanceToLine(int number)
    {
        while (number_ < number && onLine())
            nextLine();
        return number_ == number && onLine();
    }

private:
    View text_;
    qsizetype start_ = 0;
    qsizetype end_ = 0;
    int number_ = 1;
};
