/*
 * Keeps one TCP client connection to a host, trying a range of ports. Open stores the target and
 * starts two CMyThread workers. The loop worker's ConnectPass dials each port with a non-blocking
 * connect; on success it starts a send thread and stays in ReceiveLoop until the link ends. The
 * keep-alive worker sends a text when nothing went out for a period. Outgoing text passes through
 * a queue that SendLoop drains. Incoming bytes pass through m_Assembler, and each finished message
 * reaches the event sink through HandOver. m_State holds 0 closed, 2 connecting, 1 connected.
 */
#include "net/CNetConnection.h"

#include <chrono>
#include <string>
#include <utility>

#include "net/Socket.h"
#include "platform/Log.h"
#include "platform/Tick.h"

namespace velmora::net {
namespace {

constexpr std::intptr_t kNoSocket = -1;
// How often a pending connect looks at the stop request.
constexpr int kConnectSliceMs = 20;
// How long one idle receive wait lasts before the loop looks at m_State again.
constexpr int kReceiveSliceMs = 50;
// The connect pass of this host pauses longer after every pass.
constexpr const char* kSlowHost = "127.0.0.6";
// A connect given up because a stop or a Close came first.
constexpr int kConnectAbandoned = -1;

sock::Handle ToHandle(std::intptr_t socket) {
    return static_cast<sock::Handle>(socket);
}

std::intptr_t FromHandle(sock::Handle handle) {
    return handle == sock::kNone ? kNoSocket : static_cast<std::intptr_t>(handle);
}

// A failure that left no error code must still read as failure, since 0 means success to the
// callers of Connect.
int ErrorOrFallback(int error) {
    return error != 0 ? error : kConnectAbandoned;
}

}  // namespace

CNetConnection::CNetConnection() {
    // Post sends the address of m_EventTag with each notification; the tag points back to this
    // connection.
    m_EventTag.connection = this;
    // Starting the last-send time now puts the first keep-alive one full period away.
    m_LastSendTime.store(platform::TickMs());
}

CNetConnection::~CNetConnection() {
    // Holding the open mutex keeps an Open from restarting workers during teardown. Setting
    // m_Closing under the target mutex makes every later Post a no-op.
    std::lock_guard open(m_OpenMutex);
    {
        std::lock_guard targets(m_TargetMutex);
        m_Closing.store(true);
    }
    // Close and StopWorkers end and join the workers, and StopSender joins the send thread, all
    // before the descriptor is closed. No thread is then left using a closed handle.
    Close();
    StopWorkers();
    StopSender();
    ReleaseSocket();
}

void CNetConnection::SetEventSink(NetEventSink sink) {
    // The shared pointer lets HandOver copy the sink under the lock and call it outside, so a
    // replacement meanwhile cannot destroy a function that is running.
    auto shared = std::make_shared<const NetEventSink>(std::move(sink));
    std::lock_guard targets(m_TargetMutex);
    m_Sink = std::move(shared);
}

void CNetConnection::SetNotifyTarget(NetNotifyPoster notify) {
    std::lock_guard targets(m_TargetMutex);
    m_Notify = std::move(notify);
}

void CNetConnection::SetKeepAliveText(std::string text) {
    std::lock_guard settings(m_SettingsMutex);
    m_KeepAliveText = std::move(text);
}

std::string CNetConnection::KeepAliveText() const {
    std::lock_guard settings(m_SettingsMutex);
    return m_KeepAliveText;
}

std::string CNetConnection::Host() const {
    std::lock_guard settings(m_SettingsMutex);
    return m_Host;
}

void CNetConnection::PauseReceiving(int ms) {
    // On the loop worker the pause goes through SleepMs, so a stop request cuts it short.
    if (m_LoopThread.IsCurrent()) {
        m_LoopThread.SleepMs(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void CNetConnection::SetTimings(const NetTimings& timings) {
    std::lock_guard settings(m_SettingsMutex);
    m_Timings = timings;
}

NetTimings CNetConnection::Timings() const {
    std::lock_guard settings(m_SettingsMutex);
    return m_Timings;
}

void CNetConnection::Open(const std::string& host, int port, int keepAlivePeriodMs,
                          NetNotifyPoster notify) {
    std::lock_guard open(m_OpenMutex);
    SetNotifyTarget(std::move(notify));
    // Everything is torn down first, so a repeated Open reconnects from scratch.
    Close();
    StopWorkers();
    StopSender();
    // Every thread that used the descriptor is joined.
    ReleaseSocket();
    {
        std::lock_guard settings(m_SettingsMutex);
        m_Host = host;
    }
    m_Port.store(port);
    m_KeepAlivePeriodMs.store(keepAlivePeriodMs);
    // A host without a dot is stored but never dialled; the workers stay stopped.
    if (host.find('.') == std::string::npos) {
        return;
    }
    m_LoopThread.SetPeriodMs(m_LoopPeriodMs.load());
    if (m_LoopThread.State() == CMyThread::kIdle) {
        m_LoopThread.Start([this](CMyThread& thread) { ConnectPass(thread); }, this);
    }
    // The first pass starts at once instead of one period later.
    m_LoopThread.Wake();
    // A keep-alive period of 0 or below leaves the keep-alive worker stopped.
    if (keepAlivePeriodMs > 0) {
        m_SenderThread.SetPeriodMs(Timings().senderPeriodMs);
        if (m_SenderThread.State() == CMyThread::kIdle) {
            m_SenderThread.Start([this](CMyThread& thread) { KeepAlivePass(thread); }, this);
        }
    }
}

void CNetConnection::Close() {
    // State 0 makes Transmit refuse, makes WaitForConnect give up and ends the receive loop at its
    // next idle slice. The shutdown wakes anything waiting on the socket.
    m_State.store(0);
    // This marker keeps NoteActivity from moving the stamp until ReceiveLoop or KeepAlivePass sets
    // a real tick.
    m_LastRecvActivity.store(kNoReceiveLoop);
    ShutdownSocket();
}

LinkState CNetConnection::State() const {
    return static_cast<LinkState>(m_State.load());
}

bool CNetConnection::SendText(std::string_view bytes) {
    if (m_State.load() != 1) {
        return false;
    }
    return Transmit(bytes);
}

bool CNetConnection::Transmit(std::string_view bytes) {
    if (m_State.load() != 1) {
        return false;
    }
    {
        std::lock_guard queue(m_QueueMutex);
        // The flag is checked under the queue mutex, so nothing can be queued after StopSender has
        // emptied the queue.
        if (!m_SenderRunning) {
            return false;
        }
        m_Queue.emplace_back(bytes);
    }
    // Queuing counts as sending for the keep-alive timer, even before the bytes go out.
    m_LastSendTime.store(platform::TickMs());
    m_QueueWake.notify_one();
    return true;
}

void CNetConnection::StartSender(std::intptr_t socket) {
    // A previous send thread is joined first, and whatever it still had queued is dropped and
    // logged.
    StopSender();
    {
        std::lock_guard queue(m_QueueMutex);
        m_Queue.clear();
        m_SenderStop = false;
        m_SenderRunning = true;
    }
    // The thread keeps the descriptor value it was started with rather than reading m_Socket.
    m_SendThread = std::thread([this, socket] { SendLoop(socket); });
}

void CNetConnection::StopSender() {
    std::size_t dropped = 0;
    {
        std::lock_guard queue(m_QueueMutex);
        m_SenderStop = true;
        m_SenderRunning = false;
        dropped = m_Queue.size();
        m_Queue.clear();
    }
    m_QueueWake.notify_all();
    if (m_SendThread.joinable()) {
        // It never waits longer than one poll slice once told to stop.
        m_SendThread.join();
    }
    if (dropped > 0) {
        platform::LogWarning("net", "connection to port " + std::to_string(m_Port.load()) +
                                        " closed; " + std::to_string(dropped) +
                                        " queued message(s) dropped");
    }
}

void CNetConnection::SendLoop(std::intptr_t socket) {
    const int limitMs = Timings().sendLimitMs;
    for (;;) {
        std::string message;
        {
            std::unique_lock queue(m_QueueMutex);
            // A stop wins over a non-empty queue: queued messages are not sent after it.
            m_QueueWake.wait(queue, [this] { return m_SenderStop || !m_Queue.empty(); });
            if (m_SenderStop) {
                return;
            }
            message = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        // A failed send ends this thread. Only a failure not caused by a stop also closes the
        // connection, which then ends the receive loop.
        if (!SendWhole(socket, message, limitMs)) {
            bool stopping = false;
            {
                std::lock_guard queue(m_QueueMutex);
                stopping = m_SenderStop;
            }
            if (!stopping) {
                platform::LogWarning("net", "a message of " + std::to_string(message.size()) +
                                                " bytes could not be sent to port " +
                                                std::to_string(m_Port.load()) +
                                                "; closing the connection");
                Close();
            }
            return;
        }
    }
}

bool CNetConnection::SendWhole(std::intptr_t socket, std::string_view bytes, int limitMs) {
    constexpr int kSliceMs = 50;  // how often a wait for room looks at the stop request
    const std::uint64_t start = platform::TickMs();
    // A partial send is not an error; the rest is sent until every byte is out.
    while (!bytes.empty()) {
        const long sent = sock::SendSomeNow(ToHandle(socket), bytes.data(), bytes.size());
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        const int error = sock::LastError();
        if (sent < 0 && sock::Interrupted(error)) {
            continue;
        }
        // A return of 0, or any error other than would-block, fails the whole message.
        if (sent == 0 || !sock::WouldBlock(error)) {
            return false;
        }
        {
            std::lock_guard queue(m_QueueMutex);
            if (m_SenderStop) {
                return false;
            }
        }
        const std::uint64_t now = platform::TickMs();
        // Example: with limitMs 2000 and a peer that reads nothing, the send fails after about 2 s
        // of full buffer. A clock that went backwards never times out.
        if (now >= start && now - start >= static_cast<std::uint64_t>(limitMs)) {
            return false;
        }
        sock::PollEntry entry{};
        entry.fd = ToHandle(socket);
        entry.events = POLLOUT;
        // The poll result is not checked; the send is simply retried after at most one slice.
        sock::PollOne(entry, kSliceMs);
    }
    return true;
}

bool CNetConnection::TakeReceivedBlock(std::string& block, std::uint64_t* rxTime) {
    std::lock_guard rx(m_RxMutex);
    // m_RxLength is nonzero only while HandOverMessage is inside HandOver, so a block can be taken
    // only during a handover.
    if (m_RxLength == 0) {
        return false;
    }
    block.assign(m_RxMessage);
    m_RxMessage = {};
    m_RxLength = 0;
    if (rxTime != nullptr) {
        *rxTime = m_RxTime;
    }
    m_RxTime = 0;
    return true;
}

// Outside a handover this yields an empty message and a time of 0, because HandOverMessage resets
// both afterwards.
std::string_view CNetConnection::ReceivedMessage(std::uint64_t* rxTime) const {
    std::lock_guard rx(m_RxMutex);
    if (rxTime != nullptr) {
        *rxTime = m_RxTime;
    }
    return m_RxMessage;
}

std::size_t CNetConnection::ReceivedLength() const {
    std::lock_guard rx(m_RxMutex);
    return m_RxLength;
}

// Shutting down without closing wakes threads still holding the descriptor value; only
// ReleaseSocket closes the handle.
void CNetConnection::ShutdownSocket() {
    std::lock_guard lock(m_SocketMutex);
    if (m_Socket != kNoSocket) {
        sock::ShutdownBoth(ToHandle(m_Socket));
    }
}

void CNetConnection::ReleaseSocket() {
    std::lock_guard lock(m_SocketMutex);
    if (m_Socket != kNoSocket) {
        sock::ShutdownBoth(ToHandle(m_Socket));
        sock::CloseHandle(ToHandle(m_Socket));
        m_Socket = kNoSocket;
    }
}

// The sender is joined before the descriptor is closed.
void CNetConnection::CloseAndRelease() {
    Close();
    StopSender();
    ReleaseSocket();
}

void CNetConnection::StopWorkers() {
    // The shutdown comes before the joins, so a worker waiting on the socket returns and Stop can
    // join it.
    ShutdownSocket();
    m_LoopThread.Stop();
    m_SenderThread.Stop();
}

void CNetConnection::Post(int code) {
    std::lock_guard targets(m_TargetMutex);
    // Once destruction has begun, or when no target is set, notifications are dropped.
    if (m_Closing.load() || !m_Notify) {
        return;
    }
    m_Notify(WM_NETEVENT, code, reinterpret_cast<std::intptr_t>(&m_EventTag));
}

void CNetConnection::HandOver() {
    // An explicit connected code is delivered as it is. Otherwise the code follows m_State: 1
    // gives received, 0 gives disconnected, and a pending connect (2) delivers nothing.
    int code = m_EventCode.load();
    if (code != NET_CONNECTED) {
        const int state = m_State.load();
        if (state == 1) {
            code = NET_RECEIVED;
        } else if (state == 0) {
            code = NET_DISCONNECTED;
        } else {
            return;
        }
    }
    std::shared_ptr<const NetEventSink> sink;
    {
        std::lock_guard targets(m_TargetMutex);
        // The sink runs without the target lock held, so it may call Post or SetEventSink itself.
        sink = m_Sink;
    }
    if (sink && *sink) {
        (*sink)(code, *this);
    }
}

void CNetConnection::ConnectPass(CMyThread& thread) {
    const NetTimings timings = Timings();
    // A stop during the pass delay skips the pass.
    if (!thread.SleepMs(timings.connectPassDelayMs) || m_Closing.load()) {
        return;
    }
    if (m_State.load() == 0) {
        const int first = m_Port.load();
        const int count = m_PortCount.load();
        bool connected = false;
        // Example: port 5000 with a count of 3 tries 5000, 5001 and 5002, stopping at the first
        // port that connects.
        for (int i = 0; i < count; ++i) {
            if (thread.StopRequested() || m_Closing.load()) {
                break;
            }
            if (Connect(first + i, thread) == 0) {
                connected = true;
                break;
            }
            // Close resets the state to 0, which the next Connect requires.
            Close();
        }
        if (connected) {
            // ReceiveLoop blocks this pass until the link ends. The cleanup after it leaves state
            // 0 and no socket, so a later pass dials again.
            ReceiveLoop();
            Close();
        }
        StopSender();
        ReleaseSocket();
    }
    // This host pauses slowHostPauseMs after every pass, whether or not it connected.
    if (Host() == kSlowHost) {
        thread.SleepMs(timings.slowHostPauseMs);
    }
}

int CNetConnection::Connect(int port, CMyThread& thread) {
    // A connection that is not closed counts as success here without dialling.
    if (m_State.load() != 0) {
        return 0;
    }
    // State 2 marks the pending connect. A Close storing 0 meanwhile makes the compare-exchange
    // below fail.
    m_State.store(2);
    ReleaseSocket();

    const sock::Handle handle = sock::OpenStream();
    if (handle == sock::kNone) {
        const int error = ErrorOrFallback(sock::LastError());
        m_State.store(0);
        return error;
    }
    sock::SetIntOption(handle, SOL_SOCKET, SO_REUSEADDR, 1);
    // Every message goes out in one send; Nagle's algorithm with the server's delayed
    // acknowledgements would hold a fader's next value back by up to 40 ms.
    sock::SetIntOption(handle, IPPROTO_TCP, TCP_NODELAY, 1);
    {
        std::lock_guard lock(m_SocketMutex);
        // The descriptor is published before connecting, so a Close during the wait can shut it
        // down.
        m_Socket = FromHandle(handle);
    }

    // The socket stays non-blocking for its whole life: every receive and send waits in
    // polled slices, so no thread is ever stuck in a call that a Close cannot end. A blocking
    // Winsock send takes the whole buffer before it returns, and its shutdown wakes no recv.
    int error = kConnectAbandoned;
    std::uint32_t address = 0;
    // A port outside 1..65535, a host that ParseIpv4 rejects, or a failure to turn off blocking
    // all leave the error at kConnectAbandoned.
    if (port > 0 && port <= 0xFFFF && sock::ParseIpv4(Host(), address) &&
        sock::SetNonBlocking(handle, true)) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<std::uint16_t>(port));
        target.sin_addr.s_addr = address;
        error = 0;
        if (::connect(handle, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            error = sock::LastError();
            // A non-blocking connect normally reports that it is in progress; WaitForConnect then
            // supplies the result.
            if (sock::ConnectPending(error)) {
                error = WaitForConnect(FromHandle(handle), thread);
            } else {
                error = ErrorOrFallback(error);
            }
        }
    }
    int connecting = 2;
    // A Close while the connect was pending wins: the connection stays closed.
    if (error == 0 && !m_State.compare_exchange_strong(connecting, 1)) {
        error = kConnectAbandoned;
    }
    if (error != 0) {
        // On any failure the descriptor is closed and the state goes back to 0 for the next port.
        ReleaseSocket();
        m_State.store(0);
        return error;
    }
    // The sender starts before the connected event, so a sink that sends at once finds the queue
    // open.
    StartSender(FromHandle(handle));
    // The connected event goes out twice: as a posted notification, and as a direct sink call on
    // this thread through m_EventCode.
    Post(NET_CONNECTED);
    m_EventCode.store(NET_CONNECTED);
    HandOver();
    return 0;
}

int CNetConnection::WaitForConnect(std::intptr_t socket, CMyThread& thread) {
    const std::uint64_t limit = static_cast<std::uint64_t>(Timings().connectLimitMs);
    const std::uint64_t start = platform::TickMs();
    for (;;) {
        // Each slice first checks for a stop, for destruction, and for a Close that moved the
        // state off 2.
        if (thread.StopRequested() || m_Closing.load() || m_State.load() != 2) {
            return kConnectAbandoned;
        }
        sock::PollEntry entry{};
        entry.fd = ToHandle(socket);
        entry.events = POLLOUT;
        const int ready = sock::PollOne(entry, kConnectSliceMs);
        if (ready < 0) {
            const int error = sock::LastError();
            if (sock::Interrupted(error)) {
                continue;
            }
            return ErrorOrFallback(error);
        }
        if (ready > 0) {
            // Writability means the connect finished; the socket's pending error then tells
            // success (0) or the failure.
            return sock::PendingError(ToHandle(socket));
        }
        const std::uint64_t now = platform::TickMs();
        // Example: connectLimitMs 3000 gives up after about 3 s of 20 ms slices.
        if (now >= start && now - start > limit) {
            return kConnectAbandoned;
        }
    }
}

void CNetConnection::ReceiveLoop() {
    m_LastRecvActivity.store(platform::TickMs());
    // A second ReceiveLoop while one runs returns at once; the flag is cleared only at the very
    // end.
    if (m_ReceiveBusy.exchange(true)) {
        return;
    }
    std::intptr_t socket = kNoSocket;
    {
        std::lock_guard lock(m_SocketMutex);
        socket = m_Socket;
    }
    const int discoveryPort = m_DiscoveryPort.load();
    // The discovery port gets BareTags framing; every other port gets Commands framing.
    m_Assembler.Reset(discoveryPort > 0 && m_Port.load() == discoveryPort
                          ? MessageAssembler::Framing::BareTags
                          : MessageAssembler::Framing::Commands);
    // Only this thread closes the descriptor, so it stays valid for the whole loop.
    while (socket != kNoSocket && ReceiveOnce(socket)) {
    }
    // A message cut off by the disconnect is never dispatched: half a panel or half a file
    // would be worse than none.
    if (const std::size_t dropped = m_Assembler.Reset(); dropped > 0) {
        platform::LogWarning("net", "connection to port " + std::to_string(m_Port.load()) +
                                        " ended with " + std::to_string(dropped) +
                                        " bytes of an unfinished message; dropped");
    }
    // The disconnect is posted only after the sender is joined and the descriptor is closed.
    CloseAndRelease();
    Post(NET_DISCONNECTED);
    m_ReceiveBusy.store(false);
}

bool CNetConnection::ReceiveOnce(std::intptr_t socket) {
    // Each message the assembler completes is handed over on this thread.
    const auto sink = [this](std::string_view message, std::uint64_t tick) {
        HandOverMessage(message, tick);
    };
    const auto quietMs = static_cast<std::uint64_t>(Timings().messageQuietMs);
    // A nonzero deadline makes the poll last only until that deadline; if nothing arrives,
    // FlushIfQuiet gets its turn.
    if (const std::uint64_t deadline = m_Assembler.QuietDeadline(quietMs); deadline != 0) {
        const std::uint64_t now = platform::TickMs();
        // Example: a deadline of 1030 at now 1000 polls for 30 ms. A deadline already passed skips
        // the poll, so the flush check runs at once.
        const int waitMs = deadline > now ? static_cast<int>(deadline - now) : 0;
        sock::PollEntry entry{};
        entry.fd = ToHandle(socket);
        entry.events = POLLIN;
        const int ready = waitMs > 0 ? sock::PollOne(entry, waitMs) : 0;
        if (ready < 0 && !sock::Interrupted(sock::LastError())) {
            return false;
        }
        if (ready == 0) {
            m_Assembler.FlushIfQuiet(platform::TickMs(), quietMs, sink);
            return true;
        }
    } else {
        // Never blocked in recv: a Close shuts the socket down, which wakes a waiting recv on
        // Linux but not on Windows. Waiting in slices lets the loop see the Close on both.
        sock::PollEntry entry{};
        entry.fd = ToHandle(socket);
        entry.events = POLLIN;
        const int ready = sock::PollOne(entry, kReceiveSliceMs);
        if (ready < 0 && !sock::Interrupted(sock::LastError())) {
            return false;
        }
        if (ready <= 0) {
            // An idle slice keeps the loop going unless a Close set the state to 0.
            return m_State.load() != 0;
        }
    }
    // Received straight into the assembler: a byte is copied once, by the kernel.
    char* space = m_Assembler.PrepareReceive(kReceiveBufferSize);
    const long received = sock::ReceiveSome(ToHandle(socket), space, kReceiveBufferSize);
    if (received < 0) {
        const int error = sock::LastError();
        // An interrupted call, or no data after all, is an empty turn rather than an end.
        if (sock::Interrupted(error) || sock::WouldBlock(error)) {
            return true;
        }
    }
    // 0 is the peer's orderly close; any other error also ends the loop.
    if (received <= 0) {
        return false;
    }
    const std::uint64_t tick = platform::TickMs();
    NoteActivity(tick);
    // A false result ends the loop, and so the connection.
    if (!m_Assembler.CommitReceive(static_cast<std::size_t>(received), tick, sink)) {
        platform::LogWarning("net", "the server announced a payload larger than " +
                                        std::to_string(MessageAssembler::kMaxPayload) +
                                        " bytes; closing the connection");
        return false;
    }
    return true;
}

void CNetConnection::HandOverMessage(std::string_view message, std::uint64_t firstByteTick) {
    {
        std::lock_guard rx(m_RxMutex);
        // The message is visible to the sink through ReceivedMessage or TakeReceivedBlock, and it
        // is cleared once the sink returns.
        m_RxMessage = message;
        m_RxLength = message.size();
        m_RxTime = firstByteTick;
    }
    m_EventCode.store(NET_RECEIVED);
    HandOver();
    std::lock_guard rx(m_RxMutex);
    m_RxMessage = {};
    m_RxLength = 0;
    m_RxTime = 0;
}

void CNetConnection::NoteActivity(std::uint64_t tick) {
    // The compare-exchange only raises the stamp and never overwrites the marker, so concurrent
    // callers keep the latest tick.
    std::uint64_t last = m_LastRecvActivity.load();
    // A Close meanwhile (all ones) stays: the loop is ending.
    while (last != kNoReceiveLoop && last < tick &&
           !m_LastRecvActivity.compare_exchange_weak(last, tick)) {
    }
}

void CNetConnection::KeepAlivePass(CMyThread& thread) {
    if (!thread.SleepMs(Timings().senderPassDelayMs)) {
        return;
    }
    std::uint64_t noLoop = kNoReceiveLoop;
    // If a Close left the marker, the stamp restarts from now; otherwise it is left alone.
    m_LastRecvActivity.compare_exchange_strong(noLoop, platform::TickMs());

    const int periodMs = m_KeepAlivePeriodMs.load();
    const std::uint64_t now = platform::TickMs();
    const std::uint64_t last = m_LastSendTime.load();
    // Example: with a period of 5000 and a last send at 10000, a keep-alive is due once now passes
    // 15000.
    const bool due =
        periodMs > 0 && now > last && now - last > static_cast<std::uint64_t>(periodMs);
    if (m_State.load() == 1 && due) {
        const std::string text = KeepAliveText();
        // Transmit resets the send time, so the next keep-alive waits another full period.
        Transmit(text.empty() ? std::string_view("e") : std::string_view(text));
    }
}

}  // namespace velmora::net
