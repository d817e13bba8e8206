/*
 * Builds and drives an on-screen keyboard popup. BuildKeys lays out a fixed grid of buttons in a
 * ControlContainer, and each tap arrives as a posted WM_COMMAND message that customEvent turns
 * into a PressKey call. PressKey either edits the plain-text edit or sends its text. Open records
 * which item the text is for and places the popup on that item's screen, and SendText later sends
 * the text under that item's name.
 */
#include "app/CKeyBoardEditDlg.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextCursor>
#include <algorithm>

#include "app/Logging.h"
#include "controls/ControlContainer.h"
#include "net/CommandChannel.h"
#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "net/WireTexts.h"
#include "winmsg/PostedMessage.h"

namespace velmora {
namespace {

const QColor kBackground(70, 70, 70);
constexpr int kGap = 6;
constexpr int kMargin = 10;
constexpr int kEditHeight = 120;
const char* const kRows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr int kColumns = 11;  // ten keys and " <" on the widest row

// The widest row holds 11 keys, so the width is 2*10 + 11*64 + 10*6 = 784 pixels.
int KeysWidth() {
    return kMargin * 2 + kColumns * CKeyBoardEditDlg::kKeySize + (kColumns - 1) * kGap;
}

}  // namespace

CKeyBoardEditDlg::CKeyBoardEditDlg(net::CommandChannel& channel, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_Channel(channel) {
    setWindowTitle(QStringLiteral("Keyboard"));
    m_Edit = new QPlainTextEdit(this);
    m_Edit->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: rgb(40, 40, 40); color: white; font-size: 24px;"
        " border: 1px solid rgb(127, 127, 127); }"));
    m_Edit->installEventFilter(this);
    BuildKeys();
}

CKeyBoardEditDlg::~CKeyBoardEditDlg() = default;

void CKeyBoardEditDlg::BuildKeys() {
    m_Buttons = std::make_unique<controls::ControlContainer>(this);
    const auto style = [](controls::CPngBtnCtrl* b) {
        b->SetStateColors(0xFF505050, 0xFF2E6FB0, 0xFF606060);
        b->SetBorderColor(0xFF9A9A9A);
        b->SetCornerRatio(0.15);
        b->SetUseAntialiasedFace(true);
        b->SetBackColor(0x464646);
        // Typing on a physical keyboard goes on into the edit while the pointer crosses keys.
        b->SetTakesFocus(false);
        return b;
    };
    const int k = kKeySize;
    const int width = KeysWidth();
    // The edit with "X" beside it.
    m_Edit->setGeometry(kMargin, kMargin, width - 2 * kMargin - k - kGap, kEditHeight);
    // The edit is 784 - 20 - 64 - 6 = 694 pixels wide, which leaves a 6-pixel gap before X at x =
    // 710.
    style(m_Buttons->Add(kHide, "X", QRect(width - kMargin - k, kMargin, k, k)));

    int y = kMargin + kEditHeight + kGap;
    int id = kFirstKey;
    int rowIndex = 0;
    for (const char* row : kRows) {
        // Each row starts half a key (32 pixels) further right than the one above it.
        int x = kMargin + rowIndex * (k / 2);
        for (const char* c = row; *c != '\0'; ++c) {
            style(m_Buttons->Add(id++, std::string(1, *c), QRect(x, y, k, k)));
            // Characters are appended in the same order as ids are handed out, so key kFirstKey +
            // i types m_KeyChars[i]. The four rows give 36 keys, with ids 2000 to 2035.
            m_KeyChars.append(QLatin1Char(*c));
            x += k + kGap;
        }
        if (rowIndex == 0) {
            // Backspace follows the tenth key of the top row at x = 710 and ends at 774, one
            // margin inside the width.
            style(m_Buttons->Add(kBackspace, " <", QRect(x, y, k, k)));
        }
        y += k + kGap;
        ++rowIndex;
    }
    // The last row: shift, space and return.
    style(m_Buttons->Add(kShift, "Shift", QRect(kMargin, y, 2 * k + kGap, k)));
    // Shift spans two key columns, Space six and Return three, and 2 + 6 + 3 = 11 matches the
    // widest row.
    style(m_Buttons->Add(kSpace, "Space", QRect(kMargin + 2 * (k + kGap), y, 6 * k + 5 * kGap, k)));
    style(
        m_Buttons->Add(kReturn, "Return", QRect(kMargin + 8 * (k + kGap), y, 3 * k + 2 * kGap, k)));
    // Rows start at y = 136, and four rows of 70 reach y = 416, so the popup is 416 + 64 + 10 =
    // 490 pixels high.
    setFixedSize(width, y + k + kMargin);
}

