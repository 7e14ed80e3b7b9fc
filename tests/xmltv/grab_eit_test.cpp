// udovor-grab --source eit against the plug-in with epgSource=eit on the
// generator's EIT broadcast, and what each says of a broadcast that
// damages or loses sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/settings.h"
#include "tests/support/harness.h"
#include "tests/xmltv/xmltv_support.h"
#include "tools/streamgen/eitguide.h"
#include "tools/streamgen/sampleguides.h"
#include "viewer/epgreader.h"

namespace {

// Both the plug-in's box clock and the grabber run at this instant, so their files can be compared
// byte for byte.
const long long kClock = 1765540830;  // 2025-12-12 12:00:30 UTC
// A path inside TempBoxRoot. The stream is written there as a plain file; the grabber gets its
// real path through root.path().
const char kBoxDevice[] = "/dev/dvb/card0/demux0";
// A transport stream packet is 188 bytes.
const size_t kPacket = 188;
// The PID that DVB carries the EIT on.
const uint16_t kEitPid = 0x12;

// Turns the demo guide into EIT form and builds the transport stream from it, as a string for
// WriteAll and Damage.
std::string EitStream()
{
    const streamgen::Bytes ts = streamgen::BuildEitStream(streamgen::EitFromGuide(streamgen::DemoGuide(kClock)));
    return std::string(ts.begin(), ts.end());
}

// Flips a byte in the header of the EIT sections that match (table id,
// service id, section number), as a bad signal would: the CRC_32 no longer
// holds. which(n) says whether the n-th match (from 0) is damaged.
// Returns how many were.
int Damage(std::string* ts, uint8_t table, uint16_t service, uint8_t section, const std::function<bool(int)>& which)
{
    // matches counts every matching section, damaged or not, so which() sees each one's index in
    // order of appearance.
    int matches = 0, damaged = 0;
    for (size_t at = 0; at + kPacket <= ts->size(); at += kPacket) {
        auto* p = reinterpret_cast<uint8_t*>(&(*ts)[at]);
        // The 13-bit PID: the low 5 bits of byte 1, then byte 2.
        const unsigned pid = static_cast<unsigned>(p[1] & 0x1F) << 8 | p[2];
        // Only packets with payload_unit_start_indicator set carry a pointer field. Other packets
        // are skipped.
        if (pid != kEitPid || !(p[1] & 0x40))
            continue;
        size_t pos = 4;
        // When an adaptation field is present, skip its length byte and its body.
        if (p[3] & 0x20)
            pos += 1 + p[4];
        // An adaptation field that fills the packet leaves no payload.
        if (pos >= kPacket)
            continue;
        pos += 1 + p[pos];  // the pointer field: the first section starting here
        // Sections that start in this packet, their headers whole in it.
        while (pos + 8 <= kPacket && p[pos] != 0xFF) {
            // The 12-bit section_length plus the 3 bytes before it. For example, a field of 0x0F5
            // gives a section of 248 bytes.
            const size_t length = 3 + ((p[pos + 1] & 0x0F) << 8 | p[pos + 2]);
            // table_id at byte 0, service_id at bytes 3 and 4, section_number at byte 6.
            if (p[pos] == table && (p[pos + 3] << 8 | p[pos + 4]) == service && p[pos + 6] == section) {
                if (which(matches++)) {
                    // Flipping one bit leaves section_length intact, so this walk still finds the
                    // sections that follow in the packet.
                    p[pos + 7] ^= 0x01;  // last_section_number
                    ++damaged;
                }
            }
            pos += length;
        }
    }
    return damaged;
}

// Runs the grabber at kClock, with a longer limit than the 60000 other grab tests use.
ProcessResult Grab(const std::vector<std::string>& args)
{
    return GrabAt(kClock, args, 120000);
}

class GrabEitTest : public ::testing::Test {
protected:
    GrabEitTest() : zone_("Europe/Rome") {}

    TzScope zone_;
    TempBoxRoot root;
    TempDir dir;
};

}  // namespace

