#include "audio/SoundFileDevice.h"

#include <algorithm>

namespace velmora::audio {

SoundFileDevice::SoundFileDevice(std::unique_ptr<CSoundFile> file, QObject* parent)
    : QIODevice(parent), m_File(std::move(file)) {}

SoundFileDevice::~SoundFileDevice() = default;

bool SoundFileDevice::atEnd() const {
    return (m_Exhausted || m_Read >= m_File->DataBytes()) && QIODevice::bytesAvailable() == 0;
}

qint64 SoundFileDevice::bytesAvailable() const {
    const quint64 left = m_Exhausted ? 0 : m_File->DataBytes() - m_Read;
    return static_cast<qint64>(left) + QIODevice::bytesAvailable();
}

qint64 SoundFileDevice::DurationMs() const {
    const std::uint32_t bytesPerSecond =
        m_File->m_Format.nSamplesPerSec * m_File->m_Format.nBlockAlign;
    if (bytesPerSecond == 0) {
        return 0;
    }
    return static_cast<qint64>(m_File->DataBytes() * 1000 / bytesPerSecond);
}

qint64 SoundFileDevice::readData(char* data, qint64 maxSize) {
    if (maxSize <= 0) {
        return 0;
    }
    const std::size_t got = m_File->Read(data, static_cast<std::size_t>(maxSize));
    m_Read += got;
    if (got == 0) {
        // A file cut short under us ends the sound instead of stalling the sink.
        const bool truncated = m_Read < m_File->DataBytes();
        m_Exhausted = true;
        return truncated ? -1 : 0;
    }
    return static_cast<qint64>(got);
}

qint64 SoundFileDevice::writeData(const char*, qint64) {
    return -1;
}

}  // namespace velmora::audio
