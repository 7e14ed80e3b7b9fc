// epg2xmltv as a program: the fixtures converted, checked against the XMLTV
// DTD and read back through an XML parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/xmltvcheck.h"
#include "tests/xmltv/xmltv_support.h"
#include "tests/support/guidetext.h"

namespace {

ProcessResult Convert(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {EPG2XMLTV_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv);
}

// The fixture converted into dir; the document's path.
std::string Converted(const TempDir& dir, const std::string& fixture, const std::string& tz = "Europe/Rome")
{
    TzScope zone(tz.c_str());
    std::string out = dir / (fixture + ".xml");
    ProcessResult r = Convert({"--output", out, FixturePath(fixture)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return out;
}

std::string Programme(const std::string& channel, const std::string& start)
{
    return "//programme[@channel='" + channel + "'][@start='" + start + "']";
}

}  // namespace

TEST(Epg2Xmltv, FixturesAreValidXmltv)
{
    REQUIRE_XML_TOOLS();
    TempDir dir;
    for (const char* fixture : {"guide.dat", "offset-change.dat"}) {
        std::string out = Converted(dir, fixture);
        EXPECT_EQ(DtdProblems(out), "") << fixture;
        if (access(kTvValidate, X_OK) == 0) {
            ProcessResult v = runProcess({kTvValidate, "--dtd-file", kXmltvDtd, out});
            EXPECT_EQ(v.status, 0) << fixture << ": " << v.out << v.err;
        }
    }
}

TEST(Epg2Xmltv, TextsWithAccentsAndXmlSpecialsComeBackAsBroadcast)
{
    REQUIRE_XML_TOOLS();
    TempDir dir;
    std::string out = Converted(dir, "guide.dat");
    std::string first = Programme("4101.udovor", "20240516200000 +0200");
    // The bytes were ISO-8859-15: è is 0xE8, the euro sign 0xA4.
    EXPECT_EQ(XPath(out, "string(" + first + "/title)"), "Caff\xc3\xa8 & \"T\xc3\xa8\" <Sera>");
    EXPECT_EQ(XPath(out, "string(" + first + "/desc)"), "Prezzo 5 \xe2\x82\xac, l'ultima 'serata'.");
    EXPECT_EQ(XPath(out, "string(" + first + "/category)"), "Notiziario");
    EXPECT_EQ(XPath(out, "string(" + Programme("4102.udovor", "20240516210000 +0200") + "/title)"),
              "Citt\xc3\xa0 Segreta");
    EXPECT_EQ(XPath(out, "string(//channel[@id='4101.udovor']/display-name)"), "Canale Brezza");
    EXPECT_EQ(XPath(out, "count(//channel)"), "2");

    // The padded title is cut, the empty theme gives no category, the event
    // without a D line no desc.
    std::string padded = Programme("4101.udovor", "20240517210000 +0200");
    EXPECT_EQ(XPath(out, "string(" + padded + "/title)"), "Il Ritorno");
    EXPECT_EQ(XPath(out, "count(" + padded + "/category)"), "0");
    EXPECT_EQ(XPath(out, "count(" + padded + "/desc)"), "0");
}

TEST(Epg2Xmltv, ReplaysBecomeProgrammesWithTheirFlags)
{
    REQUIRE_XML_TOOLS();
    TempDir dir;
    std::string out = Converted(dir, "guide.dat");
    // Three events; of the three replays one is new, one joins the event at
    // its start, one names no channel of the file.
    EXPECT_EQ(XPath(out, "count(//programme)"), "4");

    // 16/05/2024 23:00 in Rome is 21:00 UTC, 23:00 at the provider's +2 h;
    // its stop is the event's duration later.
    std::string replay = Programme("4102.udovor", "20240516230000 +0200");
    EXPECT_EQ(XPath(out, "string(" + replay + "/@stop)"), "20240516233000 +0200");
    EXPECT_EQ(XPath(out, "string(" + replay + "/title)"), "Caff\xc3\xa8 & \"T\xc3\xa8\" <Sera>");
    EXPECT_EQ(XPath(out, "count(" + replay + "/subtitles)"), "1");
    EXPECT_EQ(XPath(out, "string(" + replay + "/rating[@system='VM']/value)"), "VM");
    EXPECT_EQ(XPath(out, "count(" + replay + "/last-chance)"), "0");
    EXPECT_EQ(XPath(out, "count(" + replay + "/keyword)"), "0");

    // The replay on the event already there: one programme, with the flags.
    std::string joined = Programme("4101.udovor", "20240517210000 +0200");
    EXPECT_EQ(XPath(out, "count(" + joined + ")"), "1");
    EXPECT_EQ(XPath(out, "string(" + joined + "/title)"), "Il Ritorno");
    EXPECT_EQ(XPath(out, "count(" + joined + "/last-chance)"), "1");
    EXPECT_EQ(XPath(out, "string(" + joined + "/keyword)"), "original-version");
    EXPECT_EQ(XPath(out, "count(" + joined + "/rating)"), "0");
}

// Replay times are the box's wall clock, the provider's: read with the
// guide's offsets, they name the same instants whatever TZ says.
TEST(Epg2Xmltv, ReplayTimesAreReadWithTheGuidesOffsetsInAnyZone)
{
    REQUIRE_XML_TOOLS();
    std::string first;
    for (const char* tz : {"Europe/Rome", "UTC", "America/New_York", "Asia/Kolkata"}) {
        TempDir zoneDir;
        std::string out = Converted(zoneDir, "guide.dat", tz);
        // 16/05/2024 23:00 at the provider's +2 h.
        EXPECT_EQ(XPath(out, "count(" + Programme("4102.udovor", "20240516230000 +0200") + ")"), "1") << tz;
        EXPECT_EQ(XPath(out, "count(" + Programme("4101.udovor", "20240516200000 +0200") + ")"), "1") << tz;
        if (first.empty())
            first = ReadAll(out);
        else
            EXPECT_EQ(ReadAll(out), first) << tz;
    }
}

// Around a change of offset: a wall-clock time that comes twice is the
// first, one in the skipped hour is taken with the offset before it.
TEST(Epg2Xmltv, ReplayTimesAroundTheChangeOfOffset)
{
    REQUIRE_XML_TOOLS();
    TempDir dir;
    struct Case {
        int current, next, change;  // the header
        const char* replay;         // the R line's date and time
        const char* start;          // the programme's start
    } cases[] = {
        // Autumn, +2 h to +1 h at 2024-10-27 01:00 UTC.
        {7200, 3600, 1729990800, "27/10/2024 01:30", "20241027013000 +0200"},
        {7200, 3600, 1729990800, "27/10/2024 02:30", "20241027023000 +0200"},
        {7200, 3600, 1729990800, "27/10/2024 03:30", "20241027033000 +0100"},
        // Spring, +1 h to +2 h at 2024-03-31 01:00 UTC: 02:00 to 03:00 is skipped.
        {3600, 7200, 1711846800, "31/03/2024 01:30", "20240331013000 +0100"},
        {3600, 7200, 1711846800, "31/03/2024 02:30", "20240331033000 +0200"},
        {3600, 7200, 1711846800, "31/03/2024 03:30", "20240331033000 +0200"},
    };
    for (const Case& c : cases) {
        std::string in = dir / "replay.dat";
        // The R line as spelt here: the reader's parse of it is the test.
        WriteAll(in, GuideText().Header(c.current, c.next, c.change).str() + EpgLine(kEpgTagChannel, "4101 Uno") +
                         EpgLine(kEpgTagEvent, "0 1700000000 1800") + EpgLine(kEpgTagTitle, "Film") +
                         EpgLine(kEpgTagStart, 1700000000) + EpgLine(kEpgTagTheme, "") + EpgLine(kEpgTagLength, 30) +
                         EpgLine(kEpgTagSummary, "Testo.") + EpgLine(kEpgTagReplay, std::string("Uno ") + c.replay) +
                         EpgEnd(kEpgTagEventEnd) + EpgEnd(kEpgTagChannelEnd));
        std::string out = dir / "replay.xml";
        TzScope zone("UTC");
        ProcessResult r = Convert({"-o", out, in});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(XPath(out, "count(//programme)"), "2") << c.replay;
        EXPECT_EQ(XPath(out, "count(" + Programme("4101.udovor", c.start) + ")"), "1") << c.replay << "\n" << ReadAll(out);
    }
}

// No replay doubles a programme of its channel: one at a programme's start
// joins it, one that would overlap the channel's own programmes or an
// earlier replay is left out, one in a free time is a programme.
TEST(Epg2Xmltv, ReplaysNeverOverlapTheirChannelsProgrammes)
{
    REQUIRE_XML_TOOLS();
    TempDir dir;
    // 2024-01-15, +1 h all day: Uno airs 20:00-21:00 and 21:00-22:00.
    std::string in = dir / "overlap.dat";
    EpgReplayOut replays[5];
    const int times[5][2] = {{20, 30}, {21, 0}, {22, 0}, {22, 15}, {21, 45}};
    for (int i = 0; i < 5; ++i) {
        replays[i].channel = i < 4 ? "Uno" : "Due";
        replays[i].day = 15;
        replays[i].month = 1;
        replays[i].year = 2024;
        replays[i].hour = times[i][0];
        replays[i].minute = times[i][1];
    }
    replays[1].subtitles = true;
    replays[4].lastReplay = true;
    EpgEventOut replayed = EventOut(2, 1705320000, 1800, 1705321800, "Replicato", "", "Testo.");
    replayed.replays = replays;
    replayed.replayCount = 5;
    GuideText guide;
    guide.Header(3600, 3600, 0);
    guide.Channel("4101", "Uno")
        .Event(EventOut(0, 1705345200, 3600, 1705348800, "Primo", ""))
        .Event(EventOut(1, 1705348800, 3600, 1705352400, "Secondo", ""));
    guide.Channel("4102", "Due").Event(replayed);
    WriteAll(in, guide.str());
    std::string out = dir / "overlap.xml";
    TzScope zone("UTC");
    ProcessResult r = Convert({"-o", out, in});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(XPath(out, "count(//programme[@channel='4101.udovor'])"), "3") << ReadAll(out);
    EXPECT_EQ(XPath(out, "string(" + Programme("4101.udovor", "20240115210000 +0100") + "/title)"), "Secondo");
    EXPECT_EQ(XPath(out, "count(" + Programme("4101.udovor", "20240115210000 +0100") + "/subtitles)"), "1");
    EXPECT_EQ(XPath(out, "string(" + Programme("4101.udovor", "20240115220000 +0100") + "/title)"), "Replicato");
    EXPECT_EQ(XPath(out, "count(//programme[@channel='4102.udovor'])"), "2");
    std::vector<XmltvProgramme> programmes;
    ASSERT_TRUE(ReadXmltvProgrammes(ReadAll(out), &programmes));
    EXPECT_EQ(XmltvOverlaps(programmes), "");
}

// --lang: the lang of every title and description, and nothing else; a
// code that is not one is bad usage.
TEST(Epg2Xmltv, LangOptionMarksTitlesAndDescriptions)
{
    REQUIRE_XML_TOOLS();
    TzScope zone("UTC");
    ProcessResult plain = Convert({FixturePath("guide.dat")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("lang="), std::string::npos);

    TempDir dir;
    std::string out = dir / "it.xml";
    ProcessResult it = Convert({"--lang", "it", "--output", out, FixturePath("guide.dat")});
    ASSERT_EQ(it.status, 0) << it.err;
    EXPECT_EQ(XPath(out, "count(//title)"), XPath(out, "count(//title[@lang='it'])"));
    EXPECT_EQ(XPath(out, "count(//desc)"), XPath(out, "count(//desc[@lang='it'])"));
    EXPECT_NE(XPath(out, "count(//desc)"), "0");
    EXPECT_EQ(XPath(out, "count(//*[@lang])"), XPath(out, "count(//title) + count(//desc)"));
    EXPECT_EQ(DtdProblems(out), "");
    if (access(kTvValidate, X_OK) == 0) {
        ProcessResult v = runProcess({kTvValidate, "--dtd-file", kXmltvDtd, out});
        EXPECT_EQ(v.status, 0) << v.out << v.err;
    }

    for (const char* bad : {"", "i t", "it\"", "-it", "en--GB", "1t"}) {
        ProcessResult r = Convert({"--lang", bad, FixturePath("guide.dat")});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("not a language code"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Convert({"--lang", "en-GB", FixturePath("guide.dat")}).status, 0);
}

TEST(Epg2Xmltv, TimesAroundTheChangeOfOffset)
{
    REQUIRE_XML_TOOLS();
    TempDir dir;
    std::string out = Converted(dir, "offset-change.dat");
    // The change is at 2024-10-27 01:00 UTC: 03:00 at +2 h becomes 02:00 at
    // +1 h, so the wall clock shows 02:00 to 03:00 twice.
    struct Case {
        const char* channel;
        const char* title;
        const char* start;
        const char* stop;
    } cases[] = {
        {"4101.udovor", "Prima", "20241027020000 +0200", "20241027020000 +0100"},  // ends at the change
        {"4101.udovor", "Dopo", "20241027020000 +0100", "20241027023000 +0100"},   // starts at it
        {"4102.udovor", "A cavallo", "20241027023000 +0200", "20241027023000 +0100"},
    };
    EXPECT_EQ(XPath(out, "count(//programme)"), "3");
    for (const Case& c : cases) {
        std::string p = "//programme[@channel='" + std::string(c.channel) + "'][title='" + c.title + "']";
        EXPECT_EQ(XPath(out, "string(" + p + "/@start)"), c.start) << c.title;
        EXPECT_EQ(XPath(out, "string(" + p + "/@stop)"), c.stop) << c.title;
    }
}

TEST(Epg2Xmltv, WritesToStandardOutputWithoutOutputFile)
{
    TzScope zone("Europe/Rome");
    TempDir dir;
    std::string file = dir / "guide.xml";
    ProcessResult toFile = Convert({"-o", file, FixturePath("guide.dat")});
    ProcessResult toStdout = Convert({FixturePath("guide.dat")});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, ReadAll(file));
    EXPECT_EQ(toStdout.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
}

TEST(Epg2Xmltv, CharsetOptionChangesTheDecoding)
{
    TzScope zone("UTC");
    ProcessResult latin1 = Convert({"--charset", "ISO-8859-1", FixturePath("guide.dat")});
    ASSERT_EQ(latin1.status, 0) << latin1.err;
    EXPECT_NE(latin1.out.find("Prezzo 5 \xc2\xa4,"), std::string::npos) << "0xA4 is the currency sign in Latin-1";
    ProcessResult utf8 = Convert({"--charset", "UTF-8", FixturePath("guide.dat")});
    ASSERT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_NE(utf8.out.find("Caff\xef\xbf\xbd &amp;"), std::string::npos) << "invalid bytes become U+FFFD";
}

TEST(Epg2Xmltv, FailuresExitNonZeroWithOneLine)
{
    TempDir dir;
    WriteAll(dir / "bad.dat", GuideText().Header(0, 0, 0).str() + EpgLine(kEpgTagEvent, "0 1 2"));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{dir / "missing.dat"}, 1, "missing.dat: No such file or directory"},
        {{dir / "bad.dat"}, 1, "bad.dat: line 4: event outside a channel block"},
        {{"--charset", "NO-SUCH-42", FixturePath("guide.dat")}, 1, "unknown character set: NO-SUCH-42"},
        {{"-o", dir / "no-dir/out.xml", FixturePath("guide.dat")}, 1, "no-dir/out.xml: No such file or directory"},
        {{}, 2, "no EPG data file given"},
        {{"a.dat", "b.dat"}, 2, "give one EPG data file"},
        {{"--frobnicate", "a.dat"}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        ProcessResult r = Convert(c.args);
        std::string line = r.err.substr(0, r.err.find('\n'));
        EXPECT_EQ(r.status, c.status) << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
        EXPECT_EQ(line.rfind("epg2xmltv: ", 0), 0u) << line;
        EXPECT_EQ(r.out, "") << "nothing on standard output after a failure";
    }
}