void CKeyBoardEditDlg::Open(const QRect& itemRect, int controlId, const std::string& itemName) {
    m_ControlId = controlId;
    m_ItemName = itemName;
    QScreen* screen = QGuiApplication::screenAt(itemRect.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    QPoint at(itemRect.left(), itemRect.bottom() + 1);
    if (area.isValid()) {
        // The popup goes below the item when it fits, else above it, and over the item's top if
        // above runs past the screen's top. The clamps then keep it on the area: an item at x =
        // 1500 on a 1920-wide area puts the popup at 1920 - 784 = 1136.
        if (at.y() + height() > area.bottom() + 1) {
            at.setY(itemRect.top() - height());
        }
        if (at.y() < area.top()) {
            at.setY(itemRect.top());
        }
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - height())));
    }
    move(at);
    show();
    raise();
    m_Edit->setFocus();
}

controls::CPngBtnCtrl* CKeyBoardEditDlg::Button(int id) const {
    return m_Buttons->Find(id);
}

void CKeyBoardEditDlg::Type(const QString& text) {
    m_Edit->moveCursor(QTextCursor::End);
    m_Edit->insertPlainText(text);
}

void CKeyBoardEditDlg::PressKey(int id) {
    switch (id) {
        case kBackspace: {
            QString text = m_Edit->toPlainText();
            if (!text.isEmpty()) {
                // This removes the last character of the whole text, not the one at the cursor,
                // matching Type, which always appends at the end.
                text.chop(1);
                m_Edit->setPlainText(text);
                m_Edit->moveCursor(QTextCursor::End);
            }
            break;
        }
        case kHide:
            hide();
            break;
        case kShift:
            // Shift is a latch that stays on across keys until it is pressed again.
            m_Shift = !m_Shift;
            if (controls::CPngBtnCtrl* shift = m_Buttons->Find(kShift)) {
                shift->SetLatched(m_Shift);
            }
            break;
        case kSpace:
            Type(QStringLiteral(" "));
            break;
        case kReturn:
            SendText();
            break;
        default:
            if (id >= kFirstKey && id < kFirstKey + m_KeyChars.size()) {
                const QChar c = m_KeyChars.at(id - kFirstKey);
                Type(QString(m_Shift ? c.toUpper() : c.toLower()));
            }
            break;
    }
}

bool CKeyBoardEditDlg::SendText() {
    const std::string text = m_Edit->toPlainText().toStdString();
    // The edit is cleared only after a successful send.
    if (!net::SendCommand(m_Channel, net::cmd::kKeyboardText,
                          net::wire::KeyboardText(m_ItemName, text))) {
        // Kept in the edit, so the operator can send it again once the server is back.
        qCWarning(lcApp).noquote() << "keyboard text for" << QString::fromStdString(m_ItemName)
                                   << "not sent: no connection";
        return false;
    }
    m_Edit->clear();
    return true;
}

bool CKeyBoardEditDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_Edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SendText();
            // The key is consumed so the edit never gets a newline, and Return sends instead.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CKeyBoardEditDlg::customEvent(QEvent* event) {
    const winmsg::PostedMessage* message = winmsg::AsPostedMessage(event);
    if (message == nullptr) {
        QDialog::customEvent(event);
        return;
    }
    if (message->id() == controls::pngbtn::WM_COMMAND) {
        // The low 16 bits of wParam carry the tapped button's id.
        PressKey(static_cast<int>(message->wParam() & 0xFFFF));
    }
}

void CKeyBoardEditDlg::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
}

}  // namespace velmora
