/*
 * Tests for the guide writer and the box's reader. The Writer fixture fills a CaptureData with
 * offsets, an hour marker, channels, titles and summaries. Write runs WriteEpgFile on a path under
 * the fixture's root, then keeps the reporter's messages and the channel progress. Expected files
 * are built from EpgLine, EpgEnd and EventLines rather than from writer output, so a change in the
 * writer's format shows as a mismatch. The reader tests feed writer output, or hand-made text,
 * back through EpgLineReader and NextEvent through in-memory FILE streams.
 */
#include "capture/epgwriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "epgfile/epgfile.h"
#include "epgfile/safesave.h"
#include "tests/capture/capture_fixture.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/guidetext.h"

namespace {

// The output path; tests read it back through root.read and root.path.
const char kEpg[] = "/hdd/epg.dat";

class Writer : public CaptureTest {
protected:
    // The offsets are 3600 s before kChange and 7200 s from it on. The single hourMarkers entry
    // lets the writer go ahead; RefusesWithoutMarkersOrName clears the markers to see it refuse.
    Writer() : cap(new CaptureData)
    {
        cap->offsets.currentOffset = 3600;
        cap->offsets.nextOffset = 7200;
        cap->offsets.timeOfChange = static_cast<int32_t>(kChange);
        cap->hourMarkers[0][9] = 0;
    }
    void TearDown() override
    {
        // Clears the failure injection that AFailedWriteKeepsThePreviousGuide sets, so it cannot
        // carry into a later test.
        SetEpgWriteFailureForTests(-1);
        CaptureTest::TearDown();
    }

    void Channel(const char* id, const char* name)
    {
        // A channel's index is the order of Channel calls: the first is 0. That index is what
        // AddTitle's channel argument refers to.
        ChannelSlot& s = cap->channels[cap->channelCount++];
        strcpy(s.id, id);
        strcpy(s.name, name);
    }
    TitleRecord& AddTitle(int channel, int32_t start, uint16_t duration, const char* text, uint32_t programId = 0,
                          int summary = 0)
    {
        // With summaryFlag 0, no D line is written even when a summary with the same programId
        // exists. In LinesOfAnEvent, id 51 has a summary but its flag is 0, so that summary never
        // appears.
        TitleRecord* t = cap->NewTitle();
        t->channelIndex = static_cast<uint8_t>(channel);
        t->start = start;
        t->duration = duration;
        strcpy(t->title, text);
        t->programId = programId;
        t->summaryFlag = static_cast<uint8_t>(summary);
        return *t;
    }
    SummaryRecord& AddSummary(uint32_t programId, const char* text)
    {
        // cap takes ownership through the unique_ptr. Summaries are kept in call order, and for a
        // repeated programId only the first is written (the second summary for 50 never appears).
        SummaryRecord* s = new SummaryRecord;
        s->programId = programId;
        s->text.reset(new char[strlen(text) + 1]);
        strcpy(s->text.get(), text);
        cap->summaries[cap->summaryCount++].reset(s);
        return *s;
    }

    // The writer's result; what it reported in seen, its channel passes in progress.
    int Write(Reported& seen, const char* name = kEpg)
    {
        // The reporter is local to each call, so seen and progress describe only this write.
        // progress lists the indices of channels passed, even those with no event written.
        RecordingReporter reporter;
        int r = WriteEpgFile(*cap, name, kNow, reporter);
        seen = reporter.seen();
        progress = reporter.channelsWritten;
        return r;
    }

    std::unique_ptr<CaptureData> cap;
    std::vector<int> progress;
};

// Expected texts are spelt line by line, independently of the writer.
const std::string kHeader = std::string(kEpgCurrentOffset) + "3600\n" + kEpgNextOffset + "7200\n" + kEpgTimeOfChange +
                            "1711846800\n";
const std::string kEventEnd = EpgEnd(kEpgTagEventEnd);
const std::string kChannelEnd = EpgEnd(kEpgTagChannelEnd);

// The E, T, X, S and L lines of an event.
std::string EventLines(const std::string& e, const std::string& title, long x, const std::string& theme, long minutes)
{
    // L is in whole minutes, cut down from the seconds: 5430 s gives 90 and 1799 s gives 29.
    return EpgLine(kEpgTagEvent, e) + EpgLine(kEpgTagTitle, title) + EpgLine(kEpgTagStart, x) +
           EpgLine(kEpgTagTheme, theme) + EpgLine(kEpgTagLength, minutes);
}

}  // namespace

