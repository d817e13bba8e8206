#include "audio/RecordingPath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/PathMap.h"
#include "support/LogCapture.h"

namespace velmora::audio {
namespace {

TEST(RecordingPathTest, SharesMapOrStandAndParentSegmentsAreRefused) {
    const std::string savedRoot = platform::PathMap::DriveRoot();
    platform::PathMap::SetDriveRoot("/drives");
    struct Case {
        const char* server;
        std::optional<std::string> native;
    };
    const std::vector<Case> cases = {
        {"\\\\stage\\rec\\[Lg_It_Id_7].wav", "/drives/UNC/stage/rec/[Lg_It_Id_7].wav"},
        {"D:\\Rec\\a.wav", "/drives/D/Rec/a.wav"},
        {"/srv/rec/a.wav", "/srv/rec/a.wav"},
        {"\\\\stage\\rec\\..\\..\\etc\\a.wav", std::nullopt},
        {"/srv/rec/../a.wav", std::nullopt},
        {"D:\\..\\a.wav", std::nullopt},
        {"\\[Lg_It_Id_1].wav", std::nullopt},  // an empty share
        {"rec\\a.wav", std::nullopt},
        {"D:a.wav", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
#ifdef _WIN32
        // The same paths are accepted and refused; an accepted one is the machine's own.
        EXPECT_EQ(NativeRecordingPath(c.server),
                  c.native ? std::optional<std::string>(c.server) : std::nullopt)
            << c.server;
#else
        EXPECT_EQ(NativeRecordingPath(c.server), c.native) << c.server;
#endif
        // A refusal of a named path says so; a usable path says nothing.
        const bool named = c.server[0] != '\0';
        EXPECT_EQ(log.Taken().size(), named && !c.native ? 1u : 0u) << c.server;
    }
    // ".." only as a whole segment.
    EXPECT_EQ(NativeRecordingPath("/srv/rec/a..b.wav"), "/srv/rec/a..b.wav");
    platform::PathMap::SetDriveRoot(savedRoot);
}

}  // namespace
}  // namespace velmora::audio
