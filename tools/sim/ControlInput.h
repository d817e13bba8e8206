#pragma once

#include <QObject>
#include <QTcpServer>
#include <functional>
#include <string>
#include <thread>

#include "sim/ScriptCommands.h"

namespace velmora::sim {

// Script lines from standard input. A reader thread waits for lines and hands each to the
// owner's thread; it ends at end of input or when the object is destroyed. At end of input,
// `onEnd` (when given) runs on the owner's thread after the last line.
class StdinReader : public QObject {
public:
    StdinReader(std::function<void(const std::string&)> onLine, std::function<void()> onEnd = {},
                QObject* parent = nullptr);
    ~StdinReader() override;
    void Start();

private:
    void Run();
    void EndOfInput();

    std::function<void(const std::string&)> m_OnLine;
    std::function<void()> m_OnEnd;
    std::thread m_Thread;
    int m_StopPipe[2] = {-1, -1};
};

// Script lines on a local TCP socket (127.0.0.1): each line is answered with one line, "ok" or
// "ok: what was done", or "error: what is wrong" (a multi-line answer ends with an empty line).
class ControlServer : public QObject {
public:
    ControlServer(ScriptTarget& target,
                  std::function<void(const std::string&, const ScriptResult&)> onRun,
                  QObject* parent = nullptr);
    bool Listen(int port, std::string& error);
    int Port() const { return m_Server.serverPort(); }

private:
    void Accept();

    ScriptTarget& m_Target;
    std::function<void(const std::string&, const ScriptResult&)> m_OnRun;
    QTcpServer m_Server;
};

// The answer line(s) of a script result.
std::string ScriptReply(const ScriptResult& result);

}  // namespace velmora::sim
