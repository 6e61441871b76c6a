#pragma once

#include <QObject>

#include <initializer_list>
#include <vector>

class QLineEdit;

// Empties line edits whenever the user enters them (click, Tab, shortcut), but
// not when the focus merely comes back to one with its window or after a
// context menu. The first focus after the dialog appears counts as entering.
class ClearOnFocusEntry : public QObject {
public:
    ClearOnFocusEntry(std::initializer_list<QLineEdit *> fields, QObject *parent);

    // Call from the dialog's showEvent.
    void dialogShown() { awaitingFirstFocus_ = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<QLineEdit *> fields_;
    bool awaitingFirstFocus_ = false;
};