// No markers gives -1 with no message and no file. An empty or null name gives a warning. A
// missing directory gives the open error with errno 2.
TEST_F(Writer, RefusesWithoutMarkersOrName)
{
    Reported run;
    cap->ClearMarkers();
    EXPECT_EQ(Write(run), -1);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_FALSE(root.exists(kEpg));

    cap->hourMarkers[6][23] = 0;
    EXPECT_EQ(Write(run, ""), -1);
    EXPECT_EQ(run.errors, std::vector<std::string>{"Warning! No filename specified!"});
    EXPECT_EQ(Write(run, nullptr), -1);
    EXPECT_EQ(run.errors, std::vector<std::string>{"Warning! No filename specified!"});

    EXPECT_EQ(Write(run, "/nowhere/epg.dat"), -1);
    EXPECT_EQ(run.errors, std::vector<std::string>{"Error! Cannot open output file, error:2"});
}

// A title is kept only if start + duration lies after now. The one ending exactly at now is
// dropped, so only the three header lines are left. progress still lists both channels.
TEST_F(Writer, HeaderOnlyWhenNothingIsLeft)
{
    Channel("1", "One");
    Channel("2", "Two");
    AddTitle(0, static_cast<int32_t>(kNow - 7200), 3600, "Ended");
    AddTitle(1, static_cast<int32_t>(kNow - 60), 60, "Ends right now");  // start + duration == now
    Reported run;
    ASSERT_EQ(Write(run), 0);
    EXPECT_EQ(root.read(kEpg), kHeader);
    EXPECT_EQ(progress, (std::vector<int>{0, 1}));

    cap->ClearTitles();
    ASSERT_EQ(Write(run), 0);
    EXPECT_EQ(root.read(kEpg), kHeader);
}

// kNow is 1710064800 here, so the start is 1710065400, and X is 1710069000 (start + 3600, before
// the change). Theme 200 has no name, so S is empty. Replay channel 120 has no channel slot, so
// its R line has no name and no flags.
TEST_F(Writer, LinesOfAnEvent)
{
    Channel("7", "Seven");
    Channel("8", "Eight");
    strcpy(cap->themes[3], "Sport");
    int32_t start = static_cast<int32_t>(kNow + 600);
    TitleRecord& a = AddTitle(0, start, 5430, "Match", 50, 1);
    a.themeId = 3;
    TitleRecord& b = AddTitle(0, start + 6000, 600, "Flag off", 51, 0);
    b.themeId = 200;  // no name
    AddSummary(50, "The first summary of 50");
    AddSummary(51, "Never written");
    AddSummary(50, "A second one for 50");
    SummaryRecord& s = *cap->summaries[0];
    s.replayCount = 3;
    s.replayChannel[0] = 1;
    s.replayTime[0] = 1712358000;  // 2024-04-05 23:00 UTC (TZ is UTC here)
    s.vo[0] = 1;
    s.lastReplay[0] = 1;
    s.replayChannel[1] = 0;
    s.replayTime[1] = 1710000000;  // 2024-03-09 16:00
    s.subtitles[1] = s.vm[1] = s.vo[1] = s.lastReplay[1] = 1;
    s.replayChannel[2] = 120;      // no slot for it
    s.replayTime[2] = 1710000000;

    Reported run;
    ASSERT_EQ(Write(run), 0);
    EXPECT_EQ(root.read(kEpg), kHeader + EpgLine(kEpgTagChannel, "7 Seven") +
                                   EventLines("0 1710065400 5430", "Match", 1710069000, "Sport", 90) +
                                   EpgLine(kEpgTagSummary, "The first summary of 50") +
                                   EpgLine(kEpgTagReplay, "Eight  5/04/2024 23:00 - VO - Ultima replica") +
                                   EpgLine(kEpgTagReplay, "Seven  9/03/2024 16:00 - VM - VO - ST - Ultima replica") +
                                   EpgLine(kEpgTagReplay, "  9/03/2024 16:00") + kEventEnd +
                                   EventLines("1 1710071400 600", "Flag off", 1710075000, "", 10) + kEventEnd +
                                   kChannelEnd);
}

