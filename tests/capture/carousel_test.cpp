// The title and summary carousels: one turn, and what the broadcast can do
// to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "capture/epgcapture.h"
#include "tests/capture/capture_fixture.h"

namespace {

// Keeps one EpgCapture for the whole test, so a test that calls Run twice reads both times through
// the same capture; the title list does not carry over, as the second run of
// FailedReadsInATitleTurn ends with one title.
class Carousel : public CaptureTest {
protected:
    // Runs one read of a fresh (or the kept) capture: its result, and what
    // it reported in seen.
    CaptureResult Run(Reported& seen, CaptureResult (EpgCapture::*read)())
    {
        // Built on the first Run only.
        if (!reader) {
            reader.reset(new EpgCapture(reporter));
            reader->SetDevicePath("/dev/dvb/card0/demux0");
            // Day base and offsets are set by hand, so decoding needs no TOT: currentOffset 3600
            // before kChange, nextOffset 7200 after it, so the replay at kReplayLocal, past
            // kChange, comes out 7200 seconds earlier.
            reader->capture().dayBase = kDayBase;
            reader->capture().dayBaseWeekday = kDayBaseWeekday;
            reader->capture().offsets.currentOffset = 3600;
            reader->capture().offsets.nextOffset = 7200;
            reader->capture().offsets.timeOfChange = static_cast<int32_t>(kChange);
        }
        // Cleared first so that seen holds only what this read reported, not the previous Run's.
        reporter.Clear();
        // The pointer to member lets one helper drive either GetTitles or GetSummaries.
        CaptureResult result = (reader.get()->*read)();
        seen = reporter.seen();
        return result;
    }
    const CaptureData& cap() const { return reader->capture(); }
    void TearDown() override
    {
        // Destroyed before the base TearDown, which expects DemuxOpenHandles() to be 0 once the
        // capture is gone.
        reader.reset();
        CaptureTest::TearDown();
    }

    void Title(const sect::Title& t) { fake.AddSection(kTitlePid, sect::TitleSection(t)); }
    void Marker(uint8_t dayHour) { fake.AddSection(kTitlePid, sect::MarkerSection(dayHour)); }
    // Queues a bare read result (0, -1 or kDemuxLostSections) at this point of the title stream,
    // in place of a section.
    void TitleRead(int result) { fake.AddReadResult(kTitlePid, kTitleTableId, result); }
    void Summary(uint32_t id, const std::string& text)
    {
        fake.AddSection(kSummaryPid, sect::SummarySection(id, {}, text));
    }
    void SummaryRead(int result) { fake.AddReadResult(kSummaryPid, kSummaryTableId, result); }

    RecordingReporter reporter;
    std::unique_ptr<EpgCapture> reader;
};

// Counts the filled hour slots over all days; -1 marks a slot no marker reached.
int Markers(const CaptureData& c)
{
    int n = 0;
    for (const auto& day : c.hourMarkers)
        for (int e : day)
            n += e != -1;
    return n;
}

}  // namespace

TEST_F(Carousel, OneTitleTurn)
{
    // Comes before any marker, so it is outside the turn and never stored.
    Title(TitleOn(1, kSun12, "Before the first marker", 1));
    AddTitles();
    Title(TitleOn(1, kSun12, "After the turn", 2));
    Reported run;
    ASSERT_EQ(Run(run, &EpgCapture::GetTitles), CaptureResult::kDone);
    EXPECT_TRUE(run.errors.empty());
    // The five titles of AddTitles, in the order read; neither title outside the turn.
    ASSERT_EQ(cap().titleCount(), 5);
    // The name comes back padded with spaces to a fixed width.
    EXPECT_STREQ(cap().titles[0].title, "News                   ");
    // Channel id 2 gives index 1; the replay channel in OneSummaryTurn maps the same way.
    EXPECT_EQ(cap().titles[0].channelIndex, 1);
    // kSun12 is day 0 at 12:00, counted from the Saturday kDayBase: 1709938800 + 86400 + 12 * 3600
    // = 1710068400.
    EXPECT_EQ(cap().titles[0].start, 1710068400);
    EXPECT_EQ(cap().titles[0].programId, 101u);
    // titles[3] is Night, added with a summary flag of 0.
    EXPECT_EQ(cap().titles[3].summaryFlag, 0);
    // Running's 120 minutes, kept in seconds.
    EXPECT_EQ(cap().titles[4].duration, 7200);
    EXPECT_EQ(cap().hourMarkers[0][9], 0);  // the first marker, decoded once
    // A marker holds the number of titles read before it: three titles came between the two
    // markers.
    EXPECT_EQ(cap().hourMarkers[1][3], 3);
    EXPECT_EQ(Markers(cap()), 2);
    // The title after the repeated marker is still queued, so nothing beyond the repeat was read.
    EXPECT_EQ(fake.Pending(kTitlePid, kTitleTableId), 1u);  // the turn ended at the repeat
}

