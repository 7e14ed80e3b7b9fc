// The download window end to end on the fake demux: the order of the
// capture, its status texts and boxes, and the file it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "viewer/epgreader.h"
#include "capture/epgwriter.h"
#include "tests/capture/capture_fixture.h"
#include "tests/capture/tspack.h"
#include "tests/support/guidetext.h"
#include "tests/support/harness.h"

namespace {

// Written under the fixture's box root, like every path below.
const char kEpg[] = "/hdd/epg.dat";

std::string Padded(const std::string& title)
{
    // Titles are stored padded with blanks to 23 bytes; every caller here passes a shorter title.
    return title + std::string(23 - title.size(), ' ');
}

// What the standard broadcast gives.
std::string StandardFile(bool themes = true, bool summaries = true)
{
    // Without themes every event gets an empty theme, as a capture with noThemes gives.
    const char* s = themes ? "Drama" : "";
    auto event = [s](int sequence, int start, int duration, const std::string& title) {
        EpgEventOut e;
        e.sequence = sequence;
        e.start = start;
        e.duration = duration;
        // In this guide the local start of each event is always one hour after its start.
        e.localStart = start + 3600;
        // title.c_str() points into the caller's string, so the padded titles are kept in locals
        // of this function that live until guide.str() is taken.
        e.title = title.c_str();
        e.theme = s;
        return e;
    };
    const std::string night = Padded("Night"), film = Padded("Film"), running = Padded("Running"),
                      news = Padded("News");
    EpgReplayOut replay;
    replay.channel = "Due Canale";
    replay.day = 5;
    replay.month = 4;
    replay.year = 2024;
    replay.hour = 19;
    replay.minute = 30;
    replay.vm = true;
    replay.subtitles = true;
    EpgEventOut filmEvent = event(4, 1710097200, 3600, film);
    EpgEventOut newsEvent = event(1, 1710068400, 3600, news);
    // Without summaries the film keeps no summary and no replay, matching a capture with
    // noSummaries.
    if (summaries) {
        filmEvent.summary = "A film in two lines";
        filmEvent.replays = &replay;
        filmEvent.replayCount = 1;
        newsEvent.summary = "Today's news";
    }
    GuideText guide;
    guide.Header(3600, 7200, 1711846800);
    guide.Channel("301", "Uno").Event(event(1, 1710122400, 3600, night)).Event(filmEvent);
    guide.Channel("302", "Due Canale").Event(event(0, 1710061200, 7200, running)).Event(newsEvent);
    return guide.str();
}

class Download : public CaptureTest {
protected:
    // Builds the window, shows it, presses Go! once (DoDownloadEPG) and
    // leaves; what the label showed is in texts.
    void Go(ScriptedRun& run, EPGReader* keep = nullptr)
    {
        // With keep, a test can reuse one reader across calls; win records this window so that
        // texts holds only its label's texts.
        run.run([&] {
            EPGReader own;
            EPGReader& r = keep ? *keep : own;
            r.SetFilename(const_cast<char*>(kEpg));
            r.show();
            win = r.getWinId();
            r.DoDownloadEPG();
            r.hide();
        });
        // Every text the label showed during the run, in order.
        texts = run.texts(win);
    }

    int win = -1;
    std::vector<std::string> texts;
};

}  // namespace

