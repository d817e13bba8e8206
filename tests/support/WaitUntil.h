#pragma once

#include <functional>

namespace velmora::test {

// Waits until `condition` holds, checking it again whenever something may have changed; false
// once `timeoutMs` passed. The time-out only guards against a hang: a test never asserts how
// long the wait took. In a test process with a QApplication the window's events run between
// the checks, so a condition that the window thread makes true can come true.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 15000);

// What runs between two checks of WaitUntil besides a short sleep; the Qt test main sets it to
// run the application's events. Not for tests to call.
void SetWaitIdle(std::function<void()> idle);

}  // namespace velmora::test
