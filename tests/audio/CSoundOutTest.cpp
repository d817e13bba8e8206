#include "audio/CSoundOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/CPipe.h"
#include "audio/ScriptedPlaybackDevice.h"

namespace velmora::audio {
namespace {

using test::ScriptedPlaybackDevice;

// Bytes that differ from one position to the next, so that a lost, doubled or reordered piece
// shows.
std::string Counting(std::size_t n, int seed = 0) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 31 + i / 251) & 0xFF);
    }
    return s;
}

// A playback object at the push-to-talk format (2000-byte buffers) on a scripted speaker, with
// a callback that plays m_Source from start to end.
class CSoundOutTest : public ::testing::Test {
protected:
    CSoundOutTest() {
        auto device = std::make_unique<ScriptedPlaybackDevice>();
        m_Device = device.get();
        m_Out = std::make_unique<CSoundOut>(std::move(device));
        m_Out->m_Format = CPipe::RecordingFormat();
        m_Out->SetDataCallback([this](std::uint8_t* block, std::int32_t capacity) {
            ++m_Calls;
            if (m_Inside) {
                m_Inside();
            }
            const std::size_t n =
                std::min(static_cast<std::size_t>(capacity), m_Source.size() - m_At);
            std::memcpy(block, m_Source.data() + m_At, n);
            m_At += n;
            return static_cast<std::int32_t>(n) + m_Extra;
        });
    }

    void Play(std::string source) {
        m_Source = std::move(source);
        m_At = 0;
    }

    ScriptedPlaybackDevice* m_Device = nullptr;
    std::unique_ptr<CSoundOut> m_Out;
    std::string m_Source;
    std::size_t m_At = 0;
    int m_Calls = 0;
    std::int32_t m_Extra = 0;        // added to what the callback reports
    std::function<void()> m_Inside;  // run inside the callback
};

// Every sample the callback gives is heard once, in order, and the play ends by itself when
// the callback gives nothing, the buffers still queued then playing out.
TEST_F(CSoundOutTest, RefillsUntilTheCallbackGivesNothingAndEveryByteIsHeard) {
    struct Case {
        std::size_t bytes;
        std::size_t heard;  // whole frames of what the callback gave
    };
    const std::vector<Case> cases = {
        {0, 0}, {2, 2}, {2000, 2000}, {5999, 5998}, {6000, 6000}, {6001, 6000}, {25000, 25000},
    };
    for (const Case& c : cases) {
        auto device = std::make_unique<ScriptedPlaybackDevice>();
        ScriptedPlaybackDevice& d = *device;
        CSoundOut out(std::move(device));
        const std::string source = Counting(c.bytes);
        std::size_t at = 0;
        out.SetDataCallback([&](std::uint8_t* block, std::int32_t capacity) {
            const std::size_t n = std::min(static_cast<std::size_t>(capacity), source.size() - at);
            std::memcpy(block, source.data() + at, n);
            at += n;
            return static_cast<std::int32_t>(n);
        });
        const WaveFormat format = CPipe::RecordingFormat();
        ASSERT_TRUE(out.Start(&format)) << c.bytes;
        EXPECT_EQ(d.Format(), format);
        EXPECT_TRUE(d.PlayAll()) << c.bytes;
        EXPECT_EQ(d.Heard(), source.substr(0, c.heard)) << c.bytes;
        EXPECT_FALSE(out.Playing()) << c.bytes;
        EXPECT_FALSE(d.IsOpen()) << c.bytes;
        EXPECT_EQ(d.Closes(), 1) << c.bytes;
        EXPECT_EQ(d.Resets(), 0) << c.bytes << ": the end of the sound was cut";
        for (const auto& q : d.History()) {
            EXPECT_LE(q.bytes.size(), 2000u);
            EXPECT_EQ(q.bytes.size() % 2, 0u);
        }
    }
}

