// udovor-grab around the capture: outputs checked before it starts, a
// recording shorter than one turn of the carousel, the machine's zone
// against the broadcast's, and failures told in one line with the system's
// reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/xmltv/xmltv_support.h"
#include "tools/streamgen/guide.h"
#include "tools/streamgen/sampleguides.h"

namespace {

// 2024-05-14 18:00:30 UTC: Italy is at +2 h.
const long long kClock = 1715709630;

ProcessResult Grab(std::vector<std::string> args)
{
    args.insert(args.begin(), GRAB_PATH);
    return runProcess(args, 60000);
}

long Lines(const std::string& s)
{
    return static_cast<long>(std::count(s.begin(), s.end(), '\n'));
}

class GrabChecks : public ::testing::Test {
protected:
    GrabChecks() : zone_("Europe/Rome")
    {
        streamgen::Bytes ts = streamgen::BuildStream(streamgen::DemoGuide(kClock));
        demo_ = std::string(ts.begin(), ts.end());
        WriteAll(dir / "demo.ts", demo_);
    }

    TzScope zone_;
    TempDir dir;
    std::string demo_;
};

}  // namespace

// Neither file is touched, and nothing is captured, when one of them
// cannot be written.
TEST_F(GrabChecks, BothOutputsAreCheckedBeforeTheCapture)
{
    mkdir((dir / "folder").c_str(), 0755);
    const std::string earlier = "GC 0\nGN 0\nGT 0\n";
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"-o", dir / "out.dat", "--xmltv", dir / "nodir/x.xml"},
         "udovor-grab: error: cannot write " + dir / "nodir/x.xml: No such file or directory; nothing captured\n"},
        {{"-o", dir / "nodir/x.dat", "--xmltv", dir / "x.xml"},
         "udovor-grab: error: cannot write " + dir / "nodir/x.dat: No such file or directory; nothing captured\n"},
        {{"-o", dir / "folder"}, "udovor-grab: error: cannot write " + dir / "folder: Is a directory; nothing captured\n"},
        {{"-o", dir / "out.dat/x.dat"},
         "udovor-grab: error: cannot write " + dir / "out.dat/x.dat: Not a directory; nothing captured\n"},
    };
    for (const Case& c : cases) {
        WriteAll(dir / "out.dat", earlier);
        std::vector<std::string> args = {"--device", dir / "demo.ts"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = Grab(args);
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(ReadAll(dir / "out.dat"), earlier) << c.line;
        EXPECT_NE(access((dir / "x.xml").c_str(), F_OK), 0) << c.line;
    }
}

// The first 500 packets of the demo stream hold a part of the title
// carousel; replayed in a loop, the turn ends at the wrap of the file.
TEST_F(GrabChecks, ARecordingShorterThanATurnIsIncomplete)
{
    WriteAll(dir / "short.ts", demo_.substr(0, 500 * 188));
    ProcessResult r = Grab({"--device", dir / "short.ts", "-o", dir / "short.dat"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("udovor-grab: warning: the recording holds less than one whole turn of the titles ("),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("udovor-grab: done, with parts missing\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("udovor-grab: done\n"), std::string::npos) << r.err;

    ProcessResult whole = Grab({"--device", dir / "demo.ts", "-o", dir / "whole.dat"});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err.find("less than one whole turn"), std::string::npos) << whole.err;
}

TEST_F(GrabChecks, AMachineZoneThatIsNotTheBroadcastsIsToldOnce)
{
    struct Case {
        const char* tz;
        std::vector<std::string> extra;
        bool told;
    } cases[] = {
        {"Europe/Rome", {}, false},
        {"UTC", {}, true},
        {"Europe/London", {}, true},
        {"UTC", {"--no-summaries"}, false},  // no replay is written
    };
    for (const Case& c : cases) {
        TzScope zone(c.tz);
        std::vector<std::string> args = {"--device", dir / "demo.ts", "-o", dir / "z.dat"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ProcessResult r = Grab(args);
        EXPECT_EQ(r.status, 0) << c.tz << ": " << r.err;
        const size_t at = r.err.find("udovor-grab: warning: this machine's time zone (TZ=" + std::string(c.tz));
        EXPECT_EQ(at != std::string::npos, c.told) << c.tz << ": " << r.err;
        if (c.told) {
            EXPECT_NE(r.err.find("is not the broadcast's (+02:00 on 2024-05-14)"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("time zone", r.err.find('\n', at)), std::string::npos) << "one line: " << r.err;
        }
    }
}

// A device node that is no demux: the failed ioctl is one line with the
// system's reason, never an empty one.
TEST_F(GrabChecks, AFailedFilterIsOneLineWithTheReason)
{
    const std::string node = dir / "null";
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod is not allowed here (" << strerror(errno) << "): no device node to try";
    ProcessResult r = Grab({"--device", node, "-o", dir / "out.dat"});
    EXPECT_EQ(r.status, 1);
    const std::string head = "udovor-grab: reading " + node + "\nudovor-grab: reading time offset...\n" +
                             "udovor-grab: error: cannot read " + node + ": DMX SET FILTER: ";
    const std::string kernel = head + strerror(ENOTTY) + " (not a DVB demux device)\n";
    // qemu-user answers an ioctl it does not know with ENOSYS itself.
    const char* emulator = getenv("UDOVOR_TEST_EMULATOR");
    if (emulator && *emulator && r.err == head + strerror(ENOSYS) + "\n")
        SUCCEED() << "the emulator's own answer";
    else
        EXPECT_EQ(r.err, kernel);
    EXPECT_NE(access((dir / "out.dat").c_str(), F_OK), 0);
}

// The help tells every status the grabber can end with.
TEST_F(GrabChecks, HelpTellsEachStatus)
{
    ProcessResult r = Grab({"--help"});
    ASSERT_EQ(r.status, 0);
    for (int status = 0; status <= 6; ++status)
        EXPECT_NE(r.out.find("\n  " + std::to_string(status) + "  "), std::string::npos) << status << "\n" << r.out;
    EXPECT_GT(Lines(r.out), 20);
}
