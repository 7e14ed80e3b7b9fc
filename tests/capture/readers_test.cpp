// The download window's table reads, one at a time, on the fake demux.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "capture/epgcapture.h"
#include "capture/transponder_time.h"
#include "tests/capture/capture_fixture.h"

namespace {

class Readers : public CaptureTest {
protected:
    // Runs one read of a fresh (or the kept) capture: its result, and what
    // it reported in seen.
    CaptureResult Call(Reported& seen, CaptureResult (EpgCapture::*read)())
    {
        if (!reader) {
            reader.reset(new EpgCapture(reporter));
            reader->SetDevicePath("/dev/dvb/card0/demux0");
        }
        reporter.Clear();
        CaptureResult result = (reader.get()->*read)();
        seen = reporter.seen();
        return result;
    }
    const CaptureData& cap() const { return reader->capture(); }

    void TearDown() override
    {
        reader.reset();
        CaptureTest::TearDown();
    }

    RecordingReporter reporter;
    std::unique_ptr<EpgCapture> reader;
};

}  // namespace

TEST_F(Readers, TimeOffsetAndDayBase)
{
    AddTot(kNow + 3600);  // the box clock is an hour behind the broadcast
    Reported run;
    ASSERT_EQ(Call(run, &EpgCapture::GetTimeOffset), CaptureResult::kDone);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(cap().offsets.currentOffset, 3600 + 3600);
    EXPECT_EQ(cap().offsets.nextOffset, 7200 + 3600);
    EXPECT_EQ(cap().offsets.timeOfChange, kChange);  // as broadcast
    EXPECT_EQ(run.clockCorrections, std::vector<int>{3600});
    // Yesterday in provider time (offset 7200 now) began at 2024-03-09 00:00.
    EXPECT_EQ(cap().dayBaseWeekday, kDayBaseWeekday);
    EXPECT_EQ(cap().dayBase, 1709942400 - 7200);

    long t = 1000;
    reader->UTC2ProviderLocalTime(&t);
    EXPECT_EQ(t, 1000 + 7200);
    reader->ProviderLocalTime2UTC(&t);
    EXPECT_EQ(t, 1000);
}

TEST_F(Readers, DayBaseJustAfterProviderMidnight)
{
    // 23:30 UTC on Saturday is 00:30 on Sunday for the provider: yesterday
    // is Saturday, which began at Friday 23:00 UTC.
    root.setClock(1710027000);  // 2024-03-09 23:30 UTC
    AddTot(1710027000);
    Reported run;
    ASSERT_EQ(Call(run, &EpgCapture::GetTimeOffset), CaptureResult::kDone);
    EXPECT_EQ(cap().dayBaseWeekday, 6);
    EXPECT_EQ(cap().dayBase, 1709942400 - 3600);
}

TEST_F(Readers, TimeOffsetFailures)
{
    struct Case {
        const char* what;
        bool failOpen;
        bool section;
        bool usable;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"device missing", true, true, true, {"Cannot open DEMUX DEVICE"}},
        {"no section", false, false, true, {"Error while reading Time Offset Table"}},
        {"no usable country", false, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDemux local;
        local.Install();
        local.failOpen = c.failOpen;
        sect::Lto e = Italy();
        if (!c.usable)
            e.country = "GBR";
        if (c.section)
            local.AddSection(kTotPid, sect::Tot(kNow, sect::LtoDescriptor({e})));
        reader.reset();
        Reported run;
        EXPECT_EQ(Call(run, &EpgCapture::GetTimeOffset), CaptureResult::kFailed);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(DemuxOpenHandles(), 0);
    }
}

// A refused filter does not end the process: the reader fails like a failed
// open, after the box, with its handle closed.
TEST_F(Readers, RefusedFilterFailsTheReader)
{
    struct Case {
        const char* what;
        CaptureResult (EpgCapture::*read)();
    };
    const Case cases[] = {
        {"ParseTOT", &EpgCapture::ParseTOT},           {"GetChannelNames", &EpgCapture::GetChannelNames},
        {"GetThemes", &EpgCapture::GetThemes},         {"GetTitles", &EpgCapture::GetTitles},
        {"GetSummaries", &EpgCapture::GetSummaries},
    };
    AddAll();
    fake.failSetFilter = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int closes = fake.closes;
        Reported run;
        EXPECT_EQ(Call(run, c.read), CaptureResult::kFailed);
        EXPECT_EQ(run.errors, std::vector<std::string>{"DMX SET FILTER:"});
        EXPECT_EQ(fake.closes, closes + 1);
        EXPECT_EQ(DemuxOpenHandles(), 0);
    }
    EXPECT_EQ(fake.reads, 0);
}

