// xmltv2epg on small XMLTV documents: times and zones, texts and character
// sets, the rules of a channel's events, channels and their mapping, and
// the failures that must leave the earlier file alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epgfile/epgfile.h"
#include "tests/xmltv2epg/import_support.h"
#include "tests/support/guidetext.h"

namespace {

// 2024-10-26 12:00 UTC; Italy changes from +2 h to +1 h at 2024-10-27 01:00 UTC.
const long kClock = 1729944000;
// kChange lies 46800 s (13 h) after kClock, so every programme placed around the change is still
// ahead of the clock and none is dropped as ended.
const long kChange = 1729990800;

// Each test gets a fresh TempDir, so in.xml, epg.dat and map.txt from one test never reach
// another; within a test, each Convert overwrites in.xml and replaces last.
class ImportTest : public ::testing::Test {
protected:
    // Writes the document and converts it; the parsed file (empty when the
    // run failed) and the run in last.
    EpgRead Convert(const std::string& xml, std::vector<std::string> args = {})
    {
        // The input is rewritten on every call, so a later RunImport that names dir / "in.xml"
        // sees the document of the most recent Convert.
        WriteAll(dir / "in.xml", xml);
        // A fixed --clock makes "ended by the clock" and the 512-event window depend only on
        // kClock, not on when the suite runs.
        std::vector<std::string> all = {"--clock", std::to_string(kClock), "-o", dir / "epg.dat"};
        // Caller options go after -o and before the input, which stays the single positional
        // argument at the very end.
        all.insert(all.end(), args.begin(), args.end());
        all.push_back(dir / "in.xml");
        // The process result is kept in last so callers can check status and err even when the
        // returned EpgRead is empty.
        last = RunImport(all);
        // On failure epg.dat may still hold an earlier file, so it is not parsed; an empty EpgRead
        // is returned instead.
        if (last.status != 0)
            return EpgRead();
        return ParseEpg(ReadAll(dir / "epg.dat"));
    }

    TempDir dir;
    // Status and stderr of the latest RunImport made through Convert; direct RunImport or
    // runProcess calls do not update it.
    ProcessResult last;
};

// Channel "a" named "Alfa", shared by the tests that need exactly one declared channel.
const std::string kOneChannel = XmltvChannel("a", "Alfa");

// An R line of an event's own showing on 26/10/2024 at hour:00.
void ExpectShowing(const epgfile::Replay& r, const std::string& channel, int hour, bool vm, bool vo, bool st,
                   bool last)
{
    EXPECT_EQ(r.channelName, channel);
    // Packs the date as ddmmyy so one comparison checks all three fields: day 26, month 10, year
    // 2024 gives 26*10000 + 10*100 + 24 = 261024.
    EXPECT_EQ(r.day * 10000 + r.month * 100 + (r.year - 2000), 261024) << r.day << "/" << r.month << "/" << r.year;
    // Requires minute 0: hour 20 expects 20*100 = 2000, so 20:30 would give 2030 and fail.
    EXPECT_EQ(r.hour * 100 + r.minute, hour * 100);
    EXPECT_EQ(r.vm, vm);
    EXPECT_EQ(r.vo, vo);
    EXPECT_EQ(r.subtitles, st);
    EXPECT_EQ(r.lastChance, last);
}

}  // namespace

