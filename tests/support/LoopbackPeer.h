#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/CNetConnection.h"
#include "net/NetEvents.h"
#include "net/Socket.h"
#include "support/WaitUntil.h"

namespace velmora::test {

// The server side of a loopback conversation: a listening socket and the one peer it accepted.
class LoopbackServer {
public:
    // Listens on `address`:`port` (0: a free port). ok() is false when that port is taken.
    explicit LoopbackServer(int port = 0, int backlog = 16, const char* address = "127.0.0.1") {
        m_Listen = net::sock::OpenStream();
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, address, &local.sin_addr);
        if (m_Listen == net::sock::kNone ||
            ::bind(m_Listen, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::listen(m_Listen, backlog) != 0) {
            Close(m_Listen);
            return;
        }
        socklen_t length = sizeof local;
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&local), &length);
        m_Port = ntohs(local.sin_port);
    }
    ~LoopbackServer() {
        Close(m_Peer);
        Close(m_Listen);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool ok() const { return m_Listen != net::sock::kNone; }
    int port() const { return m_Port; }

    // Receive buffer of the peers accepted from now on: a small one makes senders block often.
    void SetPeerReceiveBuffer(int bytes) {
        net::sock::SetIntOption(m_Listen, SOL_SOCKET, SO_RCVBUF, bytes);
    }

    // A connection waits in the accept queue.
    bool HasPendingPeer(int timeoutMs = 0) const { return Readable(m_Listen, timeoutMs); }

    // Accepts the next peer (replacing the current one); false on time-out.
    bool Accept(int timeoutMs = 5000) {
        if (!HasPendingPeer(timeoutMs)) {
            return false;
        }
        Close(m_Peer);
#ifdef _WIN32
        m_Peer = ::accept(m_Listen, nullptr, nullptr);
#else
        // Not inherited by the programs a test starts, which would keep the peer open.
        m_Peer = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
#endif
        return m_Peer != net::sock::kNone;
    }

    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const long sent = net::sock::SendSome(m_Peer, bytes.data(), bytes.size());
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Reads until `count` bytes have arrived, the peer closed or `timeoutMs` passed.
    std::string Read(std::size_t count, int timeoutMs = 5000) {
        std::string bytes;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::vector<char> buffer(1 << 16);
        while (bytes.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !Readable(m_Peer, static_cast<int>(left.count()))) {
                break;
            }
            const std::size_t want = std::min(buffer.size(), count - bytes.size());
            const long got = net::sock::ReceiveSome(m_Peer, buffer.data(), want);
            if (got <= 0) {
                break;
            }
            bytes.append(buffer.data(), static_cast<std::size_t>(got));
        }
        return bytes;
    }

    // Bytes that have already arrived, without waiting.
    std::string Available() {
        std::string bytes;
        char buffer[4096];
        while (Readable(m_Peer, 0)) {
            const long got = net::sock::ReceiveSome(m_Peer, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }

    // True when the peer's side ended (end of stream or reset) within `timeoutMs`.
    bool WaitForEnd(int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        char buffer[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !Readable(m_Peer, static_cast<int>(left.count()))) {
                return false;
            }
            if (net::sock::ReceiveSome(m_Peer, buffer, sizeof buffer) <= 0) {
                return true;
            }
        }
    }

private:
    static bool Readable(net::sock::Handle handle, int timeoutMs) {
        net::sock::PollEntry entry{};
        entry.fd = handle;
        entry.events = POLLIN;
        return net::sock::PollOne(entry, timeoutMs) > 0;
    }
    static void Close(net::sock::Handle& handle) {
        if (handle != net::sock::kNone) {
            net::sock::CloseHandle(handle);
            handle = net::sock::kNone;
        }
    }

    net::sock::Handle m_Listen = net::sock::kNone;
    net::sock::Handle m_Peer = net::sock::kNone;
    int m_Port = 0;
};

// What a connection told its owner, in order: posted window messages and direct calls.
class EventLog {
public:
    struct Entry {
        bool posted = false;
        int code = 0;
        std::intptr_t lParam = 0;
        std::string bytes;  // the block taken on a direct NET_RECEIVED
    };

    net::NetNotifyPoster Poster() {
        return [this](std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
            if (message == net::WM_NETEVENT) {
                Add(Entry{true, static_cast<int>(wParam), lParam, {}});
            }
        };
    }

    // Takes every received block out of the connection, as the main window does.
    net::NetEventSink Sink(std::function<void(int, net::CNetConnection&)> also = {}) {
        return [this, also](int code, net::CNetConnection& connection) {
            Entry entry{false, code, 0, {}};
            if (code == net::NET_RECEIVED) {
                connection.TakeReceivedBlock(entry.bytes);
            }
            Add(std::move(entry));
            if (also) {
                also(code, connection);
            }
        };
    }

    int Count(bool posted, int code) const {
        std::lock_guard lock(m_Mutex);
        int count = 0;
        for (const Entry& entry : m_Entries) {
            count += entry.posted == posted && entry.code == code ? 1 : 0;
        }
        return count;
    }

    bool WaitFor(bool posted, int code, int atLeast = 1, int timeoutMs = 5000) {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            int count = 0;
            for (const Entry& entry : m_Entries) {
                count += entry.posted == posted && entry.code == code ? 1 : 0;
            }
            return count >= atLeast;
        });
    }

    std::vector<Entry> Entries() const {
        std::lock_guard lock(m_Mutex);
        return m_Entries;
    }

    // Every received byte in arrival order.
    std::string ReceivedBytes() const {
        std::lock_guard lock(m_Mutex);
        std::string bytes;
        for (const Entry& entry : m_Entries) {
            bytes += entry.bytes;
        }
        return bytes;
    }

private:
    void Add(Entry entry) {
        {
            std::lock_guard lock(m_Mutex);
            m_Entries.push_back(std::move(entry));
        }
        m_Changed.notify_all();
    }

    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<Entry> m_Entries;
};

// Waits that keep a test of the connection fast; the defaults would make every reconnect and
// keep-alive round take seconds.
inline net::NetTimings FastTimings() {
    net::NetTimings timings;
    timings.connectPassDelayMs = 1;
    timings.slowHostPauseMs = 1;
    timings.senderPeriodMs = 1;
    timings.senderPassDelayMs = 1;
    return timings;
}

}  // namespace velmora::test