TEST_F(Readers, OpenFailureTexts)
{
    struct Case {
        CaptureResult (EpgCapture::*read)();
        const char* text;
    };
    const Case cases[] = {
        {&EpgCapture::GetChannelNames, "DEMUX DEVICE : "},
        {&EpgCapture::GetThemes, "DEMUX DEVICE "},
        {&EpgCapture::GetTitles, "DEMUX DEVICE "},
        {&EpgCapture::GetSummaries, "DEMUX DEVICE "},
    };
    fake.failOpen = true;
    for (const Case& c : cases) {
        Reported run;
        EXPECT_EQ(Call(run, c.read), CaptureResult::kFailed) << c.text;
        EXPECT_EQ(run.errors, std::vector<std::string>{c.text});
    }
}

TEST_F(Readers, ChannelNamesAndTheirOverflow)
{
    AddChannels();
    std::vector<sect::Channel> many;
    for (int i = 0; i < 150; ++i)
        many.push_back({static_cast<unsigned>(i), "X"});
    fake.AddSection(kMhwTablePid, sect::ChannelSection(many, 0));
    fake.AddSection(kMhwTablePid, Bytes{0x91, 0x00, 0x00});  // shorter than the header

    Reported first;
    ASSERT_EQ(Call(first, &EpgCapture::GetChannelNames), CaptureResult::kDone);
    EXPECT_EQ(cap().channelCount, 2);
    EXPECT_STREQ(cap().channels[1].name, "Due Canale");
    EXPECT_STREQ(cap().channels[1].id, "302");

    Reported over;
    EXPECT_EQ(Call(over, &EpgCapture::GetChannelNames), CaptureResult::kFailed);
    EXPECT_EQ(over.errors, std::vector<std::string>{"Channels Table overflow (names needed)\n150"});
    EXPECT_EQ(cap().channelCount, 0);  // never more than the slots
    EXPECT_STREQ(cap().channels[1].name, "Due Canale");

    Reported tiny;
    EXPECT_EQ(Call(tiny, &EpgCapture::GetChannelNames), CaptureResult::kFailed);
    EXPECT_EQ(tiny.errors, std::vector<std::string>{"Channels Table overflow (names needed)\n195225786"});

    Reported none;
    EXPECT_EQ(Call(none, &EpgCapture::GetChannelNames), CaptureResult::kFailed);
    EXPECT_EQ(none.errors, std::vector<std::string>{"Error while reading channels names"});
}

TEST_F(Readers, ThemesKeepSlotsALaterSectionDoesNotReach)
{
    fake.AddSection(kMhwTablePid, sect::ThemeSection({0, 2}, {"A", "B", "C", "D"}));
    fake.AddSection(kMhwTablePid, sect::ThemeSection({0}, {"Z"}));
    Reported run;
    ASSERT_EQ(Call(run, &EpgCapture::GetThemes), CaptureResult::kDone);
    ASSERT_EQ(Call(run, &EpgCapture::GetThemes), CaptureResult::kDone);
    EXPECT_STREQ(cap().themes[0], "Z");
    EXPECT_STREQ(cap().themes[1], "B");
    EXPECT_STREQ(cap().themes[16], "C");
    EXPECT_STREQ(cap().themes[17], "D");
    Reported none;
    EXPECT_EQ(Call(none, &EpgCapture::GetThemes), CaptureResult::kFailed);
    EXPECT_EQ(none.errors, std::vector<std::string>{"Error while reading themes"});
}

TEST_F(Readers, TransponderTime)
{
    long change = 0;
    int current = 0, next = 0;
    RecordingReporter run;

    AddTot(kNow + 3600);  // box an hour behind
    run.Clear();
    EXPECT_EQ(GetTransponderTime(&change, &current, &next, run), kNow + 3600 + 3600);
    EXPECT_EQ(change, kChange);
    EXPECT_EQ(current, 7200);
    EXPECT_EQ(next, 10800);

    // Another tag first, then the offsets: still found.
    Bytes other = sect::Descriptor(0x4A, Bytes(5, 0));
    Bytes lto = sect::LtoDescriptor({Italy()});
    other.insert(other.end(), lto.begin(), lto.end());
    fake.AddSection(kTotPid, sect::Tot(kNow, other));
    change = 0;
    run.Clear();
    EXPECT_EQ(GetTransponderTime(&change, &current, &next, run), kNow + 3600);
    EXPECT_EQ(change, kChange);

    // No usable entry: 0, outputs untouched.
    sect::Lto gbr = Italy();
    gbr.country = "GBR";
    fake.AddSection(kTotPid, sect::Tot(kNow, sect::LtoDescriptor({gbr})));
    change = 1;
    current = next = 2;
    run.Clear();
    EXPECT_EQ(GetTransponderTime(&change, &current, &next, run), 0);
    EXPECT_EQ(change, 1);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(next, 2);
    EXPECT_TRUE(run.errors.empty());

    // Sections lost before the TOT came (another table's, say): passed over.
    fake.AddReadResult(kTotPid, kTotTableId, kDemuxLostSections);
    AddTot();
    run.Clear();
    EXPECT_EQ(GetTransponderTime(&change, &current, &next, run), kNow + 3600);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(change, kChange);

    // Nothing more to read: outputs untouched.
    change = 1;
    run.Clear();
    EXPECT_EQ(GetTransponderTime(&change, &current, &next, run), -1);
    EXPECT_EQ(run.errors, std::vector<std::string>{"Error while reading Time Offset Table"});
    EXPECT_EQ(change, 1);
}

