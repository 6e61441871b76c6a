#pragma once

#include <QChar>
#include <QString>

#include <functional>

class ConfigPane;
class DeviceTextAppender;

// What the pane's terminal needs of one kind of device session (Telnet, SSH).
class DeviceSession {
public:
    using StateChanged = std::function<void()>;

    // "Telnet" or "SSH", as the user's messages name the kind.
    virtual QString kind() const = 0;
    virtual bool isOpen() const = 0;
    // The device shows what it receives, so the pane need not.
    virtual bool deviceEchoes() const = 0;
    // The characters typed since the last line was sent.
    virtual const QString &pendingLine() const = 0;
    // Key handling for one typed character; Enter sends the pending line.
    virtual void MyConfKeyPress(QChar typed) = 0;
    // Ends the session at the user's wish, saying so in a line of the pane.
    virtual void Disconnect() = 0;
    // Ends the session without a word in the pane.
    virtual void Close() = 0;

    // The device as the user typed it in the connect dialog.
    const QString &deviceName() const { return deviceName_; }
    void setDeviceName(const QString &name) { deviceName_ = name.trimmed(); }
    // Called whenever the session opens or ends.
    void onStateChanged(StateChanged handler) { stateChanged_ = std::move(handler); }

protected:
    ~DeviceSession() = default;
    void stateChanged() const
    {
        if (stateChanged_)
            stateChanged_();
    }

private:
    QString deviceName_;
    StateChanged stateChanged_;
};

// Appends a line about the session to the pane, on a line of its own.
void AppendSessionLine(ConfigPane &pane, DeviceTextAppender &output, const QString &line);
