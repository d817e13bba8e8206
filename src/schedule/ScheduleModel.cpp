/*
 * Reads and writes the binary schedule stream through net::ByteStream: a row count, then for each
 * row its name, item count and items in a fixed field order. Reading goes through Reader, which
 * latches the first failed read so later reads do nothing. That lets ReadItem read a record
 * without checking each field, and lets ReadScheduleRows stop and report the cut.
 * WriteScheduleRows writes the fields in the order ReadItem reads them, and it writes fields it
 * does not interpret as they were read.
 */
#include "schedule/ScheduleModel.h"

#include "net/ByteStream.h"

namespace velmora::schedule {
namespace {

// Reads field after field until the first read the stream cannot satisfy; from then on every
// read is refused, so a truncated record keeps defaults for the rest and the caller stops.
class Reader {
public:
    explicit Reader(net::ByteStream& stream) : m_Stream(stream) {}

    bool ok() const { return m_Ok; }

    // After a failure, out is left untouched and keeps its default.
    template <typename T>
    void Value(T& out) {
        if (m_Ok) {
            m_Ok = m_Stream.ReadValue(out);
        }
    }
    template <std::size_t N>
    void Bytes(std::array<std::uint8_t, N>& out) {
        if (m_Ok) {
            m_Ok = m_Stream.Read(out.data(), N);
        }
    }
    void Text(std::string& out) {
        if (m_Ok) {
            m_Ok = m_Stream.ReadString(out);
        }
    }
    void Time(SystemTime& out) {
        // All eight fields or none, so a cut record never holds half a date.
        std::array<std::uint8_t, 16> raw{};
        // The 16 bytes are read in one step, so a failed read changes no field of out.
        Bytes(raw);
        if (!m_Ok) {
            return;
        }
        net::ByteStream fields(
            std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
        for (std::uint16_t* field : {&out.year, &out.month, &out.dayOfWeek, &out.day, &out.hour,
                                     &out.minute, &out.second, &out.milliseconds}) {
            // These reads come from the local 16-byte copy, and their results are not checked.
            fields.ReadValue(*field);
        }
    }
    // A count as the stream gives it; a negative count means none, and that the stream does not
    // say what it holds.
    std::int32_t Count() {
        // A failed read also gives 0, since count starts at 0. A negative count is turned into 0
        // and flagged, but ok() stays true and reading goes on.
        std::int32_t count = 0;
        Value(count);
        if (count < 0) {
            m_Negative = true;
            return 0;
        }
        return count;
    }
    bool sawNegativeCount() const { return m_Negative; }

private:
    net::ByteStream& m_Stream;
    bool m_Ok = true;
    bool m_Negative = false;
};

// A failed override read is not appended, and the loop stops. The count never reserves space, so a
// huge count only costs reads the stream can satisfy. If reading fails part-way, the item is still
// returned with defaults for its unread fields, and ReadScheduleRows keeps it.
ScheduleItem ReadItem(Reader& in) {
    ScheduleItem item;
    in.Time(item.m_Start);
    in.Bytes(item.m_Opaque8);
    in.Value(item.m_Tag1);
    const std::int32_t overrides = in.Count();
    for (std::int32_t i = 0; i < overrides && in.ok(); ++i) {
        SystemTime when;
        in.Time(when);
        if (in.ok()) {
            item.m_Overrides.push_back(when);
        }
    }
    in.Bytes(item.m_Weekdays);
    in.Value(item.m_Repeat);
    in.Value(item.m_Tag2);
    for (std::string* text :
         {&item.m_Text1, &item.m_Text2, &item.m_Text3, &item.m_Text4, &item.m_Caption}) {
        in.Text(*text);
    }
    return item;
}

// Same field order as Reader::Time.
void WriteTime(net::ByteStream& out, const SystemTime& t) {
    for (std::uint16_t field :
         {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds}) {
        out.AppendValue(field);
    }
}

}  // namespace

std::vector<ScheduleRow> ReadScheduleRows(net::ByteStream& stream, ScheduleReadReport* report) {
    Reader in(stream);
    std::vector<ScheduleRow> rows;
    const std::int32_t rowCount = in.Count();
    for (std::int32_t r = 0; r < rowCount && in.ok(); ++r) {
        ScheduleRow row;
        in.Text(row.m_Name);
        // A row whose name cannot be read is dropped, but a row cut off inside its items is kept
        // with what was read.
        if (!in.ok()) {
            break;
        }
        const std::int32_t itemCount = in.Count();
        bool overfull = false;
        for (std::int32_t i = 0; i < itemCount && in.ok(); ++i) {
            ScheduleItem item = ReadItem(in);
            // Items past kMaxItems are still read by ReadItem so the stream position moves past
            // them; they are then discarded.
            if (row.m_Items.size() < ScheduleRow::kMaxItems) {
                row.m_Items.push_back(std::move(item));
            } else {
                overfull = true;
            }
        }
        if (overfull && report != nullptr) {
            report->overfullRows.push_back(row.m_Name);
        }
        rows.push_back(std::move(row));
    }
    if (report != nullptr) {
        // A negative count marks the read truncated even when every read succeeded. complete also
        // fails for any overfull row, and with no report nothing of this is recorded.
        report->truncated = !in.ok() || in.sawNegativeCount();
        report->complete = !report->truncated && report->overfullRows.empty();
    }
    return rows;
}

void WriteScheduleRows(net::ByteStream& stream, const std::vector<ScheduleRow>& rows) {
    stream.AppendInt32(static_cast<std::int32_t>(rows.size()));
    for (const ScheduleRow& row : rows) {
        stream.AppendString(row.m_Name);
        // Counts are written as int32 from the vector sizes, matching what Reader::Count reads.
        stream.AppendInt32(static_cast<std::int32_t>(row.m_Items.size()));
        for (const ScheduleItem& item : row.m_Items) {
            WriteTime(stream, item.m_Start);
            stream.Append(item.m_Opaque8.data(), item.m_Opaque8.size());
            stream.AppendUInt8(item.m_Tag1);
            stream.AppendInt32(static_cast<std::int32_t>(item.m_Overrides.size()));
            for (const SystemTime& when : item.m_Overrides) {
                WriteTime(stream, when);
            }
            stream.Append(item.m_Weekdays.data(), item.m_Weekdays.size());
            stream.AppendInt32(item.m_Repeat);
            stream.AppendUInt8(item.m_Tag2);
            for (const std::string* text :
                 {&item.m_Text1, &item.m_Text2, &item.m_Text3, &item.m_Text4, &item.m_Caption}) {
                stream.AppendString(*text);
            }
        }
    }
}

std::string WriteScheduleRows(const std::vector<ScheduleRow>& rows) {
    net::ByteStream stream;
    WriteScheduleRows(stream, rows);
    // Builds a fresh stream, so the result holds only this schedule.
    return std::string(stream.bytes());
}

}  // namespace velmora::schedule
