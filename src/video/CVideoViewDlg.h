#pragma once

#include <QColor>
#include <QDialog>

namespace velmora::video {

// The grey of the video windows, behind and around every picture.
inline const QColor kVideoBackground(89, 89, 89);

// The "Video" dialog: made hidden with the main window and kept for the whole run. Nothing draws
// into it; its OK button closes it as a dialog's OK does.
class CVideoViewDlg : public QDialog {
    Q_OBJECT
public:
    explicit CVideoViewDlg(QWidget* parent);
};

}  // namespace velmora::video
