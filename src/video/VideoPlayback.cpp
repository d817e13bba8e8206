#include "video/VideoPlayback.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QVideoSink>
#include <utility>

#include "platform/Log.h"
#include "video/CMediaView.h"
#include "video/VideoSource.h"

namespace velmora::video {

VideoPlayback::VideoPlayback(QWidget* host) : QObject(host), m_Host(host) {}

VideoPlayback::~VideoPlayback() {
    // The view may outlive this object by a moment (its parent deletes it): no player may render
    // into its sink by then.
    DropPlayer();
}

VideoPlayback::Outcome VideoPlayback::Play(const std::string& source) {
    if (source == m_Current) {
        if (m_Player == nullptr) {
            return Outcome::Refused;
        }
        if (m_Player->mediaStatus() == QMediaPlayer::EndOfMedia) {
            // An ended video is opened afresh: the ffmpeg backend of Qt 6.4 may still deliver
            // the first run's end after a rewind, and stop the second run at its first frames.
            const QUrl url = m_Player->source();
            m_Player->setSource(QUrl());
            m_Player->setSource(url);
        }
        m_Player->play();
        return Outcome::RunAgain;
    }
    m_Current = source;
    if (m_View == nullptr) {
        m_View = new CMediaView(m_Host);
    }
    m_View->hide();
    DropPlayer();
    m_Opened = false;
    m_Placed = false;

    m_Player = new QMediaPlayer(this);
    // Without a sound device the video plays silent: Qt 6.4's ffmpeg backend crashes writing a
    // clip's sound to an output that could not be opened.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!device.isNull()) {
        m_Audio = new QAudioOutput(device, m_Player);
        m_Audio->setVolume(1.0f);
        m_Player->setAudioOutput(m_Audio);
    } else if (!m_SaidSilent) {
        m_SaidSilent = true;
        platform::LogWarning("video", "no sound output device: videos play without sound");
    }
    m_Player->setVideoOutput(m_View->VideoSink());
    connect(m_Player, &QMediaPlayer::mediaStatusChanged, this, &VideoPlayback::OnStatus);
    connect(m_Player, &QMediaPlayer::errorOccurred, this, &VideoPlayback::OnError);
    const QUrl url = SourceUrl(source);
    if (!url.isValid()) {
        Fail(QStringLiteral("not a path nor a URL"));
        return Outcome::Started;
    }
    m_Player->setSource(url);
    // An error found while opening may already have released the player.
    if (m_Player != nullptr) {
        m_Player->play();
    }
    return Outcome::Started;
}

void VideoPlayback::Place(const QRect& geometry) {
    if (m_View == nullptr) {
        return;
    }
    m_View->setGeometry(geometry);
    m_Placed = m_Player != nullptr;
    ShowIfReady();
}

void VideoPlayback::Release() {
    DropPlayer();
    m_Current.clear();
}

CMediaView* VideoPlayback::View() const {
    return m_View;
}

void VideoPlayback::OnStatus(QMediaPlayer::MediaStatus status) {
    switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::EndOfMedia:
            m_Opened = true;
            ShowIfReady();
            break;
        case QMediaPlayer::InvalidMedia:
            Fail(QStringLiteral("not a video the player can open"));
            break;
        case QMediaPlayer::NoMedia:
        case QMediaPlayer::LoadingMedia:
        case QMediaPlayer::StalledMedia:
            break;
    }
}

void VideoPlayback::OnError(QMediaPlayer::Error error, const QString& text) {
    if (error != QMediaPlayer::NoError) {
        Fail(text);
    }
}

void VideoPlayback::Fail(const QString& why) {
    if (m_Player == nullptr) {
        return;  // said already: an error and the invalid status come together
    }
    platform::LogWarning("video", "video " + m_Current + " not played: " + why.toStdString());
    // The source stays current, so the next ticks do not try it again.
    DropPlayer();
}

void VideoPlayback::DropPlayer() {
    if (m_View != nullptr) {
        m_View->hide();
    }
    m_Opened = false;
    m_Placed = false;
    m_Audio = nullptr;
    QMediaPlayer* player = std::exchange(m_Player, nullptr);
    if (player == nullptr) {
        return;
    }
    disconnect(player, nullptr, this, nullptr);
    player->stop();
    // Let go of the view's sink now: the next player renders into it at once.
    player->setVideoOutput(static_cast<QObject*>(nullptr));
    // This may run inside the player's own signal.
    player->deleteLater();
}

void VideoPlayback::ShowIfReady() {
    if (m_View == nullptr || m_Player == nullptr || !m_Opened || !m_Placed) {
        return;
    }
    m_View->show();
    m_View->raise();
}

}  // namespace velmora::video
