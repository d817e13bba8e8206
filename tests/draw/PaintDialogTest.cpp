// The paint dialog: the palette and modes, the sliders acting on the user's changes only, slot
// files and pictures, the onion skin, the flip-book, the drawing sent as command 148 by its
// rules, and "Save" dragged onto a slot.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <filesystem>
#include <memory>

#include "DrawTestSupport.h"
#include "controls/CPngBtnCtrl.h"
#include "controls/CPngSliderWnd.h"
#include "draw/CDragDlg.h"
#include "draw/CDrawCtrl.h"
#include "draw/CDrawCtrlDlg.h"
#include "draw/DrawSlots.h"
#include "draw/StrokeStream.h"
#include "net/CommandText.h"
#include "platform/PathMap.h"
#include "support/RecordingChannel.h"
#include "support/TempDir.h"
#include "winmsg/TimerTable.h"

namespace velmora::draw {
namespace {

using namespace paint;
using test::Hand;

// The drawing tool on a drive root of its own, sending into a recorder.
class PaintDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DriveTick(1000000);
        platform::PathMap::SetDriveRoot(drives.path().string());
        dlg = std::make_unique<CDrawCtrlDlg>();
        dlg->SetChannel(&channel);
        dlg->show();
    }
    void TearDown() override {
        dlg.reset();
        platform::ReleaseTick();
    }

    std::filesystem::path Native(const std::string& systemPath) const {
        return platform::PathMap::ToNative(systemPath);
    }

