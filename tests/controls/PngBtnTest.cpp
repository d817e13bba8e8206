#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "controls/CPngBtnCtrl.h"
#include "controls/ControlContainer.h"
#include "support/MessageSink.h"
#include "support/TempDir.h"
#include "winmsg/PostedMessage.h"
#include "winmsg/TimerTable.h"

namespace velmora::controls {
namespace {

using Sink = test::MessageSink;

constexpr int kId = 1005;
const Sink::Entry kDown{pngbtn::WM_PNGBTN_MOUSE, kPngBtnLeftDown};
const Sink::Entry kUp{pngbtn::WM_PNGBTN_MOUSE, kPngBtnLeftUp};
const Sink::Entry kDouble{pngbtn::WM_PNGBTN_MOUSE, kPngBtnDoubleClick};
const Sink::Entry kRight{pngbtn::WM_PNGBTN_MOUSE, kPngBtnRightDown};
const Sink::Entry kClick{pngbtn::WM_COMMAND, kId};

// What a hand does, in the dialog's pixels.
struct Gesture {
    enum Kind { Press, Move, Release, DoubleClick, RightPress } kind;
    QPoint at;
};

struct SequenceCase {
    const char* name;
    bool enabled;
    std::vector<Gesture> gestures;
    std::vector<Sink::Entry> expected;
};

// The button sits at (20, 20, 160 x 60) of a 300 x 200 dialog.
const QPoint kInside(80, 50);
const QPoint kOutside(250, 150);
const QPoint kEdge(20, 20);  // the button's own corner pixel: on the edge, not strictly inside

class PngBtnSequence : public ::testing::TestWithParam<SequenceCase> {};

// Real mouse input through the window, as the platform delivers it (the second press of a
// double click comes as a double click, not as another press).
TEST_P(PngBtnSequence, PostsTheNotificationsOfEachGesture) {
    const SequenceCase& c = GetParam();
    Sink dialog;
    dialog.resize(300, 200);
    CPngBtnCtrl button(kId, &dialog, QRect(20, 20, 160, 60));
    button.SetButtonEnabled(c.enabled);
    dialog.show();
    QWindow* window = dialog.windowHandle();
    ASSERT_NE(window, nullptr);
    for (const Gesture& g : c.gestures) {
        switch (g.kind) {
            case Gesture::Press:
                QTest::mousePress(window, Qt::LeftButton, {}, g.at);
                break;
            case Gesture::Move:
                QTest::mouseMove(window, g.at);
                break;
            case Gesture::Release:
                QTest::mouseRelease(window, Qt::LeftButton, {}, g.at);
                break;
            case Gesture::DoubleClick:
                QTest::mouseDClick(window, Qt::LeftButton, {}, g.at);
                break;
            case Gesture::RightPress:
                QTest::mousePress(window, Qt::RightButton, {}, g.at);
                QTest::mouseRelease(window, Qt::RightButton, {}, g.at);
                break;
        }
    }
    EXPECT_EQ(dialog.Drain(), c.expected);
    for (std::intptr_t lParam : dialog.lParams) {
        EXPECT_EQ(lParam, kId);
    }
    EXPECT_FALSE(button.Pressed());
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, PngBtnSequence,
    ::testing::Values(
        SequenceCase{"PressInsideReleaseInside",
                     true,
                     {{Gesture::Press, kInside}, {Gesture::Release, kInside}},
                     {kDown, kUp, kClick}},
        // No hit test at release: sliding off the button still clicks.
        SequenceCase{
            "PressInsideDragOutReleaseOutside",
            true,
            {{Gesture::Press, kInside}, {Gesture::Move, kOutside}, {Gesture::Release, kOutside}},
            {kDown, kUp, kClick}},
        // A press that does not start strictly inside posts no press, yet still clicks.
        SequenceCase{"PressStartingOutsideTheClientRect",
                     true,
                     {{Gesture::Press, kEdge}, {Gesture::Release, kOutside}},
                     {kUp, kClick}},
        SequenceCase{"DisabledAnswersOnlyTheRightButton",
                     false,
                     {{Gesture::Press, kInside},
                      {Gesture::Release, kInside},
                      {Gesture::DoubleClick, kInside},
                      {Gesture::Release, kInside},
                      {Gesture::RightPress, kInside}},
                     {kRight}},
        // The release that ends a double click finds the button not pressed.
        SequenceCase{"DoubleClick",
                     true,
                     {{Gesture::DoubleClick, kInside}, {Gesture::Release, kInside}},
                     {kDown, kUp, kClick, kDouble}}),
    [](const ::testing::TestParamInfo<SequenceCase>& param) { return param.param.name; });

// A dialog with an edit that has the focus and a button beside it, shown and exposed.
class PngBtnWindowed : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.resize(300, 200);
        edit.setGeometry(200, 20, 90, 40);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        window = dialog.windowHandle();
        // Every test starts with the pointer beside the button, wherever the last one left it.
        QTest::mouseMove(window, kOutside);
        edit.setFocus();
        ASSERT_EQ(dialog.focusWidget(), &edit);
    }

