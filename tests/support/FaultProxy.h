#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

// What the proxy does to the bytes going from the server to the client (the panel). The other
// direction is always forwarded as it is read.
struct FaultPlan {
    // How a block is cut into pieces, each forwarded in its own send. A block is what one read
    // from the server returned, or with coalescing everything that was held. At most one of the
    // three is set; none forwards each block whole.
    std::size_t pieceBytes = 0;      // pieces of this many bytes (the last one shorter)
    int pieceCount = 0;              // this many pieces of nearly equal size
    std::size_t randomPieceMax = 0;  // pieces of 1 to this many bytes, drawn from `seed`
    std::uint32_t seed = 1;
    int pieceGapMs = 0;  // at least this long between two pieces
    // Above 0: bytes from the server are held until none arrived for this long, then forwarded
    // as one block.
    int coalesceQuietMs = 0;
    // Above 0: once this many bytes went to the client on one connection, both of its sides are
    // closed (the rest of the piece is dropped).
    std::size_t cutAfterBytes = 0;
};

// A TCP relay on a free loopback port to a loopback target port, with faults of a real network
// on the way from the server to the client. Each accepted connection gets its own connection to
// the target. The relay runs in its own thread, so a test's thread may block meanwhile; it stops
// and closes every socket when destroyed.
//
// Thread rules: the public functions may be called from any thread; the plan and the target
// port are read by the relay thread under `m_Mutex` when it needs them, so a new plan applies to
// bytes read from then on.
class FaultProxy {
public:
    // `targetPort` 0: set it later with SetTargetPort; a connection accepted before that is
    // closed at once.
    explicit FaultProxy(int targetPort = 0, const FaultPlan& plan = {});
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // The listening port; -1 when no port could be opened.
    int Port() const { return m_Port; }
    void SetTargetPort(int port);
    // Also restarts the random cuts from the plan's seed.
    void SetPlan(const FaultPlan& plan);

    // What was handed to the sockets; a piece is counted before it is sent.
    std::size_t Connections() const { return m_Connections.load(); }
    std::size_t BytesToClient() const { return m_BytesToClient.load(); }
    std::size_t PiecesToClient() const { return m_PiecesToClient.load(); }
    std::size_t LargestPieceToClient() const;
    // The size of every piece sent to the client so far, in order.
    std::vector<std::size_t> PieceSizes() const;
    std::size_t BytesToServer() const { return m_BytesToServer.load(); }
    std::size_t Cuts() const { return m_Cuts.load(); }

private:
    struct Link;

    void Run();
    void Accept();
    void ReadServer(Link& link);
    void ReadClient(Link& link);
    void Enqueue(Link& link, std::string block);
    // Sends the pieces that are due; false when the link closed.
    bool SendDue(Link& link, bool ignoreGaps);
    // Every byte, waiting while the peer is slow; false on an error or a stop.
    bool SendAll(int fd, const char* bytes, std::size_t length);
    FaultPlan CurrentPlan() const;

    int m_ListenFd = -1;
    int m_WakeFds[2] = {-1, -1};
    int m_Port = -1;

    mutable std::mutex m_Mutex;
    FaultPlan m_Plan;
    int m_TargetPort = 0;
    std::mt19937 m_Random;  // only the relay thread draws from it, under m_Mutex
    std::vector<std::size_t> m_PieceSizes;

    std::atomic<bool> m_Stop{false};
    std::atomic<std::size_t> m_Connections{0};
    std::atomic<std::size_t> m_BytesToClient{0};
    std::atomic<std::size_t> m_PiecesToClient{0};
    std::atomic<std::size_t> m_BytesToServer{0};
    std::atomic<std::size_t> m_Cuts{0};

    std::vector<std::unique_ptr<Link>> m_Links;  // only the relay thread touches them
    std::thread m_Thread;
};

}  // namespace velmora::test
