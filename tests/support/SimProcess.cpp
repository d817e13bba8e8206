/*
 * Runs the simulator binary as a child joined by three pipes and reads its line-based output, and
 * provides a loopback TCP client that cuts server messages out of the byte stream. SimProcess
 * takes the ports from the first output line, reads later lines on demand and keeps partial lines
 * between calls; Stop and WaitForExit reap the child and cache its status. TestClient buffers
 * received blocks and hands out one framed message at a time.
 */
#include "support/SimProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "net/CommandText.h"
#include "net/ReceivedMessage.h"
#include "net/TagText.h"

extern char** environ;

namespace velmora::test {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, clamped to 0 so a passed deadline turns poll into a single
// check.
int RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Reads what is there within the time; false at end of stream or time-out.
bool ReadSome(int fd, std::string& into, int timeoutMs) {
    // One poll and at most one read: a call may deliver part of a line or several lines at once.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
        return false;
    }
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Finds "key": and reads the integer after it; -1 when the key is absent. Example: key dataPort in
// {"dataPort":5000} gives at = 1, and 1 + 8 + 3 = 12 lands past the quotes and colon on 5000.
int JsonInt(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) {
        return -1;
    }
    return std::atoi(line.c_str() + at + key.size() + 3);
}

}  // namespace

