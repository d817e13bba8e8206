#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

#include "net/MessageSplitter.h"

class QTcpSocket;

namespace velmora::sim {

using net::IncomingMessage;
using net::MessageSplitter;

// How a connection's sends reach the network.
struct SendPacing {
    int gapMs = 30;         // after each message, once the socket has passed it on
    int segmentBytes = 0;   // > 0: each write goes out in pieces of this many bytes
    int segmentGapMs = 0;   // between those pieces
    bool coalesce = false;  // every queued message in one write, without gaps or holds
};

// One accepted connection: splits what arrives into messages and sends queued messages.
//
// By default a message is written on its own, and the next one waits until this one has left
// the socket (Qt's buffer, then the kernel's send queue) and then for a gap in which the panel
// can read it. That is for a panel that does not reassemble TCP and handles whatever one
// receive call returns as one message: two messages that reach its socket buffer together
// arrive as one block, and it loses the second.
//
// A panel that reassembles needs none of this, and a real server and network do not offer it:
// with `coalesce` whatever is queued goes out in one write and nothing waits; with
// `segmentBytes` each write is cut into pieces, each its own send, as the network cuts a stream
// into segments. Both make the panel meet the stream as it is.
class PeerConnection : public QObject {
public:
    PeerConnection(QTcpSocket* socket, SendPacing pacing, QObject* parent = nullptr);
    ~PeerConnection() override;

    std::function<void(const IncomingMessage&)> onMessage;
    std::function<void()> onClosed;
    // The stream announced more than the splitter takes; the connection is dropped after this.
    std::function<void(const std::string&)> onBroken;

    // Queues a message; `holdMs` more is waited after it (for messages the panel answers by
    // pausing its reading; not with coalescing, where nothing waits).
    void Send(std::string message, int holdMs = 0);
    void Abort();
    QString Peer() const { return m_Peer; }
    bool Idle() const { return m_Phase == Phase::Idle && m_Queue.empty(); }

private:
    struct Outgoing {
        std::string bytes;
        int holdMs = 0;
    };
    enum class Phase {
        Idle,
        Writing,   // a piece is in Qt's buffer
        PieceGap,  // between the pieces of one write
        Draining,  // the write is out of Qt's buffer; waiting for the kernel's send queue
        Gap,       // after a message: the packet gap and its hold
    };

    void Pump();
    void QueuedPump();
    void WritePiece();
    void PieceWritten();
    void OnReadyRead();
    void OnBytesWritten();
    void OnTimer();
    bool KernelQueueEmpty() const;

    QTcpSocket* m_Socket;
    QString m_Peer;
    MessageSplitter m_Splitter;
    std::deque<Outgoing> m_Queue;
    QTimer m_Timer;
    SendPacing m_Pacing;
    Phase m_Phase = Phase::Idle;
    std::string m_Writing;  // the write in progress
    std::size_t m_Written = 0;
    int m_HoldMs = 0;
    bool m_PumpQueued = false;
    int m_DrainChecks = 0;
    bool m_Closed = false;
};

}  // namespace velmora::sim