    Sink dialog;
    QLineEdit edit{&dialog};
    CPngBtnCtrl button{kId, &dialog, QRect(20, 20, 160, 60)};
    QWindow* window = nullptr;
};

// An on-screen key set to take no focus leaves it in the edit it types into.
TEST_F(PngBtnWindowed, AKeyThatTakesNoFocusLeavesItWhereItIs) {
    button.SetTakesFocus(false);
    QTest::mouseMove(window, kInside);
    EXPECT_TRUE(button.Tracking());
    EXPECT_EQ(dialog.focusWidget(), &edit);
}

TEST_F(PngBtnWindowed, TakesTheFocusOncePerVisitOfThePointer) {
    QTest::mouseMove(window, kInside);
    EXPECT_TRUE(button.Tracking());
    EXPECT_EQ(dialog.focusWidget(), &button);

    // Still over the button: the operator's own choice of focus stands.
    edit.setFocus();
    QTest::mouseMove(window, kInside + QPoint(5, 5));
    EXPECT_EQ(dialog.focusWidget(), &edit);

    // Out and in again: taken again.
    QTest::mouseMove(window, kOutside);
    EXPECT_FALSE(button.Tracking());
    EXPECT_EQ(dialog.focusWidget(), &edit);
    QTest::mouseMove(window, kInside);
    EXPECT_EQ(dialog.focusWidget(), &button);

    // A disabled button takes nothing.
    QTest::mouseMove(window, kOutside);
    edit.setFocus();
    button.SetButtonEnabled(false);
    QTest::mouseMove(window, kInside);
    EXPECT_EQ(dialog.focusWidget(), &edit);
    EXPECT_FALSE(button.Tracking());
}

TEST(PngBtnCursor, NamesTheSystemCursorsAndLeavesTheRestAlone) {
    struct Case {
        int id;
        std::optional<Qt::CursorShape> shape;
    } const cases[] = {
        {kPngBtnArrowCursor, std::nullopt},  // the cursor stays as it is
        {32513, Qt::IBeamCursor},
        {32514, Qt::WaitCursor},
        {32515, Qt::CrossCursor},
        {32644, Qt::SizeHorCursor},
        {32645, Qt::SizeVerCursor},
        {32648, Qt::ForbiddenCursor},
        {32649, Qt::PointingHandCursor},
        // No such cursor: never a pointer that vanishes over the button.
        {0, std::nullopt},
        {32647, std::nullopt},
        {-1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PngBtnCursorShape(c.id), c.shape) << c.id;
    }
}