// Matches ToProviderLocal: a start equal to timeOfChange already takes the next offset, 7200,
// while one second earlier takes 3600.
TEST_F(Writer, EventsAfterTheTimeOfChangeGetTheNextOffset)
{
    Channel("1", "One");
    AddTitle(0, static_cast<int32_t>(kChange - 1), 60, "Before");
    AddTitle(0, static_cast<int32_t>(kChange), 60, "At");
    Reported run;
    ASSERT_EQ(Write(run), 0);
    std::string f = root.read(kEpg);
    EXPECT_NE(f.find(EpgLine(kEpgTagStart, kChange - 1 + 3600)), std::string::npos) << f;
    EXPECT_NE(f.find(EpgLine(kEpgTagStart, kChange + 7200)), std::string::npos) << f;
}

// Each \r or \n becomes a single blank, so "Line\r\nbreak" gives two blanks and the channel name
// gets a trailing blank.
TEST_F(Writer, LineBreaksInBroadcastTextsBecomeBlanks)
{
    Channel("1", "Cr\rLf\n");
    strcpy(cap->themes[0], "Th\neme");
    AddTitle(0, static_cast<int32_t>(kNow + 60), 60, "Line\r\nbreak", 9, 1);
    AddSummary(9, "Sum\rmary");
    Reported run;
    ASSERT_EQ(Write(run), 0);
    EXPECT_EQ(root.read(kEpg), kHeader + EpgLine(kEpgTagChannel, "1 Cr Lf ") +
                                   EventLines("0 1710064860 60", "Line  break", 1710068460, "Th eme", 1) +
                                   EpgLine(kEpgTagSummary, "Sum mary") + kEventEnd + kChannelEnd);
}

// Channel 0's titles go in out of time order, with two sharing t0. The test checks that each E
// line looked up comes before its T line, and that "second" is written before channel 2's block
// begins.
TEST_F(Writer, TheRingStartsAtTheChannelsEarliestTitle)
{
    Channel("1", "One");
    Channel("2", "Two");
    int32_t t0 = static_cast<int32_t>(kNow + 3600);
    AddTitle(0, t0 + 200, 60, "third");
    AddTitle(1, t0, 60, "other");
    AddTitle(0, t0 + 100, 60, "second");
    AddTitle(0, t0, 60, "first");
    AddTitle(0, t0, 60, "same start, later");
    Reported run;
    ASSERT_EQ(Write(run), 0);
    std::string f = root.read(kEpg);
    // Where the line of this tag beginning with value stands.
    auto at = [&f](char tag, const std::string& value) {
        // Keeps the tag, separator and value but drops the newline, so the search finds a line
        // that begins with value.
        return f.find(EpgLine(tag, value).substr(0, 2 + value.size()));
    };
    size_t first = at(kEpgTagEvent, "0 "), late = at(kEpgTagEvent, "1 "), third = at(kEpgTagEvent, "2 "),
           second = at(kEpgTagEvent, "4 ");
    ASSERT_NE(first, std::string::npos) << f;
    EXPECT_LT(first, at(kEpgTagTitle, "first"));
    EXPECT_LT(late, at(kEpgTagTitle, "same start, later"));
    EXPECT_LT(third, at(kEpgTagTitle, "third"));
    EXPECT_LT(second, at(kEpgTagTitle, "second"));
    EXPECT_LT(at(kEpgTagTitle, "second"), f.find(kChannelEnd + EpgLine(kEpgTagChannel, "2 Two")));
}

