// The whole capture sequence (EpgCapture::Run) on the fake demux: its
// result, the steps it tells its reporter, and the file it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/epgcapture.h"
#include "tests/capture/capture_fixture.h"
#include "tests/support/recording_reporter.h"

namespace {

// The guide file path handed to Run; each case then asks root whether a file exists there.
const char kEpg[] = "/hdd/epg.dat";

class RunTest : public CaptureTest {
public:
    // The broadcasts of the cases below.
    void Everything() { AddAll(); }
    // Every table but the TOT, so the "no time offset" row expects Run to stop after the first
    // step with nothing on disk.
    void NoTot()
    {
        AddTitles();
        AddThemes();
        AddChannels();
        AddSummaries();
    }
    // Themes are left out; that row expects kPartial, with the later steps and the save still
    // running.
    void NoThemes()
    {
        AddTot();
        AddTitles();
        AddChannels();
        AddSummaries();
    }
    // Channel names are left out; that row expects Run to stop at that step, before summaries and
    // saving, with no file.
    void NoChannels()
    {
        AddTot();
        AddTitles();
        AddThemes();
        AddSummaries();
    }
    // Summaries are left out; the run still saves and ends kPartial.
    void NoSummaries()
    {
        AddTot();
        AddTitles();
        AddThemes();
        AddChannels();
    }
    // SetLoop makes the title table go round again, so every turn meets the lost-sections result
    // after the one title, and the row expects kSectionsLost after "fail titles lost".
    void TitlesAlwaysLoseSections()
    {
        AddTot();
        fake.AddSection(kTitlePid, sect::MarkerSection(kSun09));
        fake.AddSection(kTitlePid, sect::TitleSection(TitleOn(1, kSun20, "Film", 102)));
        fake.AddReadResult(kTitlePid, kTitleTableId, kDemuxLostSections);
        fake.SetLoop(kTitlePid, kTitleTableId, true);
    }
    // Every title has ended by now, and an earlier guide is on the disk.
    void OnlyEndedEventsOverAGuide()
    {
        // The only title starts at kSun09, already ended by kNow, so the row expects "nothing
        // captured" and "fail saving"; its written flag is true because "old\n" was put at the
        // path before Run.
        AddTot();
        fake.AddSection(kTitlePid, sect::MarkerSection(kSun09));
        fake.AddSection(kTitlePid, sect::TitleSection(TitleOn(1, kSun09, "Morning", 103)));
        fake.AddSection(kTitlePid, sect::MarkerSection(kSun09));
        AddThemes();
        AddChannels();
        AddSummaries();
        root.write(kEpg, "old\n");
    }
    // The TOT puts the box clock two hours behind, a 7200-second correction over the 3600 bound
    // the test sets, so Run stops after "start time offset" with kClockRefused.
    void ClockTwoHoursOut()
    {
        AddTot(kNow + 7200);
        AddTitles();
    }
};

// One parameter row: the broadcast to set up, whether the optional steps are wanted, and what Run
// must return, report and leave.
struct RunCase {
    const char* what;
    void (RunTest::*setup)();
    bool optionalWanted;  // themes and summaries
    CaptureResult result;
    // Step strings as RecordingReporter records them, compared in order.
    std::vector<std::string> steps;
    std::vector<std::string> errors;
    // Whether the path exists after Run, which also holds when an older file was left there.
    bool written;
};

const RunCase kRunCases[] = {
    {"everything", &RunTest::Everything, true, CaptureResult::kDone,
     {"start time offset", "start titles", "start themes", "start channel names", "start summaries",
      "start saving"},
     {},
     true},
    {"optional steps not wanted", &RunTest::Everything, false, CaptureResult::kDone,
     {"start time offset", "start titles", "start channel names", "start saving"},
     {},
     true},
    {"no time offset", &RunTest::NoTot, true, CaptureResult::kFailed,
     {"start time offset", "fail time offset"},
     {"Error while reading Time Offset Table"},
     false},
    {"no themes", &RunTest::NoThemes, true, CaptureResult::kPartial,
     {"start time offset", "start titles", "start themes", "fail themes", "start channel names",
      "start summaries", "start saving"},
     {"Error while reading themes"},
     true},
    {"no channel names", &RunTest::NoChannels, true, CaptureResult::kFailed,
     {"start time offset", "start titles", "start themes", "start channel names", "fail channel names"},
     {"Error while reading channels names"},
     false},
    {"no summaries", &RunTest::NoSummaries, true, CaptureResult::kPartial,
     {"start time offset", "start titles", "start themes", "start channel names", "start summaries",
      "fail summaries", "start saving"},
     {"Error reading summaries"},
     true},
    {"titles lost in every turn", &RunTest::TitlesAlwaysLoseSections, true, CaptureResult::kSectionsLost,
     {"start time offset", "start titles", "fail titles lost"},
     {},
     false},
    {"nothing captured over a guide", &RunTest::OnlyEndedEventsOverAGuide, true, CaptureResult::kNothingCaptured,
     {"start time offset", "start titles", "start themes", "start channel names", "start summaries",
      "start saving", "nothing captured", "fail saving"},
     {},
     true},
    {"clock beyond the bound", &RunTest::ClockTwoHoursOut, true, CaptureResult::kClockRefused,
     {"start time offset"},
     {},
     false},
};

// Joins the fixture's setup members with one RunCase parameter per test.
class RunCases : public RunTest, public ::testing::WithParamInterface<RunCase> {};

}  // namespace

