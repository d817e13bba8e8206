#pragma once

#include <gtest/gtest.h>

// For a test that follows the server's Windows paths into a temporary drive root. On Windows
// the path map is the identity: the paths are the machine's own, and a test must not write
// into C:\Orvantis of the machine it runs on, so such a test runs on the other systems only.
#ifdef _WIN32
#define VELMORA_NEEDS_DRIVE_ROOT() GTEST_SKIP() << "the server's paths are the machine's own here"
#else
#define VELMORA_NEEDS_DRIVE_ROOT() static_cast<void>(0)
#endif
