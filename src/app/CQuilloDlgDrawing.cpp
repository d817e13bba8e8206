#include <QRect>

#include "app/CQuilloDlg.h"
#include "draw/CDrawCtrlDlg.h"
#include "panel/CPlexaCtrl.h"
#include "panel/PanelGeometry.h"

namespace velmora {

// Made on first use and kept: hidden and shown again, so a drawing in progress survives closing
// the window. It sends through the main window's connection, which outlives it.
draw::CDrawCtrlDlg& CQuilloDlg::DrawingTool() {
    if (m_DrawDlg == nullptr) {
        m_DrawDlg = new draw::CDrawCtrlDlg(this);
    }
    m_DrawDlg->SetChannel(m_Connection.get());
    return *m_DrawDlg;
}

// Timer 10: the server (command 164) or a control's action text "draw" asked for the tool.
void CQuilloDlg::ShowDrawingTool() {
    draw::CDrawCtrlDlg& tool = DrawingTool();
    tool.showNormal();
    tool.raise();
}

// Code 13: a control asks for the drawing tool in its place. The tool opens over the control's
// rectangle (fractions of the panel control's client area, on the screen), every time it is
// asked, not only when it is first made: a tool the operator closed comes back where the
// control is. A rectangle smaller than the tool's smallest size keeps its top-left corner.
void CQuilloDlg::OpenDrawingTool(const panel::WidgetItem* item) {
    if (item == nullptr || m_PanelCtrl == nullptr) {
        return;
    }
    draw::CDrawCtrlDlg& tool = DrawingTool();
    const panel::ItemPixels px =
        panel::ItemPixelRect(*item, m_PanelCtrl->width(), m_PanelCtrl->height());
    const QPoint topLeft = m_PanelCtrl->mapToGlobal(QPoint(px.left, px.top));
    const QSize size = QSize(static_cast<int>(px.Width()), static_cast<int>(px.Height()))
                           .expandedTo(tool.minimumSize());
    tool.showNormal();
    tool.setGeometry(QRect(topLeft, size));
    tool.raise();
}

}  // namespace velmora
