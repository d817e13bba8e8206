#include "controls/CPngBtnCtrl.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "controls/ImageCache.h"
#include "winmsg/PostedMessage.h"
#include "winmsg/TimerTable.h"

namespace velmora::controls {
namespace {

// Touch first: a caption a finger's owner reads at arm's length on a 15-inch full-HD screen.
constexpr int kCaptionPixels = 24;
// Where Verdana is missing (every Linux desktop without the core fonts), the nearest humanist
// sans-serif faces, then whatever sans-serif the platform has.
const QStringList kFallbackFaces{QStringLiteral("DejaVu Sans"),
                                 QStringLiteral("Bitstream Vera Sans"),
                                 QStringLiteral("Liberation Sans"), QStringLiteral("sans-serif")};
constexpr std::uint32_t kDisabledVeil = 0x96646464;

QColor FromArgb(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}

QColor Opaque(std::uint32_t argb) {
    return QColor::fromRgb(argb & 0xFFFFFFu);
}

// COLORREF: red in the low byte, blue in the third.
QColor FromColorRef(std::uint32_t ref) {
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

}  // namespace

int PngBtnCaptionFlags(bool indented, bool multiLine) {
    if (!indented) {
        return multiLine ? 0x01 : 0x25;
    }
    return multiLine ? 0x00 : 0x24;
}

Qt::Alignment PngBtnCaptionAlignment(int flags) {
    switch (flags) {
        case 0x25:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case 0x01:
            return Qt::AlignHCenter | Qt::AlignTop;
        case 0x24:
            return Qt::AlignLeft | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}

std::optional<Qt::CursorShape> PngBtnCursorShape(int cursorId) {
    switch (cursorId) {
        case 32513:
            return Qt::IBeamCursor;
        case 32514:
            return Qt::WaitCursor;
        case 32515:
            return Qt::CrossCursor;
        case 32516:
            return Qt::UpArrowCursor;
        case 32640:  // the old name of "size all"
        case 32646:
            return Qt::SizeAllCursor;
        case 32642:
            return Qt::SizeFDiagCursor;
        case 32643:
            return Qt::SizeBDiagCursor;
        case 32644:
            return Qt::SizeHorCursor;
        case 32645:
            return Qt::SizeVerCursor;
        case 32648:
            return Qt::ForbiddenCursor;
        case 32649:
            return Qt::PointingHandCursor;
        case 32650:
            return Qt::BusyCursor;
        case 32651:
            return Qt::WhatsThisCursor;
        default:  // the arrow, and numbers that name no cursor
            return std::nullopt;
    }
}

int PngBtnCornerRadius(int innerWidth, int innerHeight, double cornerRatio) {
    const double wanted = std::round(static_cast<double>(innerHeight) * cornerRatio);
    const int limit = std::max(0, std::min(innerWidth, innerHeight) / 2);
    if (!(wanted > 0.0)) {  // also NaN
        return 0;
    }
    return wanted >= limit ? limit : static_cast<int>(wanted);
}

CPngBtnCtrl::CPngBtnCtrl(int id, QWidget* parent, const QRect& rect)
    : QWidget(parent), m_Id(id), m_Hosted(false), m_NotifyTarget(parent) {
    setGeometry(rect);
    m_ClientRect = QRect(QPoint(0, 0), rect.size());
    m_Font = parent != nullptr ? parent->font() : font();
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    show();
}

CPngBtnCtrl::CPngBtnCtrl(int id, const QRect& rect, QObject* notifyTarget)
    : QWidget(nullptr),
      m_Id(id),
      m_Hosted(true),
      m_NotifyTarget(notifyTarget),
      m_ClientRect(rect) {}

CPngBtnCtrl::~CPngBtnCtrl() = default;

void CPngBtnCtrl::SetFontFace(const QString& face) {
    QFont f(face);
    f.setFamilies(QStringList{face} + kFallbackFaces);
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(kCaptionPixels);
    m_Font = f;
    Repaint();
}

void CPngBtnCtrl::SetStateColors(std::uint32_t normal, std::uint32_t pressed, std::uint32_t hover) {
    m_StateColors = {normal, pressed, hover};
    Repaint();
}

void CPngBtnCtrl::LoadFileImages(const std::string& path1, const std::string& path2,
                                 const std::string& path3) {
    const std::array<const std::string*, 3> paths{&path1, &path2, &path3};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i]->empty()) {
            m_FileImages[i] = QImage();
            continue;
        }
        // The cache reads only regular files of a sane size and logs what it refuses.
        QImage image = ImageCache::Shared().Get(*paths[i]);
        if (image.isNull() || image.height() == 0) {
            m_FileImages[i] = QImage();
        } else {
            m_FileImages[i] = std::move(image);
        }
    }
    Repaint();
}