// A full disk anywhere in the file: the previous guide stays, no temporary
// file is left, and the writer reports the failure.
TEST_F(Writer, AFailedWriteKeepsThePreviousGuide)
{
    Channel("1", "One");
    AddTitle(0, static_cast<int32_t>(kNow + 60), 60, "Title", 9, 1);
    AddSummary(9, "Summary");
    root.write(kEpg, "the old guide\n");
    Reported run;
    ASSERT_EQ(Write(run, "/hdd/full.dat"), 0);
    const long size = static_cast<long>(root.read("/hdd/full.dat").size());
    // size is the length of the same guide written to full.dat. Failing after 0, 5, half or all
    // but one byte must each leave the old file and no temporary file. Allowing exactly size bytes
    // succeeds.
    for (long after : {0L, 5L, size / 2, size - 1}) {
        SetEpgWriteFailureForTests(after);
        EXPECT_EQ(Write(run), -1) << after;
        EXPECT_EQ(root.read(kEpg), "the old guide\n") << after;
        EXPECT_FALSE(access(SafeSaveTempName(root.path(kEpg)).c_str(), F_OK) == 0) << after;
    }
    SetEpgWriteFailureForTests(size);
    EXPECT_EQ(Write(run), 0);
    EXPECT_EQ(root.read(kEpg), root.read("/hdd/full.dat"));
}

// The writer and the box's reader against each other, on in-memory text:
// every event comes back with its fields, a summary longer than one read is
// cut to what one read holds, replays and E lines touch no field, and the channel keys
// of the channel list find each channel's own block even after a line that
// took several reads.
TEST_F(Writer, TheBoxReaderReadsBackWhatTheWriterWrote)
{
    // The first channel's C line is the fourth line, after the three header lines, so its key from
    // reader.count() is 4. The 1500-byte summary exceeds one read, and the reader keeps
    // kEpgReadValue bytes of it.
    Channel("4242", "With Blanks");
    Channel("7", "Seven");
    AddTitle(0, static_cast<int32_t>(kNow + 60), 7200, "  Spaced title  ", 1, 1);
    AddTitle(0, static_cast<int32_t>(kNow + 7260), 1799, "No summary");
    AddTitle(1, static_cast<int32_t>(kNow + 120), 3600, "Seventh", 2, 1);
    cap->themes[0][0] = 'Q';
    SummaryRecord& s = AddSummary(1, std::string(1500, 'y').c_str());
    s.replayCount = 2;
    s.replayTime[0] = static_cast<int32_t>(kNow);
    s.replayChannel[0] = 1;
    s.vm[1] = s.vo[1] = s.subtitles[1] = s.lastReplay[1] = 1;
    AddSummary(2, "Short");

    char* bytes = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&bytes, &size);
    ASSERT_TRUE(out);
    ASSERT_EQ(WriteEpgData(*cap, out, kNow, nullptr), 0);
    fclose(out);
    const std::string text(bytes, size);
    free(bytes);
    // The second replay has all four flags set, so its R line ends with VM, VO, ST and the
    // last-replay flag in that order.
    ASSERT_NE(text.find(std::string(kEpgFlagVm) + kEpgFlagVo + kEpgFlagSt + kEpgFlagLast + "\n"), std::string::npos);

    auto open = [&text] { return fmemopen(const_cast<char*>(text.data()), text.size(), "r"); };
    std::vector<std::pair<long, std::string>> channels;  // key, name
    {
        FILE* in = open();
        EpgLineReader reader(in);
        char name[kTextSize];
        while (reader.next())
            if (reader.tag() == kEpgTagChannel && EpgChannelName(reader.line(), name, sizeof name))
                channels.emplace_back(reader.count(), name);
        fclose(in);
    }
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0], std::make_pair(4L, std::string("With Blanks")));
    EXPECT_EQ(channels[1].second, "Seven");

    struct Read {
        std::string title, theme, summary;
        int duration, start;
        bool operator==(const Read& o) const
        {
            return title == o.title && theme == o.theme && summary == o.summary && duration == o.duration &&
                   start == o.start;
        }
    };
    // After key lines the reader stands just past the channel's C line, and NextEvent reads that
    // channel's events until the next C line or the end of the file.
    auto block = [&](long key) {
        std::vector<Read> events;
        FILE* in = open();
        EpgLineReader reader(in);
        // Only next() matters here; the body is empty on purpose.
        for (long skipped = 0; skipped < key && reader.next(); ++skipped) {
        }
        EpgEvent e;
        ClearEpgEvent(&e);
        while (NextEvent(reader, &e)) {
            events.push_back({e.title, e.theme, e.summary, e.duration, e.start});
            ClearEpgEvent(&e);
        }
        fclose(in);
        return events;
    };
    // Every title starts before kChange, so each X is its start + 3600. Durations 7200 and 1799 s
    // give 120 and 29 minutes.
    const int x = static_cast<int>(kNow) + 3600;  // provider-local: before the change, offset 3600
    EXPECT_EQ(block(channels[0].first),
              (std::vector<Read>{{"  Spaced title  ", "Q", std::string(kEpgReadValue, 'y'), 120, x + 60},
                                 {"No summary", "Q", "", 29, x + 7260}}));
    EXPECT_EQ(block(channels[1].first), (std::vector<Read>{{"Seventh", "Q", "Short", 60, x + 120}}));
}

