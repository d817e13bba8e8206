#pragma once

// The server's side of a measurement, in-process on 127.0.0.1: listeners on free ports and
// accepted peers with blocking sends and polled receives, so that arrival times come from the
// same steady clock as the measuring program's own events.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/MessageSplitter.h"

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

// A listening socket on 127.0.0.1 with a port the system chose.
class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool Ok() const { return m_Fd >= 0; }
    int Port() const { return m_Port; }
    // The accepted socket, or -1 when nobody connected within timeoutMs.
    int Accept(int timeoutMs);

private:
    int m_Fd = -1;
    int m_Port = 0;
};

// One accepted connection. Sends are serialised, so a heartbeat and a flood can share it.
class LoopbackPeer {
public:
    explicit LoopbackPeer(int fd) : m_Fd(fd) {}
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    bool Send(std::string_view bytes);
    // Appends what arrives within timeoutMs to `into`. 1: bytes, 0: nothing yet, -1: closed.
    int Receive(std::string& into, int timeoutMs);
    // Ends blocked sends and receives on other threads; the descriptor stays until destruction.
    void Shutdown();

private:
    int m_Fd;
    std::mutex m_SendMutex;
};

// Reads a peer on its own thread and hands every message the panel sent to `onMessage` with
// the time of the receive that completed it. Keep-alives are handed over too.
class PeerReader {
public:
    using Handler = std::function<void(const net::IncomingMessage&, Clock::time_point)>;

    PeerReader(LoopbackPeer& peer, Handler onMessage);
    ~PeerReader();
    PeerReader(const PeerReader&) = delete;
    PeerReader& operator=(const PeerReader&) = delete;

    bool Closed() const { return m_Closed.load(); }

private:
    void Run();

    LoopbackPeer& m_Peer;
    Handler m_OnMessage;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Closed{false};
    std::thread m_Thread;
};

// The discovery port of a fake server: answers the first bytes of every connection with the
// data port, and keeps the connections open until destruction.
class DiscoveryResponder {
public:
    DiscoveryResponder(LoopbackListener& listener, int dataPort, std::string shareFolder);
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    int Accepted() const { return m_Accepted.load(); }
    int Answered() const { return m_Answered.load(); }

private:
    void Run();

    LoopbackListener& m_Listener;
    std::string m_Reply;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Accepted{0};
    std::atomic<int> m_Answered{0};
    std::thread m_Thread;
};

}  // namespace velmora::bench
