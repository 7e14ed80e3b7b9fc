// boxsim installed with the PC tools into a prefix of its own: it finds the
// plug-in installed beside it, not the build tree's, wherever the prefix is
// moved.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/tracejson.h"

#if defined(BOXSIM_PATH) && defined(STREAMGEN_PATH)

namespace {

const long long kClock = 1731960000;  // 2024-11-18 20:00 UTC

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BoxsimInstalled, RunsTheDemoFromAMovedPrefixWithItsOwnPlugin)
{
    TempBoxRoot scratch;
    const std::string first = scratch.path("/first"), prefix = scratch.path("/moved");
    ProcessResult inst = runProcess(
        {UDOVOR_CMAKE_COMMAND, "--install", UDOVOR_BINARY_DIR, "--component", "pctools", "--prefix", first}, 120000);
    ASSERT_EQ(inst.status, 0) << inst.out << inst.err;
    // Found from boxsim's own place, not from where it was installed to.
    ASSERT_EQ(rename(first.c_str(), prefix.c_str()), 0);
    const std::string boxsim = prefix + "/bin/boxsim", plugin = prefix + "/lib/udovor/udovor.so";
    struct stat st;
    ASSERT_EQ(stat(plugin.c_str(), &st), 0) << "the pctools component installs no " << plugin;

    TempBoxRoot box;
    box.makeDir("/hdd");
    box.makeDir("/var/korvadel");
    box.makeDir("/dev/dvb/card0");
    ProcessResult gen = runProcess({prefix + "/bin/udovor-streamgen", "--demo", "--time", std::to_string(kClock),
                                    "-o", box.path("/dev/dvb/card0/demux0")});
    ASSERT_EQ(gen.status, 0) << gen.err;

    // The demo's capture (utilities, download, Go!) with the installed pair.
    ProcessResult run = runProcess({boxsim, "--root", box.root(), "--clock", std::to_string(kClock), "--keys",
                                    "blue red green", "--trace", "-"},
                                   60000);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(box.read("/hdd/epg.dat").find("\nC "), std::string::npos) << "no guide captured: " << run.err;

    // Proof that the prefix's file is the one loaded: put another plug-in
    // there and boxsim runs that one.
    const std::string other = std::string(UDOVOR_BINARY_DIR) + "/boxsim-test/boxsim-test-list.so";
    {
        std::ofstream out(plugin, std::ios::binary | std::ios::trunc);
        out << ReadFile(other);
    }
    ProcessResult swapped = runProcess({boxsim, "--root", box.root(), "--keys", "exit", "--no-web", "--trace", "-"});
    EXPECT_EQ(swapped.status, 0) << swapped.err;
    EXPECT_NE(swapped.out.find("\"title\":\"Test list\""), std::string::npos) << swapped.out << swapped.err;
}

}  // namespace

#endif
