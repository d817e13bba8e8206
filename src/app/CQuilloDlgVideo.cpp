#include "app/CQuilloDlg.h"
#include "panel/CPlexaCtrl.h"
#include "video/CVideoViewDlg.h"
#include "video/VideoPlayback.h"
#include "video/VideoSource.h"

namespace velmora {

// The video dialog stays hidden for the whole run; the media view is made by the first video.
void CQuilloDlg::CreateVideoDialog() {
    m_VideoViewDlg = new video::CVideoViewDlg(this);
    m_VideoViewDlg->hide();
    m_VideoPlayback = new video::VideoPlayback(this);
}

// Timer 2, when the connection settings were not re-applied: the video a text entry asked for.
// Each request is taken once; the same source again runs its video again while it is loaded.
void CQuilloDlg::PlayVideo() {
    if (m_VideoPlayback == nullptr || m_PanelEvents == nullptr) {
        return;
    }
    const std::string source = m_PanelEvents->TakeVideoSource();
    if (source.empty()) {
        return;
    }
    if (m_VideoPlayback->Play(source) == video::VideoPlayback::Outcome::Started) {
        m_PanelEvents->SetVideoState(1);
    }
}

// Timer 9: a page change (state 2) stops and hides the video and forgets it; a new video or a
// new window size (state 1) places the view over the item, in the panel control's pixels.
void CQuilloDlg::PlaceVideo() {
    if (m_VideoPlayback == nullptr || m_PanelEvents == nullptr || m_PanelCtrl == nullptr) {
        return;
    }
    const VideoRequest request = m_PanelEvents->Video();
    if (request.state == 2) {
        m_VideoPlayback->Release();
        m_PanelEvents->SetVideoState(0);
    } else if (request.state == 1) {
        m_PanelEvents->SetVideoState(0);
        const QRect inPanel = video::ScaleToClient(request.rect, m_PanelCtrl->size());
        m_VideoPlayback->Place(inPanel.translated(m_PanelCtrl->mapTo(this, QPoint(0, 0))));
    }
}

}  // namespace velmora
