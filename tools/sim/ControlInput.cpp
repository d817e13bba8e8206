/*
 * Feeds script lines from two sources to the owner's thread. StdinReader runs a background thread
 * that polls standard input together with a stop pipe, splits the input at line ends and posts
 * each line, then the end of input, to the object's own thread as queued calls. ControlServer
 * accepts local TCP connections, runs each complete line through RunScriptLine against the shared
 * target, reports it to onRun and answers with ScriptReply. Reading begins only after Start, and
 * destruction writes to the stop pipe to wake the thread and join it.
 */
#include "sim/ControlInput.h"

#include <poll.h>
#include <unistd.h>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpSocket>
#include <cerrno>

namespace velmora::sim {

StdinReader::StdinReader(std::function<void(const std::string&)> onLine,
                         std::function<void()> onEnd, QObject* parent)
    : QObject(parent), m_OnLine(std::move(onLine)), m_OnEnd(std::move(onEnd)) {}

// The byte makes the stop pipe readable, so poll in Run returns and the thread exits before join.
// The pipe is closed only after join, so the thread never polls a closed descriptor. Descriptors
// still -1, because Start never ran or pipe failed, are skipped.
StdinReader::~StdinReader() {
    if (m_Thread.joinable()) {
        const char stop = 'q';
        [[maybe_unused]] const ssize_t n = ::write(m_StopPipe[1], &stop, 1);
        m_Thread.join();
    }
    for (int fd : m_StopPipe) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// A second call does nothing. If pipe fails, no thread starts and no lines or end of input are
// ever delivered.
void StdinReader::Start() {
    if (m_Thread.joinable() || ::pipe(m_StopPipe) != 0) {
        return;
    }
    m_Thread = std::thread([this] { Run(); });
}

void StdinReader::Run() {
    std::string pending;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {m_StopPipe[0], POLLIN, 0}};
        // A timeout of -1 blocks until standard input or the stop pipe is ready. Any poll error
        // other than an interrupt ends the thread without calling onEnd.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The stop pipe is checked first, so a stop request wins over input still waiting.
        if (fds[1].revents != 0) {
            return;
        }
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // read gives 0 at end of input, and errors other than EINTR end it the same way. A final
        // line with no line end gets one so the loop below posts it. For input "a\nb": "a" is
        // posted, "b" waits, and at end "b\n" posts "b" before EndOfInput.
        if (n <= 0) {
            if (!pending.empty()) {
                pending += '\n';
            } else {
                EndOfInput();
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
                this, [this, line = std::move(line)] { m_OnLine(line); }, Qt::QueuedConnection);
        }
        if (n <= 0) {
            EndOfInput();
            return;
        }
    }
}

// Queued after the last line's call to the same object, so onEnd runs after every line has run.
void StdinReader::EndOfInput() {
    if (m_OnEnd) {
        QMetaObject::invokeMethod(
            this, [this] { m_OnEnd(); }, Qt::QueuedConnection);
    }
}

// For example, ok with message "sent" gives "ok: sent\n", and a failure with no message gives
// "error\n".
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
    : QObject(parent), m_Target(target), m_OnRun(std::move(onRun)) {
    connect(&m_Server, &QTcpServer::newConnection, this, &ControlServer::Accept);
}

bool ControlServer::Listen(int port, std::string& error) {
    // Binds only the loopback address. Port 0 lets the system pick a port, which Port() then
    // reports.
    if (m_Server.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
        return true;
    }
    error = "cannot listen on the control port " + std::to_string(port) + ": " +
            m_Server.errorString().toStdString();
    return false;
}

// Loops to take every connection waiting at once. Parenting ties sockets to the server's lifetime,
// and deleteLater frees each one when its peer disconnects.
void ControlServer::Accept() {
    while (QTcpSocket* socket = m_Server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Running a line or onRun can lead to the socket being destroyed. The guard stops the
            // loop from reading or writing through it afterwards. canReadLine leaves a partial
            // line for a later readyRead, and trimmed strips its "\r\n".
            QPointer<QTcpSocket> alive(socket);
            while (alive && socket->canReadLine()) {
                const std::string line = socket->readLine().trimmed().toStdString();
                const ScriptResult result = RunScriptLine(line, m_Target);
                if (m_OnRun) {
                    m_OnRun(line, result);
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
