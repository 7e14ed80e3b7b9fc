// XMLTV as the format's DTD allows it and other programs write it: files
// without <channel> elements, times as initial substrings and with zone
// names, sub-titles and episode numbers; and documents that cannot be read,
// each told in one line that names the cause.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/xmltv2epg/import_support.h"
#include "tools/xmltv2epg/xmltvinput.h"
#include "tools/xmltv2epg/zone.h"

namespace {

// 2002-04-20 00:00 UTC, the day of the fixture.
const long kFixtureClock = 1019260800;

std::string Fixture(const char* name)
{
    // UDOVOR_FIXTURES is the build-time root of the fixture files.
    return std::string(UDOVOR_FIXTURES) + "/xmltv2epg/" + name;
}

long Lines(const std::string& s)
{
    // Counts line feeds, so a one-line message ending in "\n" gives 1.
    return static_cast<long>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

TEST(XmltvTimes, InitialSubstringsAndZones)
{
    struct Case {
        const char* text;
        xmltv2epg::XmltvTime verdict;
        long long utc;
        int offset;
    } cases[] = {
        {"20020420173000 +0100", xmltv2epg::XmltvTime::kOk, 1019320200, 3600},
        {"20020420173000 -05:30", xmltv2epg::XmltvTime::kOk, 1019343600, -19800},
        {"200204201730", xmltv2epg::XmltvTime::kOk, 1019323800, 0},
        {"2002042017", xmltv2epg::XmltvTime::kOk, 1019322000, 0},
        {"20020420", xmltv2epg::XmltvTime::kOk, 1019260800, 0},
        {"200209", xmltv2epg::XmltvTime::kOk, 1030838400, 0},
        {"20010829000500 BST", xmltv2epg::XmltvTime::kOk, 999039900, 3600},
        {"20010829000500 bst", xmltv2epg::XmltvTime::kOk, 999039900, 3600},
        {"20010829000500", xmltv2epg::XmltvTime::kOk, 999043500, 0},
        {"20010829000500Z", xmltv2epg::XmltvTime::kOk, 999043500, 0},
        {"2002", xmltv2epg::XmltvTime::kBad, 0, 0},
        {"2002042", xmltv2epg::XmltvTime::kBad, 0, 0},
        {"200213", xmltv2epg::XmltvTime::kBad, 0, 0},
        {"20020420 +01", xmltv2epg::XmltvTime::kBad, 0, 0},
        {"2002-04-20 17:30", xmltv2epg::XmltvTime::kBad, 0, 0},
        {"20020420173000 Europe/Rome", xmltv2epg::XmltvTime::kBad, 0, 0},
        {"20020420173000 XYZ", xmltv2epg::XmltvTime::kUnknownZone, 0, 0},
    };
    for (const Case& c : cases) {
        int64_t utc = 0;
        int offset = 0;
        std::string zone;
        EXPECT_EQ(xmltv2epg::ParseXmltvTime(c.text, &utc, &offset, &zone), c.verdict) << c.text;
        // utc and offset are compared only on kOk, since no values are promised otherwise.
        if (c.verdict == xmltv2epg::XmltvTime::kOk) {
            EXPECT_EQ(utc, c.utc) << c.text;
            EXPECT_EQ(offset, c.offset) << c.text;
        }
        if (c.verdict == xmltv2epg::XmltvTime::kUnknownZone) {
            EXPECT_EQ(zone, "XYZ");
        }
    }

    // Each zone name the importer knows, with its offset in hours.
    struct Named {
        const char* name;
        int hours;
    } names[] = {{"UTC", 0},  {"GMT", 0},  {"BST", 1},  {"CET", 1},  {"CEST", 2}, {"EET", 2},
                 {"EEST", 3}, {"WET", 0},  {"WEST", 1}, {"EST", -5}, {"EDT", -4}, {"CST", -6},
                 {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
    for (const Named& n : names) {
        int64_t utc = 0;
        // Starting at 99 makes a parser that leaves offset untouched fail even for the names at 0
        // hours.
        int offset = 99;
        std::string zone;
        ASSERT_EQ(xmltv2epg::ParseXmltvTime((std::string("20240115120000 ") + n.name).c_str(), &utc, &offset, &zone),
                  xmltv2epg::XmltvTime::kOk)
            << n.name;
        EXPECT_EQ(offset, n.hours * 3600) << n.name;
        // The instant is the wall clock read as UTC minus the offset, so EST (-5) gives 1705320000
        // + 18000.
        EXPECT_EQ(utc, 1705320000LL - n.hours * 3600) << n.name;
    }
}

TEST(XmltvTimes, EpisodeNumbersInAReadableForm)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1.4/10.", "S2 E5/10"}, {" 0 . 2/6 . 0/2 ", "S1 E3/6 P1/2"}, {".11.", "E12"},
        {"..", ""},              {"2.", "S3"},                         {"x.y.z", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xmltv2epg::ReadableEpisode(c.first), c.second) << c.first;
}

// A file in the styles of the format's own examples: no <channel> at all,
// every form of time, zone names, sub-titles, episode numbers, credits, a
// description broken over two indented lines.
TEST(XmltvStyles, AFileWithoutChannelsAndWithEveryFormOfTime)
{
    TempDir dir;
    // The clock is midnight of the fixture's day, so programmes on that day are still ahead of it.
    ProcessResult r = RunImport({"--clock", std::to_string(kFixtureClock), "--tz", "UTC", "-o", dir / "epg.dat",
                                 Fixture("dtdstyles.xml")});
    ASSERT_EQ(r.status, 0) << r.err;
    EpgRead epg = ParseEpg(ReadAll(dir / "epg.dat"));

    // One channel per id, in the order first met, named by the id cut to
    // the 15 bytes the viewer shows.
    std::vector<std::string> names;
    for (const EpgChannelRead& c : epg.channels)
        names.push_back(c.name);
    // "uno.example.co." is the id cut to 15 bytes, while "tre.example.de" is 14 bytes and stays
    // whole.
    EXPECT_EQ(names, std::vector<std::string>({"uno.example.co.", "tre.example.de", "canale-lunghiss"}));

    struct Expected {
        const char* channel;
        const char* title;
        long start, duration;
        const char* summary;
    } expected[] = {
        {"uno.example.co.", "Sera", 1019320200, 3600, "Il ritorno (S02E05). Una storia di mare."},
        {"uno.example.co.", "Notte", 1019327400, 3600, "S1 E3/6 P1/2. Prima riga seconda riga"},
        {"uno.example.co.", "Film", 1019332800, 3600, ""},
        {"tre.example.de", "Morgen", 1019260800, 39600, "Nur ein Untertitel"},
        {"tre.example.de", "Mittag", 1019300400, 7200, ""},
        {"tre.example.de", "Nachmittag", 1019307600, 3600, ""},
        {"tre.example.de", "Mai", 1020211200, 3600, ""},
        {"canale-lunghiss", "Lungo", 1019329200, 7200, ""},
    };
    size_t seen = 0;
    for (const Expected& e : expected) {
        // Channels are looked up by name and events by title, so the order within a channel is not
        // checked here.
        const EpgChannelRead* c = epg.channel(e.channel);
        ASSERT_NE(c, nullptr) << e.channel;
        auto it = std::find_if(c->events.begin(), c->events.end(),
                               [&](const EpgEventRead& ev) { return ev.title == e.title; });
        ASSERT_NE(it, c->events.end()) << e.title;
        EXPECT_EQ(it->start, e.start) << e.title;
        EXPECT_EQ(it->duration, e.duration) << e.title;
        EXPECT_EQ(it->summary, e.summary) << e.title;
        ++seen;
    }
    size_t total = 0;
    for (const EpgChannelRead& c : epg.channels)
        total += c.events.size();
    // total equal to seen means the file holds no event beyond the eight listed.
    EXPECT_EQ(total, seen);

    // What was left out is counted, by name.
    EXPECT_NE(r.err.find("left out: 1 programme with a time zone name not known here: XYZ\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("not kept, the file has no place for them: credits (1 programme)\n"), std::string::npos)
        << r.err;
}

// A file that declares channels keeps to them.
TEST(XmltvStyles, DeclaredChannelsStillLeaveOutTheUndeclared)
{
    TempDir dir;
    // Times without a zone are read under --tz UTC, so 10:00 lies after the clock and only channel
    // b is the reason for dropping one.
    WriteAll(dir / "in.xml", XmltvDoc(XmltvChannel("a", "Alfa") +
                                      XmltvProgramme("a", "20020420100000", "20020420110000", "Tenuto") +
                                      XmltvProgramme("b", "20020420100000", "20020420110000", "Lasciato")));
    ProcessResult r = RunImport({"--clock", std::to_string(kFixtureClock), "--tz", "UTC", "-o", dir / "epg.dat",
                                 dir / "in.xml"});
    ASSERT_EQ(r.status, 0) << r.err;
    EpgRead epg = ParseEpg(ReadAll(dir / "epg.dat"));
    ASSERT_EQ(epg.channels.size(), 1u);
    EXPECT_EQ(epg.channels[0].name, "Alfa");
    EXPECT_NE(r.err.find("left out: 1 programme of channels that no <channel> element declares"), std::string::npos)
        << r.err;
}

TEST(XmltvStyles, UnreadableDocumentsAreOneLineNamingTheCause)
{
    TempDir dir;
    const std::string good = ReadAll(Fixture("dtdstyles.xml"));
    // Cut inside the fifth programme's start tag, on line 26.
    const size_t cut = good.find("stop=\"20020420150000 +0200\"");
    ASSERT_NE(cut, std::string::npos);
    // Newlines before the cut plus one give the line of the cut, which the error must name.
    ASSERT_EQ(Lines(good.substr(0, cut)) + 1, 26);
    WriteAll(dir / "empty.xml", "");
    WriteAll(dir / "blank.xml", "  \n\n");
    WriteAll(dir / "text.xml", "GC 0\nGN 0\nGT 0\n");
    // The length is given because of the embedded NUL byte; without it the string would end at
    // that byte.
    WriteAll(dir / "binary.xml", std::string("\x47\x40\x12\x10\x00\xff\x1b[2J\x01", 10));
    WriteAll(dir / "cut.xml", good.substr(0, cut));
    WriteAll(dir / "html.xml", "<?xml version=\"1.0\"?>\n<html><body/></html>\n");
    WriteAll(dir / "broken.xml", "<tv>\n<programme start=\"2002\" <title/>\n</programme>\n<programme/>\n</tv>\n");
    // A directory with an XML name checks that a folder is refused by type, not by parsing.
    mkdir((dir / "folder.xml").c_str(), 0755);

    struct Case {
        const char* file;
        const char* cause;
    } cases[] = {
        {"missing.xml", "missing.xml: No such file or directory"},
        {"folder.xml", "folder.xml: is a folder, not an XMLTV file"},
        {"empty.xml", "empty.xml: empty file"},
        {"blank.xml", "blank.xml: empty file"},
        {"text.xml", "text.xml: not an XML document"},
        {"binary.xml", "binary.xml: not an XML document"},
        {"cut.xml", "cut.xml: cut short at line 26"},
        {"html.xml", "html.xml: not an XMLTV document"},
        {"broken.xml", "broken.xml: not well-formed XML at line 2"},
    };
    const std::string earlier = "GC 0\nGN 0\nGT 0\n";
    for (const Case& c : cases) {
        WriteAll(dir / "epg.dat", earlier);
        ProcessResult r = RunImport({"--tz", "UTC", "-o", dir / "epg.dat", dir / c.file});
        EXPECT_EQ(r.status, 1) << c.file;
        // Each cause fits on one line, and the file name comes before the cause.
        EXPECT_EQ(Lines(r.err), 1) << c.file << ": " << r.err;
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
        // Checks that no escape byte from the input ends up in the message as it stands.
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.file << ": raw bytes of the input";
        // The earlier output must stay the same whatever made the input unreadable.
        EXPECT_EQ(ReadAll(dir / "epg.dat"), earlier) << c.file;
    }

    // No permission: as root, through an unprivileged user.
    WriteAll(dir / "secret.xml", good);
    chmod((dir / "secret.xml").c_str(), 0);
    // The directory is opened to others so the refusal comes from the file's own mode, even for
    // another user.
    chmod(dir.path().c_str(), 0755);
    std::vector<std::string> argv = {XMLTV2EPG_PATH, "-o", dir / "never.dat", dir / "secret.xml"};
    // Root would read a file with mode 0, so the program is run under setpriv as an unprivileged
    // user and group, with extra groups cleared.
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "running as root without setpriv: the permission case is left out";
        // setpriv execs the program itself: an emulator, if any, goes first.
        const char* emulator = getenv("UDOVOR_TEST_EMULATOR");
        if (emulator && *emulator)
            argv.insert(argv.begin(), emulator);
        argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    // No --tz or --clock is given: the run must stop at opening the input before those matter.
    ProcessResult r = runProcess(argv);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("secret.xml: Permission denied"), std::string::npos) << r.err;
}

// A message that quotes a file's bytes shows them escaped.
TEST(XmltvStyles, BytesOfABadMappingAreEscaped)
{
    TempDir dir;
    // Both lines map the same id that starts with an escape byte, so the duplicate report quotes
    // those bytes.
    WriteAll(dir / "map.txt", "\x1b[2Jx 4101\n\x1b[2Jx 4102\n");
    WriteAll(dir / "in.xml", XmltvDoc(XmltvChannel("a", "Alfa")));
    ProcessResult r = RunImport({"--channels", dir / "map.txt", "-o", dir / "epg.dat", dir / "in.xml"});
    EXPECT_EQ(r.status, 1);
    // The escape byte shows as the four characters \x1B in upper-case hex, followed by the rest of
    // the id as it stands.
    EXPECT_NE(r.err.find("\\x1B[2Jx is mapped twice"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "raw bytes on the terminal";
    EXPECT_EQ(Lines(r.err), 1) << r.err;
}
