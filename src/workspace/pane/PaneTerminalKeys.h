#pragma once

#include <QChar>
#include <QString>

// What takes the pane's typing while the pane is a terminal's screen.
class PaneTerminalKeys {
public:
    // One character as a terminal receives it (see TypedCharacters).
    virtual void typed(QChar character) = 0;
    // Text the user pasted, as it came from the clipboard.
    virtual void pasted(const QString &text) = 0;

protected:
    ~PaneTerminalKeys() = default;
};
