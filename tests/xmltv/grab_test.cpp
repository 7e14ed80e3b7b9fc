// udovor-grab against the plug-in: the same generated stream captured by the
// download window in-process and by the grabber at the same box clock gives
// the same file; the grabber's progress, failures and XMLTV.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/epgreader.h"
#include "common/settings.h"
#include "epgfile/epgdata.h"
#include "tests/support/harness.h"
#include "tests/support/xmltvcheck.h"
#include "tests/xmltv/xmltv_support.h"
#include "tests/support/guidetext.h"
#include "tools/streamgen/describe.h"
#include "tools/streamgen/guide.h"
#include "tools/streamgen/sampleguides.h"

namespace {

// 2024-05-14 18:00:30 UTC: no demo event ends within seconds of it, so the
// moments of the two captures cannot fall on different sides of an end.
const long long kClock = 1715709630;
const char kBoxDevice[] = "/dev/dvb/card0/demux0";

std::string Stream(const streamgen::Guide& guide)
{
    streamgen::Bytes ts = streamgen::BuildStream(guide);
    return std::string(ts.begin(), ts.end());
}

ProcessResult Grab(const std::vector<std::string>& args)
{
    return GrabAt(kClock, args, 60000);
}

class GrabTest : public ::testing::Test {
protected:
    GrabTest() : zone_("Europe/Rome") {}

    TzScope zone_;
    TempBoxRoot root;
    TempDir dir;
};

}  // namespace

