/*
 * Pulls values out of the tagged texts exchanged with the server by plain substring search, and
 * turns them into numbers, colours and sized payloads. FindTag locates a value between a start tag
 * and an end tag. GetTagText copies that value, GetTagNumber parses it with strtod, and
 * TagNumberToInt turns the double into a saturated int32; GetTagInt chains the last two. AtoiField
 * is a width-limited atoi that ParseRgbTag and FindSizedPayload use on fixed-width fields. No
 * function keeps state between calls.
 */
#include "net/TagText.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "net/ByteStream.h"

namespace velmora::net {
namespace {

// Position just after the start tag's (occurrence+1)-th appearance, and the value's end.
struct TagSpan {
    std::size_t begin;
    std::size_t end;
};

std::optional<TagSpan> FindTag(std::string_view text, std::string_view start, std::string_view end,
                               int occurrence) {
    // An empty start tag would otherwise match at position 0 of any text, so it counts as absent.
    if (start.empty()) {
        return std::nullopt;
    }
    std::size_t at = text.find(start);
    // Each further match is sought after the end of the previous one, so matches never overlap,
    // and a negative occurrence acts as 0. Example: in "[a:1][a:2]" with start "[a:" and
    // occurrence 1, the search lands on the second tag and the value is "2".
    for (int i = 0; i < occurrence && at != std::string_view::npos; ++i) {
        at = text.find(start, at + start.size());
    }
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t begin = at + start.size();
    if (end.empty()) {
        return TagSpan{begin, text.size()};
    }
    // The end tag is sought only after the value's start, so an end tag earlier in the text is
    // ignored.
    const std::size_t stop = text.find(end, begin);
    if (stop == std::string_view::npos) {
        return std::nullopt;
    }
    return TagSpan{begin, stop};
}

}  // namespace

std::string GetTagText(std::string_view text, std::string_view start, std::string_view end,
                       int occurrence) {
    // A text shorter than the two tags together cannot hold both, so it is rejected before any
    // search.
    if (text.size() < start.size() + end.size()) {
        return {};
    }
    const auto span = FindTag(text, start, end, occurrence);
    if (!span) {
        return {};
    }
    return std::string(text.substr(span->begin, span->end - span->begin));
}

double GetTagNumber(std::string_view text, std::string_view start, std::string_view end,
                    int occurrence) {
    // Unlike GetTagText this uses <=, so a text exactly as long as its two tags, such as "[P:]"
    // for "[P:" and "]", reads as absent rather than as an empty value giving 0.
    if (text.size() <= start.size() + end.size()) {
        return kTagAbsent;
    }
    const auto span = FindTag(text, start, end, occurrence);
    if (!span) {
        return kTagAbsent;
    }
    const std::string value(text.substr(span->begin, span->end - span->begin));
    // strtod reads a leading number and ignores what follows: "80x" gives 80 and "abc" gives 0.
    return std::strtod(value.c_str(), nullptr);
}

std::int32_t TagNumberToInt(double value) {
    if (!std::isfinite(value)) {
        return kTagAbsentInt;
    }
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // Both limits are exactly representable as doubles. Values beyond them saturate, so 3e10 gives
    // 2147483647. Values inside truncate toward zero: 3.9 gives 3 and -3.9 gives -3.
    if (value <= lo) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= hi) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t GetTagInt(std::string_view text, std::string_view start, std::string_view end,
                       int occurrence) {
    return TagNumberToInt(GetTagNumber(text, start, end, occurrence));
}

std::int32_t AtoiField(std::string_view text, std::size_t width) {
    // substr clamps, so a width larger than the text reads the whole text.
    text = text.substr(0, width);
    std::size_t i = 0;
    // Blanks are the space and the control characters from tab through carriage return.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    // Clamping the magnitude at 2^31 keeps the int64 from overflowing on long digit runs and still
    // lets "-2147483648" come out exact. A positive 2147483648 or more then saturates to
    // 2147483647 below.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) {
            value = limit;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<std::int32_t>::max()) {
        value = std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

std::uint32_t ParseRgbTag(std::string_view text) {
    const std::size_t at = text.find("(RGB:");
    if (at == std::string_view::npos) {
        return 0;
    }
    const std::string_view tag = text.substr(at);
    auto component = [&tag](std::size_t offset) -> std::uint32_t {
        if (offset >= tag.size()) {
            return 0;
        }
        // The uint8_t cast keeps the low eight bits: "300" gives 44 and "-1" gives 255.
        return static_cast<std::uint8_t>(AtoiField(tag.substr(offset), 3));
    };
    // Offsets count from the "(", and each field is three characters after "(RGB:" or after a
    // comma, so "(RGB:255,128,000,064)" gives 0xFF800040. When the text is cut short, the missing
    // fields are 0.
    return (component(5) << 24) | (component(9) << 16) | (component(13) << 8) | component(17);
}

SizedPayload FindSizedPayload(std::string_view block) {
    SizedPayload result;
    const std::size_t sizeAt = block.find("Size:");
    if (sizeAt == std::string_view::npos) {
        return result;
    }
    // The size is the nine characters after the five of "Size:", read as AtoiField reads them, so
    // leading blanks and a sign are allowed.
    const std::int32_t size = AtoiField(block.substr(sizeAt + 5), 9);
    result.sizeField = true;
    result.declared = size;
    if (size <= 0) {
        return result;
    }
    // The header always ends in "*E" after its size field; a block without one carries no
    // payload.
    const std::size_t endAt = block.find("*E", sizeAt);
    if (endAt == std::string_view::npos) {
        return result;
    }
    result.present = true;
    result.announced = size;
    const std::size_t begin = std::min(endAt + 2, block.size());
    // substr stops at the end of the block, so a short block yields fewer bytes than announced.
    // Example: "Size:000000004*Eabcdef" gives size 4, the payload starts after "*E" at 16, and it
    // holds "abcd".
    result.bytes = block.substr(begin, static_cast<std::size_t>(size));
    return result;
}

std::int32_t ReadSizedPayload(ByteStream& stream, std::string_view block) {
    const SizedPayload payload = FindSizedPayload(block);
    if (!payload.present) {
        return 0;
    }
    // The return value is the announced size, not the number of bytes appended, so the two differ
    // when the block is cut short.
    stream.Append(payload.bytes);
    return payload.announced;
}

}  // namespace velmora::net
