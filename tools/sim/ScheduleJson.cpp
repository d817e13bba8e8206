/*
 * Converts schedule rows between JSON and schedule::ScheduleRow values. Reading goes from a
 * QJsonDocument through tables of FieldRule entries, each pairing a field name with a reader,
 * which ReadRecord and ReadList apply while a shared Context carries the path and the error text;
 * the entry points turn that error, or a JSON syntax error with its line and column, into a
 * message prefixed with the file name. Times are read from a compact text form or from an object
 * of all fields, and written in text form only when the text holds every field exactly, so writing
 * then reading gives back the same values.
 */
#include "sim/ScheduleJson.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <chrono>

#include "sim/JsonFields.h"
#include "sim/PanelJson.h"

namespace velmora::sim {
namespace {

using namespace json;
using schedule::ScheduleItem;
using schedule::ScheduleRow;
using schedule::SystemTime;

// Weekday of a calendar date in C encoding, Sunday 0 to Saturday 6. A date that does not exist,
// such as month 13 or day 31 of a 30-day month, gives 0, the same value as Sunday.
std::uint16_t DayOfWeek(int year, int month, int day) {
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok()) {
        return 0;
    }
    return static_cast<std::uint16_t>(
        std::chrono::weekday(std::chrono::sys_days(date)).c_encoding());
}

// Reads a whole number in 0..65535 into a 16-bit field; ReadInteger checks the range on a double
// first, so the cast cannot wrap.
bool ReadUInt16(const QJsonValue& v, std::uint16_t& out, Context& ctx, const std::string& path) {
    double d = 0;
    if (!ReadInteger(v, 0, 65535, d, ctx, path, "a whole number 0 to 65535")) {
        return false;
    }
    out = static_cast<std::uint16_t>(d);
    return true;
}

bool ReadTime(const QJsonValue& v, SystemTime& out, Context& ctx, const std::string& path) {
    if (v.isString()) {
        // Static so the pattern is compiled once; it must match the whole string: an optional date
        // joined to the time by a space or 'T', then hour, minute and optional seconds.
        static const QRegularExpression pattern(QStringLiteral(
            R"(^(?:(\d{4})-(\d{1,2})-(\d{1,2})[ T])?(\d{1,2}):(\d{2})(?::(\d{2}))?$)"));
        const QRegularExpressionMatch m = pattern.match(v.toString());
        if (!m.hasMatch()) {
            return ctx.Fail(path, "expected \"YYYY-MM-DD HH:MM[:SS]\" or \"HH:MM[:SS]\", found \"" +
                                      v.toString().toStdString() + "\"");
        }
        // Starts from all-zero fields, so "9:05" gives hour 9, minute 5, second 0, with year,
        // month, day, dayOfWeek and milliseconds all 0.
        out = SystemTime{};
        if (!m.captured(1).isEmpty()) {
            out.year = static_cast<std::uint16_t>(m.captured(1).toUInt());
            out.month = static_cast<std::uint16_t>(m.captured(2).toUInt());
            out.day = static_cast<std::uint16_t>(m.captured(3).toUInt());
            // The text form has no weekday, so it is derived from the date.
            out.dayOfWeek = DayOfWeek(out.year, out.month, out.day);
        }
        out.hour = static_cast<std::uint16_t>(m.captured(4).toUInt());
        out.minute = static_cast<std::uint16_t>(m.captured(5).toUInt());
        // An absent seconds group captures an empty string, which toUInt turns into 0.
        out.second = static_cast<std::uint16_t>(m.captured(6).toUInt());
        return true;
    }
    // Object form: one rule per field, each reading its member through a pointer-to-member with
    // the same 0..65535 check.
    std::vector<FieldRule<SystemTime>> rules;
    for (auto [name, member] :
         {std::pair{"year", &SystemTime::year}, std::pair{"month", &SystemTime::month},
          std::pair{"dayOfWeek", &SystemTime::dayOfWeek}, std::pair{"day", &SystemTime::day},
          std::pair{"hour", &SystemTime::hour}, std::pair{"minute", &SystemTime::minute},
          std::pair{"second", &SystemTime::second},
          std::pair{"milliseconds", &SystemTime::milliseconds}}) {
        rules.push_back(
            {name, name,
             [member](const QJsonValue& x, SystemTime& t, Context& c, const std::string& p) {
                 return ReadUInt16(x, t.*member, c, p);
             }});
    }
    return ReadRecord(v, out, rules, ctx, path);
}

const std::vector<FieldRule<ScheduleItem>>& ItemRules() {
    using I = ScheduleItem;
    // Built once on first use and shared by every item read; Byte, Int and Text build the rules
    // for plain fields, and the lambdas cover times, byte arrays and the list of override times.
    static const std::vector<FieldRule<I>> rules = {
        {"start", "start",
         [](const QJsonValue& x, I& i, Context& c, const std::string& p) {
             return ReadTime(x, i.m_Start, c, p);
         }},
        {"opaque8", "opaque8",
         [](const QJsonValue& x, I& i, Context& c, const std::string& p) {
             return ReadByteArray(x, i.m_Opaque8, c, p);
         }},
        Byte("tag1", &I::m_Tag1),
        {"overrides", "overrides",
         [](const QJsonValue& x, I& i, Context& c, const std::string& p) {
             return ReadList(x, i.m_Overrides, c, p, ReadTime);
         }},
        {"weekdays", "weekdays",
         [](const QJsonValue& x, I& i, Context& c, const std::string& p) {
             return ReadByteArray(x, i.m_Weekdays, c, p);
         }},
        Int("repeat", &I::m_Repeat),
        Byte("tag2", &I::m_Tag2),
        Text("text1", &I::m_Text1),
        Text("text2", &I::m_Text2),
        Text("text3", &I::m_Text3),
        Text("text4", &I::m_Text4),
        Text("caption", &I::m_Caption),
    };
    return rules;
}

bool ReadItem(const QJsonValue& v, ScheduleItem& item, Context& ctx, const std::string& path) {
    return ReadRecord(v, item, ItemRules(), ctx, path);
}

bool ReadRow(const QJsonValue& v, ScheduleRow& row, Context& ctx, const std::string& path) {
    const std::vector<FieldRule<ScheduleRow>> rules = {
        Text("name", &ScheduleRow::m_Name),
        {"items", "items",
         [](const QJsonValue& x, ScheduleRow& r, Context& c, const std::string& p) {
             if (!ReadList(x, r.m_Items, c, p, ReadItem)) {
                 return false;
             }
             // The limit is checked after the whole list is read, so every item is validated
             // before an overlong row is refused.
             if (r.m_Items.size() > ScheduleRow::kMaxItems) {
                 return c.Fail(p, "more than " + std::to_string(ScheduleRow::kMaxItems) + " items");
             }
             return true;
         }},
    };
    return ReadRecord(v, row, rules, ctx, path);
}

// Zero-pads to two digits: 5 becomes "05", 12 stays "12".
QString TwoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QJsonValue TimeToJson(const SystemTime& t) {
    // Text is used only when it reads back to the same fields: no milliseconds, a valid clock
    // time, and either no date at all or a date whose stored weekday is the one DayOfWeek derives.
    const bool noDate = t.year == 0 && t.month == 0 && t.day == 0 && t.dayOfWeek == 0;
    const bool plainDate = t.year != 0 && t.dayOfWeek == DayOfWeek(t.year, t.month, t.day);
    // Example: hour 9, minute 5, second 0 and no date give "09:05"; second 7 gives "09:05:07";
    // milliseconds 250, or a weekday that does not fit the date, give the object form instead.
    if (t.milliseconds == 0 && t.hour < 24 && t.minute < 60 && t.second < 60 &&
        (noDate || plainDate)) {
        QString text = TwoDigits(t.hour) + ':' + TwoDigits(t.minute);
        if (t.second != 0) {
            text += ':' + TwoDigits(t.second);
        }
        if (plainDate) {
            // The year is padded to four digits, month and day to two, and a space joins date and
            // time, a form ReadTime accepts.
            text = QStringLiteral("%1-%2-%3 ")
                       .arg(t.year, 4, 10, QLatin1Char('0'))
                       .arg(TwoDigits(t.month), TwoDigits(t.day)) +
                   text;
        }
        return text;
    }
    // Every field is written, so values the text form cannot hold survive a round trip.
    return QJsonObject{{"year", t.year},           {"month", t.month},
                       {"dayOfWeek", t.dayOfWeek}, {"day", t.day},
                       {"hour", t.hour},           {"minute", t.minute},
                       {"second", t.second},       {"milliseconds", t.milliseconds}};
}

// Each byte becomes a JSON number, in array order.
template <std::size_t N>
QJsonArray BytesToJson(const std::array<std::uint8_t, N>& bytes) {
    QJsonArray array;
    for (std::uint8_t b : bytes) {
        array.append(b);
    }
    return array;
}

// Strings are decoded as UTF-8 when placed into JSON.
QString Text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// Returns the rows, or nullopt with error set to a message that starts with fileName.
std::optional<std::vector<ScheduleRow>> ParseScheduleJson(const QByteArray& json,
                                                          const QString& fileName,
                                                          std::string& error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Qt reports a byte offset; LineAndColumn turns it into the line and column given in the
        // message.
        const auto [line, column] = LineAndColumn(json, parseError.offset);
        error = fileName.toStdString() + ":" + std::to_string(line) + ":" + std::to_string(column) +
                ": bad JSON: " + parseError.errorString().toStdString();
        return std::nullopt;
    }
    // A local holder type, so the top-level "rows" key is read with the same ReadRecord machinery
    // as rows and items.
    struct File {
        std::vector<ScheduleRow> rows;
    } file;
    Context ctx;
    const std::vector<FieldRule<File>> rules = {
        {"rows", "rows", [](const QJsonValue& x, File& f, Context& c, const std::string& p) {
             return ReadList(x, f.rows, c, p, ReadRow);
         }}};
    // A top-level array or scalar is refused here, before any field is read.
    if (!document.isObject()) {
        ctx.Fail("", "expected an object with \"rows\"");
    } else {
        ReadRecord(document.object(), file, rules, ctx, "");
    }
    // Success is judged by the context's error text, not by the reader's return value.
    if (!ctx.error.empty()) {
        error = fileName.toStdString() + ": " + ctx.error;
        return std::nullopt;
    }
    return file.rows;
}