TEST_F(Download, WindowLayout)
{
    ScriptedRun run;
    run.run([&] {
        EPGReader r;
        r.show();
    });
    auto shows = run.of("show");
    ASSERT_EQ(shows.size(), 1u);
    // The window geometry and widgets are fixed and take nothing from the settings.
    EXPECT_EQ(shows[0].title, "EPG Downloader - www.udovor.example");
    EXPECT_EQ(shows[0].x, 100);
    EXPECT_EQ(shows[0].y, 100);
    EXPECT_EQ(shows[0].w, 550);
    EXPECT_EQ(shows[0].h, 120);
    auto widgets = run.of("widget");
    ASSERT_EQ(widgets.size(), 3u);
    EXPECT_EQ(widgets[0].type, "label");
    EXPECT_EQ(widgets[0].text, "Assicurarsi di essere su TEST1 e premere Go!");
    EXPECT_EQ(widgets[0].x, 10);
    EXPECT_EQ(widgets[0].y, 20);
    EXPECT_EQ(widgets[0].w, 450);
    EXPECT_EQ(widgets[0].h, 50);
    EXPECT_EQ(widgets[1].text, "Go!");
    EXPECT_EQ(widgets[1].colour, "green");
    EXPECT_EQ(widgets[1].x, 10);
    EXPECT_EQ(widgets[1].y, 80);
    EXPECT_EQ(widgets[2].text, "Exit");
    EXPECT_EQ(widgets[2].colour, "red");
    EXPECT_EQ(widgets[2].x, 200);
    EXPECT_EQ(widgets[2].w, 100);
    EXPECT_EQ(widgets[2].h, 30);
}

TEST_F(Download, GreenRunsTheCaptureAndRedLeaves)
{
    AddAll();
    // "green" runs the capture inside exec; "red" then closes the window with a nonzero result.
    ScriptedRun run("green red");
    int result = 0;
    run.run([&] {
        EPGReader r;
        r.SetFilename(const_cast<char*>(kEpg));
        r.show();
        result = r.exec();
        r.hide();
    });
    EXPECT_NE(result, 0);  // reject
    EXPECT_TRUE(run.boxes().empty());
    EXPECT_EQ(root.read(kEpg), StandardFile());
}

TEST_F(Download, ExitBeforeGoWritesNothing)
{
    AddAll();
    ScriptedRun run("red");
    run.run([&] {
        EPGReader r;
        r.SetFilename(const_cast<char*>(kEpg));
        r.show();
        r.exec();
        r.hide();
    });
    // Exit before Go neither writes the guide nor opens the demux.
    EXPECT_FALSE(root.exists(kEpg));
    EXPECT_EQ(fake.opens, 0);
}

TEST_F(Download, FullCaptureInItsOrder)
{
    AddAll();
    ScriptedRun run;
    Go(run);
    EXPECT_TRUE(run.boxes().empty());
    EXPECT_EQ(root.read(kEpg), StandardFile());
    // No leftover .tmp, so the capture writes a temporary file and leaves only the final one.
    EXPECT_FALSE(root.exists(std::string(kEpg) + ".tmp"));

    // The device path comes first, then one text per stage, and one "Writing Chan:" per channel,
    // numbered from 0.
    const std::vector<std::string> want = {
        "/dev/dvb/card0/demux0", "Reading time offset...", "UTC Offset = 0", "Reading titles...",
        "Reading themes...",     "Reading Channel Names...", "Reading Summaries...", "Saving data...",
        "Writing Chan:0",        "Writing Chan:1",
    };
    EXPECT_EQ(texts, want);

    // Each table read: its filter, and its handle stopped and closed.
    struct Want {
        uint16_t pid;
        uint8_t tableId;
    };
    // One filter per table read, in the order of the status texts: the first on PID 0x14, then one
    // on 0xD2 and three on 0xD3.
    const Want order[] = {{0x14, 0x73}, {0xD2, 0x90}, {0xD3, 0x92}, {0xD3, 0x91}, {0xD3, 0x90}};
    ASSERT_EQ(fake.filters.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const SectionFilter& f = fake.filters[i];
        EXPECT_EQ(f.pid, order[i].pid) << i;
        EXPECT_EQ(f.filter[0], order[i].tableId) << i;
        EXPECT_EQ(f.mask[0], 0xFF) << i;
        EXPECT_EQ(f.timeout, 5000u) << i;
        EXPECT_EQ(f.flags, 4u) << i;
        // The OR is zero only when both the filter byte and the mask byte are zero, so each filter
        // matches on the table id alone.
        for (int b = 1; b < 16; ++b)
            EXPECT_EQ(f.filter[b] | f.mask[b], 0) << i;
        EXPECT_EQ(fake.paths[i], "/dev/dvb/card0/demux0");
    }
    // Five opens, stops and closes: every handle is released after its table.
    EXPECT_EQ(fake.opens, 5);
    EXPECT_EQ(fake.stops, 5);
    EXPECT_EQ(fake.closes, 5);
}

