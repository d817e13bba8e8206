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

constexpr int kDrainPollMs = 2;
// Past this the peer is not taking data; the gap starts anyway rather than stall every send.
constexpr int kMaxDrainChecks = 2500;
constexpr int kSendBufferBytes = 256 * 1024;

}  // namespace

PeerConnection::PeerConnection(QTcpSocket* socket, SendPacing pacing, QObject* parent)
    : QObject(parent), socket_(socket), pacing_(pacing) {
    socket_->setParent(this);
    // No Nagle delay, and room for a whole message so that it goes out in one send.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket_->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBufferBytes);
    peer_ = socket_->peerAddress().toString() + ":" + QString::number(socket_->peerPort());
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PeerConnection::OnTimer);
    connect(socket_, &QTcpSocket::readyRead, this, &PeerConnection::OnReadyRead);
    connect(socket_, &QTcpSocket::bytesWritten, this, &PeerConnection::OnBytesWritten);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (closed_) {
            return;
        }
        closed_ = true;
        timer_.stop();
        queue_.clear();
        if (onClosed) {
            onClosed();
        }
    });
}

PeerConnection::~PeerConnection() {
    closed_ = true;
}

void PeerConnection::Send(std::string message, int holdMs) {
    if (closed_) {
        return;
    }
    queue_.push_back({std::move(message), holdMs});
    if (!pacing_.coalesce) {
        Pump();
        return;
    }
    // What the caller queues in this turn of the event loop goes out together.
    if (!pumpQueued_) {
        pumpQueued_ = true;
        QMetaObject::invokeMethod(this, &PeerConnection::QueuedPump, Qt::QueuedConnection);
    }
}

void PeerConnection::QueuedPump() {
    pumpQueued_ = false;
    Pump();
}

void PeerConnection::Abort() {
    socket_->abort();
}

void PeerConnection::Pump() {
    if (phase_ != Phase::Idle || queue_.empty() || closed_ ||
        socket_->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    writing_.clear();
    written_ = 0;
    holdMs_ = 0;
    if (pacing_.coalesce) {
        for (Outgoing& next : queue_) {
            writing_ += next.bytes;
        }
        queue_.clear();
    } else {
        writing_ = std::move(queue_.front().bytes);
        holdMs_ = queue_.front().holdMs;
        queue_.pop_front();
    }
    WritePiece();
}

void PeerConnection::WritePiece() {
    std::size_t length = writing_.size() - written_;
    if (pacing_.segmentBytes > 0) {
        length = std::min(length, static_cast<std::size_t>(pacing_.segmentBytes));
    }
    phase_ = Phase::Writing;
    socket_->write(writing_.data() + written_, static_cast<qint64>(length));
    written_ += length;
    // Out now, in its own send, not joined with the next piece in Qt's buffer. The flush may
    // report the bytes written before it returns.
    socket_->flush();
    if (phase_ == Phase::Writing && socket_->bytesToWrite() == 0) {
        PieceWritten();
    }
}

void PeerConnection::OnBytesWritten() {
    if (phase_ == Phase::Writing && socket_->bytesToWrite() == 0) {
        PieceWritten();
    }
}

void PeerConnection::PieceWritten() {
    if (written_ < writing_.size()) {
        phase_ = Phase::PieceGap;
        timer_.start(pacing_.segmentGapMs);
        return;
    }
    writing_.clear();
    if (pacing_.coalesce) {
        // Nothing waits: what was queued meanwhile goes out next, in one write again.
        phase_ = Phase::Idle;
        timer_.start(0);
        return;
    }
    phase_ = Phase::Draining;
    drainChecks_ = 0;
    OnTimer();
}

bool PeerConnection::KernelQueueEmpty() const {
#ifdef __linux__
    int pending = 0;
    if (::ioctl(static_cast<int>(socket_->socketDescriptor()), SIOCOUTQ, &pending) == 0) {
        return pending == 0;
    }
#endif
    return true;
}

void PeerConnection::OnTimer() {
    if (closed_) {
        return;
    }
    switch (phase_) {
        case Phase::PieceGap:
            WritePiece();
            return;
        case Phase::Draining:
            if (!KernelQueueEmpty() && ++drainChecks_ < kMaxDrainChecks) {
                timer_.start(kDrainPollMs);
                return;
            }
            phase_ = Phase::Gap;
            timer_.start(pacing_.gapMs + holdMs_);
            return;
        case Phase::Gap:
            phase_ = Phase::Idle;
            Pump();
            return;
        case Phase::Idle:
            Pump();
            return;
        case Phase::Writing:
            return;
    }
}

void PeerConnection::OnReadyRead() {
    const QByteArray bytes = socket_->readAll();
    splitter_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    IncomingMessage message;
    while (!closed_ && splitter_.Next(message)) {
        if (onMessage) {
            onMessage(message);
        }
    }
    if (splitter_.Broken() && !closed_) {
        if (onBroken) {
            onBroken("a payload larger than " + std::to_string(MessageSplitter::kMaxPayload) +
                     " bytes was announced; the connection is dropped");
        }
        socket_->abort();
    }
}

}  // namespace velmora::sim
