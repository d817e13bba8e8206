#include "panel/ItemStateApply.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "controls/CPngSliderCtrl.h"
#include "controls/WidgetRenderer.h"
#include "net/TagText.h"

namespace velmora::panel {

namespace {

bool Holds(const std::string& text, const char* tag) {
    return text.find(tag) != std::string::npos;
}

// A label or time display shows the "(TC:" text, else the "S_Text-" text, else the value.
void ShowStateText(CPngSliderCtrl& widget, const ItemState& state) {
    if (Holds(state.text, "(TC:")) {
        widget.caption = net::GetTagText(state.text, "(TC:", ")");
        return;
    }
    if (Holds(state.text, "S_Text-")) {
        widget.caption = net::GetTagText(state.text, "S_Text-", "-E_Text)");
        return;
    }
    if (!std::isfinite(state.x)) {
        return;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(state.x));
    widget.caption = buffer;
    if (widget.Kind() == WidgetKind::TimeDisplay) {
        // A time display shows its value, a duration in milliseconds.
        widget.SetValue(state.x);
    }
}

}  // namespace

bool IsSpeakText(const ItemState& state) {
    return Holds(state.text, "[PlaySpeak]") || Holds(state.text, "[RecSpeak]");
}

StateOutcome ApplyStateToWidget(CPngSliderCtrl& widget, const ItemState& state) {
    StateOutcome outcome;
    const WidgetKind kind = widget.Kind();
    if ((kind == WidgetKind::Lamp || kind == WidgetKind::PushButton || kind == WidgetKind::Label) &&
        IsSpeakText(state)) {
        outcome.speakText = true;
        return outcome;
    }
    const bool finite = std::isfinite(state.x);
    switch (kind) {
        case WidgetKind::Fader:
        case WidgetKind::LevelBar:
        case WidgetKind::RingGauge:
            if (finite) {
                widget.SetValue(state.x);
            }
            break;
        case WidgetKind::Toggle:
            if (finite) {
                widget.SetValue(state.x > 0.0f ? 100.0 : 0.0);
            }
            break;
        case WidgetKind::Lamp:
            if (Holds(state.text, "(RGB:")) {
                widget.thumbStyle.color1 = RgbaTagToArgb(net::ParseRgbTag(state.text));
            }
            break;
        case WidgetKind::PushButton:
            if (finite) {
                widget.SetValue(state.x);
            }
            outcome.postCode = 11;
            break;
        case WidgetKind::Label:
        case WidgetKind::TimeDisplay:
            ShowStateText(widget, state);
            break;
        case WidgetKind::NeedleClock: {
            const double v = net::GetTagNumber(state.text, "(TC:", ")");
            if (v != net::kTagAbsent && std::isfinite(v)) {
                widget.SetValue(v);
            }
            break;
        }
        case WidgetKind::PolarPad:
            // A pad's axes arrive as separate states; "Y:" marks the one for the Y axis.
            if (finite) {
                if (Holds(state.text, "Y:")) {
                    widget.SetPadPosition(widget.padX, state.x);
                } else {
                    widget.SetPadPosition(state.x, widget.padY);
                }
            }
            break;
        case WidgetKind::CaptionedPanel:
        case WidgetKind::PicturePanel:
            if (!state.text.empty()) {
                widget.caption = state.text;
            }
            outcome.postCode = kind == WidgetKind::CaptionedPanel ? 12 : 13;
            break;
        default:
            break;
    }
    return outcome;
}

}  // namespace velmora::panel
