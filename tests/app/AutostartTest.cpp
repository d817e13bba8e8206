#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Autostart.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

TEST(Autostart, ExecArgumentsAreQuotedAndEscaped) {
    struct Case {
        const char* argument;
        const char* line;  // as it stands in the file
    };
    const Case cases[] = {
        {"/usr/bin/velmora-panel", R"("/usr/bin/velmora-panel")"},
        {"/home/stage/My Drives", R"("/home/stage/My Drives")"},
        {R"(/a"b)", R"("/a\\"b")"},
        {R"(/a\b)", R"("/a\\\\b")"},
        {"/a$HOME`x`", R"("/a\\$HOME\\`x\\`")"},
        {"/50%", R"("/50%%")"},
        {"", R"("")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteExecArgument(c.argument), c.line) << c.argument;
    }
}

TEST(Autostart, EntryStartsTheProgramWithFtpAndTheDriveRoot) {
    const std::string text = AutostartEntryText("/opt/velmora panel/velmora-panel", "/srv/drives");
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/velmora panel/velmora-panel\" ftp --drive-root "
                        "\"/srv/drives\"\n"),
              std::string::npos);
    // TryExec is a plain path, not an Exec line: no quotes.
    EXPECT_NE(text.find("\nTryExec=/opt/velmora panel/velmora-panel\n"), std::string::npos);
}

TEST(Autostart, TheEntryFollowsTheFlag) {
    test::TempDir home;
    const std::string folder = (home / "config" / "autostart").string();
    const auto entry = std::filesystem::path(folder) / kAutostartFileName;
    std::string error;

    // Off with no entry: nothing to do, and no folder is made for it.
    EXPECT_TRUE(SyncAutostartEntry(folder, false, "/usr/bin/velmora-panel", "/d", &error));
    EXPECT_FALSE(std::filesystem::exists(folder));

    ASSERT_TRUE(SyncAutostartEntry(folder, true, "/usr/bin/velmora-panel", "/d", &error)) << error;
    EXPECT_EQ(test::ReadFileBytes(entry), AutostartEntryText("/usr/bin/velmora-panel", "/d"));
    // Another drive root in use rewrites it; no temporary file stays behind.
    ASSERT_TRUE(SyncAutostartEntry(folder, true, "/usr/bin/velmora-panel", "/e", &error)) << error;
    EXPECT_EQ(test::ReadFileBytes(entry), AutostartEntryText("/usr/bin/velmora-panel", "/e"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);

    EXPECT_TRUE(SyncAutostartEntry(folder, false, "/usr/bin/velmora-panel", "/e", &error));
    EXPECT_FALSE(std::filesystem::exists(entry));

    // An empty folder (no home to put it in) is a quiet no-op.
    EXPECT_TRUE(SyncAutostartEntry("", true, "/usr/bin/velmora-panel", "/e", &error));
}

TEST(Autostart, AnEntryThatCannotBeWrittenSaysWhy) {
    test::TempDir home;
    // The autostart folder's name is taken by a file.
    test::WriteFileBytes(home / "autostart", "not a folder");
    std::string error;
    EXPECT_FALSE(SyncAutostartEntry((home / "autostart").string(), true, "/usr/bin/velmora-panel",
                                    "/d", &error));
    EXPECT_NE(error.find("autostart"), std::string::npos) << error;
    EXPECT_EQ(test::ReadFileBytes(home / "autostart"), "not a folder");
}

}  // namespace
}  // namespace velmora