// Three buffers primed at once, then each buffer refilled in place as it comes back; the device
// closes only once the last one is back.
TEST_F(CSoundOutTest, BuffersGoInOrderAndTheDeviceClosesWithTheLast) {
    Play(Counting(2000 * 7));
    ASSERT_TRUE(m_Out->Start());
    EXPECT_EQ(m_Device->QueuedNow(), 3u);
    EXPECT_EQ(m_Calls, 3);
    while (m_Device->PlayOne()) {
        EXPECT_LE(m_Device->QueuedNow(), 3u);
        if (m_At == m_Source.size() && m_Device->QueuedNow() > 0) {
            EXPECT_TRUE(m_Device->IsOpen());
        }
    }
    std::vector<int> blocks;
    for (const auto& q : m_Device->History()) {
        blocks.push_back(q.block);
    }
    EXPECT_EQ(blocks, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(m_Device->Heard(), m_Source);
    EXPECT_FALSE(m_Device->IsOpen());

    // Nothing left after the first two buffers: the last two still play, then the device goes.
    Play(Counting(3000, 1));
    ASSERT_TRUE(m_Out->Start());
    EXPECT_FALSE(m_Out->Playing());
    EXPECT_EQ(m_Device->QueuedNow(), 2u);
    ASSERT_TRUE(m_Device->PlayOne());
    EXPECT_TRUE(m_Device->IsOpen());
    ASSERT_TRUE(m_Device->PlayOne());
    EXPECT_FALSE(m_Device->IsOpen());
    EXPECT_EQ(m_Device->Heard(), Counting(2000 * 7) + Counting(3000, 1));
}

TEST_F(CSoundOutTest, StartAndStopRefusals) {
    EXPECT_FALSE(m_Out->Stop());  // nothing plays

    m_Out->SetDataCallback(nullptr);
    Play(Counting(20000));
    EXPECT_FALSE(m_Out->Start());
    EXPECT_EQ(m_Device->OpenAttempts(), 0);

    m_Out->SetDataCallback([this](std::uint8_t* block, std::int32_t capacity) {
        const std::size_t n = std::min(static_cast<std::size_t>(capacity), m_Source.size() - m_At);
        std::memcpy(block, m_Source.data() + m_At, n);
        m_At += n;
        return static_cast<std::int32_t>(n);
    });
    WaveFormat noFrames = CPipe::RecordingFormat();
    noFrames.nBlockAlign = 0;
    EXPECT_FALSE(m_Out->Start(&noFrames));
    EXPECT_EQ(m_Device->OpenAttempts(), 0);
    EXPECT_EQ(m_Out->m_Format, CPipe::RecordingFormat());

    ASSERT_TRUE(m_Out->Start());
    EXPECT_TRUE(m_Out->Playing());
    EXPECT_FALSE(m_Out->Start());  // while playing
    EXPECT_EQ(m_Device->OpenAttempts(), 1);
    EXPECT_EQ(m_Device->QueuedNow(), 3u);

    ASSERT_TRUE(m_Device->PlayOne());
    EXPECT_TRUE(m_Out->Stop());
    EXPECT_FALSE(m_Out->Playing());
    EXPECT_EQ(m_Device->Resets(), 1);
    EXPECT_FALSE(m_Device->IsOpen());
    EXPECT_EQ(m_Device->Heard().size(), 2000u);
    EXPECT_EQ(m_Device->Dropped(), m_Source.substr(2000, 6000));
    EXPECT_FALSE(m_Out->Stop());  // stopped already

    // A stopped play does not come back: the next Start plays anew.
    const std::size_t calls = m_Device->History().size();
    EXPECT_FALSE(m_Device->PlayOne());
    EXPECT_EQ(m_Device->History().size(), calls);
    ASSERT_TRUE(m_Out->Start());
    EXPECT_EQ(m_Device->OpenAttempts(), 2);
}

TEST_F(CSoundOutTest, WithoutAnOutputStartFailsAndALaterStartTriesAgain) {
    Play(Counting(4000));
    m_Device->SetPresent(false);
    EXPECT_FALSE(m_Out->Start());
    EXPECT_FALSE(m_Out->Playing());
    EXPECT_FALSE(m_Out->Stop());
    EXPECT_EQ(m_Calls, 0);

    m_Device->SetPresent(true);
    ASSERT_TRUE(m_Out->Start());
    EXPECT_EQ(m_Device->OpenAttempts(), 2);
    EXPECT_TRUE(m_Device->PlayAll());
    EXPECT_EQ(m_Device->Heard(), m_Source);
}

// A play started while the one before is still being heard follows it; neither is cut.
TEST_F(CSoundOutTest, StartDuringTheLastBuffersOfThePlayBeforeFollowsThem) {
    Play(Counting(4000));
    ASSERT_TRUE(m_Out->Start());
    EXPECT_FALSE(m_Out->Playing());
    EXPECT_EQ(m_Device->QueuedNow(), 2u);

    ASSERT_TRUE(m_Device->PlayOne());
    const std::string first = m_Source;
    Play(Counting(5000, 2));
    ASSERT_TRUE(m_Out->Start());
    EXPECT_TRUE(m_Out->Playing());
    EXPECT_EQ(m_Device->OpenAttempts(), 1);  // not before the last buffer is back
    EXPECT_FALSE(m_Out->Start());

    EXPECT_TRUE(m_Device->PlayAll());
    EXPECT_EQ(m_Device->OpenAttempts(), 2);
    EXPECT_EQ(m_Device->Heard(), first + m_Source);
    EXPECT_EQ(m_Device->Resets(), 0);
    EXPECT_FALSE(m_Device->IsOpen());
}

// A callback that claims more than the buffer, or a partial frame, never gets past the block
// nor shifts the samples after it.
TEST_F(CSoundOutTest, WhatTheCallbackClaimsIsBoundedByTheBlockAndWholeFrames) {
    Play(Counting(5000));
    m_Extra = 1;  // one byte more than it filled, every time
    ASSERT_TRUE(m_Out->Start());
    EXPECT_TRUE(m_Device->PlayAll());
    for (const auto& q : m_Device->History()) {
        EXPECT_LE(q.bytes.size(), 2000u);
        EXPECT_EQ(q.bytes.size() % 2, 0u);
    }
    EXPECT_EQ(m_Device->Heard().substr(0, 4000), m_Source.substr(0, 4000));
}

// Stopping, or starting again, from inside the callback (on the playback thread) acts at once
// and queues nothing more.
TEST_F(CSoundOutTest, StopFromInsideTheCallback) {
    Play(Counting(20000));
    ASSERT_TRUE(m_Out->Start());
    m_Inside = [this] {
        m_Inside = nullptr;
        EXPECT_TRUE(m_Out->Stop());
        EXPECT_FALSE(m_Out->Stop());
    };
    ASSERT_TRUE(m_Device->PlayOne());
    EXPECT_FALSE(m_Out->Playing());
    EXPECT_FALSE(m_Device->IsOpen());
    EXPECT_EQ(m_Device->QueuedNow(), 0u);
    EXPECT_EQ(m_Device->History().size(), 3u);
    EXPECT_EQ(m_Device->Closes(), 1);
}

// A playback thread that does not answer in time: Start says false, and the order never sounds
// once the thread comes back.
TEST(CSoundOutThreadTest, AnUnansweredStartIsCalledOffForGood) {
    auto device = std::make_unique<ScriptedPlaybackDevice>();
    ScriptedPlaybackDevice& d = *device;
    d.HoldTasks(true);
    CSoundOut out(std::move(device));
    out.SetAnswerWaitMs(20);
    const std::string source = Counting(4000);
    out.SetDataCallback([&](std::uint8_t* block, std::int32_t capacity) {
        const auto n = std::min<std::int32_t>(capacity, 2000);
        std::memcpy(block, source.data(), static_cast<std::size_t>(n));
        return n;
    });
    EXPECT_FALSE(out.Start());
    EXPECT_FALSE(out.Playing());
    EXPECT_FALSE(out.Stop());
    d.HoldTasks(false);
    d.RunHeldTasks();
    EXPECT_EQ(d.OpenAttempts(), 0);
    EXPECT_FALSE(d.IsOpen());

    ASSERT_TRUE(out.Start());  // the thread answers again
    EXPECT_EQ(d.OpenAttempts(), 1);
    int queued = -1;
    out.OnPlaybackThread([&](int q, bool open) {
        queued = q;
        EXPECT_TRUE(open);
    });
    EXPECT_EQ(queued, 3);
}

}  // namespace
}  // namespace velmora::audio
