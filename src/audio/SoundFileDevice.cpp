/*
 * Presents a WAV file's sample data as a sequential, read-only device that hands out whole frames
 * only, counts the bytes handed out, and ends early if the file runs short.
 */
#include "audio/SoundFileDevice.h"

#include <algorithm>

namespace velmora::audio {

SoundFileDevice::SoundFileDevice(std::unique_ptr<CSoundFile> file, QObject* parent)
    : QIODevice(parent), m_File(std::move(file)) {
    // A block align of 0 would make every modulo below divide by zero.
    m_FrameBytes = std::max<quint64>(1, m_File->m_Format.nBlockAlign);
    // For example, 1003 data bytes with 4-byte frames give 1000 playable bytes.
    m_Playable = m_File->DataBytes() - m_File->DataBytes() % m_FrameBytes;
}

SoundFileDevice::~SoundFileDevice() = default;

bool SoundFileDevice::atEnd() const {
    return (m_Exhausted || m_Read >= m_Playable) && QIODevice::bytesAvailable() == 0;
}

qint64 SoundFileDevice::bytesAvailable() const {
    const quint64 left = m_Exhausted ? 0 : m_Playable - m_Read;
    return static_cast<qint64>(left) + QIODevice::bytesAvailable();
}

qint64 SoundFileDevice::DurationMs() const {
    const std::uint64_t bytesPerSecond =
        std::uint64_t{m_File->m_Format.nSamplesPerSec} * m_File->m_Format.nBlockAlign;
    if (bytesPerSecond == 0) {
        return 0;
    }
    return static_cast<qint64>(m_Playable * 1000 / bytesPerSecond);
}

qint64 SoundFileDevice::readData(char* data, qint64 maxSize) {
    if (maxSize <= 0 || m_Exhausted) {
        return 0;
    }
    quint64 wanted = std::min<quint64>(static_cast<quint64>(maxSize), m_Playable - m_Read);
    // For example, maxSize 4098 with 4-byte frames asks the file for 4096.
    wanted -= wanted % m_FrameBytes;
    if (wanted == 0) {
        return 0;
    }
    std::size_t got = m_File->Read(data, static_cast<std::size_t>(wanted));
    // A short read that stops inside a frame is completed, or the partial frame is dropped.
    while (got % m_FrameBytes != 0) {
        const std::size_t more =
            m_File->Read(data + got, static_cast<std::size_t>(m_FrameBytes - got % m_FrameBytes));
        if (more == 0) {
            got -= got % m_FrameBytes;
            m_Exhausted = true;
            break;
        }
        got += more;
    }
    m_Read += got;
    if (got == 0) {
        // A file cut short under us ends the sound instead of stalling the sink.
        m_Exhausted = true;
        // Exhausted makes atEnd true and bytesAvailable zero from here on.
        return -1;
    }
    return static_cast<qint64>(got);
}

qint64 SoundFileDevice::writeData(const char*, qint64) {
    // Read-only: every write is refused.
    return -1;
}

}  // namespace velmora::audio