    // A left press and release on a dialog button, and the dialog's handling of it.
    void Click(int id) {
        controls::CPngBtnCtrl* button = dlg->Button(id);
        ASSERT_NE(button, nullptr) << id;
        const QPoint centre = button->rect().center();
        test::SendMouse(*button, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        test::SendMouse(*button, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::sendPostedEvents(dlg.get());
    }

    // The user drags a slider from one point to another; the widget reports the value.
    void DragSlider(int id, QPoint from, QPoint to) {
        controls::CPngSliderWnd* slider = dlg->Slider(id);
        bool down = true;
        slider->SetButtonQuery([&] { return down; });
        test::SendMouse(*slider, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        test::SendMouse(*slider, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        down = false;
        test::SendMouse(*slider, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        slider->Timers().Fire(controls::kTimerDragNotify);
        QCoreApplication::sendPostedEvents(dlg.get());
        slider->SetButtonQuery({});
    }

    // Draws a stroke on the canvas by hand, and the dialog handles what the canvas posted.
    void Draw(const std::vector<QPoint>& path) {
        Hand(dlg->Canvas()).Stroke(path);
        QCoreApplication::sendPostedEvents(dlg.get());
    }

    void WriteSlot(int slot, const std::vector<Stroke>& strokes) {
        velmora::test::WriteFileBytes(Native(SlotStrokeFile(slot)), WriteStrokes(strokes));
    }

    // The payloads of the command 148s sent so far, taken from the recorder.
    std::vector<std::string> DrawingSends() {
        std::vector<std::string> payloads;
        for (const std::string& sent : channel.sent) {
            const std::string head = net::ComposeBinaryCommand(148, "", "");
            // "Cmd:148: [Size:%09d] *E", the payload, a NUL and "-EB".
            if (sent.rfind("Cmd:148:", 0) == 0) {
                const std::size_t start = sent.find("*E") + 2;
                payloads.push_back(sent.substr(start, sent.size() - start - 4));
            }
        }
        channel.sent.clear();
        return payloads;
    }

    velmora::test::TempDir drives;
    velmora::test::RecordingChannel channel;
    std::unique_ptr<CDrawCtrlDlg> dlg;
};

const std::vector<Stroke> kOneStroke{Stroke{{{0.1f, 0.1f}, {0.9f, 0.9f}}, 255, 3, kStrokeCurve}};

TEST_F(PaintDialogTest, StartsInSelectModeWithTheSlotFolders) {
    EXPECT_EQ(dlg->windowTitle(), "Paint");
    EXPECT_EQ(dlg->Canvas().Mode(), DrawMode::Select);
    EXPECT_EQ(dlg->IndicatorColor(), CDrawCtrlDlg::kSelectIndicator);
    EXPECT_EQ(dlg->CurrentSlot(), -1);
    EXPECT_TRUE(std::filesystem::is_directory(Native(kPictureFolder)));
    EXPECT_TRUE(std::filesystem::is_directory(Native(kStrokeFolder)));
    EXPECT_DOUBLE_EQ(dlg->SliderValue(kThickness), 3);
    EXPECT_DOUBLE_EQ(dlg->SliderValue(kLoad), 1);
    EXPECT_DOUBLE_EQ(dlg->SliderValue(kBackOpacity), 0.2);
    EXPECT_DOUBLE_EQ(dlg->SliderValue(kSpeed), 4);
    EXPECT_DOUBLE_EQ(dlg->SliderValue(kResolution), 9);
}

// The layout keeps the canvas a margin from the right and above the slot row, the slot row a
// margin from the bottom, and the palette in 3 rows of 6, at any size.
TEST_F(PaintDialogTest, LayoutFollowsTheClientSize) {
    for (const QSize size : {QSize(1000, 660), QSize(1400, 900), QSize(800, 700)}) {
        dlg->resize(size);
        const QRect canvas = dlg->Canvas().geometry();
        const QRect thumb = Template134().At(kThumbnail);
        const int m = Template134().At(kCanvas).top();
        EXPECT_EQ(canvas.top(), m);
        EXPECT_EQ(canvas.left(), Template134().At(kCanvas).left());
        EXPECT_EQ(canvas.right(), size.width() - m - 1);
        EXPECT_EQ(canvas.bottom(), size.height() - thumb.height() - 2 * m - 1);
        for (int i = 0; i < kSlotButtons; ++i) {
            const QRect slot = dlg->Button(kFirstSlotButton + i)->geometry();
            EXPECT_EQ(slot.top(), size.height() - m - thumb.height());
            EXPECT_EQ(slot.left(), canvas.left() + i * (thumb.width() + m / 2));
            EXPECT_EQ(slot.size(), thumb.size());
        }
    }
    const QRect palette = Template134().At(kPalette);
    EXPECT_EQ(dlg->Button(kFirstColor)->geometry().topLeft(), palette.topLeft());
    EXPECT_EQ(dlg->Button(kFirstColor + 17)->geometry().bottomRight(), palette.bottomRight());
    EXPECT_EQ(dlg->Button(kFirstColor + 6)->geometry().top(), palette.top() + palette.height() / 3);
}

// Palette colours take effect in the drawing modes only; the indicator shows the pen.
TEST_F(PaintDialogTest, PaletteAndModes) {
    const std::uint32_t pen = dlg->Canvas().Color();
    Click(kFirstColor + 13);  // #00A8F3
    EXPECT_EQ(dlg->Canvas().Color(), pen) << "select mode ignores the palette";
    EXPECT_EQ(dlg->IndicatorColor(), CDrawCtrlDlg::kSelectIndicator);

    Click(kCurveMode);
    EXPECT_EQ(dlg->Canvas().Mode(), DrawMode::Curve);
    EXPECT_EQ(dlg->IndicatorColor(), 0xFFFF0000u) << "the red default pen";
    Click(kFirstColor + 13);
    EXPECT_EQ(dlg->Canvas().Color(), 0x00F3A800u);
    EXPECT_EQ(dlg->IndicatorColor(), 0xFF00A8F3u);

    Click(kShapeMode);
    EXPECT_EQ(dlg->Canvas().Mode(), DrawMode::Shape);
    EXPECT_TRUE(dlg->Button(kShapeMode)->Latched());
    EXPECT_FALSE(dlg->Button(kCurveMode)->Latched());
    EXPECT_TRUE(dlg->Button(kShapeMode)->HasStateImage(0)) << "the shape picture";

    std::uint32_t offered = 0;
    dlg->SetColorChooser([&](std::uint32_t current) -> std::optional<std::uint32_t> {
        offered = current;
        return 0x00336699;
    });
    Click(kIndicator);
    EXPECT_EQ(offered, 0x00F3A800u);
    EXPECT_EQ(dlg->Canvas().Color(), 0x00336699u);
    EXPECT_EQ(dlg->IndicatorColor(), 0xFF996633u);
    dlg->SetColorChooser([](std::uint32_t) { return std::nullopt; });
    Click(kIndicator);
    EXPECT_EQ(dlg->Canvas().Color(), 0x00336699u) << "cancelled";
}

// Sliders act on what the user does; the values the dialog sets itself act on nothing.
TEST_F(PaintDialogTest, SlidersActOnTheUsersChangesOnly) {
    for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
        WriteSlot(slot, kOneStroke);
    }
    dlg->SetSliderValue(kLoad, 7);
    EXPECT_EQ(dlg->CurrentSlot(), -1) << "setting the Load slider loads nothing";

    const QRect track = dlg->Slider(kLoad)->rect();
    DragSlider(kLoad, QPoint(track.left() + 4, track.center().y()),
               QPoint(track.center().x(), track.center().y()));
    const int shown = static_cast<int>(dlg->SliderValue(kLoad));
    EXPECT_GT(shown, 1);
    EXPECT_EQ(dlg->CurrentSlot(), shown) << "the user's change loads its slot";

    // Right after the user's touch, the dialog's own value still shows at once.
    Click(kFirstSlotButton + 2);
    EXPECT_EQ(dlg->CurrentSlot(), 3);
    EXPECT_DOUBLE_EQ(dlg->SliderValue(kLoad), 3);

    DragSlider(kThickness, QPoint(track.left() + 4, track.center().y()),
               QPoint(track.right() - 4, track.center().y()));
    EXPECT_EQ(dlg->Canvas().Thickness(), static_cast<int>(dlg->SliderValue(kThickness)));
    EXPECT_GT(dlg->Canvas().Thickness(), 3);

    DragSlider(kResolution, QPoint(track.right() - 4, track.center().y()),
               QPoint(track.left() + 4, track.center().y()));
    EXPECT_EQ(dlg->Canvas().Resolution(), static_cast<int>(dlg->SliderValue(kResolution)));
    EXPECT_LT(dlg->Canvas().Resolution(), 9);

    DragSlider(kBackOpacity, QPoint(track.left() + 4, track.center().y()),
               QPoint(track.right() - 4, track.center().y()));
    EXPECT_DOUBLE_EQ(dlg->Canvas().BackOpacity(), dlg->SliderValue(kBackOpacity));
    EXPECT_GT(dlg->Canvas().BackOpacity(), 0.2);
}

// Saving to slots 17..20 writes their files and leaves every slot button alone; slots 1..16
// also show the new picture on their button.
TEST_F(PaintDialogTest, SaveWritesTheSlotFiles) {
    dlg->Canvas().Model().Replace(kOneStroke);
    dlg->SetSliderValue(kLoad, 17);
    Click(kSave);
    EXPECT_EQ(velmora::test::ReadFileBytes(Native("C:\\Orvantis\\Draw_c17.tng")),
              WriteStrokes(kOneStroke));
    const QImage picture(QString::fromStdString(Native("C:\\Orvantis\\Draw17.png").string()));
    EXPECT_EQ(picture.size(), QSize(400, 400));
    for (int i = 0; i < kSlotButtons; ++i) {
        EXPECT_FALSE(dlg->Button(kFirstSlotButton + i)->HasFileImage()) << i + 1;
    }

    dlg->SetSliderValue(kLoad, 3);
    Click(kSave);
    EXPECT_TRUE(std::filesystem::exists(Native("C:\\Orvantis\\Draw_c3.tng")));
    EXPECT_TRUE(dlg->Button(kFirstSlotButton + 2)->HasFileImage());

    // "Save" from the canvas's menu saves to the Load slider's slot as well.
    dlg->SetSliderValue(kLoad, 20);
    dlg->Canvas().SetMenuChooser([](const QStringList& entries, const QPoint&) {
        return static_cast<int>(entries.indexOf("Save"));
    });
    Hand hand(dlg->Canvas());
    hand.Press({5, 5}, Qt::RightButton);
    hand.Release({5, 5});
    QCoreApplication::sendPostedEvents(dlg.get());
    EXPECT_TRUE(std::filesystem::exists(Native("C:\\Orvantis\\Draw_c20.tng")));
    EXPECT_TRUE(std::filesystem::exists(Native("C:\\Orvantis\\Draw20.png")));
}

// Loading slot 1 puts slot 16's picture faded under the drawing, latches slot 1's button and
// moves the Load slider; a slot without a stroke file changes nothing.
TEST_F(PaintDialogTest, LoadingShowsThePreviousSlotFaded) {
    dlg->Canvas().Model().Replace(kOneStroke);
    dlg->SaveToSlot(16);
    WriteSlot(1, {});
    Click(kFirstSlotButton);
    EXPECT_EQ(dlg->CurrentSlot(), 1);
    EXPECT_EQ(dlg->Canvas().Model().StrokeCount(), 0u);
    EXPECT_TRUE(dlg->Canvas().HasBackImage());
    EXPECT_EQ(dlg->Canvas().BackImagePath(), Native("C:\\Orvantis\\Draw16.png").string());
    EXPECT_TRUE(dlg->Button(kFirstSlotButton)->Latched());
    EXPECT_DOUBLE_EQ(dlg->SliderValue(kLoad), 1);

    WriteSlot(2, kOneStroke);
    Click(kFirstSlotButton + 1);
    EXPECT_EQ(dlg->CurrentSlot(), 2);
    EXPECT_FALSE(dlg->Button(kFirstSlotButton)->Latched());
    EXPECT_TRUE(dlg->Button(kFirstSlotButton + 1)->Latched());
    EXPECT_EQ(dlg->Canvas().BackImagePath(), "") << "slot 1 has no picture";

    Click(kFirstSlotButton + 9);  // slot 10 has no files
    EXPECT_EQ(dlg->CurrentSlot(), 2);
    EXPECT_EQ(dlg->Canvas().Model().Strokes(), kOneStroke);
    EXPECT_TRUE(dlg->Button(kFirstSlotButton + 1)->Latched());
    EXPECT_DOUBLE_EQ(dlg->SliderValue(kLoad), 2);
}

// The flip-book: every Speed x 200 ms the next slot that loads, skipping empty ones and
// wrapping before slot 20.
TEST_F(PaintDialogTest, PlaybackSkipsEmptySlotsAndWraps) {
    for (const int slot : {2, 5, 19, 20}) {
        WriteSlot(slot, kOneStroke);
    }
    Click(kPlay);
    EXPECT_TRUE(dlg->Playing());
    EXPECT_EQ(dlg->Timers().Period(CDrawCtrlDlg::kPlayTimer), 4 * 200);
    std::vector<int> shown;
    for (int frame = 0; frame < 5; ++frame) {
        dlg->Timers().Fire(CDrawCtrlDlg::kPlayTimer);
        shown.push_back(dlg->CurrentSlot());
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 5, 19, 2, 5}));

    // A speed change while playing restarts the timer with the new interval.
    const QRect track = dlg->Slider(kSpeed)->rect();
    DragSlider(kSpeed, QPoint(track.left() + 4, track.center().y()),
               QPoint(track.right() - 4, track.center().y()));
    EXPECT_EQ(dlg->Timers().Period(CDrawCtrlDlg::kPlayTimer),
              static_cast<int>(dlg->SliderValue(kSpeed)) * 200);
    Click(kStop);
    EXPECT_FALSE(dlg->Playing());
    EXPECT_FALSE(dlg->Timers().IsRunning(CDrawCtrlDlg::kPlayTimer));
}

// What goes to the server, and when: a new point while connected, a stroke's end under 3000
// bytes, a clear while connected, a load while connected; never an empty drawing on a point or
// a stroke end.
TEST_F(PaintDialogTest, DrawingSends) {
    Click(kCurveMode);
    // A tap: a stroke without points, 20 bytes, sent at its end.
    Draw({{100, 100}});
    std::vector<std::string> sends = DrawingSends();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].size(), 20u);

