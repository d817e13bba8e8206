#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "panel/WidgetItem.h"

namespace velmora::panel {

struct PageLabel {
    std::string text;
    std::array<std::uint8_t, 16> data{};

    friend bool operator==(const PageLabel&, const PageLabel&) = default;
};

struct PanelPage {
    std::vector<WidgetItem> items;
    std::string name;
    std::string backgroundImage;
    std::array<std::uint8_t, 60> font{};  // LOGFONTA as the server stores it
    std::uint32_t backColor = 0;          // COLORREF
    std::uint8_t isStartPage = 0;
    std::int32_t reserved = 0;
    std::int32_t pageId = 0;
    std::vector<PageLabel> labels;

    friend bool operator==(const PanelPage&, const PanelPage&) = default;
};

struct PanelExtraEntry {
    std::array<std::string, 4> texts;

    friend bool operator==(const PanelExtraEntry&, const PanelExtraEntry&) = default;
};

// The panel received from the server: header fields kept as read, the pages in stream order and
// the extra entries.
struct PanelModel {
    std::int32_t headerA = 0;
    std::array<std::uint8_t, 8> headerB{};
    std::int32_t headerC = 0;
    std::uint8_t headerD = 0;
    std::string panelName;
    std::vector<PanelPage> pages;
    std::vector<PanelExtraEntry> extras;
    std::string stationName;  // the station's own name; not part of the binary form

    // Index of the last page flagged as start page; 0 when none is.
    std::size_t StartPageIndex() const;

    friend bool operator==(const PanelModel&, const PanelModel&) = default;
};

}  // namespace velmora::panel
