#pragma once

#include "net/SshHostKey.h"

#include <chrono>
#include <memory>

struct _LIBSSH2_SESSION;
struct _LIBSSH2_CHANNEL;
using LIBSSH2_SESSION = _LIBSSH2_SESSION;
using LIBSSH2_CHANNEL = _LIBSSH2_CHANNEL;

// How long any one SSH wait may last before it counts as no answer.
constexpr std::chrono::seconds SshWaitLimit{10};

// libssh2_init with no flags; serialised, because the library's global set-up
// is not safe to run from two threads at once. Whether it succeeded.
bool InitSshLibrary();

// A libssh2 session on a socket the caller owns and keeps open for as long
// as the session lives. Ending it tells the server ("Normal Shutdown") when
// the handshake was done, then frees it.
class SshSessionHandle {
public:
    // A new session whose blocking calls each give up after `waitLimit`; null
    // (see isNull) when the library cannot make one.
    explicit SshSessionHandle(std::chrono::milliseconds waitLimit = SshWaitLimit);
    ~SshSessionHandle();
    SshSessionHandle(SshSessionHandle &&other) noexcept;
    SshSessionHandle &operator=(SshSessionHandle &&other) noexcept;

    bool isNull() const { return session_ == nullptr; }
    // The handshake is done: the device is told when the session ends.
    bool established() const { return established_; }
    LIBSSH2_SESSION *get() const { return session_; }

    // How long each later blocking call may wait in all; at least a
    // millisecond, as libssh2 reads zero as no limit at all.
    void setWaitLimit(std::chrono::milliseconds waitLimit);
    // Non-blocking calls return LIBSSH2_ERROR_EAGAIN instead of waiting; a
    // session starts blocking.
    void setBlocking(bool blocking);
    // The SSH handshake on the connected socket: 0 once done, else libssh2's
    // error code (LIBSSH2_ERROR_EAGAIN while a non-blocking one goes on).
    int handshake(int socket);
    // The server's host key after the handshake.
    SshHostKey hostKey() const;
    // Ends the session now, as the destructor does.
    void end();

private:
    LIBSSH2_SESSION *session_ = nullptr;
    bool established_ = false;
};

struct SshChannelRelease {
    void operator()(LIBSSH2_CHANNEL *channel) const;
};
// A channel, closed and freed when it goes; release it before its session.
using SshChannelHandle = std::unique_ptr<LIBSSH2_CHANNEL, SshChannelRelease>;
