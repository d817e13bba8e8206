#pragma once

namespace velmora::controls {

// What a panel widget is: the one widget class paints and handles each of these in its own
// way. The numbers are the kind codes the widget's `kind` field holds.
enum class WidgetKind : int {
    Fader = 0,
    Toggle = 1,
    Lamp = 2,  // an indicator; never reacts to presses
    PushButton = 3,
    Knob = 4,
    Label = 5,
    Panel = 6,
    TimeDisplay = 7,
    LevelBar = 8,
    Picture = 9,
    PieChart = 10,
    TextEntry = 11,  // draws nothing; the keyboard popup does the typing
    RingGauge = 12,
    NeedleClock = 13,  // a needle, or clock hands for values above 100
    PolarPad = 14,
    PictureStrip = 15,      // pictures drawn in perspective
    FlatPictureStrip = 16,  // pictures side by side
    CaptionedPanel = 17,
    PicturePanel = 18,
    KeyboardKey = 333,
};

// The widget's kind code and back; a code without a name converts as it is and matches none.
constexpr WidgetKind ToWidgetKind(int code) {
    return static_cast<WidgetKind>(code);
}
constexpr int KindCode(WidgetKind kind) {
    return static_cast<int>(kind);
}

}  // namespace velmora::controls
