/*
 * Tests the guide description parser and the streamgen program built on it. `ParseDescription`
 * turns a text of keyword lines into a `Guide`; the tests check every field for a sample text, the
 * defaults it fills in, and errors that start with the line number and show non-printable bytes
 * escaped. The program tests run the built binary through the shell: a `TempDir` holds inputs,
 * outputs and the captured standard error, and is removed with its contents when the test ends.
 * `RunStreamgen` returns the exit status: 0 for success, 1 for bad or unreadable input, 2 for bad
 * usage.
 */
#include "tools/streamgen/describe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <set>
#include <string>

using namespace streamgen;

namespace {

// Each keyword appears at least once, with edge cases: hex ids, a CRLF line end, two blanks inside
// a name, an indented comment, a '#' inside a title, a trailing blank kept by escaping it, a
// weekday as a name or a number, and "-" for a replay without flags.
const char kGood[] =
    "# a small guide\n"
    "tot 2023-11-14 22:13:20\n"
    "offset ITA 0 +01:00 2024-03-31 01:00:00 +02:00\n"
    "offset ESP 1 -00:30 2024-03-31 02:00:00 -01:30\n"
    "  # indented comment\n"
    "\n"
    "channel 4101 Canale Brezza\n"
    "channel 0x1006 Tele  Due\r\n"
    "theme 0x10 Sport\n"
    "theme 3 Film\n"
    "event 2 0x10 tue 20:30 90 77 Calcio # stasera\n"
    "event 1 3 0 05:59 1093 78 Notte\\x20\n"
    "summary 77 Prima riga\\nseconda riga \\xE8 \\\\ fine\n"
    "replay 77 1 2023-11-16 21:00:00 ST,VM,LAST\n"
    "replay 77 2 2023-11-17 06:05:00 -\n"
    "start wed 7\n";

// A scratch directory under /tmp, unique to each instance.
struct TempDir {
    TempDir()
    {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/streamgen-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    // The path is single-quoted for the shell, so spaces in it stay part of the path.
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    // The ofstream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete once its path is returned.
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::string p = path + "/" + name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::string path;
};

// Runs the program; returns its exit status and its standard error.
int RunStreamgen(const std::string& args, std::string* err, const TempDir& dir)
{
    // Every call writes this same file again, so `err` holds only the last run's standard error;
    // standard output is thrown away.
    std::string errFile = dir.path + "/stderr.txt";
    // The cross builds' tests run under an emulator, which the shell cannot
    // know of: the command names it.
    const char* emulator = std::getenv("UDOVOR_TEST_EMULATOR");
    const std::string prefix = emulator && *emulator ? std::string(emulator) + " " : std::string();
    int rc = std::system((prefix + STREAMGEN_PATH + " " + args + " >/dev/null 2>'" + errFile + "'").c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    *err = ss.str();
    // std::system returns a wait status; a run killed by a signal gives -1, not an exit code.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A missing file reads as an empty string.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(Description, GoodFileGivesEveryItem)
{
    Guide g;
    std::string error;
    ASSERT_TRUE(ParseDescription(kGood, 0, &g, &error)) << error;
    // The tot line is read as UTC: 2023-11-14 22:13:20 is 1700000000.
    EXPECT_EQ(g.utc, 1700000000);
    ASSERT_EQ(g.offsets.size(), 2u);
    EXPECT_EQ(g.offsets[0].country, "ITA");
    EXPECT_EQ(g.offsets[0].offsetMinutes, 60);
    // The change time is also read as UTC: 2024-03-31 00:00:00 is 1711843200, plus 3600 gives
    // 1711846800.
    EXPECT_EQ(g.offsets[0].timeOfChange, 1711846800);
    EXPECT_EQ(g.offsets[0].nextOffsetMinutes, 120);
    EXPECT_FALSE(g.offsets[0].negative);
    EXPECT_EQ(g.offsets[1].region, 1);
    // A negative offset is stored as a sign flag plus a magnitude: -00:30 gives 30 and -01:30
    // gives 90.
    EXPECT_TRUE(g.offsets[1].negative);
    EXPECT_EQ(g.offsets[1].offsetMinutes, 30);
    EXPECT_EQ(g.offsets[1].nextOffsetMinutes, 90);

    ASSERT_EQ(g.channels.size(), 2u);
    EXPECT_EQ(g.channels[0].serviceId, 4101);
    EXPECT_EQ(g.channels[0].name, "Canale Brezza");
    EXPECT_EQ(g.channels[1].serviceId, 0x1006);
    EXPECT_EQ(g.channels[1].name, "Tele  Due") << "inner blanks kept, CR and trailing blanks cut";
    ASSERT_EQ(g.themes.size(), 2u);
    EXPECT_EQ(g.themes[0].id, 0x10);
    EXPECT_EQ(g.themes[1].name, "Film");

    ASSERT_EQ(g.events.size(), 2u);
    const GuideEvent& a = g.events[0];
    EXPECT_EQ(a.channel, 2);
    EXPECT_EQ(a.theme, 0x10);
    // Weekdays count from Sunday as 0, so "tue" gives 2; the numeric form "0" in the second event
    // is Sunday.
    EXPECT_EQ(a.weekday, 2);
    EXPECT_EQ(a.hour, 20);
    EXPECT_EQ(a.minute, 30);
    EXPECT_EQ(a.durationMinutes, 90);
    EXPECT_EQ(a.programmeId, 77u);
    EXPECT_EQ(a.title, "Calcio # stasera") << "a # inside a text is text";
    EXPECT_EQ(g.events[1].weekday, 0);
    EXPECT_EQ(g.events[1].durationMinutes, 1093);
    EXPECT_EQ(g.events[1].title, "Notte ") << "an escaped trailing blank stays";

    ASSERT_EQ(g.summaries.size(), 1u);
    EXPECT_EQ(g.summaries[0].text, "Prima riga\nseconda riga \xE8 \\ fine");
    ASSERT_EQ(g.summaries[0].replays.size(), 2u);
    EXPECT_EQ(g.summaries[0].replays[0].channelId, 1);
    // No offset is applied to the replay date: 1700000000 plus two days is 1700172800 (22:13:20),
    // and going back 4400 s reaches 21:00:00.
    EXPECT_EQ(g.summaries[0].replays[0].localTime, 1700168400);  // 2023-11-16 21:00:00
    EXPECT_EQ(g.summaries[0].replays[0].flags, kReplaySubtitles | kReplayVM | kReplayLast);
    EXPECT_EQ(g.summaries[0].replays[1].flags, 0);
    // From "start wed 7".
    EXPECT_EQ(g.firstWeekday, 3);
    EXPECT_EQ(g.firstHour, 7);
}

// Only a channel line is given, so the time comes from the second argument, and the offset and
// start point are derived from it.
TEST(Description, DefaultsWithoutTotOffsetOrStart)
{
    Guide g;
    std::string error;
    ASSERT_TRUE(ParseDescription("channel 1 Uno\n", 1720000000, &g, &error)) << error;
    EXPECT_EQ(g.utc, 1720000000);
    ASSERT_EQ(g.offsets.size(), 1u);
    EXPECT_EQ(g.offsets[0].offsetMinutes, 120) << "Italian summer time";
    // 1729990800 is 2024-10-27 01:00:00 UTC, the first change after the given time, 2024-07-03
    // 09:46:40 UTC.
    EXPECT_EQ(g.offsets[0].timeOfChange, 1729990800);
    EXPECT_EQ(g.firstHour, 6);
    EXPECT_EQ(g.firstWeekday, 2) << "day before Wednesday 2024-07-03";
}

TEST(Description, BadLinesAreNamedWithTheirNumber)
{
    struct Case {
        const char* text;
        const char* message;  // part of the error text, after "line N: "
        int line;
    };
    const Case cases[] = {
        {"channel 1 Uno\nchanel 2 Due\n", "unknown keyword \"chanel\"", 2},
        {"channel 70000 Uno\n", "service id", 1},
        {"channel 12x Uno\n", "service id", 1},
        {"channel 1\n", "missing channel name", 1},
        {"channel 1 Seventeen bytes!!\n", "longer than 16 bytes", 1},
        {"theme 256 Film\n", "theme: id 0..255", 1},
        {"theme 1 Film\ntheme 1 Altro\n", "given twice", 2},
        {"channel 1 Uno\nevent 1 0 mon 24:00 30 1 T\n", "start as HH:MM", 2},
        {"channel 1 Uno\nevent 1 0 lun 20:00 30 1 T\n", "day 0..6 or sun..sat", 2},
        {"channel 1 Uno\nevent 1 0 mon 20:00 65536 1 T\n", "duration", 2},
        {"channel 1 Uno\nevent 1 0 mon 20:00 30 1 Twenty-four bytes title!\n", "longer than 23 bytes", 2},
        {"channel 1 Uno\nevent 1 0 mon 20:00 30 1\n", "missing title", 2},
        {"channel 1 Uno\nevent 2 0 mon 20:00 30 1 T\n", "only 1 channels", 2},
        {"channel 1 Uno\nevent 0 0 mon 20:00 30 1 T\n", "channel number 1..254", 2},
        {"summary 5 text\nsummary 5 again\n", "a second summary", 2},
        {"summary 5 bad \\q escape\n", "bad escape", 1},
        {"channel 1 Uno\n\nreplay 9 1 2023-11-16 21:00:00 -\n", "has no summary", 3},
        {"channel 1 Uno\nsummary 9 x\nreplay 9 1 2023-02-29 21:00:00 -\n", "YYYY-MM-DD HH:MM:SS", 3},
        {"channel 1 Uno\nsummary 9 x\nreplay 9 1 2023-11-16 21:00:00 ST,XX\n", "flags", 3},
        {"channel 1 Uno\nsummary 9 x\nreplay 9 1 2023-11-16 21:00:00 ST extra\n", "unexpected \"extra\"", 3},
        {"offset IT 0 +01:00 2024-03-31 01:00:00 +02:00\n", "three letters", 1},
        {"offset ITA 0 +01:00 2024-03-31 01:00:00 -02:00\n", "same sign", 1},
        {"offset ITA 0 01:00 2024-03-31 01:00:00 +02:00\n", "+HH:MM", 1},
        {"tot yesterday\n", "tot wants", 1},
        {"start mon 24\n", "start wants", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Guide g;
        std::string error;
        EXPECT_FALSE(ParseDescription(c.text, 0, &g, &error));
        // An rfind that starts at position 0 matches only at the start, so this checks that the
        // error begins with "line N: ".
        EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// A description may hold any byte; an error quotes it escaped, never raw.
TEST(Description, ErrorsQuoteOtherBytesThanPrintableAsciiEscaped)
{
    struct Case {
        std::string text;
        const char* quoted;
    };
    const Case cases[] = {
        {"chan\x86nel 1 Uno\n", "unknown keyword \"chan\\x86nel\""},
        {"channel 1\x1B 2 Uno\n", "got \"1\\x1B\""},
        {"channel 1 Caf\xE9 \x8A Sedici bytes\n", "\"Caf\\xE9 \\x8A Sedici bytes\" is longer"},
        {"channel 1 Uno\nsummary 9 x\nreplay 9 1 2023-11-16 21:00:00 ST \x0D\x07\n", "unexpected \"\\x07\""},
        {"channel 1 Uno\nevent 1 0 mon 20:00 30 1 " + std::string(60, '\xC3') + "\n",
         "\"\\xC3\\xC3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        Guide g;
        std::string error;
        EXPECT_FALSE(ParseDescription(c.text, 0, &g, &error));
        EXPECT_NE(error.find(c.quoted), std::string::npos) << error;
        // Every byte of the message must be printable ASCII (0x20 to 0x7E), wherever the offending
        // byte came from.
        for (char ch : error)
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "raw byte " << static_cast<int>(static_cast<unsigned char>(ch));
    }
}

TEST(Description, SummaryThatDoesNotFitASectionWithItsReplays)
{
    // 4085 bytes of summary parse on their own; with one replay added, the summary and its replays
    // no longer fit, and the error names the summary's line, not the replay's.
    std::string text = "channel 1 Uno\nsummary 9 " + std::string(4085, 'a') + "\n";
    Guide g;
    std::string error;
    EXPECT_TRUE(ParseDescription(text, 0, &g, &error)) << error;
    text += "replay 9 1 2023-11-16 21:00:00 -\n";
    EXPECT_FALSE(ParseDescription(text, 0, &g, &error));
    EXPECT_NE(error.find("line 2: summary of programme 9 is 4085 bytes"), std::string::npos) << error;
}

// The example shipped in the tools folder must parse and must hold events and summaries, so it
// cannot drift from the format.
TEST(Description, ExampleFileOfTheToolsFolderIsValid)
{
    std::string text = Slurp(std::string(UDOVOR_SOURCE_DIR) + "/tools/example-guide.txt");
    ASSERT_FALSE(text.empty());
    Guide g;
    std::string error;
    EXPECT_TRUE(ParseDescription(text, 0, &g, &error)) << error;
    EXPECT_FALSE(g.events.empty());
    EXPECT_FALSE(g.summaries.empty());
}

TEST(StreamgenProgram, WritesStreamsAndRefusesBadInput)
{
    TempDir dir;
    std::string err;
    std::string good = dir.Write("good.txt", kGood);
    std::string out = dir.path + "/out.ts";
    ASSERT_EQ(RunStreamgen("--describe '" + good + "' -o '" + out + "'", &err, dir), 0) << err;
    std::string ts = Slurp(out);
    EXPECT_FALSE(ts.empty());
    // A transport stream is made of whole 188-byte packets.
    EXPECT_EQ(ts.size() % 188, 0u);

    // The same guide in the standard DVB tables: EIT, SDT and time packets.
    std::string eit = dir.path + "/eit.ts";
    ASSERT_EQ(RunStreamgen("--describe '" + good + "' --eit -o '" + eit + "'", &err, dir), 0) << err;
    std::string eitTs = Slurp(eit);
    ASSERT_EQ(eitTs.size() % 188, 0u);
    std::set<int> pids;
    // The PID is 13 bits: the low 5 bits of byte 1 followed by all of byte 2. 0x11, 0x12 and 0x14
    // are the standard DVB PIDs for SDT, EIT and TDT/TOT.
    for (size_t at = 0; at + 188 <= eitTs.size(); at += 188)
        pids.insert((eitTs[at + 1] & 0x1F) << 8 | static_cast<unsigned char>(eitTs[at + 2]));
    EXPECT_EQ(pids, (std::set<int>{0x11, 0x12, 0x14}));

    std::string bad = dir.Write("bad.txt", "channel 1 Uno\nevent 1 0 mon 20:61 30 1 T\n");
    // Minute 61 is out of range; the error is prefixed with the file name and the program exits
    // with 1.
    EXPECT_EQ(RunStreamgen("--describe '" + bad + "' -o '" + dir.path + "/bad.ts'", &err, dir), 1);
    EXPECT_NE(err.find("bad.txt: line 2: event: start as HH:MM expected"), std::string::npos) << err;
    struct stat st;
    // A failed parse leaves no output file behind.
    EXPECT_NE(stat((dir.path + "/bad.ts").c_str(), &st), 0) << "no stream written for a bad description";

    EXPECT_EQ(RunStreamgen("--describe '" + dir.path + "/missing.txt' -o '" + out + "'", &err, dir), 1);
    EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
    // Bad usage: one line that says what is wrong and points to --help.
    const struct {
        const char* args;
        const char* reason;
    } usage[] = {
        {"--demo", "no output file (-o/--output FILE)"},
        {"--demo --time soon -o x", "--time wants Unix seconds"},
        {"--demo --full -o x", "give one of"},
        {"--demo --output", "unknown or incomplete option --output"},
    };
    for (const auto& u : usage) {
        // Each usage error exits with 2 and prints exactly one line that ends with the pointer to
        // --help.
        EXPECT_EQ(RunStreamgen(u.args, &err, dir), 2) << u.args;
        EXPECT_NE(err.find(u.reason), std::string::npos) << u.args << ": " << err;
        EXPECT_NE(err.find("(see --help)\n"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // -o and --output are one option.
    std::string viaLong = dir.path + "/long.ts";
    ASSERT_EQ(RunStreamgen("--describe '" + good + "' --output '" + viaLong + "'", &err, dir), 0) << err;
    // The long option gives the same bytes as -o for the same description.
    EXPECT_EQ(Slurp(viaLong), ts);
    EXPECT_EQ(RunStreamgen("--help", &err, dir), 0);
}

// The --full output depends only on the seed and the time, so two runs must match byte for byte.
TEST(StreamgenProgram, FullGuideIsTheSameFileForTheSameSeed)
{
    TempDir dir;
    std::string err;
    const std::string args = " --seed 7 --time 1700000000 -o '" + dir.path;
    ASSERT_EQ(RunStreamgen("--full" + args + "/a.ts'", &err, dir), 0) << err;
    ASSERT_EQ(RunStreamgen("--full" + args + "/b.ts'", &err, dir), 0) << err;
    std::string a = Slurp(dir.path + "/a.ts"), b = Slurp(dir.path + "/b.ts");
    // The full guide is expected to be larger than 5 MB.
    EXPECT_GT(a.size(), 5u * 1000 * 1000);
    EXPECT_EQ(a.size() % 188, 0u);
    EXPECT_TRUE(a == b) << "two runs differ";
}
