#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::net {

class ByteStream;

// The value GetTagNumber gives when a tag is absent.
inline constexpr double kTagAbsent = -989.0;
inline constexpr std::int32_t kTagAbsentInt = -989;

// Text between the (occurrence+1)-th start tag and the first end tag after it; an empty end
// tag runs to the end of the text. Empty when a tag is missing or the value is empty. Plain,
// case-sensitive substring searches; nothing is read beyond `text`.
std::string GetTagText(std::string_view text, std::string_view start, std::string_view end,
                       int occurrence = 0);

// The same value converted with atof semantics; kTagAbsent when a tag is missing or the text is
// not longer than the two tags together. An empty value gives 0.
double GetTagNumber(std::string_view text, std::string_view start, std::string_view end,
                    int occurrence = 0);

// The one conversion of a tag number to an integer: truncation toward zero, saturated to the
// int32 range, and a NaN or infinity counts as absent (kTagAbsentInt).
std::int32_t TagNumberToInt(double value);

// GetTagNumber followed by TagNumberToInt.
std::int32_t GetTagInt(std::string_view text, std::string_view start, std::string_view end,
                       int occurrence = 0);

// "(RGB:rrr,ggg,bbb,aaa)" as (R << 24) | (G << 16) | (B << 8) | A, each field read as three
// characters at its fixed offset and taken modulo 256; 0 when there is no "(RGB:".
std::uint32_t ParseRgbTag(std::string_view text);

// atoi over at most `width` characters: leading blanks, an optional sign, then digits.
// Saturates instead of overflowing.
std::int32_t AtoiField(std::string_view text, std::size_t width);

// The sized payload of a received block: "Size:" and the nine characters after it give the
// size; the payload starts two bytes after the first "*E" that follows.
struct SizedPayload {
    bool sizeField = false;      // "Size:" found
    std::int32_t declared = 0;   // its value as written, even when not positive
    bool present = false;        // "Size:" found with a positive size
    std::int32_t announced = 0;  // the size the sender announced
    std::string_view bytes;      // what the block really holds of it (never more than announced)
};
SizedPayload FindSizedPayload(std::string_view block);

// Appends the block's sized payload to `stream` and returns the announced size, 0 when there is
// none. Only the bytes the block holds are appended.
std::int32_t ReadSizedPayload(ByteStream& stream, std::string_view block);

}  // namespace velmora::net
