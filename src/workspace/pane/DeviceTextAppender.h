#pragma once

#include <QMetaObject>
#include <QString>
#include <QTextCursor>

class ConfigPane;

// What one device connection sends, shown in the pane as a terminal shows it:
// the old text followed by each block unchanged except line ends, a "\r" that
// ends one block and a "\n" that starts the next making one line break. Each
// block drops the highlighting and the line mark and leaves the caret at the
// end; it costs in proportion to the block. Blocks are applied as given:
// coalescing blocks that arrive close together is the caller's choice.
class DeviceTextAppender {
public:
    explicit DeviceTextAppender(ConfigPane &pane);
    ~DeviceTextAppender();
    DeviceTextAppender(const DeviceTextAppender &) = delete;
    DeviceTextAppender &operator=(const DeviceTextAppender &) = delete;

    void append(const QString &block);

private:
    ConfigPane &pane_;
    QTextCursor end_;
    // The text ends in the line break of a "\r" that ended the last block, and
    // nothing else has changed the text since.
    bool endsInCrLineBreak_ = false;
    bool appending_ = false;
    QMetaObject::Connection otherEdits_;
};
