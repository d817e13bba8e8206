#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "audio/CaptureDevice.h"

namespace velmora::test {

// A microphone a test plays from its own thread: posted tasks run at once on the caller, so
// the test thread is the capture thread, and captured bytes arrive in whatever pieces the test
// feeds.
class ScriptedCaptureDevice : public audio::CaptureDevice {
public:
    void Post(std::function<void()> task) override {
        if (!m_Finished) {
            task();
        }
    }
    void Finish() override { m_Finished = true; }

    bool Open(const audio::WaveFormat& format, Sink sink) override {
        ++m_OpenAttempts;
        if (!m_Present) {
            return false;
        }
        m_Format = format;
        m_Sink = std::move(sink);
        return true;
    }
    void Flush() override {
        std::string held;
        held.swap(m_Held);
        Deliver(held);
    }
    void Close() override {
        m_Sink = nullptr;
        m_Held.clear();
        ++m_Closes;
    }

    // What the microphone hears: handed to the capture object now.
    void Feed(const std::string& bytes) { Deliver(bytes); }
    // Heard but not yet delivered: the capture object gets it when it flushes.
    void Hold(const std::string& bytes) { m_Held += bytes; }

    void SetPresent(bool present) { m_Present = present; }
    bool IsOpen() const { return static_cast<bool>(m_Sink); }
    int OpenAttempts() const { return m_OpenAttempts; }
    int Closes() const { return m_Closes; }
    const audio::WaveFormat& Format() const { return m_Format; }

private:
    void Deliver(const std::string& bytes) {
        if (m_Sink && !bytes.empty()) {
            // A copy: the capture object may close the device (and drop the sink) meanwhile.
            Sink sink = m_Sink;
            sink(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        }
    }

    bool m_Present = true;
    bool m_Finished = false;
    Sink m_Sink;
    std::string m_Held;
    audio::WaveFormat m_Format;
    int m_OpenAttempts = 0;
    int m_Closes = 0;
};

// Buffers of the push-to-talk format (2000 bytes): every byte the same value, read as signed
// 8-bit by the voice test.
inline std::string Filled(std::size_t n, int value) {
    return std::string(n, static_cast<char>(static_cast<std::int8_t>(value)));
}
inline std::string Voiced(std::size_t n = 2000) {
    return Filled(n, 60);
}
inline std::string Silent(std::size_t n = 2000) {
    return Filled(n, 1);
}

// A recording read back: the header fields the server's player relies on.
struct WavCheck {
    std::uint32_t riffLength = 0;
    std::uint32_t fmtLength = 0;
    std::uint32_t dataLength = 0;
    std::string data;  // from byte 46 to the end of the file
};
inline WavCheck ReadWav(const std::string& file) {
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = (v << 8) | static_cast<std::uint8_t>(file.at(at + i));
        }
        return v;
    };
    WavCheck check;
    if (file.size() < 46) {
        return check;
    }
    check.riffLength = u32(4);
    check.fmtLength = u32(16);
    check.dataLength = u32(42);
    check.data = file.substr(46);
    return check;
}

}  // namespace velmora::test
