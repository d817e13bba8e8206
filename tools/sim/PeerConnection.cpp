/*
 * Wraps one accepted QTcpSocket: incoming bytes go through a MessageSplitter and each message it
 * yields reaches onMessage, while outgoing messages wait in a queue and leave under a small state
 * machine. The phase field, one single-shot timer, the socket's bytesWritten signal and the flush
 * in WritePiece drive it: Pump starts a write, WritePiece sends it in pieces, PieceWritten picks
 * the next phase, and OnTimer steps through the piece gap, the kernel drain and the message gap
 * back to Idle. Once a disconnect or destruction sets the closed flag, Send, Pump and OnTimer do
 * nothing and no further message reaches onMessage.
 */
#include "sim/PeerConnection.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>

#ifdef __linux__
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace velmora::sim {
namespace {

// Polling period of the kernel send queue while draining; with the check limit below, the wait
// after one message ends after about 2500 × 2 ms = 5 s even if the queue never empties.
constexpr int kDrainPollMs = 2;
// Past this the peer is not taking data; the gap starts anyway rather than stall every send.
constexpr int kMaxDrainChecks = 2500;
// Requested kernel send buffer size, 256 × 1024 = 262144 bytes.
constexpr int kSendBufferBytes = 256 * 1024;

}  // namespace

PeerConnection::PeerConnection(QTcpSocket* socket, SendPacing pacing, QObject* parent)
    : QObject(parent), m_Socket(socket), m_Pacing(pacing) {
    // The connection takes ownership, so the socket is deleted with this object.
    m_Socket->setParent(this);
    // No Nagle delay, and room for a whole message so that it goes out in one send.
    m_Socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_Socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBufferBytes);
    // Formatted once, as address:port, and returned unchanged by Peer().
    m_Peer = m_Socket->peerAddress().toString() + ":" + QString::number(m_Socket->peerPort());
    // Single-shot: every phase that needs a later step restarts it explicitly, so at most one step
    // is pending at a time.
    m_Timer.setSingleShot(true);
    connect(&m_Timer, &QTimer::timeout, this, &PeerConnection::OnTimer);
    connect(m_Socket, &QTcpSocket::readyRead, this, &PeerConnection::OnReadyRead);
    connect(m_Socket, &QTcpSocket::bytesWritten, this, &PeerConnection::OnBytesWritten);
    // The closed flag makes this run once; stopping the timer and clearing the queue end any paced
    // send in progress before onClosed is told.
    connect(m_Socket, &QTcpSocket::disconnected, this, [this] {
        if (m_Closed) {
            return;
        }
        m_Closed = true;
        m_Timer.stop();
        m_Queue.clear();
        if (onClosed) {
            onClosed();
        }
    });
}

// Marks the connection closed so the guards in the disconnect handler, Send, Pump, OnTimer and
// OnReadyRead stop acting during teardown; onClosed is not called from here.
PeerConnection::~PeerConnection() {
    m_Closed = true;
}

// A message sent after close is dropped without notice. Without coalescing Pump starts it at once
// if the connection is Idle; otherwise it waits in the queue until a Gap ends and Pump takes the
// next one.
void PeerConnection::Send(std::string message, int holdMs) {
    if (m_Closed) {
        return;
    }
    m_Queue.push_back({std::move(message), holdMs});
    if (!m_Pacing.coalesce) {
        Pump();
        return;
    }
    // What the caller queues in this turn of the event loop goes out together.
    if (!m_PumpQueued) {
        // The flag allows one queued call per burst: three Send calls in one slot schedule a
        // single QueuedPump, whose Pump joins all three into one write.
        m_PumpQueued = true;
        QMetaObject::invokeMethod(this, &PeerConnection::QueuedPump, Qt::QueuedConnection);
    }
}

void PeerConnection::QueuedPump() {
    // Cleared first, so any later Send in coalescing mode schedules a new call.
    m_PumpQueued = false;
    Pump();
}

void PeerConnection::Abort() {
    m_Socket->abort();
}

