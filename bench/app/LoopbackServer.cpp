/*
 * Serves the measurement's end of a TCP link on 127.0.0.1. A listener binds to a port the system
 * picks and accepts connections. Each peer owns one accepted descriptor. A reader thread polls its
 * peer and splits the bytes into messages stamped with the steady clock. A responder thread
 * accepts discovery connections and sends one reply after each connection's first bytes. The
 * listener or peer an object holds by reference must outlive it, because destruction only sets a
 * stop flag and joins the thread.
 */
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
    m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_Fd < 0) {
        return;
    }
    const int on = 1;
    ::setsockopt(m_Fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The port stays zero so bind picks a free one, and getsockname then reads it back into
    // `local`.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    if (::bind(m_Fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(m_Fd, 8) != 0 ||
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::close(m_Fd);
        // With -1, Ok() is false and Accept returns -1 without polling.
        m_Fd = -1;
        return;
    }
    m_Port = ntohs(local.sin_port);
}

LoopbackListener::~LoopbackListener() {
    if (m_Fd >= 0) {
        ::close(m_Fd);
    }
}

int LoopbackListener::Accept(int timeoutMs) {
    pollfd entry{m_Fd, POLLIN, 0};
    // Both a timeout (0) and a poll error (-1) come out as -1.
    if (m_Fd < 0 || ::poll(&entry, 1, timeoutMs) <= 0) {
        return -1;
    }
    const int peer = ::accept(m_Fd, nullptr, nullptr);
    if (peer >= 0) {
        // The panel's messages are small; they must not wait for Nagle on our replies.
        const int on = 1;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return peer;
}

LoopbackPeer::~LoopbackPeer() {
    if (m_Fd >= 0) {
        ::close(m_Fd);
    }
}

bool LoopbackPeer::Send(std::string_view bytes) {
    std::lock_guard lock(m_SendMutex);
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE.
        const ssize_t sent = ::send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        // A send may take only part of the bytes: 100 bytes sent as 60 then 40 takes two turns.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

int LoopbackPeer::Receive(std::string& into, int timeoutMs) {
    pollfd entry{m_Fd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, timeoutMs);
    // An interrupted poll counts as nothing yet, so the caller simply retries.
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
        return 0;
    }
    if (ready < 0) {
        return -1;
    }
    char buffer[65536];
    const ssize_t got = ::recv(m_Fd, buffer, sizeof buffer, 0);
    // A return of 0 from recv is the peer closing, reported as -1.
    if (got <= 0) {
        return got < 0 && errno == EINTR ? 0 : -1;
    }
    into.append(buffer, static_cast<std::size_t>(got));
    return 1;
}

void LoopbackPeer::Shutdown() {
    ::shutdown(m_Fd, SHUT_RDWR);
}

PeerReader::PeerReader(LoopbackPeer& peer, Handler onMessage)
    : m_Peer(peer), m_OnMessage(std::move(onMessage)), m_Thread([this] { Run(); }) {}

PeerReader::~PeerReader() {
    // Run checks the flag only between receives, so join can wait about one 20 ms poll plus
    // handler time.
    m_Stop.store(true);
    m_Thread.join();
}

void PeerReader::Run() {
    // The splitter persists across receives, so a message split over two reads completes on the
    // second read and takes that read's time.
    net::MessageSplitter splitter;
    std::string bytes;
    while (!m_Stop.load()) {
        bytes.clear();
        const int got = m_Peer.Receive(bytes, 20);
        if (got < 0) {
            m_Closed.store(true);
            return;
        }
        if (got == 0) {
            continue;
        }
        const Clock::time_point arrival = Clock::now();
        splitter.Feed(bytes);
        net::IncomingMessage message;
        while (splitter.Next(message)) {
            m_OnMessage(message, arrival);
        }
    }
}

DiscoveryResponder::DiscoveryResponder(LoopbackListener& listener, int dataPort,
                                       std::string shareFolder)
    : m_Listener(listener),
      m_Reply(sim::DiscoveryReply(dataPort, shareFolder)),
      m_Thread([this] { Run(); }) {}

DiscoveryResponder::~DiscoveryResponder() {
    m_Stop.store(true);
    m_Thread.join();
}

void DiscoveryResponder::Run() {
    struct Connection {
        std::unique_ptr<LoopbackPeer> peer;
        bool answered = false;
    };
    std::vector<Connection> connections;
    while (!m_Stop.load()) {
        const int fd = m_Listener.Accept(10);
        if (fd >= 0) {
            // Peers are never removed, so every accepted descriptor stays open until Run returns.
            connections.push_back({std::make_unique<LoopbackPeer>(fd), false});
            m_Accepted.fetch_add(1);
        }
        for (Connection& c : connections) {
            if (c.answered) {
                continue;
            }
            // Whatever the panel says first (its announcement, or a keep-alive) gets the answer.
            std::string ignored;
            // A zero timeout checks without waiting, and the bytes are discarded. A connection
            // that closed first (-1) is never answered.
            if (c.peer->Receive(ignored, 0) > 0) {
                c.peer->Send(m_Reply);
                c.answered = true;
                m_Answered.fetch_add(1);
            }
        }
    }
}

}  // namespace velmora::bench
