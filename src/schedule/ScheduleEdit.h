#pragma once

#include <optional>
#include <string>
#include <vector>

#include "schedule/ScheduleModel.h"

namespace velmora::schedule {

// The date of the calendar cell an entry was dropped on (or, for a change in place, the cell the
// entry sits in).
struct CellDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31

    friend bool operator==(const CellDate&, const CellDate&) = default;
};

enum class EditSource {
    Drop,     // an entry was dropped on a day cell (the calendar's 514)
    InPlace,  // an entry's time was changed where it is (9428)
};

// One edit the calendar asks for: the dragged entry's row and item index, the cell's date and
// the new start time.
struct ScheduleEdit {
    EditSource source = EditSource::Drop;
    int row = -1;
    int item = -1;
    std::optional<CellDate> date;  // none: dropped on no cell, or an entry without a cell
    int minutes = 0;               // minutes of the day; 0 is the calendar's "no time"
};

// What the caller does after an edit.
struct EditOutcome {
    bool changed = false;   // an item's time or overrides changed
    bool send = false;      // send the whole schedule as command 158
    bool armClose = false;  // and after the close delay, command 159 (ScheduleCloseNotice)
    std::string
        reportLine;  // for the report file: "%s at:%d" when the item index was not in its row
};

// Applies an edit to the rows.
// - Nothing at all happens for an incomplete schedule (its read left tasks out: sending it would
//   delete them on the server), for time 0 or a time past the day, or for a drop on no cell.
// - A one-off task (m_Repeat 0) takes the new time only; its date stays whatever cell it was
//   dropped on, since its date is the server's to change.
// - A repeating task gets an override for the cell's date: the one already there for that date
//   is replaced (and any duplicate of it dropped), else one is appended; m_Start stays. It
//   needs a valid date; without one the edit is refused.
// - An item that is not there changes nothing. A drop still sends the schedule as it is (the
//   server expects an answer to a drop); a change in place sends nothing.
// Refused input is logged.
EditOutcome ApplyScheduleEdit(std::vector<ScheduleRow>& rows, bool complete,
                              const ScheduleEdit& edit);

// The edited schedule as the server takes it: command 158, empty text, the stream as payload.
std::string ComposeScheduleEditCommand(const std::vector<ScheduleRow>& rows);
// Command 159 with an empty text: the edits in place are over.
std::string ComposeScheduleClosedCommand();

}  // namespace velmora::schedule
