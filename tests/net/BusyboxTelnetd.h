#pragma once

#include <QProcess>

// busybox telnetd serving a shell on 127.0.0.1:23 while alive: a real Telnet
// server. Needs the private network namespace and a busybox with telnetd
// (Debian's busybox-static).
class BusyboxTelnetd {
public:
    // Throws std::runtime_error when the server does not start listening.
    // `loginProgram` is what each connection runs: /bin/login asks for an
    // account, which in_private_ssh_host.sh can make.
    explicit BusyboxTelnetd(const QString &loginProgram = QStringLiteral("/bin/sh"));
    ~BusyboxTelnetd();
    BusyboxTelnetd(const BusyboxTelnetd &) = delete;
    BusyboxTelnetd &operator=(const BusyboxTelnetd &) = delete;

private:
    QProcess server_;
};
