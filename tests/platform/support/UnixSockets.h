#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Plain Unix domain sockets at a path, as another process of the user's would make them.
namespace unixsockets {

// None, with a warning saying so, when the path does not fit a socket address (107 bytes).
inline std::optional<sockaddr_un> address(const QString& path)
{
    sockaddr_un address{};
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || std::size_t(bytes.size()) >= sizeof address.sun_path) {
        qWarning("socket path of %lld bytes is too long for a Unix socket (at most %zu): %s",
                 static_cast<long long>(bytes.size()), sizeof address.sun_path - 1, bytes.constData());
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    return address;
}

// A connection to the socket at `path`; -1 when there is none to be had.
inline int connectTo(const QString& path)
{
    const auto to = address(path);
    if (!to)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*to), sizeof *to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A socket bound at `path`, listening when asked, never accepting; -1 on failure.
inline int bindAt(const QString& path, bool listening)
{
    const auto at = address(path);
    if (!at)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*at), sizeof *at) != 0 || (listening && ::listen(fd, 4) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace unixsockets
