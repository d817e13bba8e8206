#pragma once

// The one place that knows whether sockets are Winsock or POSIX. Everything above it speaks
// in these few calls, so the connection code reads the same on both.

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace velmora::net::sock {

#ifdef _WIN32
// Winsock answers every call with WSANOTINITIALISED until the process has started it; once is
// enough, and it stays started for the life of the process.
inline bool Startup() {
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
using Handle = SOCKET;
inline constexpr Handle kNone = INVALID_SOCKET;
using PollEntry = WSAPOLLFD;
// Windows has no SIGPIPE; a send on a broken socket just fails.
inline constexpr int kSendFlags = 0;

inline int LastError() {
    return WSAGetLastError();
}
inline void CloseHandle(Handle h) {
    ::closesocket(h);
}
inline void ShutdownBoth(Handle h) {
    ::shutdown(h, SD_BOTH);
}
inline bool SetNonBlocking(Handle h, bool on) {
    u_long mode = on ? 1 : 0;
    return ::ioctlsocket(h, FIONBIO, &mode) == 0;
}
inline bool ConnectPending(int error) {
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}
inline bool Interrupted(int error) {
    return error == WSAEINTR;
}
inline int PollOne(PollEntry& entry, int timeoutMs) {
    return ::WSAPoll(&entry, 1, timeoutMs);
}
inline long SendSome(Handle h, const char* bytes, std::size_t n) {
    const int chunk = n > 0x40000000u ? 0x40000000 : static_cast<int>(n);
    return ::send(h, bytes, chunk, kSendFlags);
}
inline long ReceiveSome(Handle h, char* into, std::size_t capacity) {
    return ::recv(h, into, static_cast<int>(capacity), 0);
}
// Sends what the socket takes now, without waiting; callers wait for room with PollOne. (A
// socket that polled writable takes at least part of the bytes.)
inline long SendSomeNow(Handle h, const char* bytes, std::size_t n) {
    return SendSome(h, bytes, n < 65536 ? n : 65536);
}
inline bool WouldBlock(int error) {
    return error == WSAEWOULDBLOCK;
}
inline Handle OpenStream() {
    Startup();
    return ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}
#else
inline bool Startup() {
    return true;
}
using Handle = int;
inline constexpr Handle kNone = -1;
using PollEntry = pollfd;
// A peer that has gone away must fail the send, not kill the program.
inline constexpr int kSendFlags = MSG_NOSIGNAL;

inline int LastError() {
    return errno;
}
inline void CloseHandle(Handle h) {
    ::close(h);
}
inline void ShutdownBoth(Handle h) {
    ::shutdown(h, SHUT_RDWR);
}
inline bool SetNonBlocking(Handle h, bool on) {
    const int flags = ::fcntl(h, F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    return ::fcntl(h, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}
inline bool ConnectPending(int error) {
    return error == EINPROGRESS || error == EWOULDBLOCK;
}
inline bool Interrupted(int error) {
    return error == EINTR;
}
inline int PollOne(PollEntry& entry, int timeoutMs) {
    return ::poll(&entry, 1, timeoutMs);
}
inline long SendSome(Handle h, const char* bytes, std::size_t n) {
    return static_cast<long>(::send(h, bytes, n, kSendFlags));
}
inline long ReceiveSome(Handle h, char* into, std::size_t capacity) {
    return static_cast<long>(::recv(h, into, capacity, 0));
}
// Sends what the socket takes now, without waiting; callers wait for room with PollOne.
inline long SendSomeNow(Handle h, const char* bytes, std::size_t n) {
    return static_cast<long>(::send(h, bytes, n, kSendFlags | MSG_DONTWAIT));
}
inline bool WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}
inline Handle OpenStream() {
#ifdef SOCK_CLOEXEC
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
#else
    return ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#endif
}
#endif

inline bool SetIntOption(Handle h, int level, int name, int value) {
    return ::setsockopt(h, level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

// The error a non-blocking connect ended with; 0 when it succeeded.
inline int PendingError(Handle h) {
    int error = 0;
#ifdef _WIN32
    int length = sizeof error;
#else
    socklen_t length = sizeof error;
#endif
    if (::getsockopt(h, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) {
        return LastError();
    }
    return error;
}

// An IPv4 address in dotted form as inet_addr reads it, in network byte order. False when the
// text is not an address.
inline bool ParseIpv4(const std::string& host, std::uint32_t& networkOrder) {
    Startup();
    in_addr address{};
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1) {
        networkOrder = address.s_addr;
        return true;
    }
    // inet_addr also takes the short classful forms ("127.1").
    const auto legacy = ::inet_addr(host.c_str());
    if (legacy == INADDR_NONE) {
        return false;
    }
    networkOrder = static_cast<std::uint32_t>(legacy);
    return true;
}

}  // namespace velmora::net::sock
