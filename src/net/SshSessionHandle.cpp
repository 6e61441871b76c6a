/*
 * Owns a libssh2 session from its making to its freeing. handshake records in established_ whether
 * the server knows of the session, and end reads that to decide whether to say goodbye before
 * freeing. The destructor and move assignment both go through end, so a session is freed once.
 */
#include "net/SshSessionHandle.h"

#include <libssh2.h>

#include <algorithm>
#include <mutex>
#include <utility>

bool InitSshLibrary()
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> locked(lock);
    return libssh2_init(0) == 0;
}

SshSessionHandle::SshSessionHandle(std::chrono::milliseconds waitLimit) : session_(libssh2_session_init())
{
    if (session_)
        setWaitLimit(waitLimit);
}

SshSessionHandle::~SshSessionHandle()
{
    end();
}

// The source is left null and not established, so its destructor does nothing.
SshSessionHandle::SshSessionHandle(SshSessionHandle &&other) noexcept
    : session_(std::exchange(other.session_, nullptr)), established_(std::exchange(other.established_, false))
{
}

SshSessionHandle &SshSessionHandle::operator=(SshSessionHandle &&other) noexcept
{
    if (this != &other) {
        // The session held so far is ended first; overwritten, it would leak.
        end();
        session_ = std::exchange(other.session_, nullptr);
        established_ = std::exchange(other.established_, false);
    }
    return *this;
}

void SshSessionHandle::setWaitLimit(std::chrono::milliseconds waitLimit)
{
    if (session_)
        libssh2_session_set_timeout(session_, std::max<long>(waitLimit.count(), 1));
}

void SshSessionHandle::setBlocking(bool blocking)
{
    if (session_)
        libssh2_session_set_blocking(session_, blocking ? 1 : 0);
}

int SshSessionHandle::handshake(int socket)
{
    const int result = libssh2_session_handshake(session_, socket);
    // Stays false while a non-blocking handshake returns EAGAIN, so ending it midway sends no
    // goodbye.
    established_ = result == 0;
    return result;
}

SshHostKey SshSessionHandle::hostKey() const
{
    size_t length = 0;
    int type = 0;
    const char *key = libssh2_session_hostkey(session_, &length, &type);
    // The key's memory belongs to the session, so the bytes are copied; without a key the blob is
    // empty.
    return {key ? QByteArray(key, static_cast<qsizetype>(length)) : QByteArray()};
}

void SshSessionHandle::end()
{
    if (!session_)
        return;
    // Before the handshake there is no one to tell, and the socket may not be set.
    if (established_)
        libssh2_session_disconnect_ex(session_, SSH_DISCONNECT_BY_APPLICATION, "Normal Shutdown", "");
    libssh2_session_free(std::exchange(session_, nullptr));
    established_ = false;
}

void SshChannelRelease::operator()(LIBSSH2_CHANNEL *channel) const
{
    libssh2_channel_free(channel);
}