TEST_F(PngBtnWindowed, ShowsItsCursorFromTheNextMoveOrPress) {
    EXPECT_EQ(button.CursorId(), kPngBtnArrowCursor);
    QTest::mouseMove(window, kInside);
    EXPECT_FALSE(button.testAttribute(Qt::WA_SetCursor)) << "the arrow leaves it as it is";

    button.SetCursorId(32649);
    QTest::mouseMove(window, kInside + QPoint(3, 0));
    ASSERT_TRUE(button.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);

    button.SetCursorId(32514);
    QTest::mousePress(window, Qt::LeftButton, {}, kInside + QPoint(3, 0));
    EXPECT_EQ(button.cursor().shape(), Qt::WaitCursor);
    QTest::mouseRelease(window, Qt::LeftButton, {}, kInside + QPoint(3, 0));

    // Back to the arrow: the button's own cursor goes at once.
    button.SetCursorId(kPngBtnArrowCursor);
    EXPECT_FALSE(button.testAttribute(Qt::WA_SetCursor));
    QTest::mouseMove(window, kInside);
    EXPECT_FALSE(button.testAttribute(Qt::WA_SetCursor));
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(PngBtnWindowed, TimerOneRepaintsOnceAndStops) {
    PaintCounter counter;
    button.installEventFilter(&counter);
    QCoreApplication::processEvents();
    const int before = counter.paints;

    button.Timers().SetTimer(CPngBtnCtrl::kRepaintTimer, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }, 5000));
    EXPECT_FALSE(button.Timers().IsRunning(CPngBtnCtrl::kRepaintTimer));

    // Another timer of the button is the owner's business: it neither paints nor stops.
    button.Timers().SetTimer(2, 60000);
    button.Timers().Fire(2);
    EXPECT_TRUE(button.Timers().IsRunning(2));
}

TEST(PngBtnHosted, FollowsTheHostsMouseWithoutAWindowOrAClick) {
    Sink host;
    CPngBtnCtrl button(7, QRect(100, 100, 50, 50), &host);
    EXPECT_FALSE(button.isVisible());
    const auto msg = [](MouseMessage m, int x, int y) { return HostedMessage{m, x, y}; };

    // The first message over the button asks for a repaint; so does the one that leaves it,
    // and nothing in between that changes nothing.
    EXPECT_TRUE(button.ProcessHostedMessage(msg(MouseMessage::kMove, 120, 120)));
    EXPECT_TRUE(button.Hover());
    EXPECT_TRUE(button.ProcessHostedMessage(msg(MouseMessage::kMove, 121, 120)));
    EXPECT_TRUE(button.ProcessHostedMessage(msg(MouseMessage::kMove, 10, 10)));
    EXPECT_FALSE(button.ProcessHostedMessage(msg(MouseMessage::kMove, 11, 10)));
    EXPECT_FALSE(button.Hover());

    // Edges belong to the button for the host; the press itself wants strictly inside.
    EXPECT_TRUE(button.ProcessHostedMessage(msg(MouseMessage::kLeftDown, 150, 150)));
    EXPECT_TRUE(button.Pressed());
    EXPECT_TRUE(button.ProcessHostedMessage(msg(MouseMessage::kLeftUp, 400, 400)));
    EXPECT_TRUE(button.ProcessHostedMessage(msg(MouseMessage::kLeftDown, 125, 125)));
    EXPECT_TRUE(button.ProcessHostedMessage(msg(MouseMessage::kLeftUp, 125, 125)));
    // No pngbtn::WM_COMMAND without a window.
    EXPECT_EQ(host.Drain(), (std::vector<Sink::Entry>{kUp, kDown, kUp}));
}

TEST(PngBtnLook, CornerRadiusStaysWithinTheFace) {
    struct Case {
        int width, height;
        double ratio;
        int radius;
    } const cases[] = {
        {40, 40, 0.5, 20},     // a 42-pixel button
        {98, 40, 0.5, 20},     // wider: still half the height
        {98, 40, 5.0, 20},     // arcs never cross
        {8, 40, 0.5, 4},       // a narrow button is limited by its width
        {298, 298, 0.9, 149},  // past 255 it is not cut to its low byte
        {40, 40, -0.5, 0},     // never negative
        {0, 0, 0.5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PngBtnCornerRadius(c.width, c.height, c.ratio), c.radius)
            << c.width << "x" << c.height << " ratio " << c.ratio;
    }
}

TEST(PngBtnLook, CaptionFlagsFollowIndentAndLineBreaks) {
    struct Case {
        bool indented, multiLine;
        int flags;
        Qt::Alignment alignment;
    } const cases[] = {
        {false, false, 0x25, Qt::AlignHCenter | Qt::AlignVCenter},
        {false, true, 0x01, Qt::AlignHCenter | Qt::AlignTop},
        {true, false, 0x24, Qt::AlignLeft | Qt::AlignVCenter},
        {true, true, 0x00, Qt::AlignLeft | Qt::AlignTop},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PngBtnCaptionFlags(c.indented, c.multiLine), c.flags);
        EXPECT_EQ(PngBtnCaptionAlignment(c.flags), c.alignment);
    }
}

