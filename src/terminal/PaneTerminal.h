#pragma once

#include "terminal/DeviceSession.h"
#include "workspace/pane/DeviceTextAppender.h"
#include "workspace/pane/PaneTerminalKeys.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class ConfigPane;

// The pane as the screen of the device sessions: while one is open the pane
// takes no edits of its own, and what is typed or pasted goes, as a line at
// the end of the text, to every open session. The line shows once: as typed
// until it is sent, then as the device echoes it (or as typed when the device
// does not echo); after a password prompt as stars, and never in the text.
// Once the sessions have ended the pane stays their record until its text is
// replaced; replacing it ends any session still open.
class PaneTerminal : public QObject, public PaneTerminalKeys {
    Q_OBJECT
public:
    using StatusLine = std::function<void(const QString &text)>;

    // Sessions in the order they get each character. `showStatus` shows a
    // short note where the user looks, not in the pane.
    PaneTerminal(ConfigPane &pane, std::vector<DeviceSession *> sessions, StatusLine showStatus);
    ~PaneTerminal() override;

    // Before the pane's text is replaced: asks for each open session
    // "Disconnect the KIND session to DEVICE?" and disconnects it on Yes;
    // false as soon as one answer is No, which keeps the rest as they are.
    bool AskToDisconnect();
    // Ends every open session, each with its line in the pane.
    void Disconnect();

    void typed(QChar character) override;
    void pasted(const QString &text) override;

signals:
    // Whether any session is open, after each change.
    void openChanged(bool open);

private:
    enum class State { Editor, Live, Ended };

    void sessionStateChanged();
    void replacingText();
    void refuse();
    void type(QChar character);
    bool secretAsked() const;
    QString shownLine() const;
    void showInputLine();
    const DeviceSession *firstOpen() const;

    ConfigPane &pane_;
    const std::vector<DeviceSession *> sessions_;
    const StatusLine showStatus_;
    // What the pane shows itself for a device that does not echo.
    DeviceTextAppender localEcho_;
    State state_ = State::Editor;
    bool wasOpen_ = false;
    // The session the pane showed last, for the notes about it.
    QString lastKind_;
    QString lastDevice_;
};