TEST_F(GrabTest, WritesThePluginsFileByteForByte)
{
    root.setClock(kClock);
    root.makeDir("/hdd");
    streamgen::Guide guide = streamgen::DemoGuide(kClock);
    root.write(kBoxDevice, Stream(guide));

    struct Case {
        const char* what;
        const char* settings;  // the plug-in's settings file
        std::vector<std::string> options;
    } cases[] = {
        {"everything", "", {}},
        {"without themes", "noThemes=1\n", {"--no-themes"}},
        {"without summaries", "noSummaries=1\n", {"--no-summaries"}},
    };
    for (const Case& c : cases) {
        root.write(kSettingsFile, c.settings);
        root.remove("/hdd/epg.dat");
        ScriptedRun run;
        run.run([] {
            EPGReader r;
            r.SetFilename("/hdd/epg.dat");
            r.DoDownloadEPG();
        });
        for (const BoxSeen& box : run.boxes())
            ADD_FAILURE() << c.what << ": the plug-in's capture showed \"" << box.text << "\"";
        std::string plugin = root.read("/hdd/epg.dat");
        ASSERT_NE(plugin.find("\n" + EpgLine(kEpgTagChannel, "4101 ").substr(0, 7)), std::string::npos) << c.what;

        std::string out = dir / "epg.dat";
        std::vector<std::string> args = {"--device", root.path(kBoxDevice), "--output", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProcessResult r = Grab(args);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_TRUE(ReadAll(out) == plugin) << c.what << ": the grabber's file differs from the plug-in's";
    }
}

TEST_F(GrabTest, TellsEachStageWithTheCounts)
{
    streamgen::Guide guide = streamgen::DemoGuide(kClock);
    WriteAll(dir / "demo.ts", Stream(guide));
    ProcessResult r = Grab({"--device", dir / "demo.ts", "--output", dir / "epg.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> expected = {
        "udovor-grab: reading time offset...",
        "udovor-grab: clock correction: 0 s",
        "udovor-grab: reading titles...",
        "  titles: " + std::to_string(guide.events.size()),
        "udovor-grab: reading themes...",
        "udovor-grab: reading channel names...",
        "  channels: " + std::to_string(guide.channels.size()),
        "udovor-grab: reading summaries...",
        "  summaries: " + std::to_string(guide.summaries.size()),
        "udovor-grab: writing the guide...",
        "udovor-grab: done",
    };
    size_t at = 0;
    for (const std::string& line : expected) {
        size_t found = r.err.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << r.err;
        at = found + line.size();
    }
}

TEST_F(GrabTest, XmltvOfTheDemoGuideIsValid)
{
    REQUIRE_XML_TOOLS();
    WriteAll(dir / "demo.ts", Stream(streamgen::DemoGuide(kClock)));
    std::string xml = dir / "demo.xml";
    ProcessResult r = Grab({"--device", dir / "demo.ts", "--xmltv", xml});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(DtdProblems(xml), "");
    if (access(kTvValidate, X_OK) == 0) {
        ProcessResult v = runProcess({kTvValidate, "--dtd-file", kXmltvDtd, xml});
        EXPECT_EQ(v.status, 0) << v.out << v.err;
    }
    EXPECT_EQ(XPath(xml, "count(//channel)"), "6");
    EXPECT_NE(XPath(xml, "count(//programme[desc])"), "0");
    // With --xmltv alone no EPG data file is left behind.
    ProcessResult ls = runProcess({"/bin/ls", "-A", dir.path()});
    EXPECT_EQ(ls.out, "demo.ts\ndemo.xml\n");
}

TEST_F(GrabTest, FailuresAndPartialCaptures)
{
    // Null packets only: a transport stream without any table.
    std::string nulls;
    for (int i = 0; i < 20; ++i)
        nulls += std::string("\x47\x1F\xFF\x10", 4) + std::string(184, '\xFF');
    WriteAll(dir / "nulls.ts", nulls);

    // A guide without summaries.
    streamgen::Guide bare;
    std::string why;
    ASSERT_TRUE(streamgen::ParseDescription("channel 4101 Uno\ntheme 0x00 Film\nevent 1 0x00 tue 20:00 60 7 Titolo\n",
                                            kClock, &bare, &why))
        << why;
    WriteAll(dir / "bare.ts", Stream(bare));

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;  // a line of standard error
        bool written;         // whether out.dat exists afterwards
    } cases[] = {
        {"no device", {"--device", dir / "none"}, 1, "udovor-grab: error: cannot open ", false},
        {"no tables", {"--device", dir / "nulls.ts"}, 1, "udovor-grab: error: no usable time offset table", false},
        {"no summaries", {"--device", dir / "bare.ts"}, 3, "udovor-grab: warning: summaries incomplete", true},
        {"summaries not asked for", {"--device", dir / "bare.ts", "--no-summaries"}, 0, "udovor-grab: done", true},
        {"output not creatable", {"--device", dir / "bare.ts", "--no-summaries", "--output", dir / "x/y.dat"}, 1,
         "udovor-grab: error: cannot write " + dir / "x/y.dat: No such file or directory; nothing captured", false},
        {"bad option", {"--frobnicate"}, 2, "udovor-grab: unknown option", false},
        {"bad timeout", {"--timeout", "0"}, 2, "udovor-grab: --timeout takes seconds", false},
        {"unknown charset", {"--device", dir / "bare.ts", "--xmltv", "-", "--charset", "NO-SUCH-42"}, 2,
         "udovor-grab: error: unknown character set", false},
    };
    for (const Case& c : cases) {
        std::string out = dir / "out.dat";
        runProcess({"/bin/rm", "-f", out});
        std::vector<std::string> args = c.args;
        if (std::find(args.begin(), args.end(), "--output") == args.end()) {
            args.push_back("--output");
            args.push_back(out);
        }
        ProcessResult r = Grab(args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(access(out.c_str(), F_OK) == 0, c.written) << c.what;
        if (c.args[0] == "--frobnicate" || c.args[0] == "--timeout") {
            EXPECT_EQ(r.err.find("(see --help)\n"), r.err.size() - 13) << "one line: " << r.err;
        }
        if (c.written) {
            EXPECT_NE(ReadAll(out).find(std::string("\n") + kEpgTagTitle + " Titolo"), std::string::npos) << c.what;
        }
    }
}

// The demo's XMLTV as people load it: every replay is one of its channel's
// own slots, so it joins the programme there and none overlaps another; the
// grabber's --xmltv and epg2xmltv on its file agree, whatever TZ the
// converter runs in.
TEST_F(GrabTest, DemoXmltvHasNoOverlapsAndIsTheSameInEveryZone)
{
    WriteAll(dir / "demo.ts", Stream(streamgen::DemoGuide(kClock)));
    std::string xml = dir / "demo.xml";
    ProcessResult r = Grab({"--device", dir / "demo.ts", "-o", dir / "epg.dat", "--xmltv", xml});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string doc = ReadAll(xml);
    std::vector<XmltvProgramme> programmes;
    ASSERT_TRUE(ReadXmltvProgrammes(doc, &programmes));
    EXPECT_EQ(XmltvOverlaps(programmes), "");
    std::istringstream epgFile(ReadAll(dir / "epg.dat"));
    epgfile::EpgData epg;
    std::string error;
    ASSERT_TRUE(epgfile::ReadEpgData(epgFile, &epg, &error)) << error;
    size_t replays = 0;
    for (const epgfile::Event& e : epg.events)
        replays += e.replays.size();
    EXPECT_GT(replays, 50u);
    EXPECT_EQ(programmes.size(), epg.events.size()) << "every replay joins a programme of its channel";

    // Every R line, read as the provider's wall clock (the header's offset,
    // one all week in May), is the start of an event of its channel: the
    // grabber wrote them in the zone they are read in.
    EXPECT_EQ(epg.offsets.current, 7200);
    std::map<std::string, std::set<long long>> starts;  // channel name -> event starts
    for (const epgfile::Event& e : epg.events)
        starts[epg.channels[static_cast<size_t>(e.channel)].name].insert(e.start);
    for (const epgfile::Event& e : epg.events) {
        for (const epgfile::Replay& r : e.replays) {
            struct tm wall = {};
            wall.tm_mday = r.day;
            wall.tm_mon = r.month - 1;
            wall.tm_year = r.year - 1900;
            wall.tm_hour = r.hour;
            wall.tm_min = r.minute;
            const long long at = static_cast<long long>(timegm(&wall)) - epg.offsets.current;
            EXPECT_TRUE(starts[r.channelName].count(at))
                << "replay on " << r.channelName << " at " << at << " is no event start of it";
        }
    }

    for (const char* tz : {"UTC", "America/New_York", "Europe/Rome"}) {
        TzScope zone(tz);
        std::string out = dir / "converted.xml";
        ProcessResult c = runProcess({EPG2XMLTV_PATH, "-o", out, dir / "epg.dat"});
        ASSERT_EQ(c.status, 0) << c.err;
        EXPECT_EQ(ReadAll(out), doc) << tz;
    }
}

namespace {

size_t Count(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// The stream with the transport error bit set on one packet of the PID
// (the middle one of those that qualify): the replay loses that section
// on every pass.
std::string Damaged(std::string ts, uint16_t pid, bool sectionStartOnly)
{
    std::vector<size_t> at;
    for (size_t i = 0; i + 188 <= ts.size(); i += 188) {
        const auto* p = reinterpret_cast<const uint8_t*>(ts.data() + i);
        unsigned id = static_cast<unsigned>(p[1] & 0x1F) << 8 | p[2];
        bool start = (p[1] & 0x40) && p[4] == 0 && p[5] == 0x90;
        if (id == pid && (!sectionStartOnly || start))
            at.push_back(i);
    }
    if (!at.empty())
        ts[at[at.size() / 2] + 1] = static_cast<char>(ts[at[at.size() / 2] + 1] | 0x80);
    return ts;
}

}  // namespace

// Without --clock a recording is captured at its own time, its first TOT:
// whatever its age, the same file as with that time given.
TEST_F(GrabTest, ARecordingOfAnyAgeGivesTheFileOfItsDay)
{
    const long long now = static_cast<long long>(time(nullptr));
    for (long long age : {2 * 3600LL, 86400LL, 3 * 86400LL}) {
        SCOPED_TRACE(age);
        // Half a minute past a minute: no demo event ends within seconds of it.
        const long long recorded = (now - age) / 60 * 60 + 30;
        std::string ts = dir / "rec.ts";
        WriteAll(ts, Stream(streamgen::DemoGuide(recorded)));
        ProcessResult own = runProcess({GRAB_PATH, "--device", ts, "--output", dir / "own.dat"}, 60000);
        ASSERT_EQ(own.status, 0) << own.err;
        EXPECT_EQ(Count(own.err, "udovor-grab: clock: the recording's own time"), 1u) << own.err;
        EXPECT_NE(own.err.find("clock correction: 0 s"), std::string::npos) << own.err;
        ProcessResult given = runProcess(
            {GRAB_PATH, "--device", ts, "--output", dir / "given.dat", "--clock", std::to_string(recorded)}, 60000);
        ASSERT_EQ(given.status, 0) << given.err;
        EXPECT_EQ(given.err.find("udovor-grab: clock:"), std::string::npos) << given.err;
        std::string file = ReadAll(dir / "own.dat");
        EXPECT_NE(file.find(std::string("\n") + kEpgTagEvent + ' '), std::string::npos);
        EXPECT_TRUE(file == ReadAll(dir / "given.dat")) << "the capture depends on the recording's age";
    }
}

// A recording whose TOT has one byte flipped (its date, here: years away)
// gives neither the recording's time nor a correction: the TOT is read
// again as lost, and as it never comes right, nothing is written.
TEST_F(GrabTest, ADamagedTotMovesNoTime)
{
    std::string ts = Stream(streamgen::DemoGuide(kClock));
    size_t flipped = 0;
    for (size_t i = 0; i + 188 <= ts.size(); i += 188) {
        const auto* p = reinterpret_cast<const uint8_t*>(ts.data() + i);
        if ((static_cast<unsigned>(p[1] & 0x1F) << 8 | p[2]) == 0x14 && p[5] == 0x73) {
            ts[i + 5 + 3] = static_cast<char>(ts[i + 5 + 3] ^ 0x01);  // the MJD date's high byte
            ++flipped;
        }
    }
    ASSERT_GT(flipped, 0u);
    WriteAll(dir / "damaged.ts", ts);
    for (bool clock : {false, true}) {
        SCOPED_TRACE(clock ? "--clock" : "the recording's time");
        std::vector<std::string> args = {GRAB_PATH, "--device", dir / "damaged.ts", "--output", dir / "x.dat"};
        if (clock) {
            args.push_back("--clock");
            args.push_back(std::to_string(kClock));
        }
        ProcessResult r = runProcess(args, 60000);
        EXPECT_NE(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("udovor-grab: clock:"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("clock correction"), std::string::npos) << r.err;
        // One line for the failure: the grabber's, not the capture's too.
        EXPECT_NE(r.err.find("udovor-grab: error: no usable time offset table"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("error:"), r.err.rfind("error:")) << r.err;
        EXPECT_NE(access((dir / "x.dat").c_str(), F_OK), 0);
    }
}

TEST_F(GrabTest, AClockFarFromTheBroadcastsIsRefused)
{
    WriteAll(dir / "demo.ts", Stream(streamgen::DemoGuide(kClock)));
    for (long long off : {14 * 3600LL, -14 * 3600LL}) {
        ProcessResult r = runProcess(
            {GRAB_PATH, "--clock", std::to_string(kClock + off), "--device", dir / "demo.ts", "--output", dir / "x.dat"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("s is beyond 12 hours"), std::string::npos) << r.err;
        EXPECT_NE(access((dir / "x.dat").c_str(), F_OK), 0);
    }
    ProcessResult near = runProcess(
        {GRAB_PATH, "--clock", std::to_string(kClock + 11 * 3600), "--device", dir / "demo.ts", "--output", dir / "x.dat"});
    EXPECT_EQ(near.status, 0) << near.err;
    EXPECT_NE(near.err.find("clock correction: -36000 s"), std::string::npos) << near.err;
}

// A capture without a single event never replaces an earlier file.
TEST_F(GrabTest, NothingCapturedKeepsTheEarlierFile)
{
    streamgen::Guide bare;
    std::string why;
    // Tuesday 20:00 provider time is 18:00 UTC: ended two hours after kClock.
    ASSERT_TRUE(streamgen::ParseDescription("channel 4101 Uno\ntheme 0x00 Film\nevent 1 0x00 tue 20:00 60 7 Titolo\n",
                                            kClock, &bare, &why))
        << why;
    WriteAll(dir / "bare.ts", Stream(bare));
    const std::string later = std::to_string(kClock + 2 * 3600);
    const std::string out = dir / "out.dat";

    ProcessResult first = runProcess({GRAB_PATH, "--clock", later, "--device", dir / "bare.ts", "--no-summaries", "-o", out});
    EXPECT_EQ(first.status, 5) << first.err;
    EXPECT_NE(first.err.find("udovor-grab: warning: nothing captured"), std::string::npos) << first.err;
    std::string header = ReadAll(out);
    EXPECT_EQ(header.find(std::string("\n") + kEpgTagChannel + ' '), std::string::npos);
    EXPECT_EQ(header.substr(0, 3), kEpgCurrentOffset);

    WriteAll(out, "the earlier guide\n");
    WriteAll(dir / "out.xml", "the earlier XMLTV\n");
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--xmltv", dir / "out.xml"}}) {
        std::vector<std::string> argv = {GRAB_PATH, "--clock", later, "--device", dir / "bare.ts", "--no-summaries",
                                         "--output", out};
        argv.insert(argv.end(), more.begin(), more.end());
        ProcessResult again = runProcess(argv);
        EXPECT_EQ(again.status, 5) << again.err;
        EXPECT_EQ(Count(again.err, "udovor-grab: error: nothing captured (no event): " + out + " kept as it was"), 1u)
            << again.err;
        EXPECT_EQ(ReadAll(out), "the earlier guide\n");
        EXPECT_EQ(ReadAll(dir / "out.xml"), "the earlier XMLTV\n");
    }
    // With the XMLTV alone, the earlier XMLTV is the guide kept.
    ProcessResult xml = runProcess({GRAB_PATH, "--clock", later, "--device", dir / "bare.ts", "--no-summaries",
                                    "--xmltv", dir / "out.xml"});
    EXPECT_EQ(xml.status, 5) << xml.err;
    EXPECT_NE(xml.err.find(dir / "out.xml" + " kept as it was"), std::string::npos) << xml.err;
    EXPECT_EQ(ReadAll(dir / "out.xml"), "the earlier XMLTV\n");
}

TEST_F(GrabTest, AFileThatIsNoStreamIsOneLine)
{
    WriteAll(dir / "guide.txt", std::string(kEpgCurrentOffset) + "0\nnot a stream\n");
    ProcessResult r = Grab({"--device", dir / "guide.txt", "-o", dir / "out.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "udovor-grab: error: Not a transport stream: " + dir / "guide.txt" + "\n");
}

// Sections lost on every pass of a recording: re-read within the bound,
// then the grabber says in one line that the capture is incomplete.
TEST_F(GrabTest, LostSectionsMakeAnIncompleteCapture)
{
    const std::string demo = Stream(streamgen::DemoGuide(kClock));
    struct Case {
        const char* what;
        uint16_t pid;
        int status;
        const char* line;
        bool written;
    } cases[] = {
        {"titles", 0xD2, 4,
         "udovor-grab: error: capture incomplete: the titles lost sections in every turn, nothing written", false},
        {"summaries", 0xD3, 3,
         "udovor-grab: warning: capture incomplete: the summaries lost sections in every turn, writing what was "
         "captured",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(dir / "lossy.ts", Damaged(demo, c.pid, c.pid == 0xD3));
        std::string out = dir / "lossy.dat";
        runProcess({"/bin/rm", "-f", out});
        ProcessResult r = Grab({"--device", dir / "lossy.ts", "-o", out});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(Count(r.err, c.line), 1u) << r.err;
        EXPECT_EQ(Count(r.err, "udovor-grab: sections lost: reading the " + std::string(c.what) + " again"),
                  static_cast<size_t>(kMaxTurnRereads))
            << r.err;
        EXPECT_EQ(access(out.c_str(), F_OK) == 0, c.written);
    }
}
