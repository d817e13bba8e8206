/*
 * Validating readers that turn QJsonValue items into typed fields. Each failure goes to
 * Context::Fail with the field's path, built with Child and Index (e.g. "items[2].color"), and a
 * message of the form "expected X, found Y". ReadInteger carries the range and whole-number checks
 * behind the 32-bit, byte and colour readers. Colour readers accept "#" hex text or a plain
 * number. On failure out is left unchanged, and the Fail result is returned.
 */
#include "sim/JsonFields.h"

#include <cmath>
#include <limits>

namespace velmora::sim::json {
namespace {

// Undefined, which a lookup of a missing object key gives, falls to the default and reads as
// "nothing".
const char* TypeName(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::Null:
            return "null";
        case QJsonValue::Bool:
            return "a boolean";
        case QJsonValue::Double:
            return "a number";
        case QJsonValue::String:
            return "a string";
        case QJsonValue::Array:
            return "an array";
        case QJsonValue::Object:
            return "an object";
        default:
            return "nothing";
    }
}

// The text must be '#' plus exactly digits hex digits: with 6, "#FF8000" gives 0xFF8000, while
// "#F80" or "FF8000" fail. toUInt rejects any non-hex character.
bool ReadHexColor(const QString& text, int digits, std::uint32_t& out) {
    if (text.size() != digits + 1 || !text.startsWith('#')) {
        return false;
    }
    bool ok = false;
    out = text.mid(1).toUInt(&ok, 16);
    return ok;
}

}  // namespace

// At the root the key stands alone ("color"). Deeper it is joined with a dot: "items[2]" and
// "color" give "items[2].color".
std::string Child(const std::string& path, const QString& key) {
    return path.empty() ? key.toStdString() : path + "." + key.toStdString();
}

std::string Index(const std::string& path, qsizetype i) {
    return path + "[" + std::to_string(i) + "]";
}

bool WrongType(Context& ctx, const std::string& path, const QJsonValue& v, const char* wanted) {
    return ctx.Fail(path, std::string("expected ") + wanted + ", found " + TypeName(v));
}

// Booleans count as 1 and 0 only when the range holds both. Numbers must be whole and within [low,
// high]: 2.5 fails with "found 2.5", and 17 significant digits print the exact value. The result
// is a double for the caller to narrow.
bool ReadInteger(const QJsonValue& v, double low, double high, double& out, Context& ctx,
                 const std::string& path, const char* wanted) {
    if (v.isBool() && low <= 0 && high >= 1) {
        out = v.toBool() ? 1 : 0;
        return true;
    }
    if (!v.isDouble()) {
        return WrongType(ctx, path, v, wanted);
    }
    const double d = v.toDouble();
    if (std::floor(d) != d || d < low || d > high) {
        return ctx.Fail(path, "expected " + std::string(wanted) + ", found " +
                                  QString::number(d, 'g', 17).toStdString());
    }
    out = d;
    return true;
}

// Both limits are exact in a double, so after the range check the cast cannot overflow. true reads
// as 1.
bool ReadInt32(const QJsonValue& v, std::int32_t& out, Context& ctx, const std::string& path) {
    double d = 0;
    if (!ReadInteger(v, std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max(), d, ctx, path,
                     "a whole number (32-bit)")) {
        return false;
    }
    out = static_cast<std::int32_t>(d);
    return true;
}

bool ReadByte(const QJsonValue& v, std::uint8_t& out, Context& ctx, const std::string& path) {
    double d = 0;
    if (!ReadInteger(v, 0, 255, d, ctx, path, "a whole number 0 to 255 or a boolean")) {
        return false;
    }
    out = static_cast<std::uint8_t>(d);
    return true;
}

// No range or whole-number check applies here, and booleans are rejected.
bool ReadFloat(const QJsonValue& v, float& out, Context& ctx, const std::string& path) {
    if (!v.isDouble()) {
        return WrongType(ctx, path, v, "a number");
    }
    out = static_cast<float>(v.toDouble());
    return true;
}

bool ReadText(const QJsonValue& v, std::string& out, Context& ctx, const std::string& path) {
    if (!v.isString()) {
        return WrongType(ctx, path, v, "a string");
    }
    out = v.toString().toStdString();
    return true;
}

bool ReadColorRef(const QJsonValue& v, std::uint32_t& out, Context& ctx, const std::string& path) {
    if (v.isString()) {
        std::uint32_t rgb = 0;
        if (!ReadHexColor(v.toString(), 6, rgb)) {
            return ctx.Fail(path, "expected a colour \"#RRGGBB\" or a COLORREF number, found \"" +
                                      v.toString().toStdString() + "\"");
        }
        // Swaps "#RRGGBB" into COLORREF order 0x00BBGGRR: "#FF8000" gives rgb 0xFF8000, then 0xFF
        // | 0x8000 | 0x00 = 0x0080FF. Numbers are taken as already in that order.
        out = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        return true;
    }
    double d = 0;
    if (!ReadInteger(v, 0, 0xFFFFFFFFu, d, ctx, path,
                     "a colour \"#RRGGBB\" or a COLORREF number")) {
        return false;
    }
    out = static_cast<std::uint32_t>(d);
    return true;
}

bool ReadArgb(const QJsonValue& v, std::uint32_t& out, Context& ctx, const std::string& path) {
    if (v.isString()) {
        std::uint32_t value = 0;
        if (ReadHexColor(v.toString(), 6, value)) {
            // Six digits get full alpha: "#FF8000" becomes 0xFFFF8000. Eight digits such as
            // "#80FF8000" are kept as written.
            out = 0xFF000000u | value;
            return true;
        }
        if (ReadHexColor(v.toString(), 8, value)) {
            out = value;
            return true;
        }
        return ctx.Fail(path,
                        "expected a colour \"#RRGGBB\", \"#AARRGGBB\" or an ARGB number, found \"" +
                            v.toString().toStdString() + "\"");
    }
    double d = 0;
    if (!ReadInteger(v, 0, 0xFFFFFFFFu, d, ctx, path,
                     "a colour \"#RRGGBB\", \"#AARRGGBB\" or an ARGB number")) {
        return false;
    }
    out = static_cast<std::uint32_t>(d);
    return true;
}

}  // namespace velmora::sim::json
