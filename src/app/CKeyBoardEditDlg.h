#pragma once

#include <QDialog>
#include <QRect>
#include <memory>
#include <string>

class QPlainTextEdit;

namespace velmora {

namespace controls {
class ControlContainer;
}  // namespace controls
namespace controls {
class CPngBtnCtrl;
}  // namespace controls
namespace net {
class CommandChannel;
}

// The keyboard popup of a text entry item (kind 11): a multi-line edit, " <" (deletes the last
// character), "X" (hides the popup) and keys of its own, so that no physical keyboard is
// needed. Return, on screen or typed, sends the whole text as command 147 with the item's name
// and empties the edit. The main window creates it on the first press of such an item and
// reuses it; its keys are finger-sized (64 pixels).
class CKeyBoardEditDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 132;
    // Ids of the popup's buttons.
    enum ControlId : int {
        kBackspace = 1001,
        kHide = 1002,
        kShift = 1003,
        kSpace = 1004,
        kReturn = 1005,
        kFirstKey = 2000,  // one id per character key, in the order of the rows
    };
    static constexpr int kKeySize = 64;

    CKeyBoardEditDlg(net::CommandChannel& channel, QWidget* parent);
    ~CKeyBoardEditDlg() override;

    // Shows the popup for the item `itemName` (control `controlId`) beside `itemRect` (screen
    // pixels): below it when there is room on its screen, else above it, else over it.
    void Open(const QRect& itemRect, int controlId, const std::string& itemName);

    int ControlId() const { return m_ControlId; }
    const std::string& ItemName() const { return m_ItemName; }
    QPlainTextEdit* Edit() const { return m_Edit; }
    controls::CPngBtnCtrl* Button(int id) const;
    // Presses a key of the popup by id, as a tap on it does.
    void PressKey(int id);
    // Sends the text (Return); false, with the text kept, when it could not be sent.
    bool SendText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildKeys();
    void Type(const QString& text);

    net::CommandChannel& m_Channel;
    std::unique_ptr<controls::ControlContainer> m_Buttons;
    QPlainTextEdit* m_Edit = nullptr;
    QString m_KeyChars;  // the character of key kFirstKey + i
    bool m_Shift = false;
    int m_ControlId = -1;
    std::string m_ItemName;
};

}  // namespace velmora
