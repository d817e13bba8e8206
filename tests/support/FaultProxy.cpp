/*
 * Relays TCP between a test's client and a loopback target port, and on the way from the server to
 * the client it cuts, delays, holds or truncates the bytes according to a FaultPlan. The
 * constructor opens the wake pipe and the listening socket, then starts Run on its own thread. Run
 * polls the pipe, the listener and both sockets of each Link. Server bytes pass through
 * ReadServer, Enqueue and SendDue; client bytes go straight on through ReadClient. The plan,
 * target port, random engine and piece sizes are shared under m_Mutex, the counters are atomics,
 * and the links belong to the relay thread alone.
 */
#include "support/FaultProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace velmora::test {
namespace {

using Clock = std::chrono::steady_clock;

// One recv reads at most this much, so a block taken without coalescing is at most 64 KiB.
constexpr std::size_t kReadSize = 65536;
// The relay wakes at least this often even when nothing is due.
constexpr int kIdlePollMs = 1000;

// Nonblocking, so that a recv on one link never stalls the relay; SendAll handles the EAGAIN this
// causes.
void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

// Every send goes out as it is, not held back to be joined with the next one.
void SetNoDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Port 0 lets bind pick a free port, which the constructor then reads back with getsockname.
sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The connect blocks; Accept makes the socket nonblocking only after it succeeds.
int ConnectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const sockaddr_in address = Loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// EINTR is retried in the same way as a full or empty buffer.
bool WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// Example: 2.3 ms left is 2300 us, and (2300 + 999) / 1000 gives 3 ms; a time already past gives
// 0, so poll returns at once.
int MsUntil(Clock::time_point when, Clock::time_point now) {
    if (when <= now) {
        return 0;
    }
    // Rounded up, so that the relay does not wake just before a piece is due and spin.
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(when - now).count();
    return static_cast<int>(std::min<long long>((us + 999) / 1000, kIdlePollMs));
}

}  // namespace

// One relayed connection; only the relay thread touches it.
struct FaultProxy::Link {
    int client = -1;
    int server = -1;
    std::string held;  // coalesced bytes not yet cut into pieces
    // Time of the last server read while coalescing; the quiet time is measured from it.
    Clock::time_point lastArrival;
    std::deque<std::string> pending;  // pieces still to send to the client
    // Earliest time the next piece may go; Accept sets it to now, so the first piece is not
    // delayed.
    Clock::time_point nextDue;
    // Compared with cutAfterBytes in SendDue.
    std::size_t forwarded = 0;  // bytes sent to the client
    bool closed = false;

    // Idempotent, so a link closed in ReadServer or SendDue is not closed again by Run or on exit.
    void Close() {
        if (closed) {
            return;
        }
        closed = true;
        ::close(client);
        ::close(server);
    }
};