// A hosted button painted into a picture of its own.
QImage Painted(const CPngBtnCtrl& button) {
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    button.Paint(painter);
    return image;
}

TEST(PngBtnLook, PaintsStatesVeilAndPictures) {
    Sink host;
    CPngBtnCtrl button(1, QRect(0, 0, 60, 60), &host);
    button.SetStateColors(0xFF0000FF, 0xFF00FF00, 0xFFFF0000);
    button.SetCornerRatio(0.2);
    const QPoint centre(30, 30);
    EXPECT_EQ(Painted(button).pixelColor(centre), QColor(0, 0, 255));

    // Latched wins over hover.
    button.ProcessHostedMessage({MouseMessage::kMove, 30, 30});
    EXPECT_EQ(button.StateIndex(), 2);
    EXPECT_EQ(Painted(button).pixelColor(centre), QColor(255, 0, 0));
    button.SetLatched(true);
    EXPECT_EQ(button.StateIndex(), 1);
    EXPECT_EQ(Painted(button).pixelColor(centre), QColor(0, 255, 0));

    button.SetLatched(false);
    button.ProcessHostedMessage({MouseMessage::kMove, 200, 200});
    button.SetButtonEnabled(false);
    EXPECT_NE(Painted(button).pixelColor(centre), QColor(0, 0, 255)) << "grey veil";

    // A rotated face is built afresh each time: two paints are the same picture.
    button.SetButtonEnabled(true);
    button.SetRotation(30);
    EXPECT_EQ(Painted(button), Painted(button));

    // A picture from a file replaces the face, and with it the caption.
    test::TempDir dir;
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    const std::string file = (dir / "face.png").string();
    ASSERT_TRUE(picture.save(QString::fromStdString(file)));
    button.SetCaption("Never shown");
    button.LoadFileImages(file, "", "");
    ASSERT_TRUE(button.HasFileImage());
    const QImage withPicture = Painted(button);
    EXPECT_EQ(withPicture.pixelColor(centre), QColor(10, 200, 30));
    button.SetCaption("");
    EXPECT_EQ(Painted(button), withPicture);

    // Not a picture: the slot stays empty and the colours come back.
    button.LoadFileImages((dir / "missing.png").string(), "", "");
    EXPECT_FALSE(button.HasFileImage());
    button.LoadStateImages(QStringLiteral(":/no/such.png"), QString(), QString());
    EXPECT_FALSE(button.HasStateImage(0));
}

TEST(ControlContainerTest, ReplacesTemplateButtonsAndDeletesItsOwn) {
    Sink dialog;
    dialog.resize(400, 300);
    QWidget group(&dialog);
    group.setGeometry(10, 10, 300, 200);
    auto* placeholder = new QPushButton(QStringLiteral("Cancel"), &group);
    placeholder->setGeometry(5, 6, 120, 60);
    QPointer<CPngBtnCtrl> replaced;
    QPointer<CPngBtnCtrl> added;
    {
        ControlContainer container(&dialog);
        replaced = container.Replace(placeholder, 2);
        added = container.Add(1, "OK", QRect(200, 220, 150, 60));
        ASSERT_TRUE(replaced && added);
        EXPECT_TRUE(placeholder->isHidden());
        EXPECT_EQ(replaced->parentWidget(), &dialog);
        EXPECT_EQ(replaced->geometry(), QRect(15, 16, 120, 60));
        EXPECT_EQ(replaced->Caption(), "Cancel");
        EXPECT_EQ(container.Find(2), replaced.data());
        EXPECT_EQ(container.Find(3), nullptr);

        CPngBtnCtrl* hosted = container.AddHosted(9, QRect(0, 0, 50, 50), &dialog);
        EXPECT_TRUE(container.ProcessMouse({MouseMessage::kLeftDown, 25, 25}));
        EXPECT_TRUE(hosted->Pressed());
        EXPECT_EQ(container.Buttons().size(), 3u);
    }
    EXPECT_TRUE(replaced.isNull());
    EXPECT_TRUE(added.isNull());
    EXPECT_EQ(dialog.Drain(), (std::vector<Sink::Entry>{kDown}));
}

}  // namespace
}  // namespace velmora::controls
