#pragma once

#include <QProcess>

// busybox telnetd serving /bin/sh on 127.0.0.1:23 while alive: a real Telnet
// server. Needs the private network namespace and a busybox with telnetd
// (Debian's busybox-static).
class BusyboxTelnetd {
public:
    // Throws std::runtime_error when the server does not start listening.
    BusyboxTelnetd();
    ~BusyboxTelnetd();
    BusyboxTelnetd(const BusyboxTelnetd &) = delete;
    BusyboxTelnetd &operator=(const BusyboxTelnetd &) = delete;

private:
    QProcess server_;
};