    Click(kClear);
    sends = DrawingSends();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0], std::string(4, '\0')) << "a clear sends the empty drawing";

    // Two points: sent after each, and once more at the end.
    Draw({{10, 10}, {100, 100}, {200, 200}});
    sends = DrawingSends();
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_EQ(sends.back(), WriteStrokes(dlg->Canvas().Model().Strokes()));

    // Disconnected: neither points nor clears go, the stroke's end is left to the link.
    channel.state = net::LinkState::Connecting;
    Draw({{300, 300}, {400, 400}});
    Click(kClear);
    sends = DrawingSends();
    EXPECT_EQ(sends.size(), 1u) << "only the stroke's end was handed over";
    channel.state = net::LinkState::Connected;

    // A drawing of 3000 bytes or more is not sent at a stroke's end.
    std::vector<Stroke> big{Stroke{std::vector<StrokePoint>(400, {0.5f, 0.5f}), 255, 3, 0}};
    dlg->Canvas().Model().Replace(big);
    Draw({{5, 5}});
    EXPECT_TRUE(DrawingSends().empty());

    // A load sends what it loaded while connected.
    WriteSlot(4, kOneStroke);
    Click(kFirstSlotButton + 3);
    sends = DrawingSends();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0], WriteStrokes(kOneStroke));
    WriteSlot(5, {});
    Click(kFirstSlotButton + 4);
    EXPECT_TRUE(DrawingSends().empty()) << "an empty drawing is not sent on a load";
}

