// epg2xmltv on a guide that is empty or cut short: one line on standard
// error naming the file and the line where the unfinished part began, exit
// status 1, and no document (nor a temporary file) left behind.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/xmltv/xmltv_support.h"

namespace {

const char kHeader[] = "GC 7200\nGN 7200\nGT 0\n";
const char kEvent[] = "E 0 1715882400 1800\nT Title\nX 1715889600\nS Theme\nL 30\n";

bool FileExists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

}  // namespace

TEST(Epg2XmltvCutShort, FailsWithOneLineNamingWhereTheGuideStops)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;  // after "epg2xmltv: FILE: "
    };
    const std::string header = kHeader, event = kEvent;
    const Case cases[] = {
        {"empty file", "", "empty file: no guide"},
        {"only part of the header", "GC 7200\n", "line 1: not an EPG data file: no GC, GN and GT header"},
        {"no closing c", header + "C 1 Uno\n" + event + "e\n" + "C 2 Due\n" + event + "e\n",
         "line 11: the file ends inside the channel opened here (no c line): the guide is cut short"},
        {"an event cut short", header + "C 1 Uno\n" + event + "e\n" + event + "D half a summ",
         "line 11: the file ends inside the event opened here: the guide is cut short"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string in = dir / "epg.dat", out = dir / "guide.xml";
        WriteAll(in, c.bytes);
        ProcessResult r = runProcess({EPG2XMLTV_PATH, "--output", out, in});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "epg2xmltv: " + in + ": " + c.error + "\n") << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_FALSE(FileExists(out)) << c.name;
        EXPECT_FALSE(FileExists(out + ".tmp")) << c.name;
    }

    // Whole, the same guides convert.
    WriteAll(dir / "whole.dat", header + "C 1 Uno\n" + event + "e\nc\n");
    EXPECT_EQ(runProcess({EPG2XMLTV_PATH, "--output", dir / "whole.xml", dir / "whole.dat"}).status, 0);
    WriteAll(dir / "header.dat", header);
    EXPECT_EQ(runProcess({EPG2XMLTV_PATH, "--output", dir / "header.xml", dir / "header.dat"}).status, 0);
}