TEST_F(Carousel, WrongSizeSectionsAreShownAndSkipped)
{
    Marker(kSun09);
    // 45 bytes is no title's size: it is reported with its size and passed over, and the turn goes
    // on.
    fake.AddSection(kTitlePid, Bytes(45, 0x90));
    Title(TitleOn(1, kSun12, "Kept", 1));
    Marker(kSun09);
    Reported run;
    ASSERT_EQ(Run(run, &EpgCapture::GetTitles), CaptureResult::kDone);
    EXPECT_EQ(run.errors, std::vector<std::string>{"Warning, wrong size table : \n45"});
    EXPECT_EQ(cap().titleCount(), 1);
}

TEST_F(Carousel, AnEmptyReadEndsTheTurn)
{
    Marker(kSun09);
    Title(TitleOn(1, kSun12, "One", 1));
    // A read of 0 bytes is reported like a wrong size, but it ends the turn, still with kDone.
    TitleRead(0);
    Title(TitleOn(1, kSun12, "Not read", 2));
    Reported run;
    ASSERT_EQ(Run(run, &EpgCapture::GetTitles), CaptureResult::kDone);
    EXPECT_EQ(run.errors, std::vector<std::string>{"Warning, wrong size table : \n0"});
    EXPECT_EQ(cap().titleCount(), 1);
}

TEST_F(Carousel, NoMarkerBeforeAFailedRead)
{
    // The stream runs dry before any marker, so the read fails.
    Title(TitleOn(1, kSun12, "No marker", 1));
    Reported run;
    EXPECT_EQ(Run(run, &EpgCapture::GetTitles), CaptureResult::kFailed);
    EXPECT_EQ(run.errors, std::vector<std::string>{"Not on EPG Channel!"});
}

TEST_F(Carousel, ATitleStreamWithoutMarkersEnds)
{
    Title(TitleOn(1, kSun12, "Only titles", 1));
    // Looping titles that never bring a marker still end the read.
    fake.SetLoop(kTitlePid, kTitleTableId, true);
    Reported run;
    EXPECT_EQ(Run(run, &EpgCapture::GetTitles), CaptureResult::kFailed);
    EXPECT_EQ(run.errors, std::vector<std::string>{"Not on EPG Channel!"});
}