// "Save To" starts the label; dragged onto a slot button and let go there, it saves to that
// slot. A wiggle within the slop is no drag.
TEST_F(PaintDialogTest, DragSaveOntoASlot) {
    dlg->Canvas().Model().Replace(kOneStroke);
    CDragDlg& label = dlg->DragLabel();
    CDragDlg::Pointer pointer{dlg->Button(kSaveTo)->mapToGlobal(QPoint(5, 5)), true};
    label.SetPointerQuery([&] { return pointer; });
    label.SetWindowAt([&](const QPoint&) -> QWidget* { return dlg.get(); });
    Click(kSaveTo);
    ASSERT_TRUE(label.Watching());
    EXPECT_EQ(label.Caption(), "Save");

    pointer.global += QPoint(3, 3);
    label.Poll();
    EXPECT_FALSE(label.Begun()) << "3 across and 3 down is within the slop";

    controls::CPngBtnCtrl* slot5 = dlg->Button(kFirstSlotButton + 4);
    pointer.global = slot5->mapToGlobal(slot5->rect().center());
    label.Poll();
    EXPECT_TRUE(label.Begun());
    EXPECT_EQ(label.Moves(), 1);
    pointer.leftDown = false;
    label.Poll();
    EXPECT_FALSE(label.Watching());
    QCoreApplication::sendPostedEvents(dlg.get());
    EXPECT_TRUE(std::filesystem::exists(Native(SlotStrokeFile(5))));
    EXPECT_TRUE(slot5->HasFileImage());
    EXPECT_DOUBLE_EQ(dlg->SliderValue(kLoad), 5);

    // Let go outside every slot: nothing is saved.
    Click(kSaveTo);
    pointer.leftDown = true;
    pointer.global = dlg->Canvas().mapToGlobal(QPoint(50, 50));
    label.Poll();
    pointer.leftDown = false;
    label.Poll();
    QCoreApplication::sendPostedEvents(dlg.get());
    for (int slot = 1; slot <= kLastSlot; ++slot) {
        EXPECT_EQ(std::filesystem::exists(Native(SlotStrokeFile(slot))), slot == 5) << slot;
    }
}

