#include "sim/PeerConnection.h"

#include <QHostAddress>
#include <QTcpSocket>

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

PeerConnection::PeerConnection(QTcpSocket* socket, int gapMs, QObject* parent)
    : QObject(parent), socket_(socket), gapMs_(gapMs) {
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
    Pump();
}

void PeerConnection::Abort() {
    socket_->abort();
}

void PeerConnection::Pump() {
    if (busy_ || queue_.empty() || closed_ || socket_->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    Outgoing next = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    holdMs_ = next.holdMs;
    socket_->write(next.bytes.data(), static_cast<qint64>(next.bytes.size()));
}

void PeerConnection::OnBytesWritten() {
    if (!busy_ || draining_ || timer_.isActive() || socket_->bytesToWrite() > 0) {
        return;
    }
    draining_ = true;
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
    if (draining_) {
        if (!KernelQueueEmpty() && ++drainChecks_ < kMaxDrainChecks) {
            timer_.start(kDrainPollMs);
            return;
        }
        draining_ = false;
        timer_.start(gapMs_ + holdMs_);
        return;
    }
    busy_ = false;
    Pump();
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