// A short dropout is waited out; a long one ends the read as a failure.
TEST_F(Carousel, FailedReadsInATitleTurn)
{
    Marker(kSun09);
    Title(TitleOn(1, kSun12, "Before", 1));
    // One failure short of kMaxFailedReads: each is reported as a wrong-size warning and the turn
    // goes on.
    for (int i = 0; i < kMaxFailedReads - 1; ++i)
        TitleRead(-1);
    Title(TitleOn(1, kSun12, "After", 2));
    Marker(kSun09);
    Reported run;
    ASSERT_EQ(Run(run, &EpgCapture::GetTitles), CaptureResult::kDone);
    EXPECT_EQ(cap().titleCount(), 2);
    EXPECT_EQ(run.errors.size(), static_cast<size_t>(kMaxFailedReads - 1));
    EXPECT_EQ(run.errors[0], "Warning, wrong size table : \n-1");

    Marker(kSun09);
    Title(TitleOn(1, kSun12, "Before", 1));
    for (int i = 0; i < kMaxFailedReads; ++i)
        TitleRead(-1);
    Title(TitleOn(1, kSun12, "Never reached", 2));
    Reported lost;
    // kMaxFailedReads failures in a row give their warnings plus one loss message, kMaxFailedReads
    // + 1 errors in all.
    EXPECT_EQ(Run(lost, &EpgCapture::GetTitles), CaptureResult::kFailed);
    auto errors = lost.errors;
    ASSERT_EQ(errors.size(), static_cast<size_t>(kMaxFailedReads + 1));
    EXPECT_EQ(errors.back(), "Lost the EPG stream while reading titles");
    EXPECT_EQ(cap().titleCount(), 1);
}

TEST_F(Carousel, ATitleTurnThatNeverComesRoundEnds)
{
    Marker(kSun09);  // seen once only
    Marker(kSun12);
    Title(TitleOn(1, kSun12, "Again and again", 1));
    // The loop never repeats kSun09, so the turn has no end; the read stops at kMaxTitles and
    // within kMaxTurnSections + 2 reads.
    fake.SetLoop(kTitlePid, kTitleTableId, true, 1);
    Reported run;
    EXPECT_EQ(Run(run, &EpgCapture::GetTitles), CaptureResult::kFailed);
    EXPECT_EQ(run.errors, std::vector<std::string>{"The titles carousel did not come round"});
    EXPECT_EQ(cap().titleCount(), kMaxTitles);  // bounded too
    EXPECT_LE(fake.reads, kMaxTurnSections + 2);
}

TEST_F(Carousel, TitlesBeyondTheListAndMarkersBeyondTheWeekAreDropped)
{
    Marker(kSun09);
    for (int i = 0; i < kMaxTitles + 10; ++i)
        Title(TitleOn(1 + i % 3, kSun12, "T", static_cast<uint32_t>(i)));
    for (uint8_t coded = 28; coded <= 31; ++coded)
        Marker(static_cast<uint8_t>(0x40 | coded));
    Marker(kSun09);
    Reported run;
    ASSERT_EQ(Run(run, &EpgCapture::GetTitles), CaptureResult::kDone);
    // The first kMaxTitles titles are kept and the last 10 dropped, so the last kept id is
    // kMaxTitles - 1.
    EXPECT_EQ(cap().titleCount(), kMaxTitles);
    EXPECT_EQ(cap().titles[kMaxTitles - 1].programId, static_cast<uint32_t>(kMaxTitles - 1));
    // Only the opening kSun09 is stored; none of the four markers built from 28 to 31 lands in the
    // table.
    EXPECT_EQ(Markers(cap()), 1);
}

TEST_F(Carousel, OneSummaryTurn)
{
    // A failed read before the first summary is not reported.
    SummaryRead(-1);  // passed over while waiting for the first
    // An 11-byte section is skipped without a report.
    fake.AddSection(kSummaryPid, Bytes(11, 0x90));
    AddSummaries();
    Summary(999, "After the turn");
    Reported run;
    ASSERT_EQ(Run(run, &EpgCapture::GetSummaries), CaptureResult::kDone);
    EXPECT_TRUE(run.errors.empty());
    // 101, 102 and 104: the repeat of 101 ends the turn, and 104 is stored though its title's flag
    // is 0.
    ASSERT_EQ(cap().summaryCount, 3);
    EXPECT_EQ(cap().summaries[0]->programId, 102u);
    // The newline in the text becomes a space.
    EXPECT_STREQ(cap().summaries[0]->text.get(), "A film in two lines");
    EXPECT_EQ(cap().summaries[0]->replayCount, 1);
    // The replay falls after kChange, so nextOffset applies: kReplayLocal - 7200.
    EXPECT_EQ(cap().summaries[0]->replayTime[0], kReplayLocal - 7200);
    EXPECT_EQ(cap().summaries[0]->replayChannel[0], 1);
    // The summary that opened the turn is stored after the others.
    EXPECT_EQ(cap().summaries[2]->programId, 101u);  // the first, stored at the end
    EXPECT_EQ(fake.Pending(kSummaryPid, kSummaryTableId), 1u);
}

