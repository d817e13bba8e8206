/*
 * Serializes a PanelModel into the binary panel description that ReadPanel parses, field for field
 * in the same order. The header comes first, then the panel name, the counted pages with their
 * items and labels, and finally the counted extra entries. Each count is written as an int32 ahead
 * of its records. Every writer here mirrors a reader, so changing one field's order or width means
 * changing both.
 */
#include "panel/PanelWriter.h"

#include <cstdint>

namespace velmora::panel {
namespace {

void AppendCount(net::ByteStream& out, std::size_t count) {
    // Written as int32, the width that the reader's Count takes.
    out.AppendInt32(static_cast<std::int32_t>(count));
}

// The order must match ReadStyle, which decodes the same 56 bytes as 4-byte little-endian words:
// the reserved ints, the colours and border, then the corner, border and size values.
void WriteStyle(net::ByteStream& out, const controls::WidgetStyle& style) {
    for (std::int32_t r : style.reserved) {
        out.AppendInt32(r);
    }
    out.AppendValue(style.color1);
    out.AppendValue(style.color2);
    out.AppendValue(style.color3);
    out.AppendValue(style.border);
    out.AppendInt32(style.cornerRadius);
    out.AppendFloat(style.cornerFraction);
    out.AppendInt32(style.borderWidth);
    out.AppendFloat(style.borderFraction);
    out.AppendFloat(style.sizeFraction);
    out.AppendFloat(style.textSizeFraction);
}

// The field order follows ReadItem rather than WidgetItem's declaration; style and flagD are not
// written.
void WriteItem(net::ByteStream& out, const WidgetItem& item) {
    out.AppendFloat(item.top);
    out.AppendFloat(item.bottom);
    out.AppendFloat(item.left);
    out.AppendFloat(item.right);
    WriteStyle(out, item.faceStyle);
    WriteStyle(out, item.thumbStyle);
    out.AppendUInt8(item.flagA);
    out.AppendInt32(item.itemId);
    out.AppendInt32(item.itemKind);
    out.AppendInt32(item.textFormat);
    out.AppendUInt8(item.widgetByte);
    out.AppendValue(item.textColor);
    out.AppendFloat(item.subRangeStart);
    out.AppendFloat(item.subRangeEnd);
    out.AppendFloat(item.valueParam);
    out.AppendInt32(item.rotation);
    out.AppendUInt8(item.imagesOn);
    out.AppendUInt8(item.flagG);
    out.AppendUInt8(item.bold);
    out.AppendUInt8(item.flagB);
    out.AppendUInt8(item.flagE);
    out.AppendUInt8(item.flagC);
    out.AppendString(item.imageFile1);
    out.AppendString(item.imageFile2);
    out.AppendString(item.imageFile3);
    out.AppendString(item.name);
    out.AppendString(item.label);
    out.AppendString(item.extraText1);
    out.AppendString(item.caption);
    out.AppendString(item.extraText2);
    out.AppendString(item.pictureSet);
    out.AppendString(item.speakText);
    out.AppendString(item.assignedText);
}

void WritePage(net::ByteStream& out, const PanelPage& page) {
    out.AppendString(page.name);
    out.AppendString(page.backgroundImage);
    // The font goes out as its raw 60 bytes, which ReadPage takes back whole.
    out.Append(page.font.data(), page.font.size());
    out.AppendValue(page.backColor);
    out.AppendUInt8(page.isStartPage);
    out.AppendInt32(page.reserved);
    out.AppendInt32(page.pageId);
    AppendCount(out, page.items.size());
    for (const WidgetItem& item : page.items) {
        WriteItem(out, item);
    }
    AppendCount(out, page.labels.size());
    // Each label is its text followed by exactly 16 raw data bytes, with no length prefix for the
    // bytes.
    for (const PageLabel& label : page.labels) {
        out.AppendString(label.text);
        out.Append(label.data.data(), label.data.size());
    }
}

}  // namespace

void WritePanel(net::ByteStream& stream, const PanelModel& model) {
    stream.AppendInt32(model.headerA);
    stream.Append(model.headerB.data(), model.headerB.size());
    stream.AppendInt32(model.headerC);
    stream.AppendUInt8(model.headerD);
    stream.AppendString(model.panelName);
    AppendCount(stream, model.pages.size());
    for (const PanelPage& page : model.pages) {
        WritePage(stream, page);
    }
    // Each extra entry is four strings back to back; the reader bounds their count only by the
    // stream, not by kMaxRecordCount.
    AppendCount(stream, model.extras.size());
    for (const PanelExtraEntry& entry : model.extras) {
        for (const std::string& text : entry.texts) {
            stream.AppendString(text);
        }
    }
}

// Builds into a fresh stream and returns its bytes as a string, the same shape WriteItemStates
// returns.
std::string WritePanel(const PanelModel& model) {
    net::ByteStream stream;
    WritePanel(stream, model);
    return std::string(stream.bytes());
}

}  // namespace velmora::panel