TEST_F(GrabEitTest, WritesThePluginsFileByteForByte)
{
    root.setClock(kClock);
    root.makeDir("/hdd");
    root.write(kBoxDevice, EitStream());
    struct Case {
        const char* what;
        const char* settings;
        std::vector<std::string> options;
    } cases[] = {
        {"defaults", "epgSource=eit\n", {"--source", "eit"}},
        {"English in UTF-8", "epgSource=eit\nepgLanguage=eng\nepgCharset=UTF-8\n",
         {"--source", "eit", "--lang", "eng", "--charset", "UTF-8"}},
        {"a named TOT entry", "epgSource=eit\nepgCountry=ITA\n", {"--source", "eit", "--country", "ITA"}},
    };
    std::string first;
    for (const Case& c : cases) {
        // The plug-in's settings and the grabber's options in each case ask for the same thing.
        root.write(kSettingsFile, c.settings);
        // Removed first, so a file left by the previous case cannot pass as this one's.
        root.remove("/hdd/epg.dat");
        ScriptedRun run;
        run.run([] {
            EPGReader r;
            r.SetFilename("/hdd/epg.dat");
            r.DoDownloadEPG();
        });
        // Any box the plug-in's download window shows counts as a failure.
        for (const BoxSeen& box : run.boxes())
            ADD_FAILURE() << c.what << ": the plug-in's capture showed \"" << box.text << "\"";
        const std::string plugin = root.read("/hdd/epg.dat");
        ASSERT_NE(plugin.find("\nC 4101 "), std::string::npos) << c.what;

        const std::string out = dir / "epg.dat";
        std::vector<std::string> args = {"--device", root.path(kBoxDevice), "--output", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProcessResult r = Grab(args);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_TRUE(ReadAll(out) == plugin) << c.what << ": the grabber's file differs from the plug-in's";
        // first keeps the defaults case's file. The English UTF-8 case must differ from it, which
        // shows the options reached both sides.
        if (first.empty())
            first = plugin;
        if (c.options.size() > 2 && c.options[2] == "--lang") {
            EXPECT_TRUE(plugin != first) << c.what << ": the options changed nothing";
        }
    }
}

TEST_F(GrabEitTest, BadSectionsLostSectionsAndWrongOptions)
{
    const std::string clean = EitStream();
    WriteAll(dir / "clean.ts", clean);
    // The first day's schedule comes three times a turn: its first coming
    // damaged, the next ones good.
    std::string once = clean;
    // Only the first of the matching sections is damaged, exactly one.
    ASSERT_EQ(Damage(&once, 0x50, 4102, 0, [](int n) { return n == 0; }), 1);
    WriteAll(dir / "once.ts", once);
    // A later day's section damaged every time it comes: never whole.
    std::string always = clean;
    // Every matching section is damaged, so that section never arrives whole.
    ASSERT_GE(Damage(&always, 0x51, 4102, 0, [](int) { return true; }), 1);
    WriteAll(dir / "always.ts", always);
    // clean.dat is the reference that the once-damaged capture must equal.
    ASSERT_EQ(Grab({"--device", dir / "clean.ts", "--output", dir / "clean.dat", "--source", "eit"}).status, 0);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* message;  // a line of standard error
        bool written;
    } cases[] = {
        {"damaged once", {"--device", dir / "once.ts", "--source", "eit"}, 0, "udovor-grab: done", true},
        {"damaged always", {"--device", dir / "always.ts", "--source", "eit"}, 3,
         "udovor-grab: missing: service 113/3000/4102 table 0x51 section 0", true},
        {"no event tables", {"--device", dir / "nothing.ts", "--source", "eit"}, 1,
         "udovor-grab: error: no usable time offset table", false},
        {"unknown source", {"--device", dir / "clean.ts", "--source", "xyz"}, 2, "--source takes mhw or eit", false},
        {"unknown charset", {"--device", dir / "clean.ts", "--source", "eit", "--charset", "NO-SUCH-42"}, 2,
         "udovor-grab: error: unknown character set", false},
        {"unknown default", {"--device", dir / "clean.ts", "--source", "eit", "--eit-default-charset", "NO-SUCH"}, 2,
         "udovor-grab: error: unknown character set", false},
        {"not a country", {"--device", dir / "clean.ts", "--source", "eit", "--country", "IT"}, 2,
         "--country takes an ISO 3166 alpha-3 code", false},
    };
    // Null packets only.
    std::string nulls;
    for (int i = 0; i < 10; ++i)
        nulls += std::string("\x47\x1F\xFF\x10", 4) + std::string(kPacket - 4, '\xFF');
    WriteAll(dir / "nothing.ts", nulls);
    for (const Case& c : cases) {
        const std::string out = dir / "out.dat";
        // The output is removed before each case, so written says what this run did.
        runProcess({"/bin/rm", "-f", out});
        std::vector<std::string> args = c.args;
        args.push_back("--output");
        args.push_back(out);
        const ProcessResult r = Grab(args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(access(out.c_str(), F_OK) == 0, c.written) << c.what;
        if (std::string(c.what) == "damaged once") {
            // A section dropped for its bad CRC is taken from a later good copy, giving the clean
            // file.
            EXPECT_TRUE(ReadAll(out) == ReadAll(dir / "clean.dat")) << "the event not right after a bad CRC";
        }
        if (std::string(c.what) == "damaged always") {
            EXPECT_NE(r.err.find("udovor-grab: error: Event tables incomplete: sections announced by the "
                                 "broadcast never came"),
                      std::string::npos)
                << r.err;
            // With status 3, the events that did arrive are still written.
            EXPECT_NE(ReadAll(out).find("\nC 4102 "), std::string::npos) << "what came is written";
        }
    }
}

// With no --source, the grabber gives the same file as with --source mhw. --lang and
// --eit-default-charset change nothing in the MHW capture.
TEST_F(GrabEitTest, SourceMhwIsTodaysCapture)
{
    const streamgen::Bytes ts = streamgen::BuildStream(streamgen::DemoGuide(kClock));
    WriteAll(dir / "mhw.ts", std::string(ts.begin(), ts.end()));
    const ProcessResult a = Grab({"--device", dir / "mhw.ts", "--output", dir / "a.dat"});
    const ProcessResult b = Grab({"--device", dir / "mhw.ts", "--output", dir / "b.dat", "--source", "mhw",
                                  "--lang", "eng", "--eit-default-charset", "ISO-8859-1"});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(ReadAll(dir / "a.dat") == ReadAll(dir / "b.dat"));
    EXPECT_NE(ReadAll(dir / "a.dat").find("\nC "), std::string::npos);
}