FaultProxy::FaultProxy(int targetPort, const FaultPlan& plan)
    : m_Plan(plan), m_TargetPort(targetPort), m_Random(plan.seed) {
    // On any failure here the constructor returns with m_Port still -1 and no thread started; the
    // destructor skips fds that are still -1.
    if (::pipe2(m_WakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_ListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (m_ListenFd < 0 ||
        ::bind(m_ListenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_ListenFd, 8) != 0 ||
        ::getsockname(m_ListenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    m_Port = ntohs(address.sin_port);
    // Started last, once every field the thread reads has been set.
    m_Thread = std::thread(&FaultProxy::Run, this);
}

FaultProxy::~FaultProxy() {
    // The byte on the pipe wakes a poll in Run or SendAll at once, instead of only after its
    // time-out.
    m_Stop.store(true);
    if (m_WakeFds[1] >= 0) {
        const char byte = 'x';
        [[maybe_unused]] const ssize_t n = ::write(m_WakeFds[1], &byte, 1);
    }
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
    // Closed only after the join, so the relay thread never uses a closed descriptor.
    for (int fd : {m_ListenFd, m_WakeFds[0], m_WakeFds[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void FaultProxy::SetTargetPort(int port) {
    std::lock_guard lock(m_Mutex);
    m_TargetPort = port;
}

void FaultProxy::SetPlan(const FaultPlan& plan) {
    std::lock_guard lock(m_Mutex);
    m_Plan = plan;
    m_Random.seed(plan.seed);
}

std::size_t FaultProxy::LargestPieceToClient() const {
    std::lock_guard lock(m_Mutex);
    // 0 when no piece was sent yet.
    return m_PieceSizes.empty() ? 0 : *std::max_element(m_PieceSizes.begin(), m_PieceSizes.end());
}

std::vector<std::size_t> FaultProxy::PieceSizes() const {
    std::lock_guard lock(m_Mutex);
    return m_PieceSizes;
}

FaultPlan FaultProxy::CurrentPlan() const {
    std::lock_guard lock(m_Mutex);
    return m_Plan;
}

void FaultProxy::Run() {
    std::vector<pollfd> fds;
    while (!m_Stop.load()) {
        // A copy, so the lock is not held across poll.
        FaultPlan plan = CurrentPlan();
        const Clock::time_point now = Clock::now();
        // Poll sleeps until the earliest coalesce expiry or due piece, and at most kIdlePollMs.
        int timeout = kIdlePollMs;
        fds.clear();
        fds.push_back({m_WakeFds[0], POLLIN, 0});
        fds.push_back({m_ListenFd, POLLIN, 0});
        for (const auto& link : m_Links) {
            fds.push_back({link->server, POLLIN, 0});
            fds.push_back({link->client, POLLIN, 0});
            if (!link->held.empty() && plan.coalesceQuietMs > 0) {
                timeout = std::min(
                    timeout,
                    MsUntil(link->lastArrival + std::chrono::milliseconds(plan.coalesceQuietMs),
                            now));
            }
            if (!link->pending.empty()) {
                timeout = std::min(timeout, MsUntil(link->nextDue, now));
            }
        }
        // EINTR just starts another round; any other poll error ends the relay and closes every
        // link.
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            break;
        }
        if (m_Stop.load()) {
            break;
        }
        if (fds[1].revents & POLLIN) {
            Accept();
        }
        // A link accepted just now is at the end of the list with no entry in `fds` yet: it is
        // polled next round.
        const std::size_t polled = (fds.size() - 2) / 2;
        for (std::size_t i = 0; i < polled; ++i) {
            Link& link = *m_Links[i];
            // Any revents counts, POLLHUP and POLLERR included, so recv sees the end or the error
            // and the link closes.
            if (!link.closed && fds[2 + 2 * i].revents != 0) {
                ReadServer(link);
            }
            if (!link.closed && fds[3 + 2 * i].revents != 0) {
                ReadClient(link);
            }
        }
        // Read again, since a test may have changed the plan during the poll.
        plan = CurrentPlan();
        const Clock::time_point after = Clock::now();
        for (const auto& link : m_Links) {
            if (link->closed) {
                continue;
            }
            // Held bytes go on after the quiet time, or at once when the plan stopped coalescing.
            if (!link->held.empty() &&
                (plan.coalesceQuietMs <= 0 ||
                 after >= link->lastArrival + std::chrono::milliseconds(plan.coalesceQuietMs))) {
                Enqueue(*link, std::exchange(link->held, {}));
            }
            SendDue(*link, false);
        }
        // Removed only after both loops, so index i still matches its two fds entries while the
        // loops run.
        std::erase_if(m_Links, [](const std::unique_ptr<Link>& link) { return link->closed; });
    }
    for (const auto& link : m_Links) {
        link->Close();
    }
}

void FaultProxy::Accept() {
    const int client = ::accept4(m_ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    int target = 0;
    {
        std::lock_guard lock(m_Mutex);
        target = m_TargetPort;
    }
    // With no target port, or a failed connect, the client is closed at once and is not counted in
    // Connections.
    const int server = target > 0 ? ConnectTo(target) : -1;
    if (server < 0) {
        ::close(client);
        return;
    }
    for (int fd : {client, server}) {
        SetNonBlocking(fd);
        SetNoDelay(fd);
    }
    auto link = std::make_unique<Link>();
    link->client = client;
    link->server = server;
    link->nextDue = Clock::now();
    m_Links.push_back(std::move(link));
    m_Connections.fetch_add(1);
}

void FaultProxy::ReadServer(Link& link) {
    std::string block(kReadSize, '\0');
    const ssize_t n = ::recv(link.server, block.data(), block.size(), 0);
    if (n < 0 && WouldBlock(errno)) {
        return;
    }
    // End of stream or an error: the held and pending bytes are flushed with the gaps ignored, and
    // the link closes only if all of them went out.
    if (n <= 0) {
        // The server is done: what it sent still reaches the client, then the client's side
        // closes too.
        if (!link.held.empty()) {
            Enqueue(link, std::exchange(link.held, {}));
        }
        if (SendDue(link, true)) {
            link.Close();
        }
        return;
    }
    block.resize(static_cast<std::size_t>(n));
    // Run enqueues the held bytes once the quiet time has passed.
    if (CurrentPlan().coalesceQuietMs > 0) {
        link.held += block;
        link.lastArrival = Clock::now();
        return;
    }
    Enqueue(link, std::move(block));
}

void FaultProxy::ReadClient(Link& link) {
    char buffer[kReadSize];
    const ssize_t n = ::recv(link.client, buffer, sizeof buffer, 0);
    if (n < 0 && WouldBlock(errno)) {
        return;
    }
    // Forwarded whole; SendAll may keep the relay thread waiting until the server reads.
    if (n <= 0 || !SendAll(link.server, buffer, static_cast<std::size_t>(n))) {
        link.Close();
        return;
    }
    m_BytesToServer.fetch_add(static_cast<std::size_t>(n));
}

// The plan fields are checked in order: pieceBytes, then pieceCount, then randomPieceMax. An empty
// block queues nothing.
void FaultProxy::Enqueue(Link& link, std::string block) {
    const FaultPlan plan = CurrentPlan();
    std::size_t at = 0;
    auto take = [&](std::size_t length) {
        length = std::min(length, block.size() - at);
        link.pending.push_back(block.substr(at, length));
        at += length;
    };
    if (plan.pieceBytes > 0) {
        while (at < block.size()) {
            take(plan.pieceBytes);
        }
    } else if (plan.pieceCount > 0) {
        const std::size_t count = static_cast<std::size_t>(plan.pieceCount);
        for (std::size_t i = 0; i < count && at < block.size(); ++i) {
            // Example: 10 bytes in 3 pieces gives 4, 3 and 3, since only i < 10 % 3 gets the extra
            // byte. For 2 bytes in 5 pieces the loop stops after two pieces of 1 byte.
            take(block.size() / count + (i < block.size() % count ? 1 : 0));
        }
    } else if (plan.randomPieceMax > 0) {
        // Locked because SetPlan may reseed m_Random from another thread.
        std::lock_guard lock(m_Mutex);
        std::uniform_int_distribution<std::size_t> size(1, plan.randomPieceMax);
        while (at < block.size()) {
            take(size(m_Random));
        }
    } else if (!block.empty()) {
        link.pending.push_back(std::move(block));
    }
}

bool FaultProxy::SendDue(Link& link, bool ignoreGaps) {
    const FaultPlan plan = CurrentPlan();
    while (!link.pending.empty() && !link.closed) {
        // Returning true here means the link is still open and pieces are still waiting.
        if (!ignoreGaps && Clock::now() < link.nextDue) {
            return true;
        }
        std::string piece = std::move(link.pending.front());
        link.pending.pop_front();
        // Example: with cutAfterBytes 100, forwarded 90 and a 20-byte piece, 10 bytes are sent and
        // then both sockets close.
        const bool cut =
            plan.cutAfterBytes > 0 && link.forwarded + piece.size() >= plan.cutAfterBytes;
        if (cut) {
            piece.resize(plan.cutAfterBytes - link.forwarded);
        }
        // Counted before the send, so that a test that has read the piece sees it counted.
        link.forwarded += piece.size();
        m_BytesToClient.fetch_add(piece.size());
        m_PiecesToClient.fetch_add(1);
        {
            std::lock_guard lock(m_Mutex);
            m_PieceSizes.push_back(piece.size());
        }
        if (cut) {
            m_Cuts.fetch_add(1);
        }
        if (!SendAll(link.client, piece.data(), piece.size())) {
            link.Close();
            return false;
        }
        if (cut) {
            link.Close();
            return false;
        }
        // The gap is applied after each piece; with pieceGapMs 0 the whole queue goes out in one
        // pass.
        link.nextDue = Clock::now() + std::chrono::milliseconds(plan.pieceGapMs);
    }
    return !link.closed;
}

bool FaultProxy::SendAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && WouldBlock(errno)) {
            // The peer is slow to read: wait for room, but not past a stop.
            pollfd wait[2] = {{fd, POLLOUT, 0}, {m_WakeFds[0], POLLIN, 0}};
            ::poll(wait, 2, 100);
            if (m_Stop.load()) {
                return false;
            }
            continue;
        }
        // A send that returns 0, or fails with any other error, ends the transfer.
        return false;
    }
    return true;
}

}  // namespace velmora::test
