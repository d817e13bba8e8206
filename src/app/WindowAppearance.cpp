/*
 * Applies the server's appearance request to a Qt window. Apply limits alpha, sets caption and
 * frame, switches the see-through background, sets opacity and show state, then places the frame.
 * SetBackgroundTransparent saves the window's own background attributes when turning translucency
 * on and restores them when turning it off. It tells the handler of each change, and the atomic
 * flag lets the panel control read it when painting.
 */
#include "app/WindowAppearance.h"

#include <QWidget>

#include "app/AppearanceRules.h"
#include "app/RectRules.h"
#include "app/WindowFrame.h"

namespace velmora {

WindowAppearance::WindowAppearance(QWidget& window, const PanelSettings& settings)
    : m_Window(window), m_Settings(settings) {}

void WindowAppearance::Apply(int showCmd, int alpha, const WindowRect& rect) {
    const int a = ClampAlpha(alpha);
    // The frame follows m_ShowTopBar only when the rule for this alpha is kAsSettings; any other
    // rule removes it.
    SetCaptionAndFrame(
        m_Window, FrameRuleForAlpha(a) == FrameRule::kAsSettings ? m_Settings.m_ShowTopBar : false);
    const bool transparent = BackgroundTransparentForAlpha(a);
    SetBackgroundTransparent(transparent);
    // A see-through background keeps full opacity; otherwise alpha 128 gives 128 / 255, about
    // 0.50.
    m_Window.setWindowOpacity(transparent ? 1.0 : a / 255.0);

    if (const std::optional<ShowAction> action = MapShowCommand(showCmd)) {
        ApplyShowAction(m_Window, *action);
    }
    // The placement starts from the frame rectangle read now, after the caption change and the
    // show.
    PlaceFrame(m_Window, AppearancePlacement(rect, FrameRectOf(m_Window), ScreenAreas()));
}

void WindowAppearance::SetBackgroundTransparent(bool on) {
    // Without this return, a second "on" would save the translucent state as the original and
    // could never restore the window's own attributes.
    if (on == m_Transparent.load()) {
        return;
    }
    if (on) {
        m_HadTranslucentAttribute = m_Window.testAttribute(Qt::WA_TranslucentBackground);
        m_HadNoSystemBackground = m_Window.testAttribute(Qt::WA_NoSystemBackground);
        m_HadAutoFill = m_Window.autoFillBackground();
        m_Window.setAttribute(Qt::WA_TranslucentBackground, true);
        m_Window.setAutoFillBackground(false);
    } else {
        // Turning translucency on also turned off the system background; both go back.
        m_Window.setAttribute(Qt::WA_TranslucentBackground, m_HadTranslucentAttribute);
        m_Window.setAttribute(Qt::WA_NoSystemBackground, m_HadNoSystemBackground);
        m_Window.setAutoFillBackground(m_HadAutoFill);
    }
    m_Transparent.store(on);
    if (m_Handler) {
        m_Handler(on);
    }
    m_Window.update();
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
    // A minimized window is never raised or given the focus.
    if (action.activate && action.state != ShowState::kMinimized) {
        window.raise();
        window.activateWindow();
    }
}

}  // namespace velmora
