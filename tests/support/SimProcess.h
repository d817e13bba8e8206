#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

// velmora-sim as a child process: its standard output and error are read here, its ports come
// from its first output line, and it is stopped with SIGTERM when the object goes away.
class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Reads the first line and takes the ports from it; false when the program ended instead.
    bool ReadPorts(int timeoutMs = 10000);
    int discoveryPort = -1;
    int dataPort = -1;
    int controlPort = -1;

    // The next output line, or nothing when none came in time or the output ended.
    std::optional<std::string> ReadLine(int timeoutMs);
    // Output lines until one satisfies `match`; that line, or nothing.
    std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& match,
                                           int timeoutMs = 10000);
    void WriteStdin(const std::string& text);
    // Ends the simulator's standard input, as the test process's own end does.
    void CloseStdin();

    // SIGTERM, then the exit status (-1 when it did not end normally).
    int Stop();
    // Waits for the program to end by itself; its exit status and its standard error.
    int WaitForExit(std::string& errorText);

private:
    pid_t m_Pid = -1;
    int m_In = -1;
    int m_Out = -1;
    int m_Err = -1;
    std::string m_OutBuffer;
    int m_Status = -1;
};

// A plain blocking TCP client on 127.0.0.1.
class TestClient {
public:
    TestClient() = default;
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool Connect(int port);
    bool Send(const std::string& bytes);
    // One receive call as the panel makes it (at most 34000 bytes); nothing on time-out or end.
    std::optional<std::string> ReceiveBlock(int timeoutMs = 10000);
    // The next whole server message out of the stream, cut with the project's framing helpers
    // ("Size:" and the bytes after "*E" for binary commands, " *E-EB" for text ones).
    std::optional<std::string> NextMessage(int timeoutMs = 10000);
    // True when the peer has closed the connection (no data arrives within the time).
    bool WaitClosed(int timeoutMs = 10000);

private:
    int m_Fd = -1;
    std::string m_Buffer;
};

// Text commands the panel sends, framed.
std::string PanelCommand(int number, const std::string& text);

}  // namespace velmora::test