TEST_F(ImportTest, ChangeOfOffsetInsideTheSpan)
{
    // The same wall clock 02:00 twice around the change, and a programme
    // written in UTC: X is always the instant plus the zone's offset then.
    EpgRead epg = Convert(XmltvDoc(kOneChannel +
                                   XmltvProgramme("a", "20241027020000 +0200", "20241027020000 +0100", "Prima") +
                                   XmltvProgramme("a", "20241027020000 +0100", "20241027030000 +0100", "Dopo") +
                                   XmltvProgramme("a", "20241027020000 +0000", "20241027033000 +0100", "In UTC")),
                          {"--tz", "Europe/Rome"});
    ASSERT_EQ(last.status, 0) << last.err;
    // With Europe/Rome the header carries the offset before the change (gc), the one after it (gn)
    // and the instant of the change (gt).
    EXPECT_EQ(epg.gc, 7200);
    EXPECT_EQ(epg.gn, 3600);
    EXPECT_EQ(epg.gt, kChange);
    ASSERT_EQ(epg.channels.size(), 1u);
    const auto& ev = epg.channels[0].events;
    // "Prima" starts at 02:00 +0200, which is 00:00 UTC or kChange - 3600, and stops at 02:00
    // +0100 = kChange, so it lasts 3600 s; "In UTC" runs from kChange + 3600 to 03:30 +0100 =
    // kChange + 5400, so it lasts 1800 s.
    ASSERT_EQ(ev.size(), 3u);
    struct Want {
        const char* title;
        long start, duration, local;
    } want[] = {
        {"Prima", kChange - 3600, 3600, kChange - 3600 + 7200},
        {"Dopo", kChange, 3600, kChange + 3600},
        {"In UTC", kChange + 3600, 1800, kChange + 3600 + 3600},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ev[i].title, want[i].title);
        EXPECT_EQ(ev[i].start, want[i].start) << want[i].title;
        EXPECT_EQ(ev[i].duration, want[i].duration) << want[i].title;
        EXPECT_EQ(ev[i].local, want[i].local) << want[i].title;
        // The header's conversion gives the same local time as the X line.
        EXPECT_EQ(ev[i].start + (ev[i].start < epg.gt ? epg.gc : epg.gn), ev[i].local) << want[i].title;
    }
}

TEST_F(ImportTest, ZoneComesFromTzOrTheFirstOffset)
{
    const std::string xml = XmltvDoc(kOneChannel + XmltvProgramme("a", "20241026200000 +0200",
                                                                  "20241026210000 +0200", "Sera"));
    // 20:00 at +0200 is 18:00 UTC; this instant must stay the same in every case, and only the
    // local time and header change.
    const long start = 1729965600;  // 18:00 UTC
    struct Case {
        const char* env;           // TZ of the environment
        std::vector<std::string> args;
        long gc, gn, gt;
        // A fixed +2 h appears only in the UTC-environment case without --tz, where the zone is
        // taken from the first offset in the document, so gc equals gn and gt is 0.
        bool note;                 // a line says the zone was not the local one
    } cases[] = {
        {"Europe/Rome", {}, 7200, 3600, kChange, false},
        {"UTC", {}, 7200, 7200, 0, true},                  // a fixed +2 h
        {"UTC", {"--tz", "Europe/Rome"}, 7200, 3600, kChange, false},
        {"Europe/Rome", {"--tz", "UTC"}, 0, 0, 0, false},
        {"Europe/Rome", {"--tz", "America/New_York"}, -14400, -18000, 1730613600, false},
    };
    for (const Case& c : cases) {
        // The zone object lives only for the body of the loop, so each case runs under its own
        // environment TZ.
        TzScope zone(c.env);
        EpgRead epg = Convert(xml, c.args);
        ASSERT_EQ(last.status, 0) << c.env << ": " << last.err;
        EXPECT_EQ(epg.gc, c.gc) << c.env;
        EXPECT_EQ(epg.gn, c.gn) << c.env;
        EXPECT_EQ(epg.gt, c.gt) << c.env;
        ASSERT_EQ(epg.channels.size(), 1u);
        EXPECT_EQ(epg.channels[0].events[0].start, start);
        // Local time is the UTC start plus gc, since every case's start lies before its gt or the
        // header has no change at all (gt 0).
        EXPECT_EQ(epg.channels[0].events[0].local, start + c.gc) << c.env;
        // The fixed-offset note must appear exactly when c.note is set, so a correct zone choice
        // never produces it.
        EXPECT_EQ(last.err.find("fixed offset") != std::string::npos, c.note) << last.err;
    }
}