// Reads the whole file and parses it; a file that cannot be opened gives an error naming the file
// and the reason Qt reports.
std::optional<std::vector<ScheduleRow>> LoadScheduleJson(const QString& fileName,
                                                         std::string& error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = fileName.toStdString() + ": cannot read: " + file.errorString().toStdString();
        return std::nullopt;
    }
    return ParseScheduleJson(file.readAll(), fileName, error);
}

// Builds the rows with the same keys the readers accept; the result is the value of "rows", not
// the whole file object, so wrapping it as {"rows": ...} gives text ParseScheduleJson reads back.
QJsonArray ScheduleRowsToJson(const std::vector<ScheduleRow>& rows) {
    QJsonArray out;
    for (const ScheduleRow& row : rows) {
        QJsonArray items;
        for (const ScheduleItem& item : row.m_Items) {
            QJsonArray overrides;
            for (const SystemTime& t : item.m_Overrides) {
                overrides.append(TimeToJson(t));
            }
            items.append(QJsonObject{
                {"start", TimeToJson(item.m_Start)},
                {"opaque8", BytesToJson(item.m_Opaque8)},
                {"tag1", item.m_Tag1},
                {"overrides", overrides},
                {"weekdays", BytesToJson(item.m_Weekdays)},
                {"repeat", item.m_Repeat},
                {"tag2", item.m_Tag2},
                {"text1", Text(item.m_Text1)},
                {"text2", Text(item.m_Text2)},
                {"text3", Text(item.m_Text3)},
                {"text4", Text(item.m_Text4)},
                {"caption", Text(item.m_Caption)},
            });
        }
        out.append(QJsonObject{{"name", Text(row.m_Name)}, {"items", items}});
    }
    return out;
}

}  // namespace velmora::sim