// The event reader on hand-made text: where it stops, what it keeps, and
// the X lines that start after a moment.
TEST(EpgEventReader, StopsAtTheEventEndAChannelOrTheFileEnd)
{
    struct Case {
        const char* name;
        std::string text;
        // A value of true means an event end line closed the event. It is false when a C line or
        // the end of the file stops it first.
        bool complete;      // NextEvent's answer
        char stoppedAt;     // the reader's tag then
        const char* title;  // what the event holds
        int start;
        bool startsAfter;   // with the moment 100
    };
    // The moment is strict: X 150 counts as after 100, while X 50 and X 100 do not. The file-end
    // case has no final newline and leaves the tag at '\0'. In the last case, X 20 overrides the
    // start but the earlier 150 has already set after.
    const Case cases[] = {
        {"a whole event", EventLines("1 2 3", "A", 150, "s", 5) + kEventEnd + EpgLine(kEpgTagTitle, "B"), true,
         kEpgTagEventEnd, "A", 150, true},
        {"a channel ends it",
         EpgLine(kEpgTagTitle, "A") + EpgLine(kEpgTagStart, 50) + EpgLine(kEpgTagChannel, "2 Two") +
             EpgLine(kEpgTagTitle, "B") + kEventEnd,
         false, kEpgTagChannel, "A", 50, false},
        {"the file ends it", EpgLine(kEpgTagTitle, "A") + kEpgTagStart + " 100", false, '\0', "A", 100, false},
        {"R and unknown lines touch nothing",
         EpgLine(kEpgTagTitle, "A") + EpgLine(kEpgTagReplay, "Two  1/01/2024 10:00 - VM") + "Z 9\n" + kEventEnd, true,
         kEpgTagEventEnd, "A", 0, false},
        {"the last X counts for the start, any X for the moment",
         EpgLine(kEpgTagStart, 150) + EpgLine(kEpgTagStart, 20) + kEventEnd, true, kEpgTagEventEnd, "", 20, true},
    };
    for (const Case& c : cases) {
        FILE* in = fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "r");
        ASSERT_TRUE(in) << c.name;
        EpgLineReader reader(in);
        EpgEvent e;
        ClearEpgEvent(&e);
        bool after = false;
        EXPECT_EQ(NextEvent(reader, &e, 100, &after), c.complete) << c.name;
        EXPECT_EQ(reader.tag(), c.stoppedAt) << c.name;
        EXPECT_STREQ(e.title, c.title) << c.name;
        EXPECT_EQ(e.start, c.start) << c.name;
        EXPECT_EQ(after, c.startsAfter) << c.name;
        fclose(in);
    }
}

