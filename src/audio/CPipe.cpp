#include "audio/CPipe.h"

#include <utility>

#include "audio/CaptureDevice.h"
#include "platform/Tick.h"

namespace velmora::audio {

WaveFormat CPipe::RecordingFormat() {
    WaveFormat format;
    format.wFormatTag = kFormatPcm;
    format.nChannels = 1;
    format.nSamplesPerSec = 8000;
    format.nAvgBytesPerSec = 16000;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    return format;
}

CPipe::CPipe(std::unique_ptr<CaptureDevice> device, SpeechSectionFactory speechSection)
    : m_Device(std::move(device)),
      m_MakeSpeechSection(std::move(speechSection)),
      m_SoundIn(*m_Device) {
    m_SoundIn.m_Format = RecordingFormat();
    m_SoundIn.m_BufferFrames = 1000;
    m_SoundIn.SetDataCallback([this](const CBuffer* buffer) { return OnData(buffer); });
}

CPipe::~CPipe() {
    Shutdown();
}

void CPipe::Post(std::function<void()> task) {
    if (!m_Shut.load()) {
        m_Device->Post(std::move(task));
    }
}

void CPipe::SetRecordingFile(std::string nativePath) {
    Post(
        [this, path = std::move(nativePath)]() mutable { m_SoundIn.SetFileName(std::move(path)); });
}

void CPipe::StartRecord() {
    Post([this] {
        m_RecordStartTick = platform::TickMs();
        const WaveFormat format = RecordingFormat();
        if (!m_SoundIn.Start(&format)) {
            m_RecordStartTick = 0;
        }
    });
}

void CPipe::StopRecord(std::function<void()> then) {
    Post([this, then = std::move(then)] {
        DoStop();
        if (then) {
            then();
        }
    });
}

void CPipe::DoStop() {
    m_SoundIn.Stop();
    m_RecordStartTick = 0;
    // The name goes with the file: a recording started before its own name is set must never
    // reopen, and so replace, the one before.
    m_SoundIn.SetFileName(std::string());
}

void CPipe::Shutdown() {
    if (m_Shut.exchange(true)) {
        return;
    }
    m_Device->Post([this] { DoStop(); });
    m_Device->Finish();
}

void CPipe::OnCaptureThread(std::function<void(CSoundIn& in, bool speechSection)> probe) {
    Post([this, probe = std::move(probe)] { probe(m_SoundIn, m_SpeechSection != nullptr); });
}

void CPipe::SetMaxDataBytes(std::uint64_t bytes) {
    Post([this, bytes] { m_SoundIn.SetMaxDataBytes(bytes); });
}

bool CPipe::OnData(const CBuffer* buffer) {
    if (buffer == nullptr) {
        return true;  // silence goes on being recorded
    }
    // Tested on voiced buffers only: a recording that stays silent runs until it is stopped.
    if (m_RecordStartTick != 0 &&
        static_cast<std::int64_t>(platform::TickMs() - m_RecordStartTick) >
            static_cast<std::int64_t>(kVoicedLimitMs)) {
        m_RecordStartTick = 0;
        return false;  // the capture object ends the recording and finishes the file
    }
    if (!m_SpeechSection && m_MakeSpeechSection) {
        m_SpeechSection = m_MakeSpeechSection();
    }
    return true;
}

}  // namespace velmora::audio
