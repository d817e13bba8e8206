#include "app/WindowAppearance.h"

#include <QWidget>

#include "app/AppearanceRules.h"
#include "app/RectRules.h"
#include "app/WindowFrame.h"

namespace velmora {

WindowAppearance::WindowAppearance(QWidget& window, const PanelSettings& settings)
    : window_(window), settings_(settings) {}

void WindowAppearance::Apply(int showCmd, int alpha, const WindowRect& rect) {
    const int a = ClampAlpha(alpha);
    SetCaptionAndFrame(
        window_, FrameRuleForAlpha(a) == FrameRule::kAsSettings ? settings_.m_ShowTopBar : false);
    const bool transparent = BackgroundTransparentForAlpha(a);
    SetBackgroundTransparent(transparent);
    window_.setWindowOpacity(transparent ? 1.0 : a / 255.0);

    if (const std::optional<ShowAction> action = MapShowCommand(showCmd)) {
        ApplyShowAction(window_, *action);
    }
    PlaceFrame(window_, AppearancePlacement(rect, FrameRectOf(window_), ScreenAreas()));
}

void WindowAppearance::SetBackgroundTransparent(bool on) {
    if (on == transparent_.load()) {
        return;
    }
    if (on) {
        hadTranslucentAttribute_ = window_.testAttribute(Qt::WA_TranslucentBackground);
        hadNoSystemBackground_ = window_.testAttribute(Qt::WA_NoSystemBackground);
        hadAutoFill_ = window_.autoFillBackground();
        window_.setAttribute(Qt::WA_TranslucentBackground, true);
        window_.setAutoFillBackground(false);
    } else {
        // Turning translucency on also turned off the system background; both go back.
        window_.setAttribute(Qt::WA_TranslucentBackground, hadTranslucentAttribute_);
        window_.setAttribute(Qt::WA_NoSystemBackground, hadNoSystemBackground_);
        window_.setAutoFillBackground(hadAutoFill_);
    }
    transparent_.store(on);
    if (handler_) {
        handler_(on);
    }
    window_.update();
}

void ApplyShowAction(QWidget& window, const ShowAction& action) {
    if (action.state == ShowState::kHidden) {
        window.hide();
        return;
    }
    const bool hadNoActivate = window.testAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_ShowWithoutActivating, !action.activate);
    switch (action.state) {
        case ShowState::kNormal:
            window.showNormal();
            break;
        case ShowState::kMinimized:
            window.showMinimized();
            break;
        case ShowState::kMaximized:
            window.showMaximized();
            break;
        case ShowState::kUnchanged:
        case ShowState::kHidden:
            window.show();
            break;
    }
    window.setAttribute(Qt::WA_ShowWithoutActivating, hadNoActivate);
    if (action.activate && action.state != ShowState::kMinimized) {
        window.raise();
        window.activateWindow();
    }
}

}  // namespace velmora
