#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "controls/CPngSliderCtrl.h"
#include "platform/Tick.h"

namespace velmora::test {

// Records the notification codes a widget posts, in order.
struct NotifyLog {
    std::vector<int> codes;

    void Attach(controls::CPngSliderCtrl& widget) {
        widget.SetNotifyObserver(
            [this](const controls::CPngSliderCtrl&, int code) { codes.push_back(code); });
    }
    // The codes without the hover notices (3) that every move over a hosted widget posts.
    std::vector<int> WithoutHover() const {
        std::vector<int> out;
        for (int c : codes) {
            if (c != 3) {
                out.push_back(c);
            }
        }
        return out;
    }
    int Count(int code) const {
        int n = 0;
        for (int c : codes) {
            n += c == code ? 1 : 0;
        }
        return n;
    }
};

// Boxes from float style fractions are compared to a tolerance.
inline void ExpectBox(const controls::BoxF& actual, const controls::BoxF& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.w, expected.w, 1e-4);
    EXPECT_NEAR(actual.h, expected.h, 1e-4);
}

// Time is driven: every test starts at a fixed tick far from zero.
class DrivenTime : public ::testing::Test {
protected:
    void SetUp() override { platform::DriveTick(1'000'000); }
    void TearDown() override { platform::ReleaseTick(); }
};

inline bool Hosted(controls::CPngSliderCtrl& w, controls::MouseMessage message, int x, int y,
                   bool leftDown, int wheel = 0) {
    return w.ProcessHostedMessage(controls::HostedMessage{message, x, y, leftDown, wheel});
}
inline bool Press(controls::CPngSliderCtrl& w, int x, int y) {
    return Hosted(w, controls::MouseMessage::kLeftDown, x, y, true);
}
inline bool Drag(controls::CPngSliderCtrl& w, int x, int y) {
    return Hosted(w, controls::MouseMessage::kMove, x, y, true);
}
inline bool Hover(controls::CPngSliderCtrl& w, int x, int y) {
    return Hosted(w, controls::MouseMessage::kMove, x, y, false);
}
inline bool Release(controls::CPngSliderCtrl& w, int x, int y) {
    return Hosted(w, controls::MouseMessage::kLeftUp, x, y, false);
}

}  // namespace velmora::test
