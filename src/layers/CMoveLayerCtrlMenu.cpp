// The layer editor's context menu: what a right press offers, and what each entry does.
//
// Settled here, where the editor's design leaves the choice open:
// - Stick and scale differ. "Stick To" (a corner) moves the whole layer, its size kept, so that
//   the chosen corner lands on the target's handle. "Scale to" (an edge, entry 11, or a corner,
//   entry 12) moves only the chosen handle's edges there, so the layer changes size; both scale
//   entries therefore wait in the scale mode (4), the caption being what the operator relies on.
// - Copying a size waits for a target too: "Copy Width From" (entry 13, pending mode 1) on the
//   left or right edge, "Copy Height From" (entry 14, pending mode 2) on the top or bottom edge.
// - Entries 5 and 8 mean what the owner makes of 0x726 and 0x725: the owner names them
//   (SetOwnerEntry) and they are offered, at the end of every menu, only once named.
// - The alignment entries 20 to 25 act on the selection around the current layer: they are
//   offered when there is a current layer and at least one other selected layer ("Align Left
//   Edges", "Align Right Edges", "Align Top Edges", "Same Width", "Same Height", "Same Size"),
//   entry 28 ("Copy Blending to Selection") besides when the current layer has a blend value.
//   Carried out without a current layer (the layer went while the menu was open) they do nothing.
// - A menu that would offer nothing is not shown: the press is then one where no menu is
//   offered, and 0x204 goes to the owner.
// - Deleting a layer removes the layer alone; what it stood for is the owner's.
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>

#include "layers/CMoveLayerCtrl.h"

namespace velmora::layers {

namespace {

bool IsEdge(int handle) {
    return handle == 1 || handle == 3 || handle == 5 || handle == 7;
}
bool IsCorner(int handle) {
    return handle == 0 || handle == 2 || handle == 4 || handle == 6;
}

void AddSeparatorIfNeeded(std::vector<LayerMenuEntry>& entries) {
    if (!entries.empty() && !entries.back().separator) {
        entries.push_back(LayerMenuEntry{0, {}, true});
    }
}

}  // namespace

void CMoveLayerCtrl::SetOwnerEntry(int entry, std::string caption) {
    if (entry == layer_menu::kOwnerEntry5) {
        m_OwnerEntry5 = std::move(caption);
    } else if (entry == layer_menu::kOwnerEntry8) {
        m_OwnerEntry8 = std::move(caption);
    }
}

bool CMoveLayerCtrl::DisplayMapOpen() const {
    if (m_DisplayMapOpen) {
        return m_DisplayMapOpen();
    }
    if (qGuiApp == nullptr) {
        return false;
    }
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) {
        return window->title() == QStringLiteral("Display Map");
    });
}

std::vector<LayerMenuEntry> CMoveLayerCtrl::MenuEntriesAt(int x, int y) const {
    using namespace layer_menu;
    const bool current = Valid(m_Current);
    const int b = current ? HandleTest(m_Current, x, y) : kNone;
    const bool displayMap = DisplayMapOpen();
    std::vector<LayerMenuEntry> entries;
    if (IsEdge(b)) {
        if (!displayMap) {
            entries.push_back({kScaleEdgeTo, "Scale to"});
        }
        if (b == 3 || b == 7) {
            entries.push_back({kCopyWidthFrom, "Copy Width From"});
        } else {
            entries.push_back({kCopyHeightFrom, "Copy Height From"});
        }
    } else if (IsCorner(b)) {
        entries.push_back({kStickTo, "Stick To"});
        if (!displayMap) {
            entries.push_back({kScaleCornerTo, "Scale to"});
        }
    } else {
        // The layer standing for the whole panel has no menu of its own.
        if (m_CurrentName == "Panel") {
            return {};
        }
        if (!current && m_Selection.empty()) {
            return {};
        }
        if (current && b == kBody && m_Selection.size() == 1 && m_CurrentName != "Plexa") {
            if (displayMap) {
                entries.push_back({kDisplaySettings, "Display Settings"});
                entries.push_back({kCopyGeometry, "Copy geometry && blending"});
                entries.push_back({kPasteGeometry, "Paste geometry && blending"});
            }
            if (m_Layers[m_Current].deleteKey < 0) {
                entries.push_back({kDelete, "Delete " + m_CurrentName});
            }
        }
    }
    if (current && m_Selection.size() >= 2) {
        AddSeparatorIfNeeded(entries);
        entries.push_back({kAlignLeft, "Align Left Edges"});
        entries.push_back({kAlignRight, "Align Right Edges"});
        entries.push_back({kAlignTop, "Align Top Edges"});
        entries.push_back({kSameWidth, "Same Width"});
        entries.push_back({kSameHeight, "Same Height"});
        entries.push_back({kSameSize, "Same Size"});
        if (m_Layers[m_Current].hasBlendValue) {
            entries.push_back({kCopyBlending, "Copy Blending to Selection"});
        }
    }
    if (!m_OwnerEntry5.empty() || !m_OwnerEntry8.empty()) {
        AddSeparatorIfNeeded(entries);
        if (!m_OwnerEntry5.empty()) {
            entries.push_back({kOwnerEntry5, m_OwnerEntry5});
        }
        if (!m_OwnerEntry8.empty()) {
            entries.push_back({kOwnerEntry8, m_OwnerEntry8});
        }
    }
    return entries;
}