SimProcess::SimProcess(const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    int err[2];
    // Close-on-exec: another simulator started later must not hold this one's input open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        // On pipe failure no process is started and the members keep their defaults.
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0, 1 and 2 do not carry close-on-exec, so they survive into the simulator
    // while the originals are closed below.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {in[1], out[0], err[0], in[0], out[1], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    // The end of our end of the pipe ends the simulator too: a test process that dies never
    // leaves one running behind.
    std::vector<std::string> all{VELMORA_SIM_BINARY, "--quit-at-end-of-input"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // A failed spawn leaves m_Pid -1; the pipes are still kept, so reads then see end of stream.
    if (posix_spawn(&m_Pid, VELMORA_SIM_BINARY, &actions, nullptr, argv.data(), environ) != 0) {
        m_Pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The child's ends were closed just above, so reads on m_Out and m_Err reach end of stream
    // once the simulator exits.
    m_In = in[1];
    m_Out = out[0];
    m_Err = err[0];
}

SimProcess::~SimProcess() {
    // Kills and reaps without a grace period, then closes whichever descriptors are still open.
    if (m_Pid > 0) {
        ::kill(m_Pid, SIGKILL);
        ::waitpid(m_Pid, nullptr, 0);
    }
    for (int fd : {m_In, m_Out, m_Err}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool SimProcess::ReadPorts(int timeoutMs) {
    const std::optional<std::string> line = ReadLine(timeoutMs);
    if (!line || line->find("\"listening\"") == std::string::npos) {
        return false;
    }
    discoveryPort = JsonInt(*line, "discoveryPort");
    dataPort = JsonInt(*line, "dataPort");
    controlPort = JsonInt(*line, "controlPort");
    // controlPort is not required and stays -1 when the line lacks it.
    return discoveryPort > 0 && dataPort > 0;
}

std::optional<std::string> SimProcess::ReadLine(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Partial output stays in m_OutBuffer across calls, so a line split over two reads is
        // returned whole.
        const std::size_t end = m_OutBuffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_OutBuffer.substr(0, end);
            m_OutBuffer.erase(0, end + 1);
            return line;
        }
        if (!ReadSome(m_Out, m_OutBuffer, RemainingMs(deadline))) {
            return std::nullopt;
        }
    }
}

std::optional<std::string> SimProcess::WaitForLine(
    const std::function<bool(const std::string&)>& match, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Non-matching lines are consumed and lost; one deadline covers all the reads together.
    while (std::optional<std::string> line = ReadLine(RemainingMs(deadline))) {
        if (match(*line)) {
            return line;
        }
    }
    return std::nullopt;
}

void SimProcess::WriteStdin(const std::string& text) {
    // A simulator that has ended must fail the test's expectations, not kill the test with
    // SIGPIPE.
    static const bool ignored = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignored;
    // The result is ignored: a write to an ended simulator fails with EPIPE, and a partial write
    // is not retried.
    [[maybe_unused]] const ssize_t n = ::write(m_In, text.data(), text.size());
}

void SimProcess::CloseStdin() {
    if (m_In >= 0) {
        ::close(m_In);
        m_In = -1;
    }
}

int SimProcess::Stop() {
    // A second call returns the status cached by the first.
    if (m_Pid <= 0) {
        return m_Status;
    }
    ::kill(m_Pid, SIGTERM);
    // Keep reading its output so that it never blocks on a full pipe while it ends.
    std::string rest;
    while (ReadSome(m_Out, rest, 10000)) {
    }
    // Only stdout is drained; the loop ends at end of stream or after 10 s without output.
    int raw = 0;
    ::waitpid(m_Pid, &raw, 0);
    m_Pid = -1;
    m_Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return m_Status;
}

int SimProcess::WaitForExit(std::string& errorText) {
    // Standard error is appended to errorText until it reaches end of stream or stays silent for
    // 10 s.
    while (ReadSome(m_Err, errorText, 10000)) {
    }
    if (m_Pid > 0) {
        int raw = 0;
        ::waitpid(m_Pid, &raw, 0);
        m_Pid = -1;
        m_Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return m_Status;
}

TestClient::~TestClient() {
    if (m_Fd >= 0) {
        ::close(m_Fd);
    }
}

bool TestClient::Connect(int port) {
    m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The socket is created even when connect then fails; the destructor closes it.
    return m_Fd >= 0 && ::connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

bool TestClient::Send(const std::string& bytes) {
    // MSG_NOSIGNAL turns a closed peer into a failed send instead of SIGPIPE; true only when one
    // call sent every byte.
    return ::send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

std::optional<std::string> TestClient::ReceiveBlock(int timeoutMs) {
    pollfd p{m_Fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
        return std::nullopt;
    }
    // A buffer of net::kMaxBlock bytes bounds one receive and is then shrunk to what arrived.
    std::string block(net::kMaxBlock, '\0');
    const ssize_t n = ::recv(m_Fd, block.data(), block.size(), 0);
    if (n <= 0) {
        return std::nullopt;
    }
    block.resize(static_cast<std::size_t>(n));
    return block;
}

std::optional<std::string> TestClient::NextMessage(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::size_t end = std::string::npos;
        // With Size: in the head and a *E marker, the message ends after *E, the announced payload
        // and 4 more bytes: *E at 40 with 100 announced gives end 146. Otherwise it ends after "
        // *E-EB".
        if (m_Buffer.starts_with("Cmd:")) {
            const std::string_view head = net::MessageHead(m_Buffer);
            const std::size_t star = m_Buffer.find("*E");
            if (head.find("Size:") != std::string_view::npos && star != std::string::npos) {
                const net::SizedPayload sized = net::FindSizedPayload(m_Buffer);
                if (m_Buffer.size() >= star + 2 + static_cast<std::size_t>(sized.announced) + 4) {
                    end = star + 2 + static_cast<std::size_t>(sized.announced) + 4;
                }
            } else {
                const std::size_t at = m_Buffer.find(" *E-EB");
                if (at != std::string::npos) {
                    end = at + 6;
                }
            }
        } else if (!m_Buffer.empty()) {
            end = m_Buffer.size();  // the discovery answer: bare tags
        }
        // Until a whole message is buffered, another block is appended and the framing is tried
        // again; bytes past the message stay for the next call.
        if (end != std::string::npos) {
            std::string message = m_Buffer.substr(0, end);
            m_Buffer.erase(0, end);
            return message;
        }
        std::optional<std::string> block = ReceiveBlock(RemainingMs(deadline));
        if (!block) {
            return std::nullopt;
        }
        m_Buffer += *block;
    }
}

bool TestClient::WaitClosed(int timeoutMs) {
    pollfd p{m_Fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
        return false;
    }
    char byte = 0;
    // MSG_PEEK leaves any data unread; only a zero-byte result, the peer's orderly close, counts
    // as closed, and pending data gives false.
    return ::recv(m_Fd, &byte, 1, MSG_PEEK) == 0;
}

std::string PanelCommand(int number, const std::string& text) {
    return net::ComposeCommand(number, text);
}

}  // namespace velmora::test
