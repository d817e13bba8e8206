#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "audio/CPipe.h"
#include "audio/CSoundOut.h"
#include "audio/QtPlaybackDevice.h"
#include "support/PulseAudioFixture.h"
#include "support/TempDir.h"
#include "support/ToneSamples.h"
#include "support/WaitUntil.h"

namespace velmora::audio {
namespace {

using PlaybackRealTest = test::PulseAudioTest;

// A tone through the real output reaches the speakers to its end, and the play ends by itself
// when the callback has nothing more, its output released.
TEST_F(PlaybackRealTest, ToneGivenByTheCallbackIsHeardToItsEnd) {
    test::TempDir dir;
    const std::string tone = test::ToneSamples(1000);
    test::SinkRecorder recorder(Daemon(), dir / "sink.raw");
    ASSERT_TRUE(recorder.Start());
    // The recorder hears the speakers already, so what it misses is what was not played.
    ASSERT_TRUE(recorder.WaitForBytes(1600, 10000));

    std::atomic<std::size_t> given{0};
    {
        CSoundOut out(std::make_unique<QtPlaybackDevice>());
        out.m_Format = CPipe::RecordingFormat();
        out.SetDataCallback([&](std::uint8_t* block, std::int32_t capacity) {
            const std::size_t at = given.load();
            const std::size_t n = std::min(static_cast<std::size_t>(capacity), tone.size() - at);
            std::memcpy(block, tone.data() + at, n);
            given.store(at + n);
            return static_cast<std::int32_t>(n);
        });
        ASSERT_TRUE(out.Start());
        EXPECT_TRUE(test::WaitUntil([&] { return !out.Playing(); }, 30000));
        EXPECT_EQ(given.load(), tone.size());
        // The last buffers come back and the output is released.
        std::atomic<bool> closed{false};
        EXPECT_TRUE(test::WaitUntil(
            [&] {
                out.OnPlaybackThread([&](int queued, bool open) {
                    if (queued == 0 && !open) {
                        closed = true;
                    }
                });
                return closed.load();
            },
            30000));
        // The sound server plays out what it still holds after the release: a second of
        // recording later that is surely over.
        const std::size_t now = test::ReadFileBytes(dir / "sink.raw").size();
        EXPECT_TRUE(recorder.WaitForBytes(now + 16000, 10000));
    }
    const std::string raw = recorder.Stop();
    // 1 s is 8000 samples; the server's resampling and its monitor blur a few milliseconds at
    // either end. An output stopped while the server held its buffer loses 100 ms or more.
    EXPECT_GE(test::LoudSpan(raw), 8000u - 400);
    EXPECT_GT(test::PeakS16(raw), 6000);
}

}  // namespace
}  // namespace velmora::audio
