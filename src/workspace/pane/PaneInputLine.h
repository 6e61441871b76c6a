#pragma once

#include <QMetaObject>
#include <QString>

class QTextDocument;

// Text shown right after the end of a document without being part of it, as
// an input method shows text being composed: find, save, undo and the
// analysis never see it. It stays after the end while text is added there.
class PaneInputLine {
public:
    explicit PaneInputLine(QTextDocument &document);
    ~PaneInputLine();
    PaneInputLine(const PaneInputLine &) = delete;
    PaneInputLine &operator=(const PaneInputLine &) = delete;

    // Empty shows nothing.
    void show(const QString &text);
    const QString &text() const { return text_; }

private:
    void place();

    QTextDocument &document_;
    QString text_;
    // The number of the block whose layout shows the text, -1 when none: a
    // block handle would dangle once the text is replaced.
    int shownIn_ = -1;
    QMetaObject::Connection edits_;
};
