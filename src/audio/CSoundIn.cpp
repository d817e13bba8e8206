#include "audio/CSoundIn.h"

#include <algorithm>
#include <utility>

#include "audio/CaptureDevice.h"
#include "platform/Log.h"
#include "platform/Tick.h"

namespace velmora::audio {

namespace {

constexpr std::size_t kVoiceTestBytes = 2000;
constexpr int kVoiceFloor = 2;
constexpr int kVoiceAverage = 20;

// More than ms since tick, on the steady clock; a tick in the future is not elapsed.
bool MoreThanSince(std::uint64_t tick, std::uint64_t ms) {
    const auto diff = static_cast<std::int64_t>(platform::TickMs() - tick);
    return diff > static_cast<std::int64_t>(ms);
}

}  // namespace

CSoundIn::CSoundIn(CaptureDevice& device) : m_Device(device) {}

CSoundIn::~CSoundIn() {
    if (m_Recording) {
        m_Recording = false;
        m_Device.Close();
    }
    CloseFile();
}

bool CSoundIn::CarriesVoice(const std::uint8_t* bytes, std::size_t n) {
    const std::size_t tested = std::min(n, kVoiceTestBytes);
    std::int64_t sum = 0;
    std::int64_t count = 0;
    for (std::size_t i = 0; i < tested; ++i) {
        const int v = static_cast<std::int8_t>(bytes[i]);
        if (v > kVoiceFloor) {
            sum += v;
            ++count;
        }
    }
    return sum != 0 && count != 0 && sum / count > kVoiceAverage;
}

bool CSoundIn::Start(const WaveFormat* format) {
    if (m_Recording || !m_DataCallback) {
        return false;
    }
    if (format != nullptr) {
        m_Format = *format;
    }
    if (BufferBytes() == 0) {
        return false;
    }
    m_Pending.clear();
    m_Pending.reserve(BufferBytes());
    m_LastVoiceTick = 0;
    // The device may deliver from inside Open: recording must already be on.
    m_Recording = true;
    if (!m_Device.Open(
            m_Format, [this](const std::uint8_t* bytes, std::size_t n) { OnCaptured(bytes, n); })) {
        m_Recording = false;
        return false;
    }
    return true;
}

void CSoundIn::Stop() {
    if (!m_Recording) {
        return;
    }
    // What was captured before the order is part of the recording; the flush may also end the
    // recording itself (a voiced buffer past the owner's limit).
    m_Device.Flush();
    if (!m_Recording) {
        return;
    }
    const std::size_t frame = std::max<std::size_t>(m_Format.nBlockAlign, 1);
    const std::size_t tail = m_Pending.size() - m_Pending.size() % frame;
    if (tail > 0) {
        Write(m_Pending.data(), tail);
    }
    m_Pending.clear();
    m_Recording = false;
    m_Device.Close();
}

void CSoundIn::CloseFile() {
    if (m_pFile) {
        m_pFile->Close();
        m_pFile.reset();
    }
}

void CSoundIn::SetFileName(std::string nativePath) {
    CloseFile();
    m_FileName = std::move(nativePath);
}

void CSoundIn::OnCaptured(const std::uint8_t* bytes, std::size_t n) {
    const std::size_t whole = BufferBytes();
    while (m_Recording && n > 0) {
        // A whole buffer straight from the device is processed in place.
        if (m_Pending.empty() && n >= whole) {
            if (!ProcessBuffer(bytes, whole)) {
                return;
            }
            bytes += whole;
            n -= whole;
            continue;
        }
        const std::size_t take = std::min(n, whole - m_Pending.size());
        m_Pending.insert(m_Pending.end(), bytes, bytes + take);
        bytes += take;
        n -= take;
        if (m_Pending.size() == whole) {
            // Processed from a copy: the callback may end the recording, which clears it.
            std::vector<std::uint8_t> buffer;
            buffer.swap(m_Pending);
            m_Pending.reserve(whole);
            if (!ProcessBuffer(buffer.data(), buffer.size())) {
                return;
            }
        }
    }
}

bool CSoundIn::ProcessBuffer(const std::uint8_t* bytes, std::size_t n) {
    if (CarriesVoice(bytes, n)) {
        const CBuffer buffer{bytes, static_cast<std::int32_t>(n)};
        const bool goOn = m_DataCallback(&buffer);
        m_LastVoiceTick = platform::TickMs();
        if (!goOn) {
            EndItself();
            return false;
        }
    }
    if (!Write(bytes, n)) {
        platform::LogWarning("audio", "recording " + m_FileName +
                                          " stopped: its file cannot hold more than " +
                                          std::to_string(m_MaxDataBytes) + " bytes of sound");
        EndItself();
        return false;
    }
    if (m_LastVoiceTick == 0 || MoreThanSince(m_LastVoiceTick, kSilenceNoticeMs)) {
        if (!m_DataCallback(nullptr)) {
            EndItself();
            return false;
        }
    }
    return true;
}

bool CSoundIn::Write(const std::uint8_t* bytes, std::size_t n) {
    if (m_FileName.empty()) {
        return true;
    }
    if (!m_pFile) {
        // A file that cannot be created stays as a closed object: the rest of this recording
        // is skipped rather than retried at every buffer (the file logged why).
        m_pFile = std::make_unique<CSoundFile>(m_FileName, m_Format);
    }
    if (m_pFile->GetMode() != CSoundFile::kWriting) {
        return true;
    }
    if (n > m_MaxDataBytes || m_pFile->DataBytes() > m_MaxDataBytes - n) {
        return false;
    }
    m_pFile->Write(bytes, n);
    return true;
}

void CSoundIn::EndItself() {
    m_Pending.clear();
    m_Recording = false;
    m_Device.Close();
    CloseFile();
}

}  // namespace velmora::audio
