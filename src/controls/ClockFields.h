#pragma once

#include <cstdint>
#include <string>

namespace velmora::controls {

// Time fields of a time display (kind 7) and its seven-segment look.
struct ClockRecord {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
    int selectedField = 4;  // 0 hours, 1 minutes, 2 seconds, 3 milliseconds, 4 none

    std::uint32_t segmentColor = 255;  // COLORREF
    bool ghostSegments = true;
    std::uint32_t ghostColor = 0x323232;  // COLORREF
    int penWidth = 3;
    int segmentInset = 3;
    int size = 21;
};

// The duration `ms` (milliseconds) split into its fields; negative and non-finite durations
// count as 0.
struct ClockSplit {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
};
ClockSplit SplitDuration(double ms);

// Hours, minutes, seconds and milliseconds back into milliseconds.
double JoinDuration(int hours, int minutes, int seconds, int milliseconds);

// What a format code shows: the first and last cell, and the seven-segment format.
struct ClockFormat {
    int code = 9;
    int firstCell = 0;
    int lastCell = 4;
};
// Codes outside 3..9 show everything, as code 9 does.
ClockFormat ClockFormatFor(int code);

// The seven-segment string of a duration: formatted by the code, then the leading "0" of every
// field turned into 't' (an empty digit).
std::string SevenSegmentText(int code, double ms);

// Segment bits of one character (0x80 top ... 0x02 middle); 0 for characters without
// segments. '.' and ':' are drawn as bars by the painter and also give 0.
std::uint8_t SevenSegmentBits(char c);

// The field (0..4) a press at `x` selects in a display from `left` that is `width` wide.
int ClockFieldAt(double x, double left, double width);

// The field `field` (0..3) dragged from `valueAtPress` by `dx` pixels (press x minus current x),
// clamped to the field's range.
int DragClockField(int field, int valueAtPress, double dx);

}  // namespace velmora::controls