void CPngBtnCtrl::LoadStateImages(const QString& normal, const QString& pressed,
                                  const QString& hover) {
    const std::array<const QString*, 3> names{&normal, &pressed, &hover};
    for (std::size_t i = 0; i < names.size(); ++i) {
        m_StateImages[i] = names[i]->isEmpty() ? QImage() : QImage(*names[i]);
    }
    Repaint();
}

bool CPngBtnCtrl::HasStateImage(int index) const {
    return index >= 0 && index < 3 && !m_StateImages[static_cast<std::size_t>(index)].isNull();
}

void CPngBtnCtrl::SetCaption(const std::string& caption) {
    m_Caption = caption;
    Repaint();
}
void CPngBtnCtrl::SetLatched(bool latched) {
    m_Latched = latched;
    Repaint();
}
void CPngBtnCtrl::SetButtonEnabled(bool enabled) {
    m_Enabled = enabled;
    Repaint();
}
void CPngBtnCtrl::SetTextIndent(double indent) {
    m_TextIndent = indent;
    Repaint();
}
void CPngBtnCtrl::SetRotation(int degrees) {
    m_Rotation = degrees;
    Repaint();
}
void CPngBtnCtrl::SetCornerRatio(double ratio) {
    m_CornerRatio = ratio;
    Repaint();
}
void CPngBtnCtrl::SetBackColor(std::int64_t color) {
    m_BackColor = color;
    Repaint();
}
void CPngBtnCtrl::SetBorderColor(std::uint32_t argb) {
    m_BorderColor = argb;
    Repaint();
}
void CPngBtnCtrl::SetTextColors(std::uint32_t normal, std::uint32_t latched) {
    m_TextColor = normal;
    m_LatchedTextColor = latched;
    Repaint();
}
void CPngBtnCtrl::SetUseAntialiasedFace(bool on) {
    m_UseAntialiased = on;
    Repaint();
}

void CPngBtnCtrl::SetCursorId(int cursorId) {
    m_CursorId = cursorId;
    // A widget keeps its cursor until told otherwise, so going back to "as it is" must drop the
    // one set before; another cursor shows from the next move or press, as it always has.
    if (!m_Hosted && !PngBtnCursorShape(cursorId) && testAttribute(Qt::WA_SetCursor)) {
        unsetCursor();
    }
    Repaint();
}

winmsg::TimerTable& CPngBtnCtrl::Timers() {
    if (m_Timers == nullptr) {
        m_Timers = new winmsg::TimerTable(this, [this](int id) { OnTimer(id); });
    }
    return *m_Timers;
}

void CPngBtnCtrl::OnTimer(int id) {
    if (id == kRepaintTimer) {
        Repaint();
        m_Timers->KillTimer(kRepaintTimer);
    }
}

void CPngBtnCtrl::ApplyCursor() {
    // A button without a window has no pointer of its own to change: its host owns it.
    if (m_Hosted) {
        return;
    }
    if (const std::optional<Qt::CursorShape> shape = PngBtnCursorShape(m_CursorId)) {
        setCursor(*shape);
    }
}

void CPngBtnCtrl::SetHostedRect(const QRect& rect) {
    m_ClientRect = rect;
}

int CPngBtnCtrl::StateIndex() const {
    if (m_Pressed || m_Latched) {
        return 1;
    }
    return m_Hover ? 2 : 0;
}

