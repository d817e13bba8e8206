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
// port are read by the relay thread under `mutex_` when it needs them, so a new plan applies to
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
    int Port() const { return port_; }
    void SetTargetPort(int port);
    // Also restarts the random cuts from the plan's seed.
    void SetPlan(const FaultPlan& plan);

    // What was handed to the sockets; a piece is counted before it is sent.
    std::size_t Connections() const { return connections_.load(); }
    std::size_t BytesToClient() const { return bytesToClient_.load(); }
    std::size_t PiecesToClient() const { return piecesToClient_.load(); }
    std::size_t LargestPieceToClient() const;
    // The size of every piece sent to the client so far, in order.
    std::vector<std::size_t> PieceSizes() const;
    std::size_t BytesToServer() const { return bytesToServer_.load(); }
    std::size_t Cuts() const { return cuts_.load(); }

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

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = -1;

    mutable std::mutex mutex_;
    FaultPlan plan_;
    int targetPort_ = 0;
    std::mt19937 random_;  // only the relay thread draws from it, under mutex_
    std::vector<std::size_t> pieceSizes_;

    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> connections_{0};
    std::atomic<std::size_t> bytesToClient_{0};
    std::atomic<std::size_t> piecesToClient_{0};
    std::atomic<std::size_t> bytesToServer_{0};
    std::atomic<std::size_t> cuts_{0};

    std::vector<std::unique_ptr<Link>> links_;  // only the relay thread touches them
    std::thread thread_;
};

}  // namespace velmora::test
