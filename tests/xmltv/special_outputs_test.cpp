// Every program that writes a guide or an XMLTV file, given as its output
// a device node, a FIFO or a symbolic link made by the test in its own
// folder: the node and the FIFO are written in place and stay what they
// were, the link stays a link and the file it points to gets the output,
// keeping its mode.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/xmltv/xmltv_support.h"
#include "tools/streamgen/guide.h"
#include "tools/streamgen/sampleguides.h"

namespace {

// The grabber gets this clock through --clock and DemoGuide builds its stream from it, so the
// broadcast and the grab agree on the time.
const long long kClock = 1715709630;  // 2024-05-14 18:00:30 UTC

// name only labels failure messages. argv builds the full command line for a given output path, so
// one tool can be run against a reference file and a special file in turn.
struct Tool {
    const char* name;
    std::function<std::vector<std::string>(const std::string& out)> argv;
};

// The names are sorted so the comparisons below don't depend on readdir order. A directory that
// can't be opened yields an empty list.
std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the program while this thread reads the FIFO: what came through.
std::string ThroughFifo(const std::string& fifo, const std::vector<std::string>& argv, ProcessResult* r)
{
    // O_NONBLOCK lets this open succeed before any writer exists. A blocking read-only open would
    // wait for the program to open the FIFO, and this thread would never reach runProcess to start
    // it.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return "cannot open the FIFO: " + std::string(strerror(errno));
    std::atomic<bool> done(false);
    std::string got;
    // The reader treats read returning 0 as "no writer right now", which happens both before the
    // program opens the FIFO and after it closes it. Only once done is set does 0 mean the end.
    // Earlier zeros and EAGAIN errors sleep 2 ms and retry.
    std::thread reader([&] {
        char buf[65536];
        for (;;) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, static_cast<size_t>(n));
            } else if (n == 0 && done) {
                break;  // no writer, and the program has ended
            } else {
                usleep(2000);
            }
        }
    });
    *r = runProcess(argv, 60000);
    // done is set only after runProcess has returned, so the program has exited and the next 0
    // comes after the pipe is drained. Joining before returning means got is no longer being
    // appended to.
    done = true;
    reader.join();
    close(fd);
    return got;
}

class SpecialOutputs : public ::testing::Test {
protected:
    // TZ is set for the fixture's whole life, and every program runProcess starts during the tests
    // inherits it.
    SpecialOutputs() : zone_("Europe/Rome")
    {
        // The demo stream is written once into in and read by udovor-grab through --device; every
        // tool writes only to the out path it is given.
        streamgen::Bytes ts = streamgen::BuildStream(streamgen::DemoGuide(kClock));
        WriteAll(in / "demo.ts", std::string(ts.begin(), ts.end()));
        tools.push_back({"udovor-grab", [this](const std::string& out) {
                             return std::vector<std::string>{GRAB_PATH, "--clock", std::to_string(kClock), "--device",
                                                             in / "demo.ts", "-o", out};
                         }});
        tools.push_back({"epg2xmltv", [](const std::string& out) {
                             return std::vector<std::string>{EPG2XMLTV_PATH, "-o", out, FixturePath("guide.dat")};
                         }});
#ifdef XMLTV2EPG_PATH
        tools.push_back({"xmltv2epg", [](const std::string& out) {
                             return std::vector<std::string>{
                                 XMLTV2EPG_PATH, "--clock", "1732131000", "--tz", "Europe/Rome", "-o", out,
                                 std::string(UDOVOR_FIXTURES) + "/xmltv2epg/webgrabber.xml"};
                         }});
#endif
    }

    TzScope zone_;
    // in holds inputs and reference outputs, while dir holds only the special output, so
    // Entries(dir) can prove nothing was left beside it.
    TempDir in, dir;
    std::vector<Tool> tools;
};

}  // namespace