TEST_F(Carousel, OtherSectionsInASummaryTurnAreSkipped)
{
    Summary(1, "First");
    Bytes notSummary = sect::SummarySection(5, {}, "Not one");
    // Clearing byte 8 makes the section no summary, so it is skipped along with the short one.
    notSummary[8] = 0x00;
    fake.AddSection(kSummaryPid, notSummary);
    fake.AddSection(kSummaryPid, Bytes(11, 0x90));
    Summary(2, "Second");
    Summary(1, "First");
    Reported run;
    ASSERT_EQ(Run(run, &EpgCapture::GetSummaries), CaptureResult::kDone);
    ASSERT_EQ(cap().summaryCount, 2);
    EXPECT_EQ(cap().summaries[0]->programId, 2u);
}

TEST_F(Carousel, FailedReadsInASummaryTurn)
{
    Summary(1, "First");
    Summary(2, "Second");
    for (int i = 0; i < kMaxFailedReads - 1; ++i)
        SummaryRead(i % 2 ? 0 : -1);
    Summary(3, "Third");
    Summary(1, "First");
    Reported run;
    ASSERT_EQ(Run(run, &EpgCapture::GetSummaries), CaptureResult::kDone);
    // Alternating 0 and -1 reads inside the turn, one short of kMaxFailedReads, are waited out
    // and, unlike in a title turn, not reported.
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(cap().summaryCount, 3);

    Summary(1, "First");
    Summary(2, "Second");
    for (int i = 0; i < kMaxFailedReads; ++i)
        SummaryRead(-1);
    Summary(3, "Never reached");
    Reported lost;
    // kMaxFailedReads failures end the read with a single error, and the summary already stored is
    // kept.
    EXPECT_EQ(Run(lost, &EpgCapture::GetSummaries), CaptureResult::kFailed);
    EXPECT_EQ(lost.errors, std::vector<std::string>{"Error reading summaries"});
    EXPECT_EQ(cap().summaryCount, 1);  // what was read stays
}

TEST_F(Carousel, NoFirstSummaryEver)
{
    // Time-outs without a summary: the transponder carries none, and a
    // summary coming later is not waited for.
    for (int i = 0; i < kMaxFailedReadsBeforeFirstSummary; ++i)
        SummaryRead(-1);
    // Queued behind kMaxFailedReadsBeforeFirstSummary time-outs, so never read: both stay pending.
    Summary(1, "Too late");
    Summary(1, "Too late");
    Reported run;
    EXPECT_EQ(Run(run, &EpgCapture::GetSummaries), CaptureResult::kFailed);
    EXPECT_EQ(run.errors, std::vector<std::string>{"Error reading summaries"});
    EXPECT_EQ(cap().summaryCount, 0);
    EXPECT_EQ(fake.Pending(kSummaryPid, kSummaryTableId), 2u);
}

TEST_F(Carousel, SectionsThatAreNeverASummary)
{
    fake.AddSection(kSummaryPid, Bytes(30, 0x90));  // never a summary
    // The looped section keeps the stream from running dry; the read still gives up.
    fake.SetLoop(kSummaryPid, kSummaryTableId, true, kMaxFailedReads);
    Reported other;
    EXPECT_EQ(Run(other, &EpgCapture::GetSummaries), CaptureResult::kFailed);
    EXPECT_EQ(other.errors, std::vector<std::string>{"Error reading summaries"});
    EXPECT_EQ(cap().summaryCount, 0);
}