TEST_F(ImportTest, TextsInTheBoxCharacterSet)
{
    const std::string name = "Canale Lunghissimo Uno";
    // The entity and the raw control characters test how whitespace is folded; the second category
    // checks that only one category is kept.
    const std::string inner =
        "<desc>Riga uno\nRiga due&#13;\n\tfine</desc><category>Caff\xc3\xa8 &amp; Cin\xc3\xa9</category>"
        "<category>Secondo</category>";
    const std::string xml = XmltvDoc(XmltvChannel("a", name) +
                                     XmltvProgramme("a", "20241026200000 +0200", "20241026210000 +0200",
                                                    "Caff\xc3\xa8 5 \xe2\x82\xac\xe2\x80\xa6 \xc5\x91 \xd0\x96", inner));
    struct Case {
        const char* charset;
        std::string title;  // before the two letters outside Latin-9
        std::string theme;
    } cases[] = {
        {"ISO-8859-15", "Caff\xe8 5 \xa4...", "Caff\xe8 & Cin\xe9"},
        {"ISO-8859-1", "Caff\xe8 5 EUR...", "Caff\xe8 & Cin\xe9"},
        {"UTF-8", "Caff\xc3\xa8 5 \xe2\x82\xac\xe2\x80\xa6 \xc5\x91 \xd0\x96", "Caff\xc3\xa8 & Cin\xc3\xa9"},
    };
    for (const Case& c : cases) {
        EpgRead epg = Convert(xml, {"--tz", "UTC", "--charset", c.charset});
        ASSERT_EQ(last.status, 0) << c.charset << ": " << last.err;
        ASSERT_EQ(epg.channels.size(), 1u);
        const EpgEventRead& e = epg.channels[0].events[0];
        // Only the prefix is compared exactly, because the spelling chosen for the letters outside
        // the set may vary.
        EXPECT_EQ(e.title.substr(0, c.title.size()), c.title) << c.charset;
        if (std::string(c.charset) != "UTF-8") {
            // o with double acute and Cyrillic Zhe: a spelling in ASCII or "?".
            const std::string rest = e.title.substr(c.title.size());
            // The tail holds a blank, a letter, a blank and a letter, and each letter takes at
            // least one byte, so fewer than 4 bytes means something was dropped.
            EXPECT_GE(rest.size(), 4u) << c.charset;
            // Each remaining byte must be printable ASCII (0x20 to 0x7E), so no raw multibyte
            // sequence leaks into a single-byte file.
            for (unsigned char ch : rest)
                EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << c.charset << ": byte " << int(ch);
        }
        // The "&amp;" entity decodes to "&", and "Secondo" is not appended.
        EXPECT_EQ(e.theme, c.theme) << "the first category";
        // "\n", "&#13;", "\n" and "\t" each become a blank: one blank between "uno" and "Riga",
        // three between "due" and "fine".
        EXPECT_EQ(e.summary, "Riga uno Riga due   fine") << "line feed, carriage return and tab become blanks";
        // "Canale" (6) plus a blank (1) plus "Lunghiss" (8) makes the 15 bytes kept.
        EXPECT_EQ(epg.channels[0].name, "Canale Lunghiss") << "cut to the 15 bytes the viewer shows";
    }
    // A summary longer than one read of the viewer is cut to fit it.
    EpgRead epg = Convert(XmltvDoc(kOneChannel + XmltvProgramme("a", "20241026200000 +0200", "20241026210000 +0200",
                                                                "Lungo", "<desc>" + std::string(3000, 'x') + "</desc>")),
                          {"--tz", "UTC"});
    ASSERT_EQ(last.status, 0) << last.err;
    // 3000 bytes are cut to exactly kEpgMaxText; neither more nor fewer bytes pass.
    EXPECT_EQ(epg.channels[0].events[0].summary, std::string(kEpgMaxText, 'x'));

    // A set that encodes ASCII in other bytes is refused with status 1, before anything is
    // written.
    Convert(xml, {"--charset", "UTF-16"});
    EXPECT_EQ(last.status, 1);
    EXPECT_NE(last.err.find("does not keep ASCII"), std::string::npos) << last.err;
    Convert(xml, {"--charset", "NO-SUCH-SET"});
    // Only the message is checked here; the full name of the unknown set is repeated in it.
    EXPECT_NE(last.err.find("unknown character set: NO-SUCH-SET"), std::string::npos) << last.err;
}