TEST_F(PaintDialogTest, TransparentCheckFadesTheWindow) {
    dlg->TransparentCheck()->setChecked(true);
    EXPECT_NEAR(dlg->windowOpacity(), 200.0 / 255.0, 0.01);
    dlg->TransparentCheck()->setChecked(false);
    EXPECT_DOUBLE_EQ(dlg->windowOpacity(), 1.0);
}

// The dialog's ground, canvas and slot row where the layout puts them.
// (VELMORA_PAINT_SHOT=FILE writes the picture of the tool with a drawing in two slots.)
TEST_F(PaintDialogTest, LooksLikeThePaintTool) {
    Click(kShapeMode);
    Click(kFirstColor + 11);
    Draw({{100, 100}, {300, 80}, {420, 260}, {180, 300}});
    Click(kCurveMode);
    Click(kFirstColor + 14);
    Draw({{60, 400}, {200, 350}, {340, 430}, {480, 360}, {620, 440}});
    dlg->SaveToSlot(1);
    Click(kFirstColor + 5);
    Draw({{500, 60}, {600, 120}, {700, 80}});
    dlg->SaveToSlot(2);
    dlg->LoadSlot(2);
    const QImage shot = dlg->grab().toImage();
    const qreal r = shot.devicePixelRatio();
    const auto at = [&](int x, int y) {
        return shot.pixelColor(static_cast<int>(x * r), static_cast<int>(y * r));
    };
    EXPECT_EQ(at(195, 5), QColor(89, 89, 89));
    const QRect canvas = dlg->Canvas().geometry();
    EXPECT_EQ(at(canvas.right() - 3, canvas.bottom() - 3), CDrawCtrl::kBackColor);
    const QRect slot16 = dlg->Button(kFirstSlotButton + 15)->geometry();
    EXPECT_EQ(at(slot16.center().x(), slot16.center().y()), QColor(0x32, 0x32, 0x32));
    if (const QByteArray file = qgetenv("VELMORA_PAINT_SHOT"); !file.isEmpty()) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(file)));
    }
}

// The tool opens with the drawing the station left for it.
TEST_F(PaintDialogTest, LoadsTheStartupDrawing) {
    std::filesystem::create_directories(Native(kStartupDrawing).parent_path());
    velmora::test::WriteFileBytes(Native(kStartupDrawing), WriteStrokes(kOneStroke));
    CDrawCtrlDlg other;
    EXPECT_EQ(other.Canvas().Model().Strokes(), kOneStroke);
}

}  // namespace
}  // namespace velmora::draw
