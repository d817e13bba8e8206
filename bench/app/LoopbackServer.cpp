#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "sim/ServerMessages.h"

namespace velmora::bench {

LoopbackListener::LoopbackListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) {
        return;
    }
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    port_ = ntohs(local.sin_port);
}

LoopbackListener::~LoopbackListener() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int LoopbackListener::Accept(int timeoutMs) {
    pollfd entry{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&entry, 1, timeoutMs) <= 0) {
        return -1;
    }
    const int peer = ::accept(fd_, nullptr, nullptr);
    if (peer >= 0) {
        // The panel's messages are small; they must not wait for Nagle on our replies.
        const int on = 1;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return peer;
}

LoopbackPeer::~LoopbackPeer() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool LoopbackPeer::Send(std::string_view bytes) {
    std::lock_guard lock(sendMutex_);
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

int LoopbackPeer::Receive(std::string& into, int timeoutMs) {
    pollfd entry{fd_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, timeoutMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
        return 0;
    }
    if (ready < 0) {
        return -1;
    }
    char buffer[65536];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) {
        return got < 0 && errno == EINTR ? 0 : -1;
    }
    into.append(buffer, static_cast<std::size_t>(got));
    return 1;
}

void LoopbackPeer::Shutdown() {
    ::shutdown(fd_, SHUT_RDWR);
}

PeerReader::PeerReader(LoopbackPeer& peer, Handler onMessage)
    : peer_(peer), onMessage_(std::move(onMessage)), thread_([this] { Run(); }) {}

PeerReader::~PeerReader() {
    stop_.store(true);
    thread_.join();
}

void PeerReader::Run() {
    net::MessageSplitter splitter;
    std::string bytes;
    while (!stop_.load()) {
        bytes.clear();
        const int got = peer_.Receive(bytes, 20);
        if (got < 0) {
            closed_.store(true);
            return;
        }
        if (got == 0) {
            continue;
        }
        const Clock::time_point arrival = Clock::now();
        splitter.Feed(bytes);
        net::IncomingMessage message;
        while (splitter.Next(message)) {
            onMessage_(message, arrival);
        }
    }
}

DiscoveryResponder::DiscoveryResponder(LoopbackListener& listener, int dataPort,
                                       std::string shareFolder)
    : listener_(listener),
      reply_(sim::DiscoveryReply(dataPort, shareFolder)),
      thread_([this] { Run(); }) {}

DiscoveryResponder::~DiscoveryResponder() {
    stop_.store(true);
    thread_.join();
}

void DiscoveryResponder::Run() {
    struct Connection {
        std::unique_ptr<LoopbackPeer> peer;
        bool answered = false;
    };
    std::vector<Connection> connections;
    while (!stop_.load()) {
        const int fd = listener_.Accept(10);
        if (fd >= 0) {
            connections.push_back({std::make_unique<LoopbackPeer>(fd), false});
            accepted_.fetch_add(1);
        }
        for (Connection& c : connections) {
            if (c.answered) {
                continue;
            }
            // Whatever the panel says first (its announcement, or a keep-alive) gets the answer.
            std::string ignored;
            if (c.peer->Receive(ignored, 0) > 0) {
                c.peer->Send(reply_);
                c.answered = true;
                answered_.fetch_add(1);
            }
        }
    }
}

}  // namespace velmora::bench
