#pragma once

#include <QAudioFormat>

#include "audio/CSoundBase.h"

namespace velmora::audio {

// The Qt Multimedia form of a PCM wave format; an invalid one for anything Qt cannot take as
// it stands (another coding, a sample width other than 8, 16 or 32 bits, no channels or rate).
inline QAudioFormat ToQtAudioFormat(const WaveFormat& wf) {
    QAudioFormat format;
    if (wf.wFormatTag != kFormatPcm || wf.nChannels == 0 || wf.nSamplesPerSec == 0) {
        return format;
    }
    switch (wf.wBitsPerSample) {
        case 8:
            format.setSampleFormat(QAudioFormat::UInt8);
            break;
        case 16:
            format.setSampleFormat(QAudioFormat::Int16);
            break;
        case 32:
            format.setSampleFormat(QAudioFormat::Int32);
            break;
        default:
            return QAudioFormat();
    }
    format.setChannelCount(wf.nChannels);
    format.setSampleRate(static_cast<int>(wf.nSamplesPerSec));
    return format;
}

}  // namespace velmora::audio
