#include "BusyboxTelnetd.h"

#include "LoopbackListening.h"

#include <stdexcept>

BusyboxTelnetd::BusyboxTelnetd(const QString &loginProgram)
{
    server_.setProgram(QStringLiteral("busybox"));
    // -F keeps telnetd in the foreground, so server_ is the daemon itself and kill() reaches it.
    server_.setArguments({"telnetd", "-F", "-p", "23", "-b", "127.0.0.1", "-l", loginProgram});
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start();
    if (!server_.waitForStarted(10'000))
        throw std::runtime_error("busybox could not be started");
    // A busybox without telnetd ends at once.
    if (AwaitListening(server_, 23) == ServerStart::Listening)
        return;
    // The destructor does not run when the constructor throws, so the process is ended here.
    server_.kill();
    server_.waitForFinished(10'000);
    throw std::runtime_error("busybox telnetd is not listening on 127.0.0.1:23 (does this busybox have telnetd? "
                             "Debian's busybox-static has it)");
}

BusyboxTelnetd::~BusyboxTelnetd()
{
    server_.kill();
    server_.waitForFinished(10'000);
}