// A box whose clock does not run starts in 1970: it takes the whole
// correction from the TOT and writes the guide a box with the right clock
// writes, but for what goes by the box's own clock: the two offsets carry
// the correction and each event's box time (E) is that much earlier; the
// provider's times and the replay dates, which people read, are the same.
// A TOT damaged in its date, its time, its offset or its CRC, read before
// the good one, moves nothing.
struct ClockCase {
    const char* name;
    bool in1970;
    size_t damaged;  // the byte flipped in a first TOT; 0: none
};

class DownloadClock : public Download, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(DownloadClock, GivesTheRightGuide)
{
    // kNow % 86400 is the time of day in seconds, so for kNow = 86400 * d + s, k1970 is s and the
    // correction is 86400 * d.
    const long k1970 = kNow % 86400;  // 1970-01-01 at the same time of day
    const long correction = kNow - k1970;
    const ClockCase& c = GetParam();
    if (c.damaged) {
        Bytes tot = sect::Tot(kNow, sect::LtoDescriptor({Italy()}));
        // XOR with 0x12 changes the chosen byte; an index past the end, such as 99, is clamped to
        // the last byte of the section, which is part of its CRC.
        tot[c.damaged < tot.size() ? c.damaged : tot.size() - 1] ^= 0x12;
        // Added before AddAll, so the damaged TOT is read before the good one.
        fake.AddSection(kTotPid, tot);
    }
    AddAll();
    if (c.in1970)
        root.setClock(k1970);
    ScriptedRun run;
    Go(run);
    EXPECT_TRUE(run.boxes().empty());
    std::istringstream standard(StandardFile());
    std::string want, line;
    // The expected file is rebuilt line by line from the standard one: GC and GN lines get the
    // correction added, E lines get it taken from their second field; the first field and the text
    // from the last blank on stay as they are, and every other line is kept unchanged.
    while (std::getline(standard, line)) {
        std::istringstream fields(line);
        std::string tag;
        long a = 0, b = 0;
        fields >> tag >> a >> b;
        if (c.in1970 && (tag == "GC" || tag == "GN"))
            line = tag + " " + std::to_string(a + correction);
        if (c.in1970 && tag == "E")
            line = tag + " " + std::to_string(a) + " " + std::to_string(b - correction) + line.substr(line.rfind(' '));
        want += line + "\n";
    }
    EXPECT_EQ(root.read(kEpg), want);
}

const ClockCase kClockCases[] = {
    {"In1970", true, 0},
    {"DamagedDate", false, 3},         {"DamagedTime", false, 5},
    {"DamagedOffset", false, 16},      {"DamagedCrc", false, 99},
    {"In1970DamagedDate", true, 3},    {"In1970DamagedTime", true, 5},
    {"In1970DamagedOffset", true, 16}, {"In1970DamagedCrc", true, 99},
};

INSTANTIATE_TEST_SUITE_P(Tot, DownloadClock, ::testing::ValuesIn(kClockCases),
                         [](const ::testing::TestParamInfo<ClockCase>& i) { return std::string(i.param.name); });

