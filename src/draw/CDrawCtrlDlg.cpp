/*
 * Builds the Paint dialog around a CDrawCtrl canvas and routes every posted message through
 * customEvent. Button presses go to OnButtonPress, user slider changes go to OnSliderChanged,
 * canvas notifications go to OnCanvasNotify and drag drops go to OnDrop. A slot is a pair of files
 * named by DrawSlots.h: SaveToSlot writes the stroke file and a PNG, and LoadSlot reads the
 * strokes back and lays the previous slot's picture under them. The play timer steps through the
 * slots with PlayNext. SendDrawing serializes the whole stroke list and sends it over the channel
 * given to SetChannel, filtered by its size.
 */
#include "draw/CDrawCtrlDlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "controls/CPngBtnCtrl.h"
#include "controls/CPngSliderWnd.h"
#include "controls/ImageCache.h"
#include "draw/CDragDlg.h"
#include "draw/CDrawCtrl.h"
#include "draw/DrawMessages.h"
#include "net/ByteStream.h"
#include "net/CommandChannel.h"
#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "platform/PathMap.h"
#include "resources/ResourcePaths.h"
#include "winmsg/DragNotify.h"
#include "winmsg/PostedMessage.h"
#include "winmsg/TimerTable.h"

namespace velmora::draw {
namespace {

const QColor kDialogBack(89, 89, 89);
constexpr std::uint32_t kButtonFace = 0xFF464646;
constexpr std::uint32_t kButtonPressed = 0xFFB40000;
constexpr std::uint32_t kButtonHover = 0xFF5A5A5A;

// Converts a path in the system's form, such as the DrawSlots.h constants, to the local file
// system's form; every file access in this file goes through it.
std::string Native(const std::string& systemPath) {
    return platform::PathMap::ToNative(systemPath);
}

// #RRGGBB to the pen's 0x00BBGGRR.
std::uint32_t ColorRefOf(std::uint32_t rgb) {
    // Swaps the first and third bytes and keeps the middle one, so 0x123456 becomes 0x563412; the
    // swap is its own inverse, which ArgbOf relies on to go back.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// The pen's 0x00BBGGRR as an opaque ARGB face colour.
std::uint32_t ArgbOf(std::uint32_t colorRef) {
    // Masks the input to 24 bits first, so stray top bits from a chooser cannot leak into the
    // alpha; 0x563412 gives 0xFF123456.
    return 0xFF000000u | ColorRefOf(colorRef & 0xFFFFFFu);
}

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2; NaN or infinity gives 0
// instead of reaching the int conversion.
int Truncated(double value) {
    return std::isfinite(value) ? static_cast<int>(std::trunc(value)) : 0;
}

// Seeds the standard colour dialog from the low-byte-red value and returns the pick in the same
// layout; the invalid colour the dialog returns on cancel yields nothing.
std::optional<std::uint32_t> DefaultColorChooser(QWidget* parent, std::uint32_t current) {
    const QColor start(static_cast<int>(current & 0xFF), static_cast<int>((current >> 8) & 0xFF),
                       static_cast<int>((current >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, parent, QStringLiteral("Pen colour"));
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(chosen.red()) |
           (static_cast<std::uint32_t>(chosen.green()) << 8) |
           (static_cast<std::uint32_t>(chosen.blue()) << 16);
}

}  // namespace

// The order of steps matters: the folders exist before CreateControls loads slot pictures into the
// buttons, and the startup load and LayOut need the canvas and buttons that CreateControls makes.
CDrawCtrlDlg::CDrawCtrlDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kTitle));
    setModal(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, kDialogBack);
    colors.setColor(QPalette::WindowText, Qt::white);
    setPalette(colors);
    setAutoFillBackground(true);
    m_Timers = new winmsg::TimerTable(this, [this](int id) { OnTimer(id); });
    m_ColorChooser = [this](std::uint32_t current) { return DefaultColorChooser(this, current); };

    // Creating each folder also creates its parent, which is where the slot files themselves sit;
    // errors are ignored and show up later only as failed saves or loads.
    std::error_code ignored;
    std::filesystem::create_directories(Native(kPictureFolder), ignored);
    std::filesystem::create_directories(Native(kStrokeFolder), ignored);

