#pragma once

#include "net/Ipv4Address.h"
#include "net/KnownHosts.h"
#include "net/SshSessionHandle.h"
#include "net/TcpConnection.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <functional>

class ConfigPane;

// The configuration pane as an SSH terminal: a password login, a pseudo-
// terminal and a shell, the login output in the pane; then each typed line is
// sent on Enter and the device's answer read into the pane. Everything runs on
// the GUI thread and every wait is bounded by SshWaitLimit.
class SshTerminal {
public:
    // Asked about a host key never seen for the address; true keeps it and goes on.
    using NewHostKeyQuestion = std::function<bool(const QByteArray &address, const SshHostKey &key)>;

    SshTerminal(ConfigPane &pane, KnownHosts knownHosts, NewHostKeyQuestion acceptNewHostKey);

    // Logs in and reads the login output into the pane; whether the terminal
    // is now active. A failure shows its message, releases what this attempt
    // made and leaves the terminal inactive; the previous connection is closed
    // once the new one starts to be made.
    bool Connect(Ipv4Address address, const QByteArray &user, const QByteArray &password);
    bool isActive() const { return SshChannel != nullptr; }
    // The pane's typed-character handler; runs before the pane inserts the character.
    void MyConfKeyPress(QChar typed);

    // The characters typed since the last line was sent.
    const QString &SshLine() const { return line_; }

private:
    bool connectSteps(Ipv4Address address, const QByteArray &user, const QByteArray &password);
    bool hostKeyAccepted(const QByteArray &address);
    void loginRead();
    void sendLine();
    void write(const QByteArray &bytes);
    // At most `limit` bytes; empty at the end of the stream, on an error or
    // when nothing came within SshWaitLimit.
    QByteArray read(int limit);
    void appendToPane(const QByteArray &bytes);
    void close();

    ConfigPane &pane_;
    KnownHosts knownHosts_;
    NewHostKeyQuestion acceptNewHostKey_;
    QString line_;
    // A character split between two reads is decoded whole; new for each connection.
    QStringDecoder decoder_;
    // Declared so that they go channel first, then session, then socket.
    SocketHandle SshSocket;
    SshSessionHandle SshSession;
    SshChannelHandle SshChannel;
};