TEST_F(SpecialOutputs, ADeviceNodeIsWrittenInPlaceAndStays)
{
    const std::string node = dir / "null";
    // Without the right to create device nodes the test is skipped rather than failed.
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod is not allowed here (" << strerror(errno) << "): no device node to write to";
    for (const Tool& t : tools) {
        ProcessResult r = runProcess(t.argv(node), 60000);
        EXPECT_EQ(r.status, 0) << t.name << ": " << r.err;
        struct stat st;
        ASSERT_EQ(lstat(node.c_str(), &st), 0) << t.name;
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << t.name << ": the node was replaced";
        EXPECT_EQ(st.st_rdev, makedev(1, 3)) << t.name;
        // This is checked after every tool, so a leftover temporary file is charged to the tool
        // that made it.
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>({"null"})) << t.name << ": files left beside it";
    }
}

TEST_F(SpecialOutputs, AFifoGetsTheWholeOutputAndStays)
{
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << strerror(errno);
    for (const Tool& t : tools) {
        // The same tool writing to a regular file gives the bytes the FIFO must carry exactly.
        ProcessResult ref = runProcess(t.argv(in / "reference"), 60000);
        ASSERT_EQ(ref.status, 0) << t.name << ": " << ref.err;
        ProcessResult r;
        const std::string got = ThroughFifo(fifo, t.argv(fifo), &r);
        EXPECT_EQ(r.status, 0) << t.name << ": " << r.err;
        EXPECT_EQ(got, ReadAll(in / "reference")) << t.name;
        struct stat st;
        ASSERT_EQ(lstat(fifo.c_str(), &st), 0) << t.name;
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << t.name << ": the FIFO was replaced";
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>({"fifo"})) << t.name << ": files left beside it";
    }
}

TEST_F(SpecialOutputs, ALinkIsFollowedAndKept)
{
    mkdir((dir / "real").c_str(), 0755);
    const std::string target = dir / "real/guide", link = dir / "link";
    // The link is relative and resolves from dir. readlink must then return 10, the length of
    // "real/guide".
    ASSERT_EQ(symlink("real/guide", link.c_str()), 0);
    for (const Tool& t : tools) {
        ProcessResult ref = runProcess(t.argv(in / "reference"), 60000);
        ASSERT_EQ(ref.status, 0) << t.name << ": " << ref.err;
        // The content and the 0604 mode are reset before each tool, so the checks at the end show
        // that this run replaced the content and kept the mode.
        WriteAll(target, "earlier\n");
        ASSERT_EQ(chmod(target.c_str(), 0604), 0);
        ProcessResult r = runProcess(t.argv(link), 60000);
        EXPECT_EQ(r.status, 0) << t.name << ": " << r.err;
        struct stat st;
        ASSERT_EQ(lstat(link.c_str(), &st), 0) << t.name;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << t.name << ": the link was replaced";
        char to[256] = {};
        EXPECT_EQ(readlink(link.c_str(), to, sizeof to - 1), 10) << t.name;
        EXPECT_STREQ(to, "real/guide") << t.name;
        EXPECT_EQ(ReadAll(target), ReadAll(in / "reference")) << t.name;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0604u) << t.name << ": the mode of the file it replaced";
        // Only guide may remain in real, so no temporary file is left in the target's folder.
        EXPECT_EQ(Entries(dir / "real"), std::vector<std::string>({"guide"})) << t.name;
    }
}

// A device that refuses the XMLTV (a full one) after the EPG data file was
// written: the status says that something was written.
TEST_F(SpecialOutputs, AnXmltvThatFailsAfterTheGuideIsStatus6)
{
    const std::string full = dir / "full";
    if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "mknod is not allowed here (" << strerror(errno) << "): no full device to write to";
    // The guide goes to a regular file and the XMLTV to the full device, so only the second write
    // can fail.
    ProcessResult r = runProcess({GRAB_PATH, "--clock", std::to_string(kClock), "--device", in / "demo.ts", "-o",
                                  dir / "epg.dat", "--xmltv", full},
                                 60000);
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_NE(r.err.find(full + ": " + strerror(ENOSPC)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(dir / "epg.dat was written"), std::string::npos) << r.err;
    // A line beginning "C " in epg.dat shows the guide was really written before the XMLTV failed.
    EXPECT_NE(ReadAll(dir / "epg.dat").find("\nC "), std::string::npos);
    struct stat st;
    ASSERT_EQ(lstat(full.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}
