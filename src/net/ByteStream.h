#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velmora::net {

// Growable byte buffer with a read cursor: the reader of every binary payload and file record.
//
// A read of n bytes succeeds only when all n bytes are there; otherwise the destination keeps
// its value and the cursor stays, so a short payload leaves the unread fields at their initial
// values. Numbers are little-endian on the wire whatever the host is.
class ByteStream {
public:
    ByteStream() = default;
    explicit ByteStream(std::string_view bytes) { Append(bytes.data(), bytes.size()); }

    void Append(std::uint8_t byte) { m_Data.push_back(byte); }
    void Append(const void* bytes, std::size_t n);
    void Append(std::string_view bytes) { Append(bytes.data(), bytes.size()); }

    template <typename T>
    void AppendValue(T value) {
        static_assert(std::is_arithmetic_v<T>);
        std::uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        if constexpr (std::endian::native == std::endian::big) {
            std::reverse(raw, raw + sizeof(T));
        }
        Append(raw, sizeof(T));
    }
    void AppendInt32(std::int32_t v) { AppendValue(v); }
    void AppendFloat(float v) { AppendValue(v); }
    void AppendUInt8(std::uint8_t v) { Append(v); }
    // The string layout of every payload and file: int32 length, the bytes, one 0 byte; an
    // empty string is the length 0 alone.
    void AppendString(std::string_view text);

    // Copies n bytes to dst and advances, or copies nothing and stays when fewer remain.
    bool Read(void* dst, std::size_t n);

    template <typename T>
    bool ReadValue(T& out) {
        static_assert(std::is_arithmetic_v<T>);
        std::uint8_t raw[sizeof(T)];
        if (!Read(raw, sizeof(T))) {
            return false;
        }
        if constexpr (std::endian::native == std::endian::big) {
            std::reverse(raw, raw + sizeof(T));
        }
        std::memcpy(&out, raw, sizeof(T));
        return true;
    }
    bool ReadInt32(std::int32_t& out) { return ReadValue(out); }
    bool ReadFloat(float& out) { return ReadValue(out); }
    bool ReadUInt8(std::uint8_t& out) { return ReadValue(out); }

    // Reads a length-prefixed string. A length of 0 or below is an empty string and returns
    // true. When the length itself cannot be read, or the string it announces runs past the
    // end, out becomes empty and the call returns false; the cursor then stays where it was, or
    // just after the length.
    bool ReadString(std::string& out);
    std::string ReadString() {
        std::string s;
        ReadString(s);
        return s;
    }

    std::size_t size() const { return m_Data.size(); }
    std::size_t position() const { return m_Cursor; }
    std::size_t remaining() const { return m_Data.size() - m_Cursor; }
    bool AtEnd() const { return m_Cursor >= m_Data.size(); }
    void SkipToEnd() { m_Cursor = m_Data.size(); }
    void Rewind() { m_Cursor = 0; }
    void Clear() {
        m_Data.clear();
        m_Cursor = 0;
    }

    const std::uint8_t* data() const { return m_Data.data(); }
    std::string_view bytes() const {
        return {reinterpret_cast<const char*>(m_Data.data()), m_Data.size()};
    }

private:
    std::vector<std::uint8_t> m_Data;
    std::size_t m_Cursor = 0;
};

}  // namespace velmora::net
