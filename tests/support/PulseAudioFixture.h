#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/TempDir.h"

namespace velmora::test {

// The microphone's sample format: s16le samples at this rate and channel count.
struct MicFormat {
    int rate = 8000;
    int channels = 1;
};

// A private PulseAudio daemon for audio tests: a null sink "out" (the speakers; what reaches it
// can be recorded from "out.monitor") and a pipe source "mic" fed from a fifo (the microphone),
// both the defaults. It runs in a runtime folder of its own, so parallel test processes and a
// user's own daemon never meet, and while it runs this process's PULSE_SERVER points at it so
// that Qt Multimedia and every child process use it.
class PulseAudioDaemon {
public:
    // Whether pulseaudio, pactl and parec can be found on PATH.
    static bool Installed();

    explicit PulseAudioDaemon(MicFormat mic = {});
    ~PulseAudioDaemon();
    PulseAudioDaemon(const PulseAudioDaemon&) = delete;
    PulseAudioDaemon& operator=(const PulseAudioDaemon&) = delete;

    // Starts the daemon and waits until it answers; on failure returns false with the reason.
    // The daemon ends with the thread that starts it (or with this process, should it crash).
    bool Start(std::string* error);
    // Asks the daemon to exit (pactl exit), falling back to signalling its own process id.
    void Stop();
    bool Running() const { return m_Pid > 0; }

    std::string ServerAddress() const;  // "unix:<runtime>/native"
    const std::filesystem::path& RuntimeDir() const { return m_Dir.path(); }
    std::filesystem::path MicFifo() const { return m_Dir.path() / "mic.fifo"; }
    const MicFormat& Mic() const { return m_Mic; }

    // Runs pactl against this daemon with the given arguments; returns its exit status.
    int Pactl(const std::string& args) const;

    // Writes raw s16le samples (in the mic format) into the microphone. It returns once the
    // fifo holds them (it blocks only while the fifo is full); the daemon takes them at the
    // sample rate, so a test that records them waits with SinkRecorder::WaitForBytes.
    bool FeedMic(const std::string& rawSamples) const;

private:
    MicFormat m_Mic;
    TempDir m_Dir;
    pid_t m_Pid = -1;
    std::optional<std::string> m_SavedServer;
};

// Records what is played to the daemon's null sink into a raw s16le file (parec on
// out.monitor), to prove that a sound really reached the speakers. Another source ("mic") can
// be named instead.
class SinkRecorder {
public:
    SinkRecorder(const PulseAudioDaemon& daemon, std::filesystem::path file, int rate = 8000,
                 int channels = 1, std::string source = "out.monitor");
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    // Starts recording and returns once the daemon has the recording stream. The recorder
    // ends with the thread that starts it: start it from the test's own thread.
    bool Start();
    // Waits until at least n bytes have been recorded; false when timeoutMs passes first.
    bool WaitForBytes(std::size_t n, int timeoutMs) const;
    // Stops recording and returns the samples recorded.
    std::string Stop();

private:
    const PulseAudioDaemon& m_Daemon;
    std::filesystem::path m_File;
    int m_Rate;
    int m_Channels;
    std::string m_Source;
    pid_t m_Pid = -1;
};

// Largest absolute value of the s16le samples in raw.
int PeakS16(const std::string& raw);
// Number of s16le samples whose absolute value exceeds threshold.
std::size_t CountLoudS16(const std::string& raw, int threshold);

// A test fixture (on `Base`, ::testing::Test or a fixture of its own) with one daemon per test
// suite. Qt's PulseAudio client is a process-wide object that reconnects to a restarted server
// only after a delay, so the daemon lives for the whole suite rather than for each test. Tests
// are skipped (with the reason) only when PulseAudio is not installed; a daemon that is
// installed but fails to start fails the test.
template <typename Base>
class WithPulseAudio : public Base {
public:
    static void SetUpTestSuite() {
        m_StartError.clear();
        if (!PulseAudioDaemon::Installed()) {
            return;
        }
        m_Daemon = std::make_unique<PulseAudioDaemon>();
        if (!m_Daemon->Start(&m_StartError)) {
            m_Daemon.reset();
        }
    }
    static void TearDownTestSuite() { m_Daemon.reset(); }

protected:
    void SetUp() override {
        if (!PulseAudioDaemon::Installed()) {
            GTEST_SKIP() << "PulseAudio is not installed (pulseaudio, pactl, parec)";
        }
        ASSERT_TRUE(m_Daemon) << "PulseAudio did not start: " << m_StartError;
        Base::SetUp();
    }
    static PulseAudioDaemon& Daemon() { return *m_Daemon; }

private:
    static inline std::unique_ptr<PulseAudioDaemon> m_Daemon;
    static inline std::string m_StartError;
};

using PulseAudioTest = WithPulseAudio<::testing::Test>;

}  // namespace velmora::test
