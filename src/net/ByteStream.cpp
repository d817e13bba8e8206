/*
 * Appends raw bytes and reads them back through a bounds-checked cursor. Strings are written as an
 * int32 length, the bytes, then a 0 byte, and ReadString expects that same layout.
 */
#include "net/ByteStream.h"

#include <algorithm>

namespace velmora::net {

void ByteStream::Append(const void* bytes, std::size_t n) {
    if (n == 0) {
        return;
    }
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    m_Data.insert(m_Data.end(), p, p + n);
}

void ByteStream::AppendString(std::string_view text) {
    AppendInt32(static_cast<std::int32_t>(text.size()));
    if (!text.empty()) {
        Append(text.data(), text.size());
        // The 0 byte follows only a non-empty string, and the length does not count it.
        Append(std::uint8_t{0});
    }
}

bool ByteStream::Read(void* dst, std::size_t n) {
    if (n > remaining()) {
        return false;
    }
    if (n > 0) {
        std::memcpy(dst, m_Data.data() + m_Cursor, n);
    }
    m_Cursor += n;
    return true;
}

bool ByteStream::ReadString(std::string& out) {
    out.clear();
    std::int32_t length = 0;
    if (!ReadInt32(length)) {
        return false;
    }
    if (length <= 0) {
        return true;
    }
    // The stored 0 byte must be there too: length + 1 bytes in all.
    const auto n = static_cast<std::size_t>(length);
    // Example: a length of 3 needs 4 bytes left. With exactly 3 left the read fails, and the
    // cursor stays just after the length.
    if (n >= remaining()) {
        return false;
    }
    out.assign(reinterpret_cast<const char*>(m_Data.data() + m_Cursor), n);
    m_Cursor += n + 1;
    return true;
}

}  // namespace velmora::net