TEST_F(Carousel, ASummaryTurnThatNeverComesRoundEnds)
{
    Summary(1, "Gone from the carousel");
    Summary(2, "Again");
    Summary(3, "And again");
    // Summary 1 never returns, so nothing closes the turn and the count stops at kMaxSummaries.
    fake.SetLoop(kSummaryPid, kSummaryTableId, true, 1);
    Reported run;
    EXPECT_EQ(Run(run, &EpgCapture::GetSummaries), CaptureResult::kFailed);
    EXPECT_EQ(run.errors, std::vector<std::string>{"The summaries carousel did not come round"});
    EXPECT_EQ(cap().summaryCount, kMaxSummaries);
    // As in OneSummaryTurn, the opening summary 1 is not first.
    EXPECT_EQ(cap().summaries[0]->programId, 2u);
}

// Reads that say sections were lost: the turn does not count and is read
// again from the next marker, up to kMaxTurnRereads times; no box for the
// loss itself.
TEST_F(Carousel, ATitleTurnThatLostSectionsIsReadAgainFromTheNextMarker)
{
    Marker(kSun09);
    Title(TitleOn(1, kSun12, "Dropped with its turn", 1));
    // The loss drops the turn read so far, both titles included, without an error box.
    TitleRead(kDemuxLostSections);
    Title(TitleOn(1, kSun12, "Also dropped", 2));
    Marker(kSun10);  // the turn begins again here
    Title(TitleOn(1, kSun12, "A", 3));
    Marker(kSun09);
    Title(TitleOn(1, kSun12, "B", 4));
    Marker(kSun10);  // and ends here
    Title(TitleOn(1, kSun12, "Not read", 5));
    Reported run;
    ASSERT_EQ(Run(run, &EpgCapture::GetTitles), CaptureResult::kDone);
    EXPECT_TRUE(run.errors.empty());
    // Only A and B, from the turn that kSun10 opened and its repeat closed.
    ASSERT_EQ(cap().titleCount(), 2);
    EXPECT_EQ(cap().titles[0].programId, 3u);
    EXPECT_EQ(cap().titles[1].programId, 4u);
    // Marker values restart with the new turn: kSun10 at 0, kSun09 after title A at 1.
    EXPECT_EQ(cap().hourMarkers[0][10], 0);
    EXPECT_EQ(cap().hourMarkers[0][9], 1);
    EXPECT_EQ(Markers(cap()), 2);
    EXPECT_EQ(fake.Pending(kTitlePid, kTitleTableId), 1u);
}

// A repetition of the first marker after a loss does not end the turn: it
// begins a new one.
TEST_F(Carousel, ALossJustBeforeTheEndOfATitleTurn)
{
    Marker(kSun09);
    Title(TitleOn(1, kSun12, "One", 1));
    TitleRead(kDemuxLostSections);
    // After the loss this kSun09 opens a new turn instead of closing the old one; that turn ends
    // at the next kSun09, leaving nothing queued.
    Marker(kSun09);
    Title(TitleOn(1, kSun12, "One", 1));
    Marker(kSun09);
    Reported run;
    ASSERT_EQ(Run(run, &EpgCapture::GetTitles), CaptureResult::kDone);
    EXPECT_EQ(cap().titleCount(), 1);
    EXPECT_EQ(fake.Pending(kTitlePid, kTitleTableId), 0u);
}

TEST_F(Carousel, TitlesThatLoseSectionsInEveryTurnFail)
{
    Marker(kSun09);
    Title(TitleOn(1, kSun12, "One", 1));
    TitleRead(kDemuxLostSections);
    Title(TitleOn(1, kSun12, "Two", 2));
    fake.SetLoop(kTitlePid, kTitleTableId, true);
    Reported run;
    // Every turn loses sections: after kMaxTurnRereads rereads, each reported as a reread rather
    // than an error, the read ends with kSectionsLost.
    EXPECT_EQ(Run(run, &EpgCapture::GetTitles), CaptureResult::kSectionsLost);
    EXPECT_TRUE(run.errors.empty());  // the driver tells
    std::vector<std::pair<CaptureStep, int>> rereads;
    for (int i = 1; i <= kMaxTurnRereads; ++i)
        rereads.emplace_back(CaptureStep::kTitles, i);
    EXPECT_EQ(run.rereads, rereads);
    // The first turn and kMaxTurnRereads more, each 4 reads, then the marker
    // that would begin one more.
    EXPECT_EQ(fake.reads, 4 * (1 + kMaxTurnRereads) + 1);
}

