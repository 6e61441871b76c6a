#pragma once

#include "labrouter/RouterConfiguration.h"

#include <QByteArray>
#include <QByteArrayList>

#include <mutex>

// The lab router's configuration, shared by its sessions: a change made in
// one shows in the next backup.
struct SharedConfiguration {
    // Recursive: a command holds it while it builds the prompt after its answer.
    std::recursive_mutex mutex;
    RouterConfiguration configuration;
};

// One Telnet session with the lab router, without the socket: bytes from the
// client in, bytes for the client out. It asks for a login, echoes what is
// typed (never the password), and takes a few IOS commands: terminal length,
// show running-config and show version (paged by --More-- until "terminal
// length 0"), configure terminal with hostname and interface lines, end,
// exit. Commands may be shortened as IOS allows ("sh run", "conf t").
class RouterSession {
public:
    static const QByteArray Username;
    static const QByteArray Password;

    explicit RouterSession(SharedConfiguration &shared);

    // The option offers, the banner and the first prompt.
    QByteArray start();
    QByteArray receive(const QByteArray &bytes);
    // The session has ended (exit, or too many failed logins): close the connection.
    bool ended() const { return ended_; }

private:
    enum class Mode { Username, Password, Exec, Config, ConfigInterface, More };

    QByteArray takeTelnetCommands(const QByteArray &bytes, QByteArray &answer);
    QByteArray typed(char c);
    QByteArray line(const QByteArray &text);
    QByteArray login(const QByteArray &text);
    QByteArray exec(const QByteArrayList &words);
    QByteArray config(const QByteArrayList &words, const QByteArray &text);
    QByteArray configInterface(const QByteArrayList &words, const QByteArray &text);
    QByteArray page(const QByteArray &text);
    QByteArray more(char c);
    QByteArray prompt() const;

    SharedConfiguration &shared_;
    Mode mode_ = Mode::Username;
    QByteArray line_;
    QByteArray user_;
    QByteArray interface_;
    int failedLogins_ = 0;
    int pageLength_ = 24;
    // What a --More-- holds back.
    QByteArrayList pending_;
    bool ended_ = false;
    // Telnet command bytes split across two reads.
    QByteArray partialCommand_;
    // A CR just ended a line: the LF or NUL after it is part of that line end.
    bool afterCr_ = false;
};