void CMoveLayerCtrl::OnRightDown(int x, int y) {
    m_HasMenuPoint = true;
    m_LastMenuPoint = LayerPoint{static_cast<double>(x), static_cast<double>(y)};
    if (menuDisabled) {
        return;
    }
    const std::vector<LayerMenuEntry> entries = MenuEntriesAt(x, y);
    if (entries.empty()) {
        Notify(kLayerRightPress, 0);
        return;
    }
    const int handle = Valid(m_Current) ? HandleTest(m_Current, x, y) : kNone;
    // The chooser may run a nested event loop; the entry checks again what it acts on.
    const int chosen = m_Chooser ? m_Chooser(entries, m_LastMenuPoint) : 0;
    if (chosen != 0) {
        RunMenuEntry(chosen, handle);
    }
}

void CMoveLayerCtrl::RunMenuEntry(int id, int handle) {
    using namespace layer_menu;
    const bool current = Valid(m_Current);
    auto wait = [&](PendingMode mode) {
        if (!current || handle < 0 || handle > 7) {
            return;
        }
        m_PendingSource = m_Current;
        m_PendingHandle = handle;
        m_PendingMode = mode;
        MarkLayerDirty(m_Layers[m_Current]);
    };
    switch (id) {
        case kStickTo:
            wait(PendingMode::kStick);
            break;
        case kScaleEdgeTo:
        case kScaleCornerTo:
            wait(PendingMode::kScale);
            break;
        case kCopyWidthFrom:
            wait(PendingMode::kCopyWidth);
            break;
        case kCopyHeightFrom:
            wait(PendingMode::kCopyHeight);
            break;
        case kOwnerEntry5:
            Notify(kLayerMenuEntry5, 0);
            break;
        case kOwnerEntry8:
            Notify(kLayerMenuEntry8, 0);
            break;
        case kDisplaySettings: {
            const int at = current && m_HasMenuPoint
                               ? HandleTest(m_Current, m_LastMenuPoint.x, m_LastMenuPoint.y)
                               : kNone;
            m_PendingSource = -1;
            Notify(kLayerDisplaySettings, at);
            break;
        }
        case kDelete:
            if (current && m_Layers[m_Current].deleteKey < 0) {
                RemoveLayer(m_Current);
            }
            break;
        case kCopyGeometry:
            if (current) {
                Notify(kLayerCopyGeometry, m_Current);
            }
            break;
        case kPasteGeometry:
            if (current) {
                Notify(kLayerPasteGeometry, m_Current);
            }
            break;
        case kAlignLeft:
        case kAlignRight:
        case kAlignTop:
        case kSameWidth:
        case kSameHeight:
        case kSameSize:
        case kCopyBlending:
            Align(id);
            break;
        default:
            break;
    }
}

void CMoveLayerCtrl::Align(int entry) {
    using namespace layer_menu;
    if (!Valid(m_Current)) {
        return;
    }
    const SMovLyRect& primary = m_Layers[m_Current];
    const LayerBounds c = primary.bounds;
    const float cw = c.right - c.left;
    const float ch = c.bottom - c.top;
    const std::array<float, 2> params = primary.blendParams;
    const float blend = primary.blendValue;
    for (int i : m_Selection) {
        if (i == m_Current || !Valid(i)) {
            continue;
        }
        SMovLyRect& layer = m_Layers[i];
        LayerBounds b = layer.bounds;
        const float w = b.right - b.left;
        const float h = b.bottom - b.top;
        switch (entry) {
            case kAlignLeft:
                b.left = c.left;
                b.right = c.left + w;
                break;
            case kAlignRight:
                b.right = c.right;
                b.left = c.right - w;
                break;
            case kAlignTop:
                b.top = c.top;
                b.bottom = c.top + h;
                break;
            case kSameWidth:
                b.right = b.left + cw;
                break;
            case kSameHeight:
                b.bottom = b.top + ch;
                break;
            case kSameSize:
                b.right = b.left + cw;
                b.bottom = b.top + ch;
                break;
            case kCopyBlending:
                // Only a layer that keeps a blend value takes one.
                if (layer.hasBlendValue) {
                    layer.blendParams = params;
                    layer.blendValue = blend;
                    MarkLayerDirty(layer);
                }
                break;
            default:
                return;
        }
        if (!(b == layer.bounds)) {
            Reshape(layer, b);
        }
    }
    Notify(kLayerAligned, 0);
}

}  // namespace velmora::layers
