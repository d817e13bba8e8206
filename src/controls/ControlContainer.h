#pragma once

#include <QPointer>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "controls/CPngBtnCtrl.h"

class QAbstractButton;
class QPainter;
class QWidget;

namespace velmora::controls {

// The image buttons of one dialog. A dialog lays out plain buttons where its buttons go (its
// template); the container puts an image button with the same rectangle, id and caption in the
// place of each, hides the plain one, keeps the image buttons and deletes them when it goes.
// It also holds buttons without a window, feeds them the host's mouse messages and paints
// them. Window thread only.
class ControlContainer {
public:
    static constexpr const char* kFace = "Verdana";

    // Windowed buttons become children of `dialog` and notify it.
    explicit ControlContainer(QWidget* dialog);
    ~ControlContainer();
    ControlContainer(const ControlContainer&) = delete;
    ControlContainer& operator=(const ControlContainer&) = delete;

    // An image button in the place of `placeholder` (a child of the dialog, or of one of its
    // children), which is hidden and left as it is.
    CPngBtnCtrl* Replace(QAbstractButton* placeholder, int id);
    // An image button at `rect` of the dialog, as a template item gives it.
    CPngBtnCtrl* Add(int id, const std::string& caption, const QRect& rect);
    // A button without a window at `rect` of the host, notifying `notifyTarget`.
    CPngBtnCtrl* AddHosted(int id, const QRect& rect, QObject* notifyTarget);

    CPngBtnCtrl* Find(int id) const;
    std::vector<CPngBtnCtrl*> Buttons() const;

    // Every button without a window gets the message; true when one asks for a repaint.
    bool ProcessMouse(const HostedMessage& msg);
    // Paints the buttons without a window (the windowed ones paint themselves).
    void PaintHosted(QPainter& painter) const;

private:
    CPngBtnCtrl* Keep(CPngBtnCtrl* button);

    QWidget* m_Dialog;
    std::vector<QPointer<CPngBtnCtrl>> m_Windowed;
    std::vector<std::unique_ptr<CPngBtnCtrl>> m_Hosted;
};

}  // namespace velmora::controls
