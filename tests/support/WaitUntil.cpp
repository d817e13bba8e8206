/*
 * Polls a condition every millisecond until it holds or the deadline passes, running between
 * checks an optional idle hook that SetWaitIdle stores in one shared static.
 */
#include "support/WaitUntil.h"

#include <chrono>
#include <thread>
#include <utility>

namespace velmora::test {
namespace {

std::function<void()>& Idle() {
    static std::function<void()> idle;
    return idle;
}

}  // namespace

void SetWaitIdle(std::function<void()> idle) {
    Idle() = std::move(idle);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) {
            return true;
        }
        // Checked after the condition, so a condition true at the deadline still wins.
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        if (Idle()) {
            Idle()();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace velmora::test
