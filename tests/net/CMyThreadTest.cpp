#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "net/CMyThread.h"
#include "support/WaitUntil.h"

namespace velmora::net {
namespace {

using test::WaitUntil;

TEST(CMyThread, WakeRunsOnePassAndStopJoins) {
    CMyThread thread;
    thread.SetPeriodMs(0);  // waits for a wake without limit
    std::atomic<int> passes{0};
    int owner = 0;
    void* seenOwner = nullptr;
    ASSERT_TRUE(thread.Start(
        [&](CMyThread& self) {
            seenOwner = self.Owner();
            ++passes;
        },
        &owner));
    EXPECT_EQ(thread.State(), CMyThread::kRunning);
    EXPECT_FALSE(thread.Start([](CMyThread&) {})) << "a running worker cannot be started again";

    EXPECT_TRUE(thread.Wake());
    ASSERT_TRUE(WaitUntil([&] { return thread.PassCount() == 1; }));
    EXPECT_EQ(seenOwner, &owner);

    thread.Stop();
    EXPECT_EQ(thread.State(), CMyThread::kIdle);
    EXPECT_EQ(passes.load(), 1);

    // The record can be started again, and a stopped record can be stopped again.
    ASSERT_TRUE(thread.Start([&](CMyThread&) { ++passes; }));
    thread.Wake();
    ASSERT_TRUE(WaitUntil([&] { return passes.load() == 2; }));
    thread.Stop();
    thread.Stop();
    EXPECT_EQ(thread.State(), CMyThread::kIdle);
}

TEST(CMyThread, StopOnAnIdleRecordDoesNothing) {
    CMyThread thread;
    thread.Stop();
    EXPECT_EQ(thread.State(), CMyThread::kIdle);
    EXPECT_EQ(thread.PassCount(), 0u);
}

TEST(CMyThread, PeriodRunsPassesWithoutWakes) {
    CMyThread thread;
    thread.SetPeriodMs(1);
    ASSERT_TRUE(thread.Start([](CMyThread&) {}));
    EXPECT_TRUE(WaitUntil([&] { return thread.PassCount() >= 3; }));
    thread.Stop();
}

// Stop must end the thread promptly whatever it waits in; nothing is ever killed.
TEST(CMyThread, StopEndsEveryWaitPromptly) {
    struct Case {
        const char* name;
        int periodMs;
        bool wakeFirst;
        std::function<void(CMyThread&)> callback;
    };
    std::atomic<bool> inCallback{false};
    const Case cases[] = {
        {"wake wait without limit", 0, false, [](CMyThread&) {}},
        {"long period", 600000, false, [](CMyThread&) {}},
        {"long sleep inside the pass", 0, true,
         [&](CMyThread& self) {
             inCallback = true;
             self.SleepMs(600000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inCallback = false;
        CMyThread thread;
        thread.SetPeriodMs(c.periodMs);
        ASSERT_TRUE(thread.Start(c.callback));
        if (c.wakeFirst) {
            thread.Wake();
            ASSERT_TRUE(WaitUntil([&] { return inCallback.load(); }));
        }
        // Every wait here lasts ten minutes or for ever: Stop returns only by ending it, and a
        // Stop that waited it out would hit the suite's time-out.
        thread.Stop();
        EXPECT_EQ(thread.State(), CMyThread::kIdle);
    }
}

TEST(CMyThread, StopFromItsOwnPassEndsTheThread) {
    CMyThread thread;
    thread.SetPeriodMs(1);
    ASSERT_TRUE(thread.Start([](CMyThread& self) { self.Stop(); }));
    ASSERT_TRUE(WaitUntil([&] { return thread.State() == CMyThread::kIdle; }));
    EXPECT_EQ(thread.PassCount(), 1u);
    // The finished thread is collected by the next Start.
    ASSERT_TRUE(thread.Start([](CMyThread&) {}));
    thread.Stop();
}

}  // namespace
}  // namespace velmora::net