// A demux that only ever reports lost sections, before the first marker
// or summary and within a turn: every read ends within its bounds.
TEST_F(Carousel, ADemuxThatOnlyLosesSectionsEnds)
{
    // Losses only and never a marker: titles fail as if the EPG were absent.
    TitleRead(kDemuxLostSections);
    fake.SetLoop(kTitlePid, kTitleTableId, true);
    Reported titles;
    EXPECT_EQ(Run(titles, &EpgCapture::GetTitles), CaptureResult::kFailed);
    EXPECT_EQ(titles.errors, std::vector<std::string>{"Not on EPG Channel!"});

    Summary(1, "First");
    SummaryRead(kDemuxLostSections);
    // After the first summary the stream only loses sections, so the turn never closes; both reads
    // together stay within 2 * (kMaxTurnSections + 2) reads.
    fake.SetLoop(kSummaryPid, kSummaryTableId, true, 1);
    Reported summaries;
    EXPECT_EQ(Run(summaries, &EpgCapture::GetSummaries), CaptureResult::kFailed);
    EXPECT_EQ(summaries.errors, std::vector<std::string>{"The summaries carousel did not come round"});
    EXPECT_LE(fake.reads, 2 * (kMaxTurnSections + 2));
}

TEST_F(Carousel, ASummaryTurnThatLostSectionsIsReadAgainFromTheEndMark)
{
    Summary(1, "First");  // the end mark
    Summary(2, "Dropped with its turn");
    SummaryRead(kDemuxLostSections);
    Summary(1, "First");  // ends the broken turn; a new one begins
    Summary(2, "Second");
    SummaryRead(-1);      // a failed read is no loss
    Summary(3, "Third");
    Summary(1, "First");
    Reported run;
    ASSERT_EQ(Run(run, &EpgCapture::GetSummaries), CaptureResult::kDone);
    EXPECT_TRUE(run.errors.empty());
    // Summaries 2, 3 and 1 of the clean turn; the one dropped with the broken turn counts no more.
    ASSERT_EQ(cap().summaryCount, 3);
    EXPECT_EQ(cap().summaries[0]->programId, 2u);
    EXPECT_EQ(cap().summaries[2]->programId, 1u);
}

// No clean turn within the bound: the summaries of the last turn stay, as
// after a failed read.
TEST_F(Carousel, SummariesThatLoseSectionsInEveryTurnKeepTheLastTurn)
{
    Summary(1, "First");
    Summary(2, "Second");
    // Every turn loses sections; after kMaxTurnRereads rereads the read ends with kSectionsLost
    // and one error box, keeping summaries 2, 3 and 1 of the last turn.
    SummaryRead(kDemuxLostSections);
    Summary(3, "Third");
    fake.SetLoop(kSummaryPid, kSummaryTableId, true);
    Reported run;
    EXPECT_EQ(Run(run, &EpgCapture::GetSummaries), CaptureResult::kSectionsLost);
    EXPECT_EQ(run.errors, std::vector<std::string>{"Error reading summaries"});
    EXPECT_EQ(run.rereads.size(), static_cast<size_t>(kMaxTurnRereads));
    ASSERT_EQ(cap().summaryCount, 3);
    EXPECT_EQ(cap().summaries[0]->programId, 2u);
    EXPECT_EQ(cap().summaries[1]->programId, 3u);
    EXPECT_EQ(cap().summaries[2]->programId, 1u);
    EXPECT_EQ(fake.reads, 4 * (1 + kMaxTurnRereads) + 1);
}
