/*
 * Holds a dialog's image buttons of two kinds. Windowed ones are children of the dialog, tracked
 * by QPointer so a button the dialog already deleted drops out. Windowless ones are owned outright
 * by unique_ptr. Replace moves a placeholder's geometry into dialog coordinates, hides the
 * placeholder and calls Add, which builds the button and hands it to Keep to set the face and
 * record it. The host routes mouse messages through ProcessMouse and calls PaintHosted from its
 * own paint.
 */
#include "controls/ControlContainer.h"

#include <QAbstractButton>
#include <QPainter>

namespace velmora::controls {

ControlContainer::ControlContainer(QWidget* dialog) : m_Dialog(dialog) {}

ControlContainer::~ControlContainer() {
    // A button its dialog already deleted is skipped by the guarded pointer.
    for (const QPointer<CPngBtnCtrl>& button : m_Windowed) {
        // A button already gone leaves the pointer null, and deleting null does nothing.
        delete button.data();
    }
}

CPngBtnCtrl* ControlContainer::Keep(CPngBtnCtrl* button) {
    button->SetFontFace(QString::fromLatin1(kFace));
    m_Windowed.emplace_back(button);
    return button;
}

CPngBtnCtrl* ControlContainer::Replace(QAbstractButton* placeholder, int id) {
    if (placeholder == nullptr) {
        return nullptr;
    }
    const QWidget* holder = placeholder->parentWidget();
    QRect rect = placeholder->geometry();
    // geometry() is relative to the placeholder's parent. For a nested parent, mapTo shifts the
    // corner into dialog coordinates: (10,5) inside a group box at (100,50) becomes (110,55).
    if (holder != nullptr && holder != m_Dialog && m_Dialog != nullptr) {
        rect.moveTopLeft(holder->mapTo(m_Dialog, rect.topLeft()));
    }
    placeholder->hide();
    CPngBtnCtrl* button = Add(id, placeholder->text().toStdString(), rect);
    button->setToolTip(placeholder->toolTip());
    return button;
}

CPngBtnCtrl* ControlContainer::Add(int id, const std::string& caption, const QRect& rect) {
    auto* button = new CPngBtnCtrl(id, m_Dialog, rect);
    button->SetCaption(caption);
    return Keep(button);
}

CPngBtnCtrl* ControlContainer::AddHosted(int id, const QRect& rect, QObject* notifyTarget) {
    m_Hosted.push_back(std::make_unique<CPngBtnCtrl>(id, rect, notifyTarget));
    CPngBtnCtrl* button = m_Hosted.back().get();
    button->SetFontFace(QString::fromLatin1(kFace));
    return button;
}

CPngBtnCtrl* ControlContainer::Find(int id) const {
    for (const QPointer<CPngBtnCtrl>& button : m_Windowed) {
        // With duplicate ids the first match wins, and windowed buttons are searched before hosted
        // ones.
        if (button && button->Id() == id) {
            return button.data();
        }
    }
    for (const auto& button : m_Hosted) {
        if (button->Id() == id) {
            return button.get();
        }
    }
    return nullptr;
}

std::vector<CPngBtnCtrl*> ControlContainer::Buttons() const {
    std::vector<CPngBtnCtrl*> all;
    for (const QPointer<CPngBtnCtrl>& button : m_Windowed) {
        if (button) {
            all.push_back(button.data());
        }
    }
    for (const auto& button : m_Hosted) {
        all.push_back(button.get());
    }
    return all;
}

bool ControlContainer::ProcessMouse(const HostedMessage& msg) {
    bool repaint = false;
    for (const auto& button : m_Hosted) {
        // The call comes before `||`, so every button still receives the message after one has
        // asked for a repaint.
        repaint = button->ProcessHostedMessage(msg) || repaint;
    }
    return repaint;
}

void ControlContainer::PaintHosted(QPainter& painter) const {
    for (const auto& button : m_Hosted) {
        button->Paint(painter);
    }
}

}  // namespace velmora::controls
