#pragma once

#include <QIODevice>
#include <memory>

#include "audio/CSoundFile.h"

namespace velmora::audio {

// The sample data of a WAV file opened for reading, as a sequential device an audio sink can
// pull from. It ends where the data chunk ends, so trailing chunks are never played as noise.
//
// It only ever hands out whole sample frames: a data chunk that is not a whole number of
// frames (a cut recording, a careless writer) loses its last partial frame. PulseAudio refuses
// a write that is not whole frames, and Qt's sink does not recover from that refusal: the next
// sound then blocks for ever.
class SoundFileDevice : public QIODevice {
    Q_OBJECT
public:
    explicit SoundFileDevice(std::unique_ptr<CSoundFile> file, QObject* parent = nullptr);
    ~SoundFileDevice() override;

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

    // Bytes of one sample frame (the format's block align, at least 1).
    quint64 FrameBytes() const { return m_FrameBytes; }
    // Bytes that will be played: the data chunk rounded down to whole frames.
    quint64 PlayableBytes() const { return m_Playable; }
    // Bytes handed to the reader so far.
    quint64 BytesRead() const { return m_Read; }
    // Playing time of the playable bytes in milliseconds.
    qint64 DurationMs() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    std::unique_ptr<CSoundFile> m_File;
    quint64 m_FrameBytes = 1;
    quint64 m_Playable = 0;
    quint64 m_Read = 0;
    bool m_Exhausted = false;
};

}  // namespace velmora::audio
