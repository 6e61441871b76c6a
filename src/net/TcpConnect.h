#pragma once

#include "net/DeviceTarget.h"
#include "net/NameLookup.h"
#include "net/SocketWait.h"
#include "net/TcpConnection.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// Connecting to a target as typed, the name lookup included, without ever
// waiting: each advance does what can be done now, and wait() says what the
// next one waits for. Whoever drives it waits: a run's thread with poll, a
// window's event loop with socket notifiers.
class TcpConnect {
public:
    enum class Stage { LookingUp, Connecting, Connected, Failed };
    enum class Failure { None, Target, Connect };

    struct Limits {
        std::chrono::milliseconds lookup = TargetLookupLimit;
        std::chrono::milliseconds connect{10'000};
    };

    // Starts with the lookup of a host name, or at once with the connect.
    TcpConnect(const TypedTarget &typed, uint16_t defaultPort, const Limits &limits);
    TcpConnect(const DeviceTarget &target, uint16_t defaultPort, const Limits &limits);

    // Goes on as far as it can without waiting.
    void advance();
    // Gives the current step up, as failed, once its deadline has passed;
    // whether it did.
    bool expireIfDue();

    Stage stage() const { return stage_; }
    SocketWait wait() const;
    // Known once the lookup is done.
    const std::optional<DeviceTarget> &target() const { return target_; }
    uint16_t port() const { return target_ ? target_->portOr(defaultPort_) : defaultPort_; }
    Failure failure() const { return failure_; }
    // Target: why the target is refused ("the host name ... does not
    // resolve: ..."); Connect: the system's description ("Connection refused").
    const QString &failureText() const { return failureText_; }
    // The connected socket, left non-blocking; once Connected.
    SocketHandle takeSocket() { return std::move(socket_); }

private:
    void startConnect();
    void fail(Failure failure, const QString &text);

    uint16_t defaultPort_;
    Limits limits_;
    Stage stage_ = Stage::Connecting;
    std::optional<DeviceTarget> target_;
    std::optional<uint16_t> typedPort_;
    std::unique_ptr<NameLookup> lookup_;
    SocketHandle socket_;
    SocketWait::Clock::time_point deadline_;
    Failure failure_ = Failure::None;
    QString failureText_;
};