// Every number as "%d" prints it: negative offsets (providers west of
// Greenwich), the ends of the 32-bit range, the largest duration.
TEST_F(Writer, NumbersAsPrintfPrintsThem)
{
    struct Case {
        int32_t current, next, change;
        uint16_t duration;
    };
    // Durations of 59 and 61 s give L 0 and 1, and 65535 gives 1092. The INT32 limits check that
    // the offsets print in full, without wrapping.
    const Case cases[] = {
        {0, 0, 0, 0},
        {-18000, -14400, -1, 65535},
        {INT32_MIN, INT32_MAX, INT32_MIN, 59},
        {-1, 9, static_cast<int32_t>(kNow + 10 * 86400), 61},
    };
    Channel("1", "One");
    // The one title is reused on every pass: only its duration and cap's offsets change. x is
    // derived through ToProviderLocal, so it follows each case's offsets.
    TitleRecord& t = AddTitle(0, static_cast<int32_t>(kNow + 60), 0, "Title");
    for (const Case& c : cases) {
        cap->offsets.currentOffset = c.current;
        cap->offsets.nextOffset = c.next;
        cap->offsets.timeOfChange = c.change;
        t.duration = c.duration;
        Reported run;
        ASSERT_EQ(Write(run), 0);
        const long x = ToProviderLocal(cap->offsets, t.start);
        const std::string expected =
            std::string(kEpgCurrentOffset) + std::to_string(c.current) + "\n" + kEpgNextOffset +
            std::to_string(c.next) + "\n" + kEpgTimeOfChange + std::to_string(c.change) + "\n" +
            EpgLine(kEpgTagChannel, "1 One") +
            EventLines("0 " + std::to_string(t.start) + " " + std::to_string(c.duration), "Title",
                       static_cast<int>(x), "", c.duration / 60) +
            kEventEnd + kChannelEnd;
        EXPECT_EQ(root.read(kEpg), expected) << c.current << " " << c.duration;
    }
}

// Programme ids that share the low bits still find their own summary, and
// an id without one, between them, finds none.
TEST_F(Writer, SummariesOfIdsThatShareTheirLowBits)
{
    Channel("1", "One");
    // 0x10 and 0x10010 agree in their low 16 bits. 0x30 has its summary flag set but no summary,
    // so it must find none rather than a neighbour's.
    const uint32_t ids[] = {0x10, 0x20, 0x10010, 0x30, 0x100000};
    for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) {
        char title[16];
        snprintf(title, sizeof title, "T%zu", i);
        AddTitle(0, static_cast<int32_t>(kNow + 600 * static_cast<long>(i + 1)), 60, title, ids[i], 1);
        if (ids[i] != 0x30) {
            char text[32];
            snprintf(text, sizeof text, "sum %x", ids[i]);
            AddSummary(ids[i], text);
        }
    }
    Reported run;
    ASSERT_EQ(Write(run), 0);
    const std::string f = root.read(kEpg);
    for (uint32_t id : ids) {
        char text[32];
        snprintf(text, sizeof text, "sum %x", id);
        EXPECT_EQ(f.find(EpgLine(kEpgTagSummary, text)) != std::string::npos, id != 0x30) << f;
    }
    // T3 has no D line: the next one found after it is T4's.
    const size_t t3 = f.find(EpgLine(kEpgTagTitle, "T3"));
    ASSERT_NE(t3, std::string::npos);
    // The search finds the newline that starts the next D line, hence the +1. That line must be
    // T4's, so nothing was written for T3.
    EXPECT_EQ(f.find(std::string("\n") + kEpgTagSummary, t3) + 1, f.find(EpgLine(kEpgTagSummary, "sum 100000"))) << f;
}

// A summary larger than anything the writer gathers before writing: it
// comes out whole and in its place.
TEST_F(Writer, ASummaryOfMegabytes)
{
    Channel("1", "One");
    AddTitle(0, static_cast<int32_t>(kNow + 60), 60, "Big", 1, 1);
    AddTitle(0, static_cast<int32_t>(kNow + 120), 60, "After", 2, 1);
    // Just over 3 MiB, with a newline at the 1 MiB mark. The expected text turns that newline into
    // a blank, as the writer does with all line breaks.
    std::string big(3 * 1024 * 1024 + 7, 'b');
    big[1024 * 1024] = '\n';
    AddSummary(1, big.c_str());
    AddSummary(2, "small");
    Reported run;
    ASSERT_EQ(Write(run), 0);
    big[1024 * 1024] = ' ';
    EXPECT_EQ(root.read(kEpg), kHeader + EpgLine(kEpgTagChannel, "1 One") +
                                   EventLines("0 1710064860 60", "Big", 1710068460, "", 1) +
                                   EpgLine(kEpgTagSummary, big) + kEventEnd +
                                   EventLines("1 1710064920 60", "After", 1710068520, "", 1) +
                                   EpgLine(kEpgTagSummary, "small") + kEventEnd + kChannelEnd);
}