TEST_F(Download, SwitchesLeaveOutThemesOrSummaries)
{
    AddAll();
    // Both switches together: only three filters are set, the third on the channel table, and the
    // themes stage shows no text.
    root.write("/var/korvadel/tivumo.conf", "noThemes=1\nnoSummaries=1\n");
    ScriptedRun run;
    Go(run);
    EXPECT_TRUE(run.boxes().empty());
    EXPECT_EQ(root.read(kEpg), StandardFile(false, false));
    ASSERT_EQ(fake.filters.size(), 3u);  // TOT, titles, channels
    EXPECT_EQ(fake.filters[2].filter[0], kChannelTableId);
    EXPECT_EQ(texts.end(), std::find(texts.begin(), texts.end(), "Reading themes..."));
}

TEST_F(Download, LabelsAndDeviceComeFromTheSettings)
{
    AddAll();
    // The device path from the settings is both shown first and opened; one label is overridden,
    // and the guide is unchanged.
    root.write("/var/korvadel/tivumo.conf", "dvbDevice=/dev/dvb/adapter0/demux0\n");
    root.write("/var/korvadel/tivumo_lang.conf", "lbReadingTitles=Titoli...\n");
    ScriptedRun run;
    Go(run);
    EXPECT_EQ(texts.at(0), "/dev/dvb/adapter0/demux0");
    EXPECT_EQ(texts.at(3), "Titoli...");
    EXPECT_EQ(fake.paths.at(0), "/dev/dvb/adapter0/demux0");
    EXPECT_EQ(root.read(kEpg), StandardFile());
}

TEST_F(Download, ADevicePathThatDoesNotFitIsRefused)
{
    AddAll();
    // Refused before anything is opened: one box, no path opened, no guide written.
    root.write("/var/korvadel/tivumo.conf", "dvbDevice=/dev/dvb/adapter0/demux0/far/too/long\n");
    ScriptedRun run;
    Go(run);
    EXPECT_EQ(BoxTexts(run),
              std::vector<std::string>{"Device path too long: /dev/dvb/adapter0/demux0/far/too/long"});
    EXPECT_EQ(fake.paths.size(), 0u);
    EXPECT_FALSE(root.exists(kEpg));
}

