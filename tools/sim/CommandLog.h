#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <string>
#include <string_view>

#include "net/MessageSplitter.h"

namespace velmora::sim {

using net::IncomingMessage;

// Protocol text (8-bit) as a JSON string: UTF-8 when it is valid UTF-8, else byte for byte.
QString ProtocolText(std::string_view bytes);

// One received command as a log object: number and text, and the payload decoded where its
// layout is known (129 value record, 158 schedule rows, 148 drawing size); other payloads by
// size and their first bytes in hex.
QJsonObject DescribeCommand(const IncomingMessage& message);

// The log: one JSON object per line, flushed at once so a reader sees each event as it happens.
class CommandLog {
public:
    // Writes to `out`, which stays the caller's.
    explicit CommandLog(std::FILE* out) : m_Out(out) {}
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;
    ~CommandLog();

    // Opens `path` for appending; false with `error` set when it cannot.
    bool OpenFile(const std::string& path, std::string& error);

    void Write(QJsonObject object);
    void Event(const char* event, QJsonObject fields = {});
    void Received(const char* port, const QString& peer, const IncomingMessage& message);
    void Error(const std::string& message);

private:
    std::FILE* m_Out;
    bool m_Owned = false;
};

}  // namespace velmora::sim