TEST_F(ImportTest, PreferredLanguage)
{
    const std::string xml = XmltvDoc(
        "  <channel id=\"a\"><display-name lang=\"en\">Alpha</display-name>"
        "<display-name lang=\"it\">Alfa</display-name></channel>\n" +
        XmltvProgramme("a", "20241026200000 +0200", "20241026210000 +0200", "Evening",
                       "<title lang=\"it-IT\">Sera</title><desc lang=\"en\">News.</desc><desc lang=\"it\">Notizie.</desc>"
                       "<category lang=\"en\">News</category><category lang=\"it\">Notiziario</category>"));
    struct Case {
        std::vector<std::string> args;
        const char *name, *title, *summary, *theme;
    } cases[] = {
        {{}, "Alpha", "Evening", "News.", "News"},
        {{"--lang", "it"}, "Alfa", "Sera", "Notizie.", "Notiziario"},
        {{"--lang", "fr"}, "Alpha", "Evening", "News.", "News"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // UTC keeps local time equal to UTC, so only texts vary between cases.
        args.insert(args.end(), {"--tz", "UTC"});
        EpgRead epg = Convert(xml, args);
        ASSERT_EQ(last.status, 0) << last.err;
        ASSERT_EQ(epg.channels.size(), 1u);
        EXPECT_EQ(epg.channels[0].name, c.name);
        EXPECT_EQ(epg.channels[0].events[0].title, c.title);
        EXPECT_EQ(epg.channels[0].events[0].summary, c.summary);
        EXPECT_EQ(epg.channels[0].events[0].theme, c.theme);
    }
}

TEST_F(ImportTest, OverlapsMissingStopsAndTheClock)
{
    // Out of order in the document; times in UTC, the clock 12:00.
    auto p = [](const char* start, const char* stop, const char* title) {
        // An empty stop string passes "" as the stop, which gives a programme with no stop time.
        return XmltvProgramme("a", std::string("20241026") + start + " +0000",
                              *stop ? std::string("20241026") + stop + " +0000" : "", title);
    };
    // Sorted by start, with the clock at 12:00: "Finito" (09:00-10:00) has ended; "In corso senza
    // fine" (11:00, no stop) ends at 13:00 and still runs at the clock; "Doppione" and "Corretto"
    // share 22:00 and the later one in the document wins; "Ultimo senza fine" has no following
    // start to end at.
    EpgRead epg = Convert(XmltvDoc(kOneChannel + p("200000", "213000", "Film lungo") + p("090000", "100000", "Finito") +
                                   p("110000", "", "In corso senza fine") + p("213000", "", "Senza fine") +
                                   p("220000", "230000", "Doppione") + p("220000", "223000", "Corretto") +
                                   p("233000", "", "Ultimo senza fine") + p("210000", "220000", "Dentro") +
                                   p("130000", "200000", "Pomeriggio")),
                          {"--tz", "UTC"});
    ASSERT_EQ(last.status, 0) << last.err;
    ASSERT_EQ(epg.channels.size(), 1u);
    std::vector<std::string> seen;
    for (const EpgEventRead& e : epg.channels[0].events)
        seen.push_back(e.title + " " + std::to_string(e.minutes));
    EXPECT_EQ(seen, std::vector<std::string>({
                        "In corso senza fine 120",  // ends at the next start, after the clock
                        "Pomeriggio 420",
                        "Film lungo 60",            // cut where "Dentro" starts
                        "Dentro 30",                // cut where "Senza fine" starts
                        "Senza fine 30",            // no stop: up to the next start
                        "Corretto 30",              // the later of two with one start
                    }));
    // Each dropped programme is reported with its own cause: "Finito", "Doppione" and "Ultimo
    // senza fine".
    EXPECT_NE(last.err.find("1 programme that ended by the clock"), std::string::npos) << last.err;
    EXPECT_NE(last.err.find("1 programme replaced by a later one"), std::string::npos) << last.err;
    EXPECT_NE(last.err.find("1 programme without a stop at the end"), std::string::npos) << last.err;
}

TEST_F(ImportTest, AtMost512EventsFromTheClockOn)
{
    // 3000 ten-minute programmes from two hours before the clock, written
    // last first: twelve have ended, the 512 after them are kept.
    std::string body = kOneChannel;
    // Programme i runs from first + 600*i; it has ended when first + 600*i + 600 <= kClock, that
    // is for i <= 11, which makes twelve ended.
    const long first = kClock - 7200;
    // Counting down writes the document latest first, so the kept window depends on sorting and
    // not on document order.
    for (int i = 2999; i >= 0; --i) {
        char start[32], stop[32];
        time_t s = first + i * 600, e = s + 600;
        // gmtime with a literal +0000 writes each time as UTC.
        strftime(start, sizeof start, "%Y%m%d%H%M%S +0000", gmtime(&s));
        strftime(stop, sizeof stop, "%Y%m%d%H%M%S +0000", gmtime(&e));
        body += XmltvProgramme("a", start, stop, "N" + std::to_string(i));
    }
    EpgRead epg = Convert(XmltvDoc(body), {"--tz", "UTC"});
    ASSERT_EQ(last.status, 0) << last.err;
    ASSERT_EQ(epg.channels.size(), 1u);
    const auto& ev = epg.channels[0].events;
    ASSERT_EQ(ev.size(), 512u);
    // N12 starts at first + 7200 = kClock, and 512 events reach N12 + 511 = N523.
    EXPECT_EQ(ev.front().title, "N12");
    EXPECT_EQ(ev.front().start, kClock);
    EXPECT_EQ(ev.back().title, "N523");
    // 3000 - 12 ended - 512 kept = 2476 dropped past the limit.
    EXPECT_NE(last.err.find("2476 programmes beyond the 512"), std::string::npos) << last.err;
}

TEST_F(ImportTest, ChannelsTheirOrderAndTheMapping)
{
    // Channel order is c, a, e, b, 4101.udovor; "e" has no programmes, and "x" is never declared.
    const std::string xml = XmltvDoc(
        XmltvChannel("c", "Gamma") + XmltvChannel("a", "Alfa") + XmltvChannel("e", "Vuoto") +
        XmltvChannel("b", "Beta") + XmltvChannel("4101.udovor", "Da epg2xmltv") +
        XmltvProgramme("a", "20241026200000 +0000", "20241026210000 +0000", "A") +
        XmltvProgramme("b", "20241026200000 +0000", "20241026210000 +0000", "B") +
        XmltvProgramme("x", "20241026200000 +0000", "20241026210000 +0000", "Ignoto") +
        XmltvProgramme("c", "20241026200000 +0000", "20241026210000 +0000", "C") +
        XmltvProgramme("4101.udovor", "20241026200000 +0000", "20241026210000 +0000", "D"));
    auto summary = [](const EpgRead& epg) {
        std::vector<std::string> out;
        for (const EpgChannelRead& c : epg.channels)
            out.push_back(c.id + " " + c.name);
        return out;
    };

    // In the order of the <channel> elements; none for a channel without
    // programmes, none for programmes of a channel never declared.
    EpgRead all = Convert(xml, {"--tz", "UTC"});
    ASSERT_EQ(last.status, 0) << last.err;
    ASSERT_EQ(all.channels.size(), 4u);
    EXPECT_EQ(all.channels[0].name, "Gamma");
    EXPECT_EQ(all.channels[1].name, "Alfa");
    EXPECT_EQ(all.channels[2].name, "Beta");
    // An id of the form 4101.udovor keeps its leading number as the service id instead of a
    // derived one.
    EXPECT_EQ(all.channels[3].id + " " + all.channels[3].name, "4101 Da epg2xmltv");
    EXPECT_NE(last.err.find("1 programme of channels that no <channel> element declares"), std::string::npos)
        << last.err;
    // Derived identifiers are numbers, differ, and stay the same run after run.
    for (const EpgChannelRead& c : all.channels)
        EXPECT_EQ(c.id.find_first_not_of("0123456789"), std::string::npos) << c.id;
    EXPECT_NE(all.channels[0].id, all.channels[1].id);
    // A second run on the same document must give the same ids and names, so derivation depends
    // only on the input.
    EXPECT_EQ(summary(Convert(xml, {"--tz", "UTC"})), summary(all));

    // Fields are split on blanks or a tab; the rest of the line becomes the name, and comment and
    // empty lines are skipped.
    WriteAll(dir / "map.txt", "# xmltv id, service id, name in the service list\n"
                              "a   4201  Alfa HD Italia\n\n"
                              "c\t300\n");
    EpgRead mapped = Convert(xml, {"--tz", "UTC", "--channels", dir / "map.txt"});
    ASSERT_EQ(last.status, 0) << last.err;
    // "c" has no name in the map and keeps its XMLTV name; the result stays in <channel> order,
    // not in map order.
    EXPECT_EQ(summary(mapped), std::vector<std::string>({"300 Gamma", "4201 Alfa HD Italia"}));
    // Three of the five programmes are on neither a nor c.
    EXPECT_NE(last.err.find("3 programmes of channels missing from the mapping"), std::string::npos) << last.err;

    EpgRead kept = Convert(xml, {"--tz", "UTC", "--channels", dir / "map.txt", "--keep-unmapped"});
    ASSERT_EQ(last.status, 0) << last.err;
    // With --keep-unmapped, b keeps the id derived in the first run, and 4101.udovor keeps 4101.
    EXPECT_EQ(summary(kept), std::vector<std::string>({"300 Gamma", "4201 Alfa HD Italia",
                                                      all.channels[2].id + " Beta", "4101 Da epg2xmltv"}));

    // Two ids whose hashes meet, and a mapped channel on the same number:
    // each derived identifier moves on to the next free one.
    const std::string clash = XmltvDoc(
        XmltvChannel("ch108", "Uno") + XmltvChannel("ch278", "Due") + XmltvChannel("m", "Mappato") +
        XmltvProgramme("ch108", "20241026200000 +0000", "20241026210000 +0000", "1") +
        XmltvProgramme("ch278", "20241026200000 +0000", "20241026210000 +0000", "2") +
        XmltvProgramme("m", "20241026200000 +0000", "20241026210000 +0000", "3"));
    std::vector<std::string> derived = summary(Convert(clash, {"--tz", "UTC"}));
    ASSERT_EQ(derived.size(), 3u);
    // ch108 and ch278 derive the same number; the first in order takes 30136, and the second moves
    // to 30137.
    EXPECT_EQ(derived[0], "30136 Uno");
    EXPECT_EQ(derived[1], "30137 Due");
    WriteAll(dir / "map.txt", "m 30136\n");
    // A mapped number is taken first, so Uno moves from 30136 to 30137 and Due in turn to 30138.
    EXPECT_EQ(summary(Convert(clash, {"--tz", "UTC", "--channels", dir / "map.txt", "--keep-unmapped"})),
              std::vector<std::string>({"30137 Uno", "30138 Due", "30136 Mappato"}));

    struct Bad {
        const char* map;
        const char* message;
    } bad[] = {
        {"a 70000 Troppo\n", "map.txt: line 1: the service id is not a number"},
        {"# ok\na\n", "map.txt: line 2: no service id after a"},
        {"a 1\na 2\n", "map.txt: line 2: a is mapped twice"},
    };
    for (const Bad& b : bad) {
        WriteAll(dir / "map.txt", b.map);
        // Mapping errors end the run with status 1 before any output is used.
        Convert(xml, {"--channels", dir / "map.txt"});
        EXPECT_EQ(last.status, 1);
        EXPECT_NE(last.err.find(b.message), std::string::npos) << last.err;
    }
}

TEST_F(ImportTest, FlagsBecomeAnRLineOfTheEventsOwnShowing)
{
    // The first programme carries four flags, each ending up in the R line; premiere and
    // previously-shown are also present but add no flag.
    EpgRead epg = Convert(
        XmltvDoc(kOneChannel +
                 XmltvProgramme("a", "20241026200000 +0200", "20241026210000 +0200", "Tutto",
                                "<desc>Testo.</desc><keyword>original-version</keyword><last-chance/>"
                                "<subtitles type=\"teletext\"/><rating system=\"VM\"><value>VM</value></rating>"
                                "<premiere/><previously-shown/>") +
                 XmltvProgramme("a", "20241026210000 +0200", "20241026220000 +0200", "Solo ST", "<subtitles/>") +
                 XmltvProgramme("a", "20241026220000 +0200", "20241026230000 +0200", "Niente", "<premiere/>")),
        {"--tz", "Europe/Rome"});
    ASSERT_EQ(last.status, 0) << last.err;
    const auto& ev = epg.channels[0].events;
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].summary, "Testo.");
    ASSERT_EQ(ev[0].replays.size(), 1u);
    // 20:00 +0200 under Europe/Rome is local 20:00, so the R line names hour 20 on the event's own
    // day.
    ExpectShowing(ev[0].replays[0], "Alfa", 20, true, true, true, true);
    // The event has no desc, yet a D line is written so the R line has one to follow.
    EXPECT_TRUE(ev[1].hasSummary) << "an empty D line carries the R line";
    EXPECT_EQ(ev[1].summary, "");
    ASSERT_EQ(ev[1].replays.size(), 1u);
    ExpectShowing(ev[1].replays[0], "Alfa", 21, false, false, true, false);
    // "Niente" has only <premiere/>, which gives neither an R line nor a D line.
    EXPECT_FALSE(ev[2].hasSummary);
}

