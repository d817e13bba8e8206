#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "draw/DrawingModel.h"

namespace velmora::net {
class ByteStream;
}
namespace velmora::winmsg {
class TimerTable;
}

namespace velmora::draw {

// The canvas the operator draws on with a finger or the mouse. The strokes, the pen, the point
// thinning and the selection live in DrawingModel; this widget feeds it the pointer, paints it
// over the faded background picture, and tells its parent what happened by posting
// WM_DRAWCTRL_NOTIFY (DrawMessages.h).
//
// Window thread only. The model's lock is taken by each whole-list operation and never held
// across the context menu, a file access or an image decode.
class CDrawCtrl : public QWidget {
    Q_OBJECT
public:
    // The hover selection: in select mode, the selection test runs this long after the pointer
    // stops over the canvas.
    static constexpr int kHoverTimer = 1;
    static constexpr int kHoverDelayMs = 150;
    static constexpr double kDefaultBackOpacity = 0.2;
    static inline const QColor kBackColor{220, 220, 220};

    // Picks an entry of the context menu at a point of the screen: its index, or -1 for none.
    using MenuChooser = std::function<int(const QStringList& entries, const QPoint& global)>;

    // A child of `parent`, which receives the notifications.
    CDrawCtrl(int id, QWidget* parent);
    ~CDrawCtrl() override;

    int Id() const { return m_Id; }
    DrawingModel& Model() { return m_Model; }
    const DrawingModel& Model() const { return m_Model; }
    winmsg::TimerTable& Timers() { return *m_Timers; }

    // The pen and the mode; each repaints where it shows.
    void SetColor(std::uint32_t colorRef) { m_Model.SetColor(colorRef); }
    std::uint32_t Color() const { return m_Model.Color(); }
    void SetThickness(std::int32_t thickness) { m_Model.SetThickness(thickness); }
    std::int32_t Thickness() const { return m_Model.Thickness(); }
    void SetMode(DrawMode mode);
    DrawMode Mode() const { return m_Model.Mode(); }
    void SetResolution(std::int32_t resolution) { m_Model.SetResolution(resolution); }
    std::int32_t Resolution() const { return m_Model.Resolution(); }
    // Clamped to 0..1.
    void SetBackOpacity(double opacity);
    double BackOpacity() const { return m_BackOpacity; }

    // The faded picture under the drawing. An empty path removes it; a file that is not a
    // picture (or an empty one) removes it too. True when a picture is shown.
    bool SetBackImage(const std::string& nativePath);
    bool HasBackImage() const { return !m_BackImage.isNull(); }
    const std::string& BackImagePath() const { return m_BackImagePath; }

    // The stroke list as a whole; each repaints. LoadStrokes is false, with the drawing as it
    // was, when the file cannot be read.
    void ClearStrokes();
    bool SaveStrokes(const std::string& nativePath) const;
    bool LoadStrokes(const std::string& nativePath);
    void SerializeStrokes(net::ByteStream& out) const;

    // The drawing at width x height on a transparent ground, with the faded background picture
    // but without the canvas colour or the selection mark.
    QImage RenderPicture(int width, int height) const;
    // RenderPicture saved as a PNG file, written whole; false when it could not be.
    bool ExportPng(int width, int height, const std::string& nativePath) const;

    void SetMenuChooser(MenuChooser chooser) { m_MenuChooser = std::move(chooser); }
    // Runs the selection test where the pointer last was over the canvas; repaints on a change.
    void SelectUnderPointer();
    void DeleteSelected();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Notify(int code);
    void OnTimer(int id);
    void ShowContextMenu(const QPoint& global);
    // The part of the canvas the newest point of the stroke being drawn changes.
    QRect NewPointArea() const;
    const QImage& ScaledBackImage();

    const int m_Id;
    QPointer<QWidget> m_NotifyWnd;
    DrawingModel m_Model;
    winmsg::TimerTable* m_Timers = nullptr;
    QImage m_BackImage;
    std::string m_BackImagePath;
    QImage m_BackScaled;  // m_BackImage at the canvas size, made when either changes
    double m_BackOpacity = kDefaultBackOpacity;
    // The settled strokes drawn (see paintEvent): the first m_LayerCount of the list as it was
    // at the model's revision m_LayerRevision.
    QImage m_Layer;
    std::size_t m_LayerCount = 0;
    std::uint64_t m_LayerRevision = 0;
    QPoint m_PointerAt;  // where the pointer last was, in the canvas's pixels
    MenuChooser m_MenuChooser;
};

}  // namespace velmora::draw
