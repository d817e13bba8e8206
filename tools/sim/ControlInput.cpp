#include "sim/ControlInput.h"

#include <poll.h>
#include <unistd.h>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpSocket>
#include <cerrno>

namespace velmora::sim {

StdinReader::StdinReader(std::function<void(const std::string&)> onLine, QObject* parent)
    : QObject(parent), onLine_(std::move(onLine)) {}

StdinReader::~StdinReader() {
    if (thread_.joinable()) {
        const char stop = 'q';
        [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : stopPipe_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void StdinReader::Start() {
    if (thread_.joinable() || ::pipe(stopPipe_) != 0) {
        return;
    }
    thread_ = std::thread([this] { Run(); });
}

void StdinReader::Run() {
    std::string pending;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (!pending.empty()) {
                pending += '\n';
            } else {
                return;
            }
        } else {
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        std::size_t end = 0;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            // Lines are carried out on the owner's thread, where the sockets live.
            QMetaObject::invokeMethod(
                this, [this, line = std::move(line)] { onLine_(line); }, Qt::QueuedConnection);
        }
        if (n <= 0) {
            return;
        }
    }
}

std::string ScriptReply(const ScriptResult& result) {
    std::string reply = result.ok ? "ok" : "error";
    if (!result.message.empty()) {
        reply += ": " + result.message;
    }
    // A multi-line answer (help) already ends in a line end, so it ends with an empty line.
    reply += '\n';
    return reply;
}

ControlServer::ControlServer(ScriptTarget& target,
                             std::function<void(const std::string&, const ScriptResult&)> onRun,
                             QObject* parent)
    : QObject(parent), target_(target), onRun_(std::move(onRun)) {
    connect(&server_, &QTcpServer::newConnection, this, &ControlServer::Accept);
}

bool ControlServer::Listen(int port, std::string& error) {
    if (server_.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
        return true;
    }
    error = "cannot listen on the control port " + std::to_string(port) + ": " +
            server_.errorString().toStdString();
    return false;
}

void ControlServer::Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QPointer<QTcpSocket> alive(socket);
            while (alive && socket->canReadLine()) {
                const std::string line = socket->readLine().trimmed().toStdString();
                const ScriptResult result = RunScriptLine(line, target_);
                if (onRun_) {
                    onRun_(line, result);
                }
                if (alive) {
                    socket->write(QByteArray::fromStdString(ScriptReply(result)));
                    // After "quit" the event loop may not run again to send it.
                    socket->flush();
                }
            }
        });
    }
}

}  // namespace velmora::sim