TEST_F(ImportTest, CompressedInputAndStandardInput)
{
    const std::string xml = XmltvDoc(kOneChannel + XmltvProgramme("a", "20241026200000 +0200",
                                                                  "20241026210000 +0200", "Sera"));
    EpgRead plain = Convert(xml, {"--tz", "UTC"});
    ASSERT_EQ(last.status, 0) << last.err;
    // The bytes of the plain run are the reference; each other way of reading the input must write
    // the same file.
    const std::string expected = ReadAll(dir / "epg.dat");
    // -k keeps in.xml next to in.xml.gz, so the standard-input case can still read the plain file.
    ASSERT_EQ(runProcess({"/bin/gzip", "-k", dir / "in.xml"}).status, 0);
    struct Case {
        const char* what;
        std::string command;
    } cases[] = {
        {"a .gz file", std::string(XMLTV2EPG_PATH) + " --tz UTC --clock " + std::to_string(kClock) + " -o " +
                           (dir / "out.dat") + " " + (dir / "in.xml.gz")},
        {"standard input", std::string(XMLTV2EPG_PATH) + " --tz UTC --clock " + std::to_string(kClock) + " -o " +
                               (dir / "out.dat") + " - < " + (dir / "in.xml")},
        {"gzip on standard input", std::string(XMLTV2EPG_PATH) + " --tz UTC --clock " + std::to_string(kClock) +
                                       " -o " + (dir / "out.dat") + " - < " + (dir / "in.xml.gz")},
    };
    for (const Case& c : cases) {
        // Removing the old output first means a run that writes nothing cannot pass on a stale
        // file.
        runProcess({"/bin/rm", "-f", dir / "out.dat"});
        // A shell is needed for the "<" redirections; "-" names standard input as the XMLTV file.
        ProcessResult r = runProcess({"/bin/sh", "-c", c.command});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(ReadAll(dir / "out.dat"), expected) << c.what;
    }
}

