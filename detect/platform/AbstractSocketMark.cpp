/*
 * Uses the binding of an abstract Unix socket name as a sign that a program runs. HeldMark keeps
 * the socket open for its lifetime, and isHeld() tests a name by trying to bind it.
 */
#include "platform/AbstractSocketMark.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace pellora::detect {

namespace {

// A socket bound to the name, or -1 (errno tells why).
int bindName(const QByteArray& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The leading zero byte puts the name in the abstract namespace.
    if (name.isEmpty() || size_t(name.size()) + 1 > sizeof(address.sun_path)) {
        errno = EINVAL;
        return -1;
    }
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // In the abstract namespace every byte within the length belongs to the name, so passing the
    // full structure size would bind a different, zero-padded name.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        // close() may change errno, which isHeld() reads afterwards.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

bool AbstractSocketMark::isHeld(const QByteArray& name) const {
    const int fd = bindName(name);
    if (fd >= 0) {
        close(fd);
        return false;
    }
    // Other failures, such as EINVAL for an empty name, count as not held.
    return errno == EADDRINUSE;
}

HeldMark::HeldMark(const QByteArray& name) : fd_(bindName(name)) {}

HeldMark::~HeldMark() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

}  // namespace pellora::detect
