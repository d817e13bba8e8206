/*
 * Converts durations in milliseconds to and from hour, minute, second and millisecond fields, and
 * turns a duration into seven-segment text. SevenSegmentText splits the duration with
 * SplitDuration and picks its layout through ClockFormatFor. It then turns leading zeros into 't',
 * which SevenSegmentBits gives no segments, so those digits stay dark. ClockFieldAt and
 * DragClockField map a press position and a horizontal drag onto a field and its clamped value.
 */
#include "controls/ClockFields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora::controls {

ClockSplit SplitDuration(double ms) {
    ClockSplit split;
    // Zero, negative, NaN and infinite durations all return the all-zero split.
    if (!std::isfinite(ms) || ms <= 0.0) {
        return split;
    }
    // Durations beyond what an int of seconds holds are shown at that limit.
    const double wholeMs = std::floor(std::min(ms, 2.0e12));
    const auto totalMs = static_cast<std::int64_t>(wholeMs);
    // Example: 3723456 ms gives 3723 s, so 1 hour, 2 minutes, 3 seconds and 456 ms.
    const std::int64_t s = totalMs / 1000;
    split.hours = static_cast<int>(std::min<std::int64_t>(s / 3600, 0x7FFFFFFF));
    split.minutes = static_cast<int>((s / 60) % 60);
    split.seconds = static_cast<int>(s % 60);
    split.milliseconds = static_cast<int>(totalMs % 1000);
    return split;
}

double JoinDuration(int hours, int minutes, int seconds, int milliseconds) {
    // No range check, so an oversized field simply adds on: minutes 90 contributes 5400000 ms.
    // JoinDuration(1, 2, 3, 456) gives 3723456, the inverse of the split above.
    return ((static_cast<double>(hours) * 60.0 + minutes) * 60.0 + seconds) * 1000.0 + milliseconds;
}

ClockFormat ClockFormatFor(int code) {
    switch (code) {
        case 3:
            return {3, 2, 2};
        case 4:
            return {4, 1, 2};
        case 5:
            return {5, 0, 1};
        case 6:
            return {6, 0, 2};
        case 7:
            return {7, 0, 3};
        case 8:
            return {8, 0, 3};
        default:
            return {9, 0, 4};
    }
}

std::string SevenSegmentText(int code, double ms) {
    const ClockSplit t = SplitDuration(ms);
    char buffer[96];
    int n = 0;
    // The switch uses the normalised code, so any unknown code is formatted like 9.
    switch (ClockFormatFor(code).code) {
        case 3:
            n = std::snprintf(buffer, sizeof buffer, "%02d", t.seconds);
            break;
        case 4:
            n = std::snprintf(buffer, sizeof buffer, "%02d:%02d", t.minutes, t.seconds);
            break;
        case 5:
            n = std::snprintf(buffer, sizeof buffer, "%02d:%02d", t.hours, t.minutes);
            break;
        case 6:
            n = std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.hours, t.minutes,
                              t.seconds);
            break;
        case 7:
            n = std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%01d", t.hours, t.minutes,
                              t.seconds, t.milliseconds / 100);
            break;
        case 8:
            n = std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%02d", t.hours, t.minutes,
                              t.seconds, t.milliseconds / 10);
            break;
        default:
            n = std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", t.hours, t.minutes,
                              t.seconds, t.milliseconds);
            break;
    }
    // snprintf returns the length it would have written, or a negative value on error. Clamping to
    // 0..95 keeps the string inside the buffer, and an error gives an empty string.
    std::string text(buffer, static_cast<std::size_t>(std::clamp(n, 0, 95)));
    // Short formats end before the later positions: only blank what was formatted.
    auto blank = [&text](std::size_t at) {
        if (at < text.size() && text[at] == '0') {
            text[at] = 't';
            return true;
        }
        return false;
    };
    // Positions 0, 3 and 6 are the first digits of the two-digit fields in "HH:MM:SS". Example:
    // 3723456 with code 9 gives "01:02:03.456", which becomes "t1:t2:t3.456".
    blank(0);
    blank(3);
    blank(6);
    // Position 9 is the first millisecond digit after "HH:MM:SS.". The second digit is blanked
    // only when the first was, so ".045" becomes ".t45".
    if (blank(9)) {
        blank(10);
    }
    return text;
}

std::uint8_t SevenSegmentBits(char c) {
    switch (c) {
        case '0':
            return 0xFC;
        case '1':
            return 0x60;
        case '2':
            return 0xDA;
        case '3':
            return 0xF2;
        case '4':
            return 0x66;
        case '5':
            return 0xB6;
        case '6':
            return 0xBE;
        case '7':
            return 0xE0;
        case '8':
            return 0xFE;
        case '9':
            return 0xF6;
        case '-':
            return 0x02;
        default:
            return 0;
    }
}

int ClockFieldAt(double x, double left, double width) {
    if (!(width > 0.0)) {
        return 4;
    }
    // The width is split into five equal cells. Example: left 0, width 100 and x 65 give 3.25,
    // which truncates to 3 (milliseconds). A press left of `left` clamps to 0, and the rightmost
    // fifth selects 4.
    const double cell = std::trunc((x - left) / width * 5.0);
    return static_cast<int>(std::clamp(cell, 0.0, 4.0));
}

int DragClockField(int field, int valueAtPress, double dx) {
    // Each 200 pixels of drag moves the value by 60, and a positive dx (pointer moved left) lowers
    // it. Example: minutes 30 with dx -100 gives 60, which is clamped to 59. Hours stop at 24, and
    // field 3 or any other field at 999.
    const double moved = std::trunc(valueAtPress - (dx / 200.0) * 60.0);
    double top = 999.0;
    if (field == 0) {
        top = 24.0;
    } else if (field == 1 || field == 2) {
        top = 59.0;
    }
    return static_cast<int>(std::clamp(moved, 0.0, top));
}

}  // namespace velmora::controls