TEST_F(ImportTest, FailuresKeepTheEarlierFile)
{
    const std::string good = XmltvDoc(kOneChannel + XmltvProgramme("a", "20241026200000 +0200",
                                                                   "20241026210000 +0200", "Sera"));
    // A valid earlier guide file that each failing case must leave unchanged, byte for byte.
    const std::string earlier =
        GuideText().Header(0, 0, 0).Channel("1", "Earlier").Event(EventOut(0, 1, 2, 1, "x", "")).str();
    struct Case {
        const char* what;
        std::string xml;
        const char* message;
    } cases[] = {
        {"cut off", good.substr(0, good.size() / 2 + 7), "line "},
        {"not XML", GuideText().Header(0, 0, 0).str(), "line 1"},
        {"not XMLTV", "<?xml version=\"1.0\"?><html><body/></html>", "not an XMLTV document"},
        {"every programme ended",
         XmltvDoc(kOneChannel + XmltvProgramme("a", "20241020200000 +0200", "20241020210000 +0200", "Vecchio")),
         "no event to write (1 programme read)"},
        {"no programme", XmltvDoc(kOneChannel), "no event to write (0 programmes read)"},
    };
    for (const Case& c : cases) {
        // Rewritten before every case so each one starts from the same earlier file.
        WriteAll(dir / "epg.dat", earlier);
        Convert(c.xml, {"--tz", "UTC"});
        EXPECT_EQ(last.status, 1) << c.what;
        // rfind with position 0 returns 0 only when the message begins with the program's prefix.
        EXPECT_EQ(last.err.rfind("xmltv2epg: ", 0), 0u) << c.what;
        EXPECT_NE(last.err.find(c.message), std::string::npos) << c.what << ": " << last.err;
        EXPECT_NE(last.err.find("left as it was"), std::string::npos) << c.what << ": " << last.err;
        EXPECT_EQ(ReadAll(dir / "epg.dat"), earlier) << c.what;
        // The temporary output next to the target must also be gone after a failure.
        EXPECT_NE(access((dir / "epg.dat.tmp").c_str(), F_OK), 0) << c.what << ": temporary file left behind";
    }

    // Malformed programmes are passed over and counted; the rest is written.
    EpgRead epg = Convert(
        XmltvDoc(kOneChannel + "  <programme channel=\"a\"><title>No start</title></programme>\n" +
                 "  <programme start=\"20241026200000 +0200\"><title>No channel</title></programme>\n" +
                 XmltvProgramme("a", "2024-10-26 20:00", "", "Bad start") +
                 XmltvProgramme("a", "20241026200000 +0200", "20241026190000 +0200", "Stop before start") +
                 XmltvProgramme("a", "20241026200000 +0200", "20241026210000 +0200", "Good")),
        {"--tz", "UTC"});
    ASSERT_EQ(last.status, 0) << last.err;
    ASSERT_EQ(epg.channels.size(), 1u);
    ASSERT_EQ(epg.channels[0].events.size(), 1u);
    EXPECT_EQ(epg.channels[0].events[0].title, "Good");
    // All four are counted together under one cause in the report.
    EXPECT_NE(last.err.find("left out: 4 programmes without a channel or a valid start"), std::string::npos)
        << last.err;

    // Unwritable target, missing input, bad usage.
    struct Usage {
        std::vector<std::string> args;
        int status;
        const char* message;
    } usage[] = {
        {{"--clock", std::to_string(kClock), "-o", dir / "no-dir/epg.dat", dir / "in.xml"}, 1, "no-dir/epg.dat: No such file or directory"},
        {{"-o", dir / "x.dat", dir / "missing.xml"}, 1, "missing.xml"},
        {{"--tz", "Nowhere/Atlantis", dir / "in.xml"}, 1, "unknown time zone: Nowhere/Atlantis"},
        {{}, 2, "no XMLTV file given"},
        {{"a.xml", "b.xml"}, 2, "give one XMLTV file"},
        {{"--clock", "soon", "a.xml"}, 2, "--clock needs Unix seconds"},
        {{"--keep-unmapped", "a.xml"}, 2, "goes with --channels"},
        {{"--frobnicate", "a.xml"}, 2, "unknown option"},
    };
    // Cases that reach the input find a valid in.xml; only the first case has a path that exists.
    WriteAll(dir / "in.xml", good);
    for (const Usage& u : usage) {
        ProcessResult r = RunImport(u.args);
        // Status 1 is for failures while running, status 2 for a wrong command line.
        EXPECT_EQ(r.status, u.status) << u.message;
        EXPECT_NE(r.err.find(u.message), std::string::npos) << r.err;
        if (u.status == 2) {
            // "(see --help)\n" is 12 characters plus the newline, 13 in all; finding it at size -
            // 13 means the message is one line ending with that hint.
            EXPECT_EQ(r.err.find("(see --help)\n"), r.err.size() - 13) << "one line: " << r.err;
        }
    }
}
