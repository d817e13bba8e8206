// The report file's lines and its size rule, on a drive root of the test's own.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FixedFolders.h"
#include "platform/PathMap.h"
#include "schedule/ScheduleReport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace velmora::schedule {
namespace {

// An overfull row's line is its name plus " 1000"; a missing item's line joins the row name and
// index with " at:", even for an empty name and a negative index.
TEST(ScheduleReportLines, RowAndIndexLines) {
    EXPECT_EQ(OverfullRowLine("Big Row"), "Big Row 1000");
    EXPECT_EQ(MissingItemLine("Stage", 12), "Stage at:12");
    EXPECT_EQ(MissingItemLine("", -1), " at:-1");
    ScheduleReadReport report;
    report.overfullRows = {"A", "B"};
    EXPECT_EQ(ReportLines(report), (std::vector<std::string>{"A 1000", "B 1000"}));
}

// Appending is allowed only while the existing text is at most kReportFileLimit bytes, and each
// line goes in as "\n " plus the line.
TEST(ScheduleReportLines, AppendFollowsTheSizeRule) {
    struct Case {
        std::size_t oldSize;
        bool written;
    };
    // The limit itself still takes a line; one byte more is refused and yields no value.
    for (const Case c : {Case{0, true}, Case{4999, true}, Case{kReportFileLimit, true},
                         Case{kReportFileLimit + 1, false}, Case{20000, false}}) {
        const std::string old(c.oldSize, 'x');
        const std::optional<std::string> next = AppendReportLine(old, "R 1000");
        ASSERT_EQ(next.has_value(), c.written) << c.oldSize;
        if (next) {
            EXPECT_EQ(*next, old + "\n R 1000") << c.oldSize;
        }
    }
}

class ScheduleReportFileTest : public ::testing::Test {
protected:
    // The drive root must point at the temporary folder before File() is used, since File() maps
    // through it; any leftover report is removed so each test starts with no file.
    void SetUp() override {
        m_OldRoot = platform::PathMap::DriveRoot();
        platform::PathMap::SetDriveRoot(m_Drives.path().string());
        std::filesystem::create_directories(File().parent_path());
        std::filesystem::remove(File());
    }
    void TearDown() override { platform::PathMap::SetDriveRoot(m_OldRoot); }

    // Where the report lands on this machine (under the drive root, or the path itself on
    // Windows).
    static std::filesystem::path File() {
        return platform::PathMap::ToNative(platform::kScheduleReportFile);
    }

    test::TempDir m_Drives;
    test::LogCapture m_Log;
    std::string m_OldRoot;
};

// The first line starts the file with "\n ", so the file begins with a newline; a later call
// appends after the existing text.
TEST_F(ScheduleReportFileTest, LinesStartAndGrowTheFile) {
    EXPECT_TRUE(AppendToReportFile({"Big 1000", "Stage at:3"}));
    EXPECT_EQ(test::ReadFileBytes(File()), "\n Big 1000\n Stage at:3");
    EXPECT_TRUE(AppendToReportFile({"More 1000"}));
    EXPECT_EQ(test::ReadFileBytes(File()), "\n Big 1000\n Stage at:3\n More 1000");
    EXPECT_TRUE(m_Log.Taken().empty());
}

// A refused append leaves the bytes as they were and logs exactly one line starting "schedule: ".
TEST_F(ScheduleReportFileTest, AFileOverTheLimitIsLeftAsItIs) {
    const std::string full(kReportFileLimit + 1, 'x');
    test::WriteFileBytes(File(), full);
    EXPECT_FALSE(AppendToReportFile({"Big 1000"}));
    EXPECT_EQ(test::ReadFileBytes(File()), full);
    ASSERT_EQ(m_Log.Taken().size(), 1u);
    EXPECT_EQ(m_Log.Taken()[0].rfind("schedule: ", 0), 0u);
}

// The line that takes the file past the limit is still written; the next one is not.
TEST_F(ScheduleReportFileTest, TheLimitIsCheckedBeforeEachLine) {
    // At kReportFileLimit - 1 bytes the first line is still written and takes the file past the
    // limit, so the second is refused and the call returns false.
    const std::string nearly(kReportFileLimit - 1, 'x');
    test::WriteFileBytes(File(), nearly);
    EXPECT_FALSE(AppendToReportFile({"A 1000", "B 1000"}));
    EXPECT_EQ(test::ReadFileBytes(File()), nearly + "\n A 1000");
    EXPECT_EQ(m_Log.Taken().size(), 1u);
}

// A directory where the file should be is refused, left in place, and logged once.
TEST_F(ScheduleReportFileTest, AFolderInThePlaceOfTheFileIsRefused) {
    std::filesystem::create_directories(File());
    EXPECT_FALSE(AppendToReportFile({"A 1000"}));
    EXPECT_TRUE(std::filesystem::is_directory(File()));
    EXPECT_EQ(m_Log.Taken().size(), 1u);
}

// A truncated read with one overfull row gives two log lines, but only the overfull row goes into
// the file.
TEST_F(ScheduleReportFileTest, ARecordedReadLogsEveryFaultAndWritesTheOverfullRows) {
    ScheduleReadReport report;
    report.overfullRows = {"Big"};
    report.truncated = true;
    report.complete = false;
    RecordReadReport(report);
    EXPECT_EQ(test::ReadFileBytes(File()), "\n Big 1000");
    EXPECT_EQ(m_Log.Taken().size(), 2u);

    // Cleared so that the empty check below sees only what the default report logs.
    m_Log.Take();
    RecordReadReport(ScheduleReadReport{});
    EXPECT_EQ(test::ReadFileBytes(File()), "\n Big 1000");
    EXPECT_TRUE(m_Log.Taken().empty());
}

}  // namespace
}  // namespace velmora::schedule
