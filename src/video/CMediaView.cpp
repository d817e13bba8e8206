#include "video/CMediaView.h"

#include <QPainter>
#include <QVideoSink>

#include "video/CVideoViewDlg.h"

namespace velmora::video {

CMediaView::CMediaView(QWidget* parent) : QWidget(parent), m_Sink(new QVideoSink(this)) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kVideoBackground);
    setPalette(pal);
    setAutoFillBackground(false);
    // Every pixel is painted, by the frame or by the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_Sink, &QVideoSink::videoFrameChanged, this, &CMediaView::OnFrame,
            Qt::DirectConnection);
}

CMediaView::~CMediaView() {
    // A player still rendering into the sink must not reach a half-destroyed view.
    disconnect(m_Sink, nullptr, this, nullptr);
}

QSize CMediaView::FrameSize() const {
    std::lock_guard lock(m_FrameMutex);
    return m_Frame.isValid() ? m_Frame.size() : QSize();
}

void CMediaView::OnFrame(const QVideoFrame& frame) {
    {
        std::lock_guard lock(m_FrameMutex);
        m_Frame = frame;
    }
    m_Frames.fetch_add(1, std::memory_order_relaxed);
    // One repaint waits at a time: a window thread that falls behind paints the latest frame
    // once instead of every frame it missed.
    if (!m_RepaintPosted.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_RepaintPosted.store(false);
                update();
            },
            Qt::QueuedConnection);
    }
}

void CMediaView::paintEvent(QPaintEvent* /*event*/) {
    QVideoFrame frame;
    {
        std::lock_guard lock(m_FrameMutex);
        frame = m_Frame;
    }
    QPainter painter(this);
    if (!frame.isValid()) {
        painter.fillRect(rect(), kVideoBackground);
        return;
    }
    QVideoFrame::PaintOptions options;
    options.backgroundColor = kVideoBackground;
    options.aspectRatioMode = Qt::IgnoreAspectRatio;
    frame.paint(&painter, QRectF(rect()), options);
    ++m_Painted;
}

}  // namespace velmora::video
