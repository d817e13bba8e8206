#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <string>

class QAudioOutput;

namespace velmora::video {

class CMediaView;

// The video the panel plays: one player at a time, with its sound at full volume on the default
// sound device (silent when the machine has none), shown in one media view (a child of the host
// window) over the item that asked for it. The main window's timers drive it: Play on the
// playback tick, Place and Release on the placement tick.
//
// The view is shown only while a source is loaded: once the player has opened the source and
// the view has been placed. A source that cannot be opened is said once in the log and shows
// nothing; it is not tried again until another source was asked for, or the video was released.
//
// Everything here runs on the window thread; the player's own threads reach only the view's
// sink (CMediaView says how).
class VideoPlayback : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Started,   // a new source: the old player released, a new one opening it
        RunAgain,  // the current source, its player still there: it runs (again, from the start
                   // when it had ended)
        Refused,   // the current source without a player: it failed, and is not tried again
    };

    // `host` is the media view's parent and this object's.
    explicit VideoPlayback(QWidget* host);
    ~VideoPlayback() override;

    // `source` is the text of the request (VideoSource.h says how it is read); not empty.
    Outcome Play(const std::string& source);
    // Places the view (in the host's coordinates) and shows it once the source is open.
    void Place(const QRect& geometry);
    // Stops and releases the player, hides the view and forgets the current source, so that the
    // same video plays again when it is asked for next.
    void Release();

    const std::string& CurrentSource() const { return m_Current; }
    bool HasPlayer() const { return m_Player != nullptr; }
    // The player has opened the current source.
    bool Opened() const { return m_Opened; }
    // Null until the first playback.
    CMediaView* View() const;
    QMediaPlayer* Player() const { return m_Player; }

private:
    void OnStatus(QMediaPlayer::MediaStatus status);
    void OnError(QMediaPlayer::Error error, const QString& text);
    void Fail(const QString& why);
    // Stops the player and lets it go; safe inside the player's own signals.
    void DropPlayer();
    void ShowIfReady();

    QWidget* m_Host;
    QPointer<CMediaView> m_View;       // a child of the host, made by the first playback
    QMediaPlayer* m_Player = nullptr;  // a child of this object
    QAudioOutput* m_Audio = nullptr;   // a child of the player; none without a sound device
    std::string m_Current;
    bool m_Opened = false;
    bool m_Placed = false;
    bool m_SaidSilent = false;
};

}  // namespace velmora::video