    CreateControls();
    resize(Template134().clientSize);
    setMinimumSize(760, 640);

    // The drawing the station left for the tool's start, if there is one.
    m_Canvas->LoadStrokes(Native(kStartupDrawing));
    // Replaces the fixed canvas rectangle that CreateControls set with the one for the dialog's
    // real size.
    LayOut();
}

CDrawCtrlDlg::~CDrawCtrlDlg() = default;

// Returns null for an id that was never added. LayOut, SetMode, LoadSlot and OnDrop dereference
// the result without a check, so they need ids that CreateControls added.
controls::CPngBtnCtrl* CDrawCtrlDlg::Button(int id) const {
    const auto it = m_Buttons.find(id);
    return it != m_Buttons.end() ? it->second : nullptr;
}

controls::CPngSliderWnd* CDrawCtrlDlg::Slider(int id) const {
    const auto it = m_Sliders.find(id);
    return it != m_Sliders.end() ? it->second : nullptr;
}

// Every button starts with the same face, pressed, hover, border and text colours; palette and
// slot buttons override them afterwards.
controls::CPngBtnCtrl* CDrawCtrlDlg::AddButton(int id, const QRect& rect, const char* caption) {
    auto* button = new controls::CPngBtnCtrl(id, this, rect);
    button->SetStateColors(kButtonFace, kButtonPressed, kButtonHover);
    button->SetBorderColor(0xFF787878);
    button->SetTextColors(0xFFFFFF, 0xFFFFFF);
    if (caption != nullptr) {
        button->SetCaption(caption);
    }
    m_Buttons[id] = button;
    return button;
}

// Builds a flat fader placed from the template, with its caption as a separate label; the start
// value goes through SetSliderValue, so setting it does not act on it.
controls::CPngSliderWnd* CDrawCtrlDlg::AddSlider(int id, const char* label, double minValue,
                                                 double maxValue, double step, double start) {
    const PaintTemplate& t = Template134();
    auto* slider = new controls::CPngSliderWnd(this);
    controls::CPngSliderCtrl& ctrl = slider->Ctrl();
    ctrl.hostedId = id;  // names the slider in its notifications
    ctrl.kind = 0;       // a fader
    ctrl.style = 0;      // flat, with its value as text
    ctrl.flatColors.text = {0xFFF0F0F0, 0xFFF0F0F0, 0xFFF0F0F0, 0xFFF0F0F0};
    ctrl.SetRange(minValue, maxValue, step);
    slider->setGeometry(t.At(id));
    // The control paints in its own coordinates, so its rectangle starts at 0,0 with the size the
    // window was just given.
    ctrl.SetWidgetRect(0, 0, slider->width(), slider->height());
    m_Sliders[id] = slider;
    SetSliderValue(id, start);
    auto* caption = new QLabel(QString::fromLatin1(label), this);
    caption->setGeometry(t.sliderLabels.at(id));
    m_SliderLabels[id] = caption;
    return slider;
}

// The canvas must exist before the sliders, whose start values are read from it. SetMode must run
// after the mode buttons and the indicator exist, because it latches and colours them.
void CDrawCtrlDlg::CreateControls() {
    using namespace paint;
    const PaintTemplate& t = Template134();
    AddButton(kClear, t.At(kClear), "Clear");
    AddButton(kSave, t.At(kSave), "Save");
    AddButton(kSaveTo, t.At(kSaveTo), "Save To");
    AddButton(kPlay, t.At(kPlay), "Play");
    AddButton(kStop, t.At(kStop), "Stop");
    AddButton(kSelectMode, t.At(kSelectMode), "Arrow");
    const QString shape = QString::fromLatin1(resources::kDrawShapeIcon);
    const QString curve = QString::fromLatin1(resources::kDrawCurveIcon);
    AddButton(kShapeMode, t.At(kShapeMode), nullptr)->LoadStateImages(shape, shape, shape);
    AddButton(kCurveMode, t.At(kCurveMode), nullptr)->LoadStateImages(curve, curve, curve);
    AddButton(kIndicator, t.At(kIndicator), nullptr);

    m_Canvas = new CDrawCtrl(kCanvas, this);
    m_Canvas->setGeometry(200, 0, 500, 300);
    m_Canvas->SetBackImage({});

    AddSlider(kThickness, "Thickness", 1, 20, 1, m_Canvas->Thickness());
    // The slider starts at 1 while m_CurrentSlot is still -1, so a user change that lands on 1
    // still differs from the current slot and loads slot 1.
    AddSlider(kLoad, "Load", kFirstSlot, kLastSlot, 1, 1);
    AddSlider(kBackOpacity, "Transparent", 0, 0.6, 0.01, m_Canvas->BackOpacity());
    AddSlider(kSpeed, "Speed", 1, 20, 1, 4);
    AddSlider(kResolution, "Resolution ", 1, 100, 1, m_Canvas->Resolution());

    m_Transparent = new QCheckBox(QStringLiteral("Transparent"), this);
    m_Transparent->setGeometry(t.At(kTransparentCheck));
    connect(m_Transparent, &QCheckBox::toggled, this,
            [this](bool on) { setWindowOpacity(on ? kTranslucentOpacity : 1.0); });

    // The palette and slot rectangles here are laid out for the template's own size; LayOut
    // recomputes them for the real size.
    const PaintLayout layout = LayOutPaintDialog(t, t.clientSize);
    for (int i = 0; i < kColorCount; ++i) {
        // kPalette holds #RRGGBB, so adding the opaque alpha gives the ARGB face directly, with no
        // byte swap.
        const std::uint32_t face = 0xFF000000u | kPalette[static_cast<std::size_t>(i)];
        controls::CPngBtnCtrl* button =
            AddButton(kFirstColor + i, layout.palette[static_cast<std::size_t>(i)], nullptr);
        button->SetStateColors(face, face, face);
    }
    // Slots count from 1, so slot n has button id kFirstSlotButton + n - 1 and layout entry n - 1.
    for (int slot = 1; slot <= kSlotButtons; ++slot) {
        controls::CPngBtnCtrl* button =
            AddButton(kFirstSlotButton + slot - 1,
                      layout.slotRects[static_cast<std::size_t>(slot - 1)], nullptr);
        button->SetStateColors(kSlotNormal, kSlotPressed, kSlotHover);
        button->SetBorderColor(kSlotNormal);
        const std::string picture = Native(SlotPictureFile(slot));
        button->LoadFileImages(picture, picture, picture);
    }
    // The canvas starts in select mode.
    SetMode(kSelectMode);

    m_Drag = new CDragDlg(this);
}

void CDrawCtrlDlg::LayOut() {
    // Only the canvas, the slot buttons, the palette and the thickness slider are moved; every
    // other control keeps its template position.
    const PaintLayout layout = LayOutPaintDialog(Template134(), size());
    m_Canvas->setGeometry(layout.canvas);
    for (int i = 0; i < kSlotButtons; ++i) {
        Button(paint::kFirstSlotButton + i)
            ->setGeometry(layout.slotRects[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < paint::kColorCount; ++i) {
        Button(paint::kFirstColor + i)->setGeometry(layout.palette[static_cast<std::size_t>(i)]);
    }
    Slider(paint::kThickness)->setGeometry(layout.thickness);
}

void CDrawCtrlDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Resize events can arrive before CreateControls has made the canvas, and LayOut dereferences
    // buttons, so it waits until the canvas exists.
    if (m_Canvas != nullptr) {
        LayOut();
    }
}

void CDrawCtrlDlg::SetSliderValue(int id, double value) {
    controls::CPngSliderWnd* slider = Slider(id);
    if (slider == nullptr || !std::isfinite(value)) {
        return;
    }
    // Through the fraction, not SetValue: SetValue keeps values away for a while after the
    // user's last touch, which is meant for the server's values, not for the dialog's own.
    controls::CPngSliderCtrl& ctrl = slider->Ctrl();
    // For a range of 1..20 and a value of 25, the clamp gives 20 and the fraction is (20 - 1) / 19
    // = 1. The min/max around the bounds keep the clamp valid for a reversed range, and a zero
    // span puts the slider at fraction 0.
    const double span = ctrl.MaxValue() - ctrl.MinValue();
    const double clamped = std::clamp(value, std::min(ctrl.MinValue(), ctrl.MaxValue()),
                                      std::max(ctrl.MinValue(), ctrl.MaxValue()));
    ctrl.SetFraction(span != 0.0 ? (clamped - ctrl.MinValue()) / span : 0.0);
    ctrl.ValueFromFraction();
    slider->update();
}

double CDrawCtrlDlg::SliderValue(int id) const {
    const controls::CPngSliderWnd* slider = Slider(id);
    // Returns 0 for an id that has no slider.
    return slider != nullptr ? slider->Ctrl().Value() : 0.0;
}

void CDrawCtrlDlg::customEvent(QEvent* event) {
    // Events that are not posted messages go to QDialog. From buttons only a left press counts,
    // and from sliders only a value change, with the slider named by the id packed into lParam.
    const winmsg::PostedMessage* message = winmsg::AsPostedMessage(event);
    if (message == nullptr) {
        QDialog::customEvent(event);
        return;
    }
    switch (message->id()) {
        case controls::pngbtn::WM_PNGBTN_MOUSE:
            if (message->wParam() == controls::kPngBtnLeftDown) {
                // lParam carries the pressed button's id.
                OnButtonPress(static_cast<int>(message->lParam()));
            }
            break;
        case controls::WM_PNGSLIDER_NOTIFY:
            if (message->wParam() == controls::kNotifyValueChanged) {
                const int id = controls::UnpackWidgetKey(message->lParam()).id;
                OnSliderChanged(id, SliderValue(id));
            }
            break;
        case WM_DRAWCTRL_NOTIFY:
            OnCanvasNotify(static_cast<int>(message->wParam()));
            break;
        case winmsg::WM_DRAG_NOTIFY:
            if (message->wParam() == winmsg::kDragDropped) {
                OnDrop();
            }
            break;
        default:
            break;
    }
}

void CDrawCtrlDlg::OnButtonPress(int id) {
    using namespace paint;
    // The ranges are tested before the switch: palette ids map to kPalette entries in order, and
    // slot-button ids map to slots 1..16.
    if (id >= kFirstColor && id < kFirstColor + kColorCount) {
        // In select mode the palette does nothing, so the indicator keeps its select-mode colour.
        if (m_Canvas->Mode() == DrawMode::Select) {
            return;
        }
        const std::uint32_t colorRef =
            ColorRefOf(kPalette[static_cast<std::size_t>(id - kFirstColor)]);
        m_Canvas->SetColor(colorRef);
        ShowIndicator(ArgbOf(colorRef));
        return;
    }
    if (id >= kFirstSlotButton && id < kFirstSlotButton + kSlotButtons) {
        // Subtracting kFirstSlotButton - 1 turns the first slot button into slot 1 and the
        // sixteenth into slot 16.
        LoadSlot(id - (kFirstSlotButton - 1));
        return;
    }
    switch (id) {
        case kClear:
            m_Canvas->ClearStrokes();
            // Clearing is news for the server even though the empty drawing is small.
            if (Connected()) {
                // Sent directly rather than through SendDrawing, whose kMinSendBytes floor would
                // keep the empty drawing's short stream from going out.
                net::ByteStream stream;
                m_Canvas->SerializeStrokes(stream);
                net::SendBinaryCommand(*m_Channel, net::cmd::kDrawingImage, "", stream.data(),
                                       stream.size());
            }
            break;
        case kSaveTo:
            m_Drag->Start(QStringLiteral("Save"), this);
            break;
        case kPlay:
            // Play only sets the flag and arms the timer; the first frame comes from OnTimer, not
            // from this press.
            m_Playing = true;
            StartPlayTimer();
            break;
        case kStop:
            // Clearing the flag also stops later Speed changes from re-arming the timer.
            m_Playing = false;
            m_Timers->KillTimer(kPlayTimer);
            break;
        case kCurveMode:
        case kShapeMode:
        case kSelectMode:
            SetMode(id);
            break;
        case kSave:
            // Saves into the slot the Load slider shows, which can be 17..20; those slots have
            // files but no button.
            SaveToSlot(Truncated(SliderValue(kLoad)));
            break;
        case kIndicator:
            // With no chooser, or on cancel, the colour stays as it was; the chosen value is
            // masked to 24 bits before it becomes the pen colour.
            if (const std::optional<std::uint32_t> chosen =
                    m_ColorChooser ? m_ColorChooser(m_Canvas->Color()) : std::nullopt) {
                m_Canvas->SetColor(*chosen & 0xFFFFFFu);
                ShowIndicator(ArgbOf(*chosen));
            }
            break;
        default:
            break;
    }
}

void CDrawCtrlDlg::SetMode(int buttonId) {
    using namespace paint;
    // Any id other than the curve or shape button selects Select mode. Only the button passed
    // stays latched, so exactly one mode button shows as pressed.
    const DrawMode mode = buttonId == kCurveMode   ? DrawMode::Curve
                          : buttonId == kShapeMode ? DrawMode::Shape
                                                   : DrawMode::Select;
    m_Canvas->SetMode(mode);
    for (const int id : {kCurveMode, kShapeMode, kSelectMode}) {
        Button(id)->SetLatched(id == buttonId);
    }
    // Select mode shows a fixed indicator colour; the drawing modes show the pen colour, turned
    // from 0x00BBGGRR back into ARGB.
    ShowIndicator(mode == DrawMode::Select ? kSelectIndicator : ArgbOf(m_Canvas->Color()));
}

void CDrawCtrlDlg::ShowIndicator(std::uint32_t argb) {
    m_IndicatorColor = argb;
    // The same colour for all three states makes the indicator a plain swatch; the stored copy is
    // what IndicatorColor reports.
    Button(paint::kIndicator)->SetStateColors(argb, argb, argb);
}

void CDrawCtrlDlg::OnSliderChanged(int id, double value) {
    using namespace paint;
    // Reached only for user changes through customEvent; SetSliderValue never calls it, so moving
    // the Load slider from code does not load anything.
    switch (id) {
        case kThickness:
            m_Canvas->SetThickness(Truncated(value));
            break;
        case kLoad:
            // The comparison keeps a notification for the slot already shown from reloading it and
            // sending the drawing again.
            if (Truncated(value) != m_CurrentSlot) {
                LoadSlot(Truncated(value));
            }
            break;
        case kBackOpacity:
            m_Canvas->SetBackOpacity(value);
            break;
        case kSpeed:
            // While playing, a Speed change re-arms the timer with the new period; when stopped,
            // the value is only read at the next Play.
            if (m_Playing) {
                StartPlayTimer();
            }
            break;
        case kResolution:
            m_Canvas->SetResolution(Truncated(value));
            break;
        default:
            break;
    }
}

void CDrawCtrlDlg::OnCanvasNotify(int code) {
    switch (code) {
        case kDrawPointAdded:
            // Each new point sends the whole drawing with no upper size limit, but only while the
            // link is connected.
            SendDrawing(true, std::numeric_limits<std::size_t>::max());
            break;
        case kDrawStrokeEnded:
            // Not asked of the link: a link that is down refuses the send itself.
            SendDrawing(false, kMaxStrokeEndBytes);
            break;
        case kDrawSaveChosen:
            // The context menu's Save goes to the Load slider's slot, the same as the Save button.
            SaveToSlot(Truncated(SliderValue(paint::kLoad)));
            break;
        default:
            break;
    }
}

void CDrawCtrlDlg::OnDrop() {
    const QPoint at = m_Drag->PointerAt();
    // The drag reports a global position, so each slot button's rectangle is mapped to global
    // coordinates. The strict comparisons leave a button's edge pixels out, the first button that
    // holds the point wins, and a drop elsewhere saves nothing.
    for (int i = 0; i < kSlotButtons; ++i) {
        const controls::CPngBtnCtrl* button = Button(paint::kFirstSlotButton + i);
        const QRect r(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (at.x() > r.left() && at.x() < r.right() && at.y() > r.top() && at.y() < r.bottom()) {
            SaveToSlot(i + 1);
            return;
        }
    }
}

void CDrawCtrlDlg::OnTimer(int id) {
    if (id == kPlayTimer) {
        PlayNext();
    }
}

void CDrawCtrlDlg::StartPlayTimer() {
    // The frame time is Speed times kSpeedStepMs, so Speed 4 gives 800 ms, and a larger Speed
    // plays more slowly.
    m_Timers->SetTimer(kPlayTimer, Truncated(SliderValue(paint::kSpeed)) * kSpeedStepMs);
}

void CDrawCtrlDlg::SaveToSlot(int slot) {
    // Moves the Load slider to the saved slot without starting a load.
    SetSliderValue(paint::kLoad, slot);
    m_Canvas->SaveStrokes(Native(SlotStrokeFile(slot)));
    controls::CPngBtnCtrl* button =
        slot >= 1 && slot <= kSlotButtons ? Button(paint::kFirstSlotButton + slot - 1) : nullptr;
    if (button != nullptr) {
        button->LoadFileImages({}, {}, {});  // the file is free while it is written
    }
    const std::string picture = Native(SlotPictureFile(slot));
    // The picture is exported at kExportSize on both sides, after the stroke file, and read back
    // into the button once the cache entry is dropped.
    m_Canvas->ExportPng(kExportSize, kExportSize, picture);
    // The shared picture cache remembers the slot's old picture, or that it had none.
    controls::ImageCache::Shared().Forget(picture);
    if (button != nullptr) {
        button->LoadFileImages(picture, picture, picture);
        button->update();
    }
}

// A failed read returns before anything changes, so PlayNext can use the false result to skip
// slots that have no stroke file.
bool CDrawCtrlDlg::LoadSlot(int slot) {
    if (!m_Canvas->LoadStrokes(Native(SlotStrokeFile(slot)))) {
        return false;
    }
    m_CurrentSlot = slot;
    for (int i = 0; i < kSlotButtons; ++i) {
        controls::CPngBtnCtrl* button = Button(paint::kFirstSlotButton + i);
        // Exactly the loaded slot's button ends latched and framed in the pressed colour; all the
        // others are reset to normal.
        button->SetLatched(i + 1 == slot);
        // A button showing a picture draws it over its whole face; the ground under the
        // picture's transparent parts is what marks the slot shown.
        button->SetBorderColor(i + 1 == slot ? kSlotPressed : kSlotNormal);
    }
    SetSliderValue(paint::kLoad, slot);
    // The onion skin: slot n shows slot n - 1's picture underneath, and slot 1 shows slot 16's; a
    // missing picture file leaves the canvas without one.
    m_Canvas->SetBackImage(Native(SlotPictureFile(PreviousSlot(slot))));
    // A loaded drawing is sent only over a connected link, with no upper size limit.
    SendDrawing(true, std::numeric_limits<std::size_t>::max());
    return true;
}

void CDrawCtrlDlg::PlayNext() {
    const controls::CPngSliderWnd* load = Slider(paint::kLoad);
    const int low = Truncated(load->Ctrl().MinValue());
    const int high = Truncated(load->Ctrl().MaxValue());
    // The last slot of the range is never shown: the step wraps when it reaches it.
    for (int tries = 0; tries < high - low; ++tries) {
        int next = Truncated(SliderValue(paint::kLoad)) + 1;
        if (next >= high) {
            next = low;
        }
        SetSliderValue(paint::kLoad, next);
        if (LoadSlot(next)) {
            return;
        }
    }
}

bool CDrawCtrlDlg::Connected() const {
    return m_Channel != nullptr && m_Channel->State() == net::LinkState::Connected;
}

void CDrawCtrlDlg::SendDrawing(bool whenConnected, std::size_t below) {
    // Without whenConnected, any set channel is tried whatever its state. For example, at the end
    // of a stroke a 2500-byte stream goes out, while a 3200-byte stream stays home.
    if (m_Channel == nullptr || (whenConnected && !Connected())) {
        return;
    }
    net::ByteStream stream;
    m_Canvas->SerializeStrokes(stream);
    if (stream.size() > kMinSendBytes && stream.size() < below) {
        net::SendBinaryCommand(*m_Channel, net::cmd::kDrawingImage, "", stream.data(),
                               stream.size());
    }
}

}  // namespace velmora::draw
