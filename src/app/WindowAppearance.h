#pragma once

#include <atomic>
#include <functional>

#include "app/PanelSettings.h"

class QWidget;

namespace velmora {

struct ShowAction;

// The window appearance the server asks for (command 151), applied on the window thread: the
// caption and frame, the opacity or a see-through background, the show state and the
// rectangle.
//
// A see-through background is the panel's background colour made transparent: the window gets
// a translucent background and the panel control, told through the handler, paints its
// background colour fully transparent. It shows through only where the desktop composites, and
// only if the window was created with an alpha channel, so the main window best sets
// Qt::WA_TranslucentBackground before it is first shown and fills its own background.
class WindowAppearance {
public:
    using TransparencyHandler = std::function<void(bool transparent)>;

    WindowAppearance(QWidget& window, const PanelSettings& settings);

    void SetTransparencyHandler(TransparencyHandler handler) { m_Handler = std::move(handler); }

    // alpha 255: caption and frame as the settings say; any other alpha removes them. alpha
    // above 0 sets the window's opacity to alpha / 255; 0 or below makes the background
    // see-through at full opacity. alpha is first limited to 0..255. Then the window is shown
    // as `showCmd` says (an unknown command leaves it as it is) and placed at `rect` with its
    // bottom one pixel lower, after FitServerRect has made the rectangle usable.
    void Apply(int showCmd, int alpha, const WindowRect& rect);

    // Read by the panel control when it paints.
    bool BackgroundTransparent() const { return m_Transparent.load(); }

private:
    void SetBackgroundTransparent(bool on);

    QWidget& m_Window;
    const PanelSettings& m_Settings;
    TransparencyHandler m_Handler;
    std::atomic<bool> m_Transparent{false};
    bool m_HadTranslucentAttribute = false;
    bool m_HadNoSystemBackground = false;
    bool m_HadAutoFill = false;
};

// Shows the window in the given state, with or without taking the focus.
void ApplyShowAction(QWidget& window, const ShowAction& action);

}  // namespace velmora
