#pragma once

#include <QWidget>

namespace velmora::video {

// A plain child window of the video dialog, with no handlers of its own; it stays empty.
class CVideoViewWnd : public QWidget {
    Q_OBJECT
public:
    explicit CVideoViewWnd(QWidget* parent);
};

}  // namespace velmora::video