// A TOT with one byte damaged anywhere (the filter's own byte aside) is
// never decoded: it is passed over as lost sections and the next good one
// is read, by the capture and by the listing alike; damaged every time,
// the read fails and nothing is taken from it. On a box whose clock is in
// 1970 the offsets carry the whole correction, and the listing's time of
// the broadcast is the same.
TEST_F(Readers, DamagedTotIsReadAgainAndNeverDecoded)
{
    const Bytes good = sect::Tot(kNow + 3600, sect::LtoDescriptor({Italy()}));
    for (long clock : {kNow, kNow % 86400}) {
        root.setClock(clock);
        const int correction = static_cast<int>(kNow + 3600 - clock);
        for (size_t i = 1; i < good.size(); ++i) {
            SCOPED_TRACE("clock " + std::to_string(clock) + ", byte " + std::to_string(i));
            Bytes bad = good;
            bad[i] ^= 0x04;
            FakeDemux local;
            local.Install();
            local.AddSection(kTotPid, bad);
            local.AddSection(kTotPid, good);
            local.AddSection(kTotPid, bad);
            local.AddSection(kTotPid, good);
            reader.reset();
            Reported run;
            ASSERT_EQ(Call(run, &EpgCapture::GetTimeOffset), CaptureResult::kDone);
            EXPECT_EQ(cap().offsets.currentOffset, 3600 + correction);
            EXPECT_EQ(cap().offsets.nextOffset, 7200 + correction);
            EXPECT_EQ(cap().offsets.timeOfChange, kChange);
            EXPECT_TRUE(run.errors.empty());
            long change = 0;
            int current = 0, next = 0;
            RecordingReporter transponder;
            EXPECT_EQ(GetTransponderTime(&change, &current, &next, transponder), kNow + 3600 + 3600);
            EXPECT_EQ(current, 3600 + correction);
            EXPECT_EQ(change, kChange);
            EXPECT_TRUE(transponder.seen().errors.empty());

            const std::vector<std::string> lost = {"Error while reading Time Offset Table"};
            for (int n = 0; n <= kMaxLostReports; ++n)
                local.AddSection(kTotPid, bad);
            Reported failed;
            EXPECT_EQ(Call(failed, &EpgCapture::ParseTOT), CaptureResult::kFailed);
            EXPECT_EQ(failed.errors, lost);
            EXPECT_EQ(cap().offsets.currentOffset, 3600 + correction);
            for (int n = 0; n <= kMaxLostReports; ++n)
                local.AddSection(kTotPid, bad);
            change = 1;
            RecordingReporter again;
            EXPECT_EQ(GetTransponderTime(&change, &current, &next, again), -1);
            EXPECT_EQ(again.seen().errors, lost);
            EXPECT_EQ(change, 1);
        }
    }
}

TEST_F(Readers, TransponderTimeDeviceAndFilterFailures)
{
    long change = 0;
    int current = 0, next = 0;
    fake.failOpen = true;
    RecordingReporter run;
    run.Clear();
    EXPECT_EQ(GetTransponderTime(&change, &current, &next, run), -1);
    EXPECT_EQ(run.errors, std::vector<std::string>{"Cannot open DEMUX DEVICE for T. Time: /dev/dvb/card0/demux0"});

    // A refused filter is shown and the read goes on (the fake then has no
    // filter and fails the read).
    fake.failOpen = false;
    fake.failSetFilter = true;
    AddTot();
    run.Clear();
    EXPECT_EQ(GetTransponderTime(&change, &current, &next, run), -1);
    EXPECT_EQ(run.errors,
              (std::vector<std::string>{"DMX SET FILTER:", "Error while reading Time Offset Table"}));
    EXPECT_EQ(fake.reads, 1);
}

TEST_F(Readers, TransponderTimeWithoutADevice)
{
    // The real device layer (no fake): nothing at the path inside the box root.
    SetDemuxOpenerForTests(DemuxOpener());
    long change = 0;
    int current = 0, next = 0;
    RecordingReporter run;
    run.Clear();
    EXPECT_EQ(GetTransponderTime(&change, &current, &next, run), -1);
    EXPECT_EQ(run.errors, std::vector<std::string>{"Cannot open DEMUX DEVICE for T. Time: /dev/dvb/card0/demux0"});
}
