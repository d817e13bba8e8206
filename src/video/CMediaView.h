#pragma once

#include <QVideoFrame>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <mutex>

class QVideoSink;

namespace velmora::video {

// The media view: the window a video plays in, placed over the item that asked for it. It owns
// the video sink the player renders into and paints the sink's latest frame over its whole
// client area (stretched, as the renderer's video position is the whole view); before the first
// frame it shows its grey background.
//
// Threads: the player delivers frames on its own rendering thread. That thread only stores the
// frame (under m_FrameMutex), counts it and posts one repaint while none is waiting; it never
// touches the widget. Everything else runs on the window thread.
class CMediaView : public QWidget {
    Q_OBJECT
public:
    explicit CMediaView(QWidget* parent);
    ~CMediaView() override;

    QVideoSink* VideoSink() const { return m_Sink; }
    // Frames the sink has received since the view was made; any thread.
    std::uint64_t FramesReceived() const { return m_Frames.load(std::memory_order_relaxed); }
    // Repaints that drew a frame (fewer than the frames received when the window thread falls
    // behind; it then draws the latest); window thread.
    std::uint64_t FramesPainted() const { return m_Painted; }
    // The size of the latest frame; empty before the first.
    QSize FrameSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnFrame(const QVideoFrame& frame);  // on the rendering thread

    QVideoSink* m_Sink = nullptr;  // a child of the view
    mutable std::mutex m_FrameMutex;
    QVideoFrame m_Frame;
    std::atomic<std::uint64_t> m_Frames{0};
    std::atomic<bool> m_RepaintPosted{false};
    std::uint64_t m_Painted = 0;
};

}  // namespace velmora::video
