/*
 * Turns received protocol messages into one-line JSON log records and writes them to a stdio
 * stream. DescribeCommand builds the object for a command and decodes the payloads of value
 * records, schedule edits and drawings. Received adds the event kind, port and peer to that
 * object, while Event and Error tag their fields with an "event" name. Every record goes through
 * Write, which emits compact JSON, a line end and a flush. The stream is either the caller's,
 * given to the constructor, or one opened by OpenFile, which the destructor or a later OpenFile
 * closes.
 */
#include "sim/CommandLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include "draw/StrokeStream.h"
#include "net/ByteStream.h"
#include "net/CommandNumbers.h"
#include "net/ControlValueRecord.h"
#include "schedule/ScheduleModel.h"
#include "sim/ScheduleJson.h"

namespace velmora::sim {
namespace {

constexpr int kDrawingImage = net::cmd::kDrawingImage;
// At most this many payload bytes are shown in hex, so a 100-byte payload logs only its first 32.
// substr keeps everything when the payload is shorter.
constexpr std::size_t kHexPreview = 32;

// Each byte becomes two lowercase hex digits separated by spaces: three bytes give "0a 1b ff". The
// result is pure ASCII, so Latin-1 conversion is exact.
QString Hex(std::string_view bytes) {
    return QString::fromLatin1(
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex(' '));
}

}  // namespace

// The stateless decoder converts the whole buffer in one call, so hasError covers every byte. On
// any invalid sequence, such as 0xE9 followed by 'A', the bytes are taken as Latin-1 instead,
// where each byte keeps its own code point and nothing is dropped.
QString ProtocolText(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (utf8.hasError()) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    return text;
}

// Non-binary messages carry only number and text. Binary ones add the payload size, and
// "badTrailer" only when the trailer check failed, so records with a good trailer stay short.
QJsonObject DescribeCommand(const IncomingMessage& message) {
    QJsonObject object{{"number", message.number}, {"text", ProtocolText(message.text)}};
    if (!message.binary) {
        return object;
    }
    object.insert("payloadSize", static_cast<qint64>(message.payload.size()));
    if (!message.trailerOk) {
        object.insert("badTrailer", true);
    }
    switch (message.number) {
        case net::cmd::kControlValue: {
            net::ControlValueRecord record;
            if (record.FromBytes(message.payload)) {
                object.insert("value", QJsonObject{{"value", record.value},
                                                   {"y", record.y},
                                                   {"itemId", record.itemId},
                                                   {"pageId", record.pageId},
                                                   {"label", ProtocolText(record.label)},
                                                   {"name", ProtocolText(record.name)}});
            } else {
                object.insert("error", "value record shorter than 140 bytes");
            }
            return object;
        }
        case net::cmd::kScheduleEdit: {
            net::ByteStream stream(message.payload);
            // Whatever the row reader leaves in the payload is reported as "unreadBytes", which
            // shows a payload longer than the rows it holds.
            object.insert("rows", ScheduleRowsToJson(schedule::ReadScheduleRows(stream)));
            if (!stream.AtEnd()) {
                object.insert("unreadBytes", static_cast<qint64>(stream.remaining()));
            }
            return object;
        }
        case kDrawingImage: {
            // The strokes as the panel's own reader sees them: what a server would draw.
            net::ByteStream stream(message.payload);
            draw::StrokeReadReport report;
            // The reader fills report as it goes. Its cut flag and drop count are logged only when
            // set, so a clean drawing shows just its strokes.
            const std::vector<draw::Stroke> strokes = draw::ReadStrokes(stream, &report);
            QJsonArray list;
            for (const draw::Stroke& stroke : strokes) {
                list.append(QJsonObject{{"color", static_cast<qint64>(stroke.m_Color)},
                                        {"thickness", stroke.m_Thickness},
                                        {"kind", stroke.m_Kind},
                                        {"points", static_cast<qint64>(stroke.m_Points.size())}});
            }
            object.insert("strokes", list);
            if (report.cut) {
                object.insert("error", "drawing cut inside its strokes");
            }
            if (report.nonFiniteDrops > 0) {
                object.insert("nonFiniteDrops", static_cast<qint64>(report.nonFiniteDrops));
            }
            if (!stream.AtEnd()) {
                object.insert("unreadBytes", static_cast<qint64>(stream.remaining()));
            }
            return object;
        }
        default:
            // Payloads with no known layout are logged by size (added above) and their first
            // kHexPreview bytes.
            object.insert("payloadStart",
                          Hex(std::string_view(message.payload).substr(0, kHexPreview)));
            return object;
    }
}

// Only a stream opened by OpenFile is closed. A stream handed to the constructor stays open for
// its owner.
CommandLog::~CommandLog() {
    if (m_Owned && m_Out != nullptr) {
        std::fclose(m_Out);
    }
}

// The new file is opened before the old one is closed, so a failed open leaves the log writing to
// the previous stream. Mode "a" keeps existing lines and adds after them.
bool CommandLog::OpenFile(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) {
        error = "cannot open the log file " + path;
        return false;
    }
    if (m_Owned && m_Out != nullptr) {
        std::fclose(m_Out);
    }
    m_Out = file;
    m_Owned = true;
    return true;
}

// Compact JSON contains no line ends, so each record is exactly one line. Flushing after each
// record lets a reader following the file see it at once.
void CommandLog::Write(QJsonObject object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), m_Out);
    std::fputc('\n', m_Out);
    std::fflush(m_Out);
}

// "event" is inserted last, so it replaces any "event" key already in fields.
void CommandLog::Event(const char* event, QJsonObject fields) {
    fields.insert("event", QString::fromLatin1(event));
    Write(std::move(fields));
}

// DescribeCommand sets no "event" key, so it is added here. Port and peer go in last and override
// any keys of the same name. Garbage is logged by size and its first kHexPreview bytes, not as
// text.
void CommandLog::Received(const char* port, const QString& peer, const IncomingMessage& message) {
    QJsonObject object;
    switch (message.kind) {
        case IncomingMessage::Kind::Command:
            object = DescribeCommand(message);
            object.insert("event", "command");
            break;
        case IncomingMessage::Kind::KeepAlive:
            object = QJsonObject{{"event", "keepalive"}, {"byte", ProtocolText(message.text)}};
            break;
        case IncomingMessage::Kind::Garbage:
            object =
                QJsonObject{{"event", "garbage"},
                            {"size", static_cast<qint64>(message.text.size())},
                            {"start", Hex(std::string_view(message.text).substr(0, kHexPreview))}};
            break;
    }
    object.insert("port", QString::fromLatin1(port));
    object.insert("peer", peer);
    Write(std::move(object));
}

void CommandLog::Error(const std::string& message) {
    Event("error", QJsonObject{{"message", QString::fromStdString(message)}});
}

}  // namespace velmora::sim
