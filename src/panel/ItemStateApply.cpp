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

// The text a state carries in its "(TC:" or "S_Text-" tag; none when it has neither.
bool TaggedText(const ItemState& state, std::string& text) {
    if (Holds(state.text, "(TC:")) {
        text = net::GetTagText(state.text, "(TC:", ")");
        return true;
    }
    if (Holds(state.text, "S_Text-")) {
        text = net::GetTagText(state.text, "S_Text-", "-E_Text)");
        return true;
    }
    return false;
}

// A label or time display shows the "(TC:" text, else the "S_Text-" text, else the value.
void ShowStateText(controls::CPngSliderCtrl& widget, const ItemState& state) {
    if (TaggedText(state, widget.caption)) {
        return;
    }
    if (!std::isfinite(state.x)) {
        return;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(state.x));
    widget.caption = buffer;
    if (widget.Kind() == controls::WidgetKind::TimeDisplay) {
        // A time display shows its value, a duration in milliseconds.
        widget.SetValue(state.x);
    }
}

}  // namespace

bool IsSpeakText(const ItemState& state) {
    return Holds(state.text, "[PlaySpeak]") || Holds(state.text, "[RecSpeak]");
}

StateOutcome ApplyStateToWidget(controls::CPngSliderCtrl& widget, const ItemState& state) {
    StateOutcome outcome;
    const controls::WidgetKind kind = widget.Kind();
    if ((kind == controls::WidgetKind::Lamp || kind == controls::WidgetKind::PushButton ||
         kind == controls::WidgetKind::Label) &&
        IsSpeakText(state)) {
        outcome.speakText = true;
        return outcome;
    }
    const bool finite = std::isfinite(state.x);
    switch (kind) {
        case controls::WidgetKind::Fader:
        case controls::WidgetKind::LevelBar:
        case controls::WidgetKind::RingGauge:
            if (finite) {
                widget.SetValue(state.x);
            }
            break;
        case controls::WidgetKind::Toggle:
            if (finite) {
                widget.SetValue(state.x > 0.0f ? 100.0 : 0.0);
            }
            break;
        case controls::WidgetKind::Lamp:
            if (Holds(state.text, "(RGB:")) {
                widget.thumbStyle.color1 = controls::RgbaTagToArgb(net::ParseRgbTag(state.text));
            }
            break;
        case controls::WidgetKind::PushButton:
            if (finite) {
                widget.SetValue(state.x);
                // A button is painted lit from its fade level: on for a state above 0, off
                // for 0.
                if (state.x > 0.0f) {
                    widget.fadeLevel = 1.0;
                } else if (state.x == 0.0f) {
                    widget.fadeLevel = 0.0;
                }
            }
            outcome.postCode = 11;
            break;
        case controls::WidgetKind::Label:
        case controls::WidgetKind::TimeDisplay:
            ShowStateText(widget, state);
            break;
        case controls::WidgetKind::NeedleClock: {
            const double v = net::GetTagNumber(state.text, "(TC:", ")");
            if (v != net::kTagAbsent && std::isfinite(v)) {
                widget.SetValue(v);
            }
            break;
        }
        case controls::WidgetKind::PolarPad:
            // A pad's axes arrive as separate states; "Y:" marks the one for the Y axis.
            if (finite) {
                if (Holds(state.text, "Y:")) {
                    widget.SetPadPosition(widget.padX, state.x);
                } else {
                    widget.SetPadPosition(state.x, widget.padY);
                }
            }
            break;
        case controls::WidgetKind::CaptionedPanel:
            // Shows the text as a label does; the whole state text stays with the item for
            // the owner, which reads orders out of it.
            if (!TaggedText(state, widget.caption) && !state.text.empty()) {
                widget.caption = state.text;
            }
            outcome.postCode = 12;
            break;
        case controls::WidgetKind::PicturePanel:
            if (!state.text.empty()) {
                widget.caption = state.text;
            }
            outcome.postCode = 13;
            break;
        default:
            break;
    }
    return outcome;
}

}  // namespace velmora::panel
