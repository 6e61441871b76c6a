/*
 * Moves a TCP connect through an optional name lookup and the connect itself. The constructors
 * start the first step, advance() goes on once the lookup has answered or the socket reports an
 * outcome, and expireIfDue() turns an overrun deadline into a failure. Both steps share one
 * deadline field, which is set anew for the connect, so a slow lookup takes nothing from the
 * connect's own limit.
 */
#include "net/TcpConnect.h"

#include "net/NetworkError.h"

#include <poll.h>

#include <cerrno>

TcpConnect::TcpConnect(const TypedTarget &typed, uint16_t defaultPort, const Limits &limits)
    : defaultPort_(defaultPort), limits_(limits), typedPort_(typed.port)
{
    if (typed.address) {
        target_ = DeviceTarget{*typed.address, typed.port};
        startConnect();
        return;
    }
    stage_ = Stage::LookingUp;
    deadline_ = SocketWait::Clock::now() + limits_.lookup;
    // A lookup that cannot start leaves the object in the Failed stage instead of throwing, so
    // callers find every NetworkError caught here in failure().
    try {
        lookup_ = std::make_unique<NameLookup>(typed.hostName);
    } catch (const NetworkError &error) {
        fail(Failure::Target, QString::fromLocal8Bit(error.what()));
    }
}

TcpConnect::TcpConnect(const DeviceTarget &target, uint16_t defaultPort, const Limits &limits)
    : defaultPort_(defaultPort), limits_(limits), target_(target), typedPort_(target.port)
{
    startConnect();
}

void TcpConnect::startConnect()
{
    stage_ = Stage::Connecting;
    deadline_ = SocketWait::Clock::now() + limits_.connect;
    try {
        socket_ = StartConnectTcp(target_->address, port());
    } catch (const NetworkError &error) {
        fail(Failure::Connect, QString::fromLocal8Bit(error.what()));
    }
}

void TcpConnect::advance()
{
    if (stage_ == Stage::LookingUp) {
        const auto answer = lookup_->result();
        if (!answer)
            return;
        lookup_.reset();
        if (const QString *refusal = std::get_if<QString>(&*answer)) {
            fail(Failure::Target, *refusal);
            return;
        }
        target_ = DeviceTarget{std::get<Ipv4Address>(*answer), typedPort_};
        startConnect();
    }
    // Deliberately no else: after a lookup, the connect just started is checked in the same call.
    // If starting it failed, the stage is Failed and this block is skipped.
    if (stage_ == Stage::Connecting) {
        // A connect under way has no outcome yet; one that ended turns the socket writable.
        pollfd writable{socket_.fd(), POLLOUT, 0};
        if (::poll(&writable, 1, 0) <= 0)
            return;
        if (const int error = ConnectOutcome(socket_.fd())) {
            fail(Failure::Connect, QString::fromLocal8Bit(SystemErrorText(error).c_str()));
            return;
        }
        stage_ = Stage::Connected;
    }
}

bool TcpConnect::expireIfDue()
{
    if (stage_ != Stage::LookingUp && stage_ != Stage::Connecting)
        return false;
    if (SocketWait::Clock::now() < deadline_)
        return false;
    // The message reads the name from lookup_, so it has to be built before fail() destroys the
    // lookup.
    if (stage_ == Stage::LookingUp)
        fail(Failure::Target, NameLookupGivenUp(lookup_->name(), limits_.lookup));
    else
        fail(Failure::Connect, QString::fromLocal8Bit(SystemErrorText(ETIMEDOUT).c_str()));
    return true;
}

SocketWait TcpConnect::wait() const
{
    switch (stage_) {
    case Stage::LookingUp:
        return {lookup_->readyFd(), true, false, deadline_};
    case Stage::Connecting:
        return {socket_.fd(), false, true, deadline_};
    case Stage::Connected:
    case Stage::Failed:
        break;
    }
    return {};
}

void TcpConnect::fail(Failure failure, const QString &text)
{
    stage_ = Stage::Failed;
    failure_ = failure;
    failureText_ = text;
    // Whichever step failed, its resources go at once, so a failed connect has no socket left for
    // takeSocket().
    lookup_.reset();
    socket_.close();
}
