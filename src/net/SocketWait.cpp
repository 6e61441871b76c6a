#include "net/SocketWait.h"

#include <poll.h>

#include <algorithm>
#include <climits>

void AwaitSocket(const SocketWait &wait, std::chrono::milliseconds limit, int wakeFd)
{
    if (wait.none())
        return;
    auto bound = limit;
    if (wait.deadline != SocketWait::Clock::time_point::max())
        bound = std::min(bound, std::chrono::ceil<std::chrono::milliseconds>(wait.deadline - SocketWait::Clock::now()));
    short events = 0;
    if (wait.read)
        events |= POLLIN;
    if (wait.write)
        events |= POLLOUT;
    // poll, not select, which cannot watch a descriptor above 1023. With no
    // direction named, the peer is what is awaited.
    pollfd watched[2] = {{wait.fd, events ? events : static_cast<short>(POLLIN), 0}, {wakeFd, POLLIN, 0}};
    ::poll(watched, wakeFd >= 0 ? 2 : 1, static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(bound.count(), 0, INT_MAX)));
}
