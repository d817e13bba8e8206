#include "panel/PanelReader.h"

#include "platform/FileAccess.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace velmora::panel {
namespace {

// Remembers whether every read succeeded, so the callers below read field after field without
// a test at each one.
class FieldReader {
public:
    explicit FieldReader(net::ByteStream& stream) : m_Stream(stream) {}

    template <typename T>
    void Value(T& out) {
        Note(m_Stream.ReadValue(out));
    }
    void String(std::string& out) { Note(m_Stream.ReadString(out)); }
    template <std::size_t N>
    bool Bytes(std::array<std::uint8_t, N>& out) {
        return Note(m_Stream.Read(out.data(), N));
    }
    // A record count; counts the reader does not take (negative, or kMaxRecordCount and above)
    // give 0.
    std::int32_t Count() {
        std::int32_t count = 0;
        Value(count);
        return count >= 0 && count < kMaxRecordCount ? count : 0;
    }

    // Records announced and not there.
    void MarkShort() { m_Ok = false; }

    net::ByteStream& stream() { return m_Stream; }
    bool ok() const { return m_Ok; }

private:
    bool Note(bool ok) {
        m_Ok = m_Ok && ok;
        return ok;
    }

    net::ByteStream& m_Stream;
    bool m_Ok = true;
};

// Reads up to `count` records, stopping once the stream is used up or a record took nothing
// from it; such a record is not kept. So no count, however large, drives more work than the
// stream holds.
template <typename Record, typename ReadOne>
void ReadRecords(FieldReader& in, std::int64_t count, std::vector<Record>& out, ReadOne readOne) {
    for (std::int64_t i = 0; i < count; ++i) {
        const std::size_t before = in.stream().position();
        Record record;
        if (!in.stream().AtEnd()) {
            readOne(in, record);
        }
        if (in.stream().position() == before) {
            in.MarkShort();
            return;
        }
        out.push_back(std::move(record));
    }
}

std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The style is one 56-byte field: taken whole or not at all.
void ReadStyle(FieldReader& in, controls::WidgetStyle& style) {
    std::array<std::uint8_t, 56> raw{};
    if (!in.Bytes(raw)) {
        return;
    }
    std::size_t at = 0;
    const auto next = [&]() {
        const std::uint32_t v = LittleEndian32(raw.data() + at);
        at += 4;
        return v;
    };
    for (std::int32_t& r : style.reserved) {
        r = static_cast<std::int32_t>(next());
    }
    style.color1 = next();
    style.color2 = next();
    style.color3 = next();
    style.border = next();
    style.cornerRadius = static_cast<std::int32_t>(next());
    style.cornerFraction = std::bit_cast<float>(next());
    style.borderWidth = static_cast<std::int32_t>(next());
    style.borderFraction = std::bit_cast<float>(next());
    style.sizeFraction = std::bit_cast<float>(next());
    style.textSizeFraction = std::bit_cast<float>(next());
}

void ReadItem(FieldReader& in, WidgetItem& item) {
    in.Value(item.top);
    in.Value(item.bottom);
    in.Value(item.left);
    in.Value(item.right);
    ReadStyle(in, item.faceStyle);
    ReadStyle(in, item.thumbStyle);
    in.Value(item.flagA);
    in.Value(item.itemId);
    in.Value(item.itemKind);
    in.Value(item.textFormat);
    in.Value(item.widgetByte);
    in.Value(item.textColor);
    in.Value(item.subRangeStart);
    in.Value(item.subRangeEnd);
    in.Value(item.valueParam);
    in.Value(item.rotation);
    in.Value(item.imagesOn);
    in.Value(item.flagG);
    in.Value(item.bold);
    in.Value(item.flagB);
    in.Value(item.flagE);
    in.Value(item.flagC);
    in.String(item.imageFile1);
    in.String(item.imageFile2);
    in.String(item.imageFile3);
    in.String(item.name);
    in.String(item.label);
    in.String(item.extraText1);
    in.String(item.caption);
    in.String(item.extraText2);
    in.String(item.pictureSet);
    in.String(item.speakText);
    in.String(item.assignedText);
}

void ReadLabel(FieldReader& in, PageLabel& label) {
    in.String(label.text);
    in.Bytes(label.data);
}

void ReadPage(FieldReader& in, PanelPage& page) {
    in.String(page.name);
    in.String(page.backgroundImage);
    in.Bytes(page.font);
    in.Value(page.backColor);
    in.Value(page.isStartPage);
    in.Value(page.reserved);
    in.Value(page.pageId);
    ReadRecords(in, in.Count(), page.items, ReadItem);
    ReadRecords(in, in.Count(), page.labels, ReadLabel);
}

void ReadExtra(FieldReader& in, PanelExtraEntry& entry) {
    for (std::string& text : entry.texts) {
        in.String(text);
    }
}

}  // namespace

bool ReadPanel(net::ByteStream& stream, PanelModel& model) {
    FieldReader in(stream);
    in.Value(model.headerA);
    in.Bytes(model.headerB);
    in.Value(model.headerC);
    in.Value(model.headerD);
    in.String(model.panelName);
    ReadRecords(in, in.Count(), model.pages, ReadPage);
    // The extra entries have no upper limit of their own; only the stream bounds them.
    std::int32_t extraCount = 0;
    in.Value(extraCount);
    ReadRecords(in, extraCount, model.extras, ReadExtra);
    return in.ok();
}

bool ReadPanelFile(const std::string& nativePath, PanelModel& model, std::string* why) {
    std::string bytes;
    if (!platform::ReadRegularFile(nativePath, kMaxPanelFileBytes, bytes, why)) {
        return false;
    }
    net::ByteStream stream(bytes);
    ReadPanel(stream, model);
    return true;
}

}  // namespace velmora::panel
