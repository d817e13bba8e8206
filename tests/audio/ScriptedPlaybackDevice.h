#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "audio/PlaybackDevice.h"

namespace velmora::test {

// A speaker a test plays from its own thread: posted tasks run at once on the caller (unless
// held), so the test thread is the playback thread, and queued blocks come back when the test
// says they have been played.
class ScriptedPlaybackDevice : public audio::PlaybackDevice {
public:
    struct Queued {
        int block = 0;
        std::string bytes;  // a copy of what was queued
    };

    void Post(std::function<void()> task) override {
        if (m_Finished) {
            return;
        }
        if (m_HoldTasks) {
            m_HeldTasks.push_back(std::move(task));
            return;
        }
        task();
    }
    void Finish() override {
        RunHeldTasks();
        m_Finished = true;
    }

    bool Open(const audio::WaveFormat& format, Done done) override {
        ++m_OpenAttempts;
        if (!m_Present) {
            return false;
        }
        m_Format = format;
        m_Done = std::move(done);
        m_Open = true;
        return true;
    }
    void Queue(int block, const std::uint8_t* bytes, std::size_t n) override {
        Queued q{block, std::string(reinterpret_cast<const char*>(bytes), n)};
        m_History.push_back(q);
        m_Queue.push_back(std::move(q));
    }
    void Reset() override {
        ++m_Resets;
        std::deque<Queued> dropped;
        dropped.swap(m_Queue);
        for (const auto& q : dropped) {
            m_Dropped += q.bytes;
            Hand(q.block);
        }
    }
    void Close() override {
        m_Open = false;
        m_Done = nullptr;
        ++m_Closes;
    }

    // The oldest queued block has been played: it is heard and handed back. False when none
    // is queued.
    bool PlayOne() {
        if (m_Queue.empty()) {
            return false;
        }
        const Queued q = std::move(m_Queue.front());
        m_Queue.pop_front();
        m_Heard += q.bytes;
        Hand(q.block);
        return true;
    }
    // Plays until nothing is queued; false if it does not come to an end within limit blocks.
    bool PlayAll(int limit = 10000) {
        for (int i = 0; i < limit; ++i) {
            if (!PlayOne()) {
                return true;
            }
        }
        return false;
    }

    // Posted tasks wait until RunHeldTasks: a playback thread that does not answer.
    void HoldTasks(bool hold) { m_HoldTasks = hold; }
    void RunHeldTasks() {
        std::vector<std::function<void()>> tasks;
        tasks.swap(m_HeldTasks);
        for (auto& t : tasks) {
            t();
        }
    }

    void SetPresent(bool present) { m_Present = present; }
    bool IsOpen() const { return m_Open; }
    int OpenAttempts() const { return m_OpenAttempts; }
    int Closes() const { return m_Closes; }
    int Resets() const { return m_Resets; }
    std::size_t QueuedNow() const { return m_Queue.size(); }
    const std::vector<Queued>& History() const { return m_History; }
    const std::string& Heard() const { return m_Heard; }
    const std::string& Dropped() const { return m_Dropped; }
    const audio::WaveFormat& Format() const { return m_Format; }

private:
    void Hand(int block) {
        // A copy: the playback object may close the device (and drop the call) meanwhile.
        const Done done = m_Done;
        if (done) {
            done(block);
        }
    }

    bool m_Present = true;
    bool m_Open = false;
    bool m_Finished = false;
    bool m_HoldTasks = false;
    std::vector<std::function<void()>> m_HeldTasks;
    Done m_Done;
    std::deque<Queued> m_Queue;
    std::vector<Queued> m_History;
    std::string m_Heard;
    std::string m_Dropped;
    audio::WaveFormat m_Format;
    int m_OpenAttempts = 0;
    int m_Closes = 0;
    int m_Resets = 0;
};

}  // namespace velmora::test
