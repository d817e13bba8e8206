/*
 * Builds the Video dialog: a grey background behind an empty child window, with an OK button below
 * it that accepts the dialog.
 */
#include "video/CVideoViewDlg.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "video/CVideoViewWnd.h"

namespace velmora::video {

CVideoViewDlg::CVideoViewDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Video"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kVideoBackground);
    pal.setColor(QPalette::Base, kVideoBackground);
    pal.setColor(QPalette::Button, kVideoBackground);
    setPalette(pal);
    // Filling the background lets the grey of the Window role show behind the children.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    // With a stretch of 1, the empty window takes all the spare height and the button row keeps
    // its own.
    layout->addWidget(new CVideoViewWnd(this), 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace velmora::video
