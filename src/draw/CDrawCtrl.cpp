#include "draw/CDrawCtrl.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "draw/DrawMessages.h"
#include "draw/StrokePainter.h"
#include "net/ByteStream.h"
#include "platform/FileAccess.h"
#include "platform/Log.h"
#include "winmsg/PostedMessage.h"
#include "winmsg/TimerTable.h"

namespace velmora::draw {
namespace {

// Background pictures larger than this are not read.
constexpr std::size_t kMaxBackImageBytes = 64u << 20;

DrawingModel::PixelPoint ToPixel(const QPointF& p) {
    return {static_cast<std::int32_t>(std::floor(p.x())),
            static_cast<std::int32_t>(std::floor(p.y()))};
}

int DefaultMenuChooser(const QStringList& entries, const QPoint& global) {
    QMenu menu;
    for (const QString& entry : entries) {
        menu.addAction(entry);
    }
    const QAction* chosen = menu.exec(global);
    return chosen != nullptr ? static_cast<int>(menu.actions().indexOf(chosen)) : -1;
}

}  // namespace

CDrawCtrl::CDrawCtrl(int id, QWidget* parent) : QWidget(parent), m_Id(id), m_NotifyWnd(parent) {
    m_Timers = new winmsg::TimerTable(this, [this](int timerId) { OnTimer(timerId); });
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_MenuChooser = DefaultMenuChooser;
}

CDrawCtrl::~CDrawCtrl() = default;

void CDrawCtrl::SetMode(DrawMode mode) {
    m_Model.SetMode(mode);
    m_Timers->KillTimer(kHoverTimer);
}

void CDrawCtrl::SetBackOpacity(double opacity) {
    m_BackOpacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : kDefaultBackOpacity;
    update();
}

bool CDrawCtrl::SetBackImage(const std::string& nativePath) {
    m_BackImage = QImage();
    m_BackScaled = QImage();
    m_BackImagePath.clear();
    std::string bytes;
    if (!nativePath.empty() && platform::ReadRegularFile(nativePath, kMaxBackImageBytes, bytes)) {
        QImage image;
        if (image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                               static_cast<int>(bytes.size())) &&
            image.height() > 0) {
            m_BackImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            m_BackImagePath = nativePath;
        }
    }
    update();
    return HasBackImage();
}

void CDrawCtrl::ClearStrokes() {
    m_Model.Clear();
    update();
}

bool CDrawCtrl::SaveStrokes(const std::string& nativePath) const {
    return m_Model.SaveFile(nativePath);
}

bool CDrawCtrl::LoadStrokes(const std::string& nativePath) {
    if (!m_Model.LoadFile(nativePath)) {
        return false;
    }
    update();
    return true;
}

void CDrawCtrl::SerializeStrokes(net::ByteStream& out) const {
    m_Model.Serialize(out);
}

QImage CDrawCtrl::RenderPicture(int width, int height) const {
    QImage picture(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRectF area(0, 0, picture.width(), picture.height());
    PaintBackImage(painter, m_BackImage, m_BackOpacity, area);
    // The picture is the drawing: a stroke that happens to be selected is saved as it is drawn,
    // not see-through.
    m_Model.VisitStrokes([&](const std::vector<Stroke>& strokes, int /*selected*/) {
        PaintStrokes(painter, strokes, -1, area);
    });
    return picture;
}

bool CDrawCtrl::ExportPng(int width, int height, const std::string& nativePath) const {
    if (nativePath.empty()) {
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!RenderPicture(width, height).save(&buffer, "PNG")) {
        return false;
    }
    if (!platform::ReplaceFileWhole(
            nativePath,
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        platform::LogWarning("draw", "picture " + nativePath + " not written");
        return false;
    }
    return true;
}

void CDrawCtrl::SelectUnderPointer() {
    if (m_Model.SelectAt(ToPixel(m_PointerAt), width(), height())) {
        update();
    }
    if (m_Model.Selected() >= 0) {
        setFocus(Qt::OtherFocusReason);  // so that the Delete key reaches the canvas
    }
}

void CDrawCtrl::DeleteSelected() {
    if (m_Model.DeleteSelected()) {
        update();
    }
}

// Images kept at the canvas's size are made in device pixels, so a scaled screen shows them
// sharp, and copied by their device-pixel rectangle.
namespace {

QSize DeviceSize(const QWidget& widget) {
    return (QSizeF(widget.size()) * widget.devicePixelRatioF()).toSize();
}

void CopyPart(QPainter& painter, const QRect& part, const QImage& image) {
    const qreal ratio = image.devicePixelRatio();
    painter.drawImage(
        QRectF(part), image,
        QRectF(part.x() * ratio, part.y() * ratio, part.width() * ratio, part.height() * ratio));
}

}  // namespace

const QImage& CDrawCtrl::ScaledBackImage() {
    if (!m_BackImage.isNull() && m_BackScaled.size() != DeviceSize(*this)) {
        m_BackScaled =
            m_BackImage.scaled(DeviceSize(*this), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_BackScaled.setDevicePixelRatio(devicePixelRatioF());
    }
    return m_BackScaled;
}

// The widget's backing store is the off-screen bitmap: the frame is composed there and reaches
// the screen whole, so nothing flickers. The settled strokes (all but the one being drawn) are
// kept drawn in a layer of the canvas's size: a repaint copies the part it needs and draws only
// the stroke in progress over it. A finished stroke is added to the layer on top; only a change
// below the top (a deletion, a new list, the selection) or a new size draws it all again.
void CDrawCtrl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, kBackColor);
    if (!m_BackImage.isNull() && m_BackOpacity > 0.0) {
        painter.save();
        painter.setOpacity(m_BackOpacity);
        CopyPart(painter, dirty, ScaledBackImage());
        painter.restore();
    }
    const QRectF area(0, 0, width(), height());
    m_Model.VisitStrokes([&](const std::vector<Stroke>& strokes, int selected) {
        const int drawing = m_Model.DrawingIndex();
        const bool onTop = drawing >= 0 && static_cast<std::size_t>(drawing) + 1 == strokes.size();
        const std::size_t settled = onTop ? strokes.size() - 1 : strokes.size();
        if (m_Layer.size() != DeviceSize(*this) || m_LayerRevision != m_Model.Revision() ||
            m_LayerCount > settled || (drawing >= 0 && !onTop)) {
            m_Layer = QImage(DeviceSize(*this), QImage::Format_ARGB32_Premultiplied);
            m_Layer.setDevicePixelRatio(devicePixelRatioF());
            m_Layer.fill(Qt::transparent);
            m_LayerCount = 0;
            m_LayerRevision = m_Model.Revision();
        }
        if (m_LayerCount < settled) {
            QPainter layer(&m_Layer);
            PaintStrokes(layer, strokes, selected, area, m_LayerCount, settled);
            m_LayerCount = settled;
        }
        CopyPart(painter, dirty, m_Layer);
        if (onTop && dirty != rect() && strokes.back().m_Kind == kStrokeCurve) {
            // A new point's repaint is small (NewPointArea): only the pieces of the curve that
            // reach into it are drawn.
            const Stroke& stroke = strokes.back();
            const QPen pen = CurvePen(stroke, false);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.strokePath(CurvePathWithin(stroke.m_Points, area, dirty, pen.widthF()), pen);
        } else {
            PaintStrokes(painter, strokes, selected, area, settled);
        }
    });
}

void CDrawCtrl::mousePressEvent(QMouseEvent* event) {
    m_PointerAt = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (m_Model.Press()) {
            // No point at the press itself: a tap leaves a stroke without points.
            update();
        } else {
            Notify(kDrawSelectPress);
        }
    } else if (event->button() == Qt::RightButton) {
        SelectUnderPointer();
    }
    event->accept();
}