// Starts a write only when nothing is in flight, something is queued and the socket is connected;
// any other call returns and the queue keeps its contents for the next Idle step.
void PeerConnection::Pump() {
    if (m_Phase != Phase::Idle || m_Queue.empty() || m_Closed ||
        m_Socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    m_Writing.clear();
    m_Written = 0;
    m_HoldMs = 0;
    // Coalescing joins every queued message in order and ignores their hold times, so m_HoldMs
    // stays 0.
    if (m_Pacing.coalesce) {
        for (Outgoing& next : m_Queue) {
            m_Writing += next.bytes;
        }
        m_Queue.clear();
    } else {
        // Otherwise only the front message goes, and its hold is kept for the Gap phase.
        m_Writing = std::move(m_Queue.front().bytes);
        m_HoldMs = m_Queue.front().holdMs;
        m_Queue.pop_front();
    }
    WritePiece();
}

// Writes the next piece of m_Writing and advances m_Written. Example: a 1000-byte write with
// segmentBytes 300 goes out as 300, 300, 300 and 100 bytes, with segmentGapMs between them; with
// segmentBytes 0 it is one piece.
void PeerConnection::WritePiece() {
    std::size_t length = m_Writing.size() - m_Written;
    if (m_Pacing.segmentBytes > 0) {
        length = std::min(length, static_cast<std::size_t>(m_Pacing.segmentBytes));
    }
    m_Phase = Phase::Writing;
    m_Socket->write(m_Writing.data() + m_Written, static_cast<qint64>(length));
    m_Written += length;
    // Out now, in its own send, not joined with the next piece in Qt's buffer. The flush may
    // report the bytes written before it returns.
    m_Socket->flush();
    // The phase check keeps PieceWritten from running twice when the flush already emitted
    // bytesWritten and OnBytesWritten moved the phase on.
    if (m_Phase == Phase::Writing && m_Socket->bytesToWrite() == 0) {
        PieceWritten();
    }
}

// Acts only once Qt's buffer holds nothing more; partial progress on a piece is ignored.
void PeerConnection::OnBytesWritten() {
    if (m_Phase == Phase::Writing && m_Socket->bytesToWrite() == 0) {
        PieceWritten();
    }
}

// Decides what follows a piece leaving Qt's buffer: more pieces of the same write wait
// segmentGapMs, a finished coalesced write returns to Idle, and a finished single message starts
// draining.
void PeerConnection::PieceWritten() {
    if (m_Written < m_Writing.size()) {
        m_Phase = Phase::PieceGap;
        m_Timer.start(m_Pacing.segmentGapMs);
        return;
    }
    m_Writing.clear();
    if (m_Pacing.coalesce) {
        // Nothing waits: what was queued meanwhile goes out next, in one write again.
        m_Phase = Phase::Idle;
        // A zero timeout reaches OnTimer from the event loop, where the Idle case pumps, rather
        // than calling Pump again from inside the write.
        m_Timer.start(0);
        return;
    }
    // The first drain check runs now, so an already empty kernel queue goes straight to the gap
    // without a poll delay.
    m_Phase = Phase::Draining;
    m_DrainChecks = 0;
    OnTimer();
}

// True when the kernel holds none of this socket's outgoing bytes. SIOCOUTQ reports that count on
// Linux; if the ioctl fails, or on other platforms, the queue counts as empty and draining ends at
// once.
bool PeerConnection::KernelQueueEmpty() const {
#ifdef __linux__
    int pending = 0;
    if (::ioctl(static_cast<int>(m_Socket->socketDescriptor()), SIOCOUTQ, &pending) == 0) {
        return pending == 0;
    }
#endif
    return true;
}

// Runs each timed step of the phase machine; after close it does nothing, so a pending timeout
// cannot restart sending.
void PeerConnection::OnTimer() {
    if (m_Closed) {
        return;
    }
    switch (m_Phase) {
        case Phase::PieceGap:
            WritePiece();
            return;
        case Phase::Draining:
            if (!KernelQueueEmpty() && ++m_DrainChecks < kMaxDrainChecks) {
                m_Timer.start(kDrainPollMs);
                return;
            }
            m_Phase = Phase::Gap;
            // Example: with gapMs 30 and a message sent with holdMs 200, the next message starts
            // 230 ms after draining ends.
            m_Timer.start(m_Pacing.gapMs + m_HoldMs);
            return;
        case Phase::Gap:
            m_Phase = Phase::Idle;
            Pump();
            return;
        case Phase::Idle:
            Pump();
            return;
        // A piece still in Qt's buffer moves on through bytesWritten, not through the timer.
        case Phase::Writing:
            return;
    }
}

// Feeds every available byte to the splitter and passes each message it yields to onMessage.
void PeerConnection::OnReadyRead() {
    const QByteArray bytes = m_Socket->readAll();
    m_Splitter.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    IncomingMessage message;
    // The closed check stops delivery when a handler's action closes the connection mid-batch.
    while (!m_Closed && m_Splitter.Next(message)) {
        if (onMessage) {
            onMessage(message);
        }
    }
    if (m_Splitter.Broken() && !m_Closed) {
        if (onBroken) {
            onBroken("a payload larger than " + std::to_string(MessageSplitter::kMaxPayload) +
                     " bytes was announced; the connection is dropped");
        }
        // Dropped only after onBroken has run, so the handler sees the connection still open.
        m_Socket->abort();
    }
}

}  // namespace velmora::sim
