#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

#include "sim/MessageSplitter.h"

class QTcpSocket;

namespace velmora::sim {

// One accepted connection: splits what arrives into messages and sends queued messages one at a
// time.
//
// The panel does not reassemble TCP: it handles whatever one receive call returns as one
// message. Two messages that reach its socket buffer together would arrive as one block, and
// the second would be lost. So a message is written on its own, and the next one waits until
// this one has left the socket (Qt's buffer, then the kernel's send queue) and then for a gap
// in which the panel can read it.
class PeerConnection : public QObject {
public:
    PeerConnection(QTcpSocket* socket, int gapMs, QObject* parent = nullptr);
    ~PeerConnection() override;

    std::function<void(const IncomingMessage&)> onMessage;
    std::function<void()> onClosed;
    // The stream announced more than the splitter takes; the connection is dropped after this.
    std::function<void(const std::string&)> onBroken;

    // Queues a message; `holdMs` more is waited after it (for messages the panel answers by
    // pausing its reading).
    void Send(std::string message, int holdMs = 0);
    void Abort();
    QString Peer() const { return peer_; }
    bool Idle() const { return !busy_ && queue_.empty(); }

private:
    struct Outgoing {
        std::string bytes;
        int holdMs = 0;
    };

    void Pump();
    void OnReadyRead();
    void OnBytesWritten();
    void OnTimer();
    bool KernelQueueEmpty() const;

    QTcpSocket* socket_;
    QString peer_;
    MessageSplitter splitter_;
    std::deque<Outgoing> queue_;
    QTimer timer_;
    int gapMs_;
    int holdMs_ = 0;
    bool busy_ = false;
    bool draining_ = false;  // waiting for the kernel's send queue to empty
    int drainChecks_ = 0;
    bool closed_ = false;
};

}  // namespace velmora::sim