void CDrawCtrl::mouseMoveEvent(QMouseEvent* event) {
    m_PointerAt = event->position().toPoint();
    if (m_Model.IsDrawing()) {
        if (m_Model.Move(ToPixel(event->position()), width(), height())) {
            Notify(kDrawPointAdded);
            update(NewPointArea());
        }
    } else if (m_Model.Mode() == DrawMode::Select && m_Model.StrokeCount() > 0) {
        m_Timers->SetTimer(kHoverTimer, kHoverDelayMs);
    }
    event->accept();
}

void CDrawCtrl::mouseReleaseEvent(QMouseEvent* event) {
    m_PointerAt = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // A stroke already ended by a clear or a load is not reported again.
        if (m_Model.Release()) {
            Notify(kDrawStrokeEnded);
        }
    } else if (event->button() == Qt::RightButton) {
        ShowContextMenu(event->globalPosition().toPoint());
    }
    event->accept();
}

void CDrawCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        DeleteSelected();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CDrawCtrl::ShowContextMenu(const QPoint& global) {
    const bool canDelete = m_Model.Selected() >= 0;
    QStringList entries;
    if (canDelete) {
        entries << QStringLiteral("Delete");
    }
    entries << QStringLiteral("Save");
    // The menu runs its own event loop: no lock is held here, and the canvas may be gone after.
    const QPointer<CDrawCtrl> self(this);
    const int chosen = m_MenuChooser ? m_MenuChooser(entries, global) : -1;
    if (self.isNull() || chosen < 0 || chosen >= entries.size()) {
        return;
    }
    if (entries[chosen] == QLatin1String("Delete")) {
        DeleteSelected();
    } else {
        Notify(kDrawSaveChosen);
    }
}

void CDrawCtrl::OnTimer(int id) {
    if (id == kHoverTimer) {
        m_Timers->KillTimer(kHoverTimer);
        SelectUnderPointer();
    }
}

void CDrawCtrl::Notify(int code) {
    winmsg::PostMessageTo(m_NotifyWnd.data(), WM_DRAWCTRL_NOTIFY, code, m_Id);
}

QRect CDrawCtrl::NewPointArea() const {
    QRectF area;
    const QRectF canvas(0, 0, width(), height());
    m_Model.VisitStrokes([&](const std::vector<Stroke>& strokes, int) {
        if (strokes.empty()) {
            return;
        }
        // The newest point adds the last piece of the spline and bends the one before it, whose
        // end tangent depends on it; both lie within the last four points and their overshoot.
        const Stroke& stroke = strokes.back();
        const std::size_t n = stroke.m_Points.size();
        const std::size_t from = n > 4 ? n - 4 : 0;
        QPolygonF points;
        for (std::size_t i = from; i < n; ++i) {
            points << QPointF(stroke.m_Points[i].x * canvas.width(),
                              stroke.m_Points[i].y * canvas.height());
        }
        const QRectF bounds = points.boundingRect();
        const double margin = std::max(bounds.width(), bounds.height()) * 0.25 +
                              ClampThickness(stroke.m_Thickness) + 2.0;
        area = bounds.adjusted(-margin, -margin, margin, margin);
        if (stroke.m_Kind == kStrokeShape) {
            // A filled shape's closing edge runs back to its first point: the fill may change
            // anywhere within the shape.
            area = ShapePath(stroke.m_Points, canvas).boundingRect().adjusted(-2, -2, 2, 2);
        }
    });
    return area.toAlignedRect().intersected(rect());
}

}  // namespace velmora::draw