TEST_P(RunCases, ResultStepsErrorsAndFile)
{
    const RunCase& c = GetParam();
    SCOPED_TRACE(c.what);
    (this->*c.setup)();
    RecordingReporter reporter;
    // The reporter marks themes and summaries unwanted; the matching row shows Run then skips them
    // entirely, with no start or fail step.
    if (!c.optionalWanted)
        reporter.unwanted = {CaptureStep::kThemes, CaptureStep::kSummaries};
    EpgCapture capture(reporter);
    capture.SetDevicePath("/dev/dvb/card0/demux0");
    // The bound only the ClockTwoHoursOut row exceeds.
    capture.SetMaxClockCorrection(3600);
    EXPECT_EQ(capture.Run(kEpg), c.result);
    EXPECT_EQ(reporter.steps, c.steps);
    EXPECT_EQ(reporter.errors, c.errors);
    EXPECT_EQ(root.exists(kEpg), c.written);
}

INSTANTIATE_TEST_SUITE_P(Capture, RunCases, ::testing::ValuesIn(kRunCases));

// What the steps found is told as they go, and the writer's channel passes.
TEST_F(RunTest, ProgressOfAWholeCapture)
{
    AddAll();
    RecordingReporter reporter;
    EpgCapture capture(reporter);
    capture.SetDevicePath("/dev/dvb/card0/demux0");
    ASSERT_EQ(capture.Run(kEpg), CaptureResult::kDone);
    EXPECT_EQ(reporter.clockCorrections, std::vector<int>{0});
    // Channel indexes the writer passed through, one for each of the two channels AddChannels puts
    // in the table.
    EXPECT_EQ(reporter.channelsWritten, (std::vector<int>{0, 1}));

    std::vector<int> titles, summaries;
    // Each progress report is a step with its counts; counts that do not belong to that step are
    // -1.
    for (const auto& p : reporter.progress) {
        if (p.first == CaptureStep::kTitles) {
            titles.push_back(p.second.events);
            EXPECT_EQ(p.second.summaries, -1);
        } else {
            ASSERT_EQ(p.first, CaptureStep::kSummaries);
            summaries.push_back(p.second.summaries);
            EXPECT_EQ(p.second.events, -1);
        }
        EXPECT_EQ(p.second.services, -1);
        EXPECT_EQ(p.second.sectionsExpected, -1);
    }
    // One report after each title read, counting up to the five titles AddAll broadcasts.
    EXPECT_EQ(titles, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(summaries, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(reporter.errors.empty());
    EXPECT_TRUE(reporter.rereads.empty());
}