// Where the capture stops, what it shows, and whether a file is written.
TEST_F(Download, FailuresStopOrGoOnAsTheyShould)
{
    struct Case {
        const char* what;
        bool tot, titles, themes, channels, summaries;
        std::vector<std::string> boxes;
        bool written;
    };
    // A missing TOT, missing titles or missing channel names stop the capture with no file;
    // missing themes or summaries show a box but the guide is still written.
    const Case cases[] = {
        {"no TOT", false, true, true, true, true,
         {"Error while reading Time Offset Table", "Error GetTimeOffset"}, false},
        {"not on the EPG channel", true, false, true, true, true, {"Not on EPG Channel!", "Error GetTitles"}, false},
        {"no themes", true, true, false, true, true, {"Error while reading themes"}, true},
        {"no channel names", true, true, true, false, true,
         {"Error while reading channels names", "Error GetChannelNames"}, false},
        {"no summaries", true, true, true, true, false, {"Error reading summaries", "Error GetSummaries"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own fake demux, so sections are not carried over from one case to the
        // next.
        FakeDemux local;
        local.Install();
        if (c.tot)
            local.AddSection(kTotPid, sect::Tot(kNow, sect::LtoDescriptor({Italy()})));
        // Removed first, so that whether the file exists shows what this case wrote.
        root.remove(kEpg);
        ScriptedRun run;
        run.run([&] {
            EPGReader r;
            r.SetFilename(const_cast<char*>(kEpg));
            if (c.titles) {
                local.AddSection(kTitlePid, sect::MarkerSection(kSun09));
                local.AddSection(kTitlePid, sect::TitleSection(TitleOn(1, kSun20, "Film", 102)));
                local.AddSection(kTitlePid, sect::MarkerSection(kSun09));
            }
            if (c.themes)
                local.AddSection(kMhwTablePid, sect::ThemeSection({0, 1}, {"Generic", "Movie", "Drama"}));
            if (c.channels)
                local.AddSection(kMhwTablePid, sect::ChannelSection({{301, "Uno"}}));
            if (c.summaries) {
                local.AddSection(kSummaryPid, sect::SummarySection(102, {}, "Film"));
                local.AddSection(kSummaryPid, sect::SummarySection(102, {}, "Film"));
            }
            r.DoDownloadEPG();
        });
        EXPECT_EQ(BoxTexts(run), c.boxes);
        EXPECT_EQ(root.exists(kEpg), c.written);
        // Every demux handle is closed, even on the paths that stop early.
        EXPECT_EQ(DemuxOpenHandles(), 0);
    }
}

// A second Go! captures afresh: the records of the first are released, and
// a failed second capture leaves the file of the first.
TEST_F(Download, GoAgainCapturesAfresh)
{
    AddAll();
    // Two full broadcasts on the fake, one for each Go below.
    AddAll();
    EPGReader* r = nullptr;
    ScriptedRun run;
    run.run([&] {
        r = new EPGReader;
        r->SetFilename(const_cast<char*>(kEpg));
        r->DoDownloadEPG();
        // Removed between the two captures, so the file checked afterwards comes from the second
        // one.
        root.remove(kEpg);
        r->DoDownloadEPG();
    });
    EXPECT_TRUE(run.boxes().empty());
    EXPECT_EQ(root.read(kEpg), StandardFile());
    // Five titles and three summaries are the counts of one broadcast, so the first capture's
    // records were released before the second.
    EXPECT_EQ(r->capture().titleCount(), 5);
    EXPECT_EQ(r->capture().summaryCount, 3);

    ScriptedRun again;
    // The fake is empty now, so this capture fails at the TOT, its counts fall to zero, and the
    // file from the second capture stays.
    again.run([&] { r->DoDownloadEPG(); });  // nothing left on the fake: no TOT
    EXPECT_EQ(BoxTexts(again),
              (std::vector<std::string>{"Error while reading Time Offset Table", "Error GetTimeOffset"}));
    EXPECT_EQ(r->capture().titleCount(), 0);
    EXPECT_EQ(r->capture().summaryCount, 0);
    EXPECT_EQ(root.read(kEpg), StandardFile());
    delete r;
}

TEST_F(Download, AFailedSaveKeepsThePreviousFile)
{
    AddAll();
    root.write(kEpg, "old\n");
    // The writer is made to fail; reset to -1 right after, so that other tests write normally.
    SetEpgWriteFailureForTests(100);
    ScriptedRun run;
    Go(run);
    SetEpgWriteFailureForTests(-1);
    EXPECT_EQ(BoxTexts(run), std::vector<std::string>{"Cannot save data"});
    // The old content remains, so a failed save leaves the existing file untouched.
    EXPECT_EQ(root.read(kEpg), "old\n");
}

// The same broadcast as a recorded transport stream at the device path,
// through the replay instead of the fake.
TEST_F(Download, FromARecordedStream)
{
    // The demux is opened as a file at the device path, so the guide comes from the bytes of the
    // stream written below.
    SetDemuxOpenerForTests(DemuxOpener());
    tspack::Stream ts;
    // Sections of different PIDs are interleaved and padded with null packets, yet the result must
    // equal the fake's standard capture.
    ts.Sections(kTitlePid, {sect::MarkerSection(kSun09), sect::TitleSection(TitleOn(2, kSun12, "News", 101))});
    ts.Sections(kTotPid, {sect::Tot(kNow, sect::LtoDescriptor({Italy()}))});
    ts.Sections(kTitlePid, {sect::TitleSection(TitleOn(1, kSun20, "Film", 102)),
                            sect::TitleSection(TitleOn(1, kSun09, "Morning", 103))});
    ts.Null(3);
    ts.Sections(kMhwTablePid, {sect::ThemeSection({0, 1}, {"Generic", "Movie", "Drama"}),
                               sect::SummarySection(101, {}, "Today's news")});
    sect::Replay r;
    r.channelId = 2;
    r.time = kReplayLocal;
    r.flags = 0x11;
    ts.Sections(kTitlePid, {sect::MarkerSection(kMon03), sect::TitleSection(TitleOn(1, kMon03, "Night", 104, 0)),
                            sect::TitleSection(TitleOn(2, kSun10, "Running", 105, 1, 120))});
    // The line feed inside the film's summary comes out as a blank in the file, and the summary of
    // title 104, built with last argument 0, is left out, as its text says.
    ts.Sections(kMhwTablePid, {sect::SummarySection(102, {r}, "A film\nin two lines"),
                               sect::ChannelSection({{301, "Uno"}, {302, "Due Canale"}}),
                               sect::SummarySection(104, {}, "Not shown: flag 0")});
    root.write("/dev/dvb/card0/demux0", std::string(ts.bytes.begin(), ts.bytes.end()));

    ScriptedRun run;
    Go(run);
    EXPECT_TRUE(run.boxes().empty());
    EXPECT_EQ(root.read(kEpg), StandardFile());
}

TEST_F(Download, FromAFileThatIsNoStream)
{
    SetDemuxOpenerForTests(DemuxOpener());
    // A guide at the device path instead of a stream: three boxes, from the opener up to the TOT
    // stage, and no file.
    root.write("/dev/dvb/card0/demux0", std::string(kEpgCurrentOffset) + "0\nthis is a guide, not a stream\n");
    ScriptedRun run;
    Go(run);
    EXPECT_EQ(BoxTexts(run), (std::vector<std::string>{"Not a transport stream: /dev/dvb/card0/demux0",
                                                        "Cannot open DEMUX DEVICE", "Error GetTimeOffset"}));
    EXPECT_FALSE(root.exists(kEpg));
}

// Sections lost in a turn of each carousel: each turn is read again, and the
// file is the one of an undisturbed capture.
TEST_F(Download, TurnsThatLostSectionsGiveTheUndisturbedFile)
{
    AddTot();
    Bytes m09 = sect::MarkerSection(kSun09), m03 = sect::MarkerSection(kMon03);
    Bytes news = sect::TitleSection(TitleOn(2, kSun12, "News", 101));
    Bytes film = sect::TitleSection(TitleOn(1, kSun20, "Film", 102));
    Bytes morning = sect::TitleSection(TitleOn(1, kSun09, "Morning", 103));
    Bytes night = sect::TitleSection(TitleOn(1, kMon03, "Night", 104, 0));
    Bytes running = sect::TitleSection(TitleOn(2, kSun10, "Running", 105, 1, 120));
    for (const Bytes& b : {m09, news, film})
        fake.AddSection(kTitlePid, b);
    // Each lost-sections result is returned at that point of the carousel, so the title turn that
    // it interrupts must be read again.
    fake.AddReadResult(kTitlePid, kTitleTableId, kDemuxLostSections);
    for (const Bytes& b : {morning, m03, night, running, m09, news, film, morning, m03})
        fake.AddSection(kTitlePid, b);
    AddThemes();
    AddChannels();
    // Returned before any summary was read, so nothing is lost yet and no reread is counted.
    fake.AddReadResult(kSummaryPid, kSummaryTableId, kDemuxLostSections);  // before the first: nothing lost
    fake.AddSection(kSummaryPid, sect::SummarySection(101, {}, "Today's news"));
    fake.AddReadResult(kSummaryPid, kSummaryTableId, kDemuxLostSections);
    AddSummaries();
    ScriptedRun run;
    ::testing::internal::CaptureStdout();
    Go(run);
    std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(run.boxes().empty());
    EXPECT_EQ(root.read(kEpg), StandardFile());
    // Told on the console only, where a box would hold the capture up.
    EXPECT_NE(console.find("Sections lost, titles read again: 1\n"), std::string::npos) << console;
    EXPECT_NE(console.find("Sections lost, summaries read again: 1\n"), std::string::npos) << console;
}

TEST_F(Download, TitlesThatLoseSectionsInEveryTurnKeepTheGuide)
{
    AddTot();
    fake.AddSection(kTitlePid, sect::MarkerSection(kSun09));
    fake.AddSection(kTitlePid, sect::TitleSection(TitleOn(1, kSun20, "Film", 102)));
    fake.AddReadResult(kTitlePid, kTitleTableId, kDemuxLostSections);
    // The title carousel repeats with its lost result, so every turn loses sections and the
    // capture gives up.
    fake.SetLoop(kTitlePid, kTitleTableId, true);
    AddThemes();
    AddChannels();
    AddSummaries();
    root.write(kEpg, "old\n");
    ScriptedRun run;
    Go(run);
    EXPECT_EQ(BoxTexts(run),
              (std::vector<std::string>{"Sections of the titles were lost in every turn", "Error GetTitles"}));
    // The capture stops at the titles, so the earlier file remains as it was.
    EXPECT_EQ(root.read(kEpg), "old\n");
}

// A capture without a single event to write (here: every title has ended)
// does not replace an earlier guide; where there is none, the header-only
// file is written as always.
TEST_F(Download, NothingCapturedKeepsTheEarlierGuide)
{
    for (bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "an earlier guide" : "no earlier guide");
        FakeDemux local;
        local.Install();
        local.AddSection(kTotPid, sect::Tot(kNow, sect::LtoDescriptor({Italy()})));
        local.AddSection(kTitlePid, sect::MarkerSection(kSun09));
        // Its only title has already ended by kNow, so no event is left to write.
        local.AddSection(kTitlePid, sect::TitleSection(TitleOn(1, kSun09, "Morning", 103)));
        local.AddSection(kTitlePid, sect::MarkerSection(kSun09));
        local.AddSection(kMhwTablePid, sect::ThemeSection({0, 1}, {"Generic", "Movie", "Drama"}));
        local.AddSection(kMhwTablePid, sect::ChannelSection({{301, "Uno"}}));
        local.AddSection(kSummaryPid, sect::SummarySection(103, {}, "Morning"));
        local.AddSection(kSummaryPid, sect::SummarySection(103, {}, "Morning"));
        if (earlier)
            root.write(kEpg, StandardFile());
        else
            root.remove(kEpg);
        ScriptedRun run;
        Go(run);
        if (earlier) {
            EXPECT_EQ(BoxTexts(run), (std::vector<std::string>{"Nothing was captured: the previous guide is kept",
                                                               "Cannot save data"}));
            EXPECT_EQ(root.read(kEpg), StandardFile());
            // The last status text is "Saving data...", with no "Writing Chan:", so no file was
            // touched.
            EXPECT_EQ(texts.back(), "Saving data...");  // the writer never ran
        } else {
            EXPECT_TRUE(run.boxes().empty());
            // With no earlier guide the header is written alone, with the same values the standard
            // file has.
            EXPECT_EQ(root.read(kEpg), GuideText().Header(3600, 7200, 1711846800).str());
        }
    }
}

TEST_F(Download, StatusTexts)
{
    ScriptedRun run;
    run.run([&] {
        EPGReader r;
        // The number is appended to the text; a null text clears the label, and "%d" stays literal
        // before -5.
        r.statusmsg("Writing Chan:", 12);
        EXPECT_EQ(r.statusLabel()->getText(), "Writing Chan:12");
        r.statusmsg(nullptr);
        EXPECT_EQ(r.statusLabel()->getText(), "");
        r.statusmsg("%s%n");  // a text, never a format
        EXPECT_EQ(r.statusLabel()->getText(), "%s%n");
        r.statusmsg("%d", -5);
        EXPECT_EQ(r.statusLabel()->getText(), "%d-5");
    });
}