bool CPngBtnCtrl::StrictlyInside(const QPoint& p) const {
    const QRect& r = m_ClientRect;
    return p.x() > r.left() && p.y() > r.top() && p.x() < r.left() + r.width() &&
           p.y() < r.top() + r.height();
}

void CPngBtnCtrl::Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    if (m_Observer) {
        m_Observer(*this, message, wParam);
    }
    if (m_NotifyTarget) {
        winmsg::PostMessageTo(m_NotifyTarget, message, wParam, lParam);
    }
}

void CPngBtnCtrl::Repaint() {
    if (!m_Hosted) {
        update();
    }
}

bool CPngBtnCtrl::MoveTo(const QPoint& point) {
    if (!m_Enabled) {
        if (!m_Hosted && parentWidget() != nullptr && hasFocus()) {
            parentWidget()->setFocus();
        }
        return false;
    }
    if (!m_Hosted && !m_Tracking) {
        // The pointer has just come in. Taking the focus once per visit, not at every move,
        // leaves the operator free to click back into an edit while still over the button.
        m_Tracking = true;
        if (m_TakesFocus) {
            setFocus(Qt::MouseFocusReason);
        }
    }
    const bool hover = StrictlyInside(point) && !m_Pressed;
    ApplyCursor();
    if (hover == m_Hover) {
        return false;
    }
    m_Hover = hover;
    Repaint();
    return true;
}

void CPngBtnCtrl::LeftDown(const QPoint& point) {
    if (!m_Enabled) {
        return;
    }
    ApplyCursor();
    m_Hover = false;
    m_Pressed = true;
    if (StrictlyInside(point)) {
        m_PressPoint = point;
        Post(pngbtn::WM_PNGBTN_MOUSE, kPngBtnLeftDown, m_Id);
    } else {
        // Reached only through the capture: the button stays pressed until the release.
        m_PressPoint = QPoint(-1, -1);
    }
    Repaint();
}

void CPngBtnCtrl::LeftUp() {
    if (!m_Pressed) {
        return;
    }
    m_PressPoint = QPoint(-1, -1);
    m_Pressed = false;
    // No hit test: a press that slid off the button still clicks, as the system's buttons do
    // for a finger that drifts.
    Post(pngbtn::WM_PNGBTN_MOUSE, kPngBtnLeftUp, m_Id);
    if (!m_Hosted) {
        Post(pngbtn::WM_COMMAND, static_cast<std::intptr_t>(static_cast<std::uint16_t>(m_Id)),
             m_Id);
    }
    Repaint();
}

void CPngBtnCtrl::DoubleClick() {
    if (!m_Enabled) {
        return;
    }
    Post(pngbtn::WM_PNGBTN_MOUSE, kPngBtnDoubleClick, m_Id);
    Repaint();
}

void CPngBtnCtrl::RightDown() {
    Post(pngbtn::WM_PNGBTN_MOUSE, kPngBtnRightDown, m_Id);
}

bool CPngBtnCtrl::ProcessHostedMessage(const HostedMessage& msg) {
    const QPoint pt(msg.x, msg.y);
    // Edges included here, strictly inside for the press itself.
    const QRect& r = m_ClientRect;
    const bool inside = pt.x() >= r.left() && pt.y() >= r.top() && pt.x() <= r.left() + r.width() &&
                        pt.y() <= r.top() + r.height();
    bool handled = false;
    switch (msg.message) {
        case MouseMessage::kMove:
            if (inside) {
                MoveTo(pt);
                handled = true;
            }
            break;
        case MouseMessage::kLeftDown:
            if (inside) {
                LeftDown(pt);
                handled = true;
            }
            break;
        case MouseMessage::kLeftUp:
            LeftUp();
            handled = true;
            break;
        case MouseMessage::kLeftDoubleClick:
            if (inside) {
                DoubleClick();
                handled = true;
            }
            break;
        default:
            break;
    }
    if (handled == m_LastHandled) {
        return handled;
    }
    // The message that moves the pointer off the button repaints once more, so the hover
    // face goes.
    m_LastHandled = handled;
    if (!handled && m_Hover) {
        m_Hover = false;
    }
    return true;
}

void CPngBtnCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        RightDown();
        return;
    }
    // The second press of a double click comes as a double click alone, as the system's
    // buttons see it; Qt delivers that press first and the double click after it.
    if (event->button() == Qt::LeftButton &&
        !event->flags().testFlag(Qt::MouseEventCreatedDoubleClick)) {
        LeftDown(event->position().toPoint());
    }
}

void CPngBtnCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        LeftUp();
    }
}

void CPngBtnCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        DoubleClick();
    } else if (event->button() == Qt::RightButton) {
        RightDown();
    }
}

void CPngBtnCtrl::mouseMoveEvent(QMouseEvent* event) {
    MoveTo(event->position().toPoint());
}

void CPngBtnCtrl::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_Tracking = false;
    if (m_Hover) {
        m_Hover = false;
        Repaint();
    }
}

void CPngBtnCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_ClientRect = rect();
}

void CPngBtnCtrl::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    Paint(painter);
}

void CPngBtnCtrl::Paint(QPainter& painter) const {
    painter.save();
    const QRect r = m_ClientRect;
    const bool withImage = !m_StateImages[0].isNull();
    const bool smooth = withImage || m_UseAntialiased;
    // What the parent painted under the button shows through unless a colour is set: a
    // child widget draws over its parent's pixels, which is what a snapshot of them gave.
    if (smooth && m_BackColor != -1) {
        painter.fillRect(r, FromColorRef(static_cast<std::uint32_t>(m_BackColor)));
    }
    const int state = StateIndex();
    const std::uint32_t stateColor = m_StateColors[static_cast<std::size_t>(state)];

    if (!m_FileImages[0].isNull()) {
        painter.fillRect(r, Opaque(m_BorderColor));
        painter.setPen(QPen(Opaque(stateColor), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.drawImage(r, m_FileImages[0]);
        painter.restore();
        return;
    }

    if (!withImage || (stateColor & 0xFFFFFFu) != 0) {
        painter.fillRect(r, Opaque(stateColor));
        painter.setPen(QPen(Opaque(m_BorderColor), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }

    if (smooth || m_CornerRatio != -1.0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF inner(r.left() + 1, r.top() + 1, r.width() - 2, r.height() - 2);
        if (m_Rotation != -1) {
            // Turned about the button's centre, built afresh at every paint.
            const QPointF centre = inner.center();
            painter.translate(centre);
            painter.rotate(m_Rotation);
            painter.translate(-centre);
        }
        if (m_CornerRatio != -1.0) {
            const int radius = PngBtnCornerRadius(static_cast<int>(inner.width()),
                                                  static_cast<int>(inner.height()), m_CornerRatio);
            QPainterPath path;
            path.addRoundedRect(inner, radius, radius);
            painter.fillPath(path, FromArgb(stateColor));
            if (!m_Enabled) {
                painter.fillPath(path, FromArgb(kDisabledVeil));
            }
            painter.strokePath(path, QPen(FromArgb(m_BorderColor), 1.0));
        }
        if (withImage) {
            const QImage* image = &m_StateImages[0];
            if (state == 1 && !m_StateImages[1].isNull()) {
                image = &m_StateImages[1];
            } else if (state == 2 && !m_StateImages[2].isNull()) {
                image = &m_StateImages[2];
            }
            painter.drawImage(r, *image);
        }
        painter.restore();
    }

    if (!m_Caption.empty()) {
        const QString text = QString::fromStdString(m_Caption);
        const int indentPx = m_TextIndent > 0.0 ? static_cast<int>(m_TextIndent * r.width()) : 0;
        const int flags = PngBtnCaptionFlags(m_TextIndent > 0.0, text.contains(QLatin1Char('\n')));
        QRect textRect = r;
        textRect.setLeft(r.left() + indentPx);
        painter.setFont(m_Font);
        painter.setPen(FromColorRef(m_Latched ? m_LatchedTextColor : m_TextColor));
        const bool single = (flags & 0x20) != 0;
        QString shown = text;
        if (single) {
            shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        painter.drawText(textRect, static_cast<int>(PngBtnCaptionAlignment(flags)), shown);
    }
    painter.restore();
}

}  // namespace velmora::controls
