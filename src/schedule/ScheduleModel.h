#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::net {
class ByteStream;
}

namespace velmora::schedule {

// A Windows SYSTEMTIME as the schedule stream carries it: eight unsigned 16-bit values.
struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    friend bool operator==(const SystemTime&, const SystemTime&) = default;
};

// One timed task. The fields the panel does not interpret are carried unchanged so that an
// edited schedule goes back to the server as the server wrote it.
struct ScheduleItem {
    SystemTime m_Start;
    std::array<std::uint8_t, 8> m_Opaque8{};
    std::uint8_t m_Tag1 = 0;
    std::vector<SystemTime> m_Overrides;       // one per date a repeating task runs at another time
    std::array<std::uint8_t, 7> m_Weekdays{};  // Sunday first; 1 = repeats that day
    std::int32_t m_Repeat = 0;                 // 0 one-off, 1 repeating on m_Weekdays
    std::uint8_t m_Tag2 = 0;
    std::string m_Text1;
    std::string m_Text2;
    std::string m_Text3;
    std::string m_Text4;
    std::string m_Caption;

    friend bool operator==(const ScheduleItem&, const ScheduleItem&) = default;
};

// A named group of tasks.
struct ScheduleRow {
    static constexpr std::size_t kMaxItems = 1000;

    std::string m_Name;
    std::vector<ScheduleItem> m_Items;

    friend bool operator==(const ScheduleRow&, const ScheduleRow&) = default;
};

// What a read left out: rows whose items beyond kMaxItems were dropped (by name, in order), and
// whether the stream ended before the counts it gave were read (or gave a negative count).
// A schedule that is not complete is not the server's whole schedule: sent back after an edit,
// it would delete the tasks that were left out, so it is shown but never edited.
struct ScheduleReadReport {
    std::vector<std::string> overfullRows;
    bool truncated = false;
    bool complete = true;  // nothing dropped and nothing cut off
};

// Reads the schedule stream from the stream's cursor. Counts are never trusted beyond what the
// stream holds: reading stops at the first read that the stream cannot satisfy, keeping the rows
// and items read so far (the record being read at that point keeps defaults for its unread
// fields), and nothing is reserved by a count. A row keeps at most kMaxItems items; the rest are
// read past, so the stream stays aligned, and reported. Bytes after the last row are left
// unread. The read itself logs nothing: the caller decides what a fault is worth
// (ScheduleReport.h).
std::vector<ScheduleRow> ReadScheduleRows(net::ByteStream& stream,
                                          ScheduleReadReport* report = nullptr);

// Appends the schedule stream: row count, then each row with its items.
void WriteScheduleRows(net::ByteStream& stream, const std::vector<ScheduleRow>& rows);
std::string WriteScheduleRows(const std::vector<ScheduleRow>& rows);

}  // namespace velmora::schedule
