#pragma once

#include <QIODevice>
#include <memory>

#include "audio/CSoundFile.h"

namespace velmora::audio {

// The sample data of a WAV file opened for reading, as a sequential device an audio sink can
// pull from. It ends where the data chunk ends, so trailing chunks are never played as noise.
class SoundFileDevice : public QIODevice {
    Q_OBJECT
public:
    explicit SoundFileDevice(std::unique_ptr<CSoundFile> file, QObject* parent = nullptr);
    ~SoundFileDevice() override;

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

    // Playing time of the whole data chunk in milliseconds.
    qint64 DurationMs() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    std::unique_ptr<CSoundFile> m_File;
    quint64 m_Read = 0;
    bool m_Exhausted = false;
};

}  // namespace velmora::audio
