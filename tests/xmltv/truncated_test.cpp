// epg2xmltv on a guide that is empty or cut short: one line on standard
// error naming the file and the line where the unfinished part began, exit
// status 1, and no document (nor a temporary file) left behind.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/xmltv/xmltv_support.h"
#include "tests/support/guidetext.h"

namespace {

// An event's lines up to its end line, which the cases below may leave out.
std::string EventWithoutEnd()
{
    const std::string whole =
        GuideText().Channel("0", "").Event(EventOut(0, 1715882400, 1800, 1715889600, "Title", "Theme")).str();
    const std::string begin = EpgLine(kEpgTagChannel, "0 ");
    const std::string end = EpgEnd(kEpgTagEventEnd) + EpgEnd(kEpgTagChannelEnd);
    return whole.substr(begin.size(), whole.size() - begin.size() - end.size());
}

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
    const std::string header = GuideText().Header(7200, 7200, 0).str(), event = EventWithoutEnd();
    const std::string e = EpgEnd(kEpgTagEventEnd), c = EpgEnd(kEpgTagChannelEnd);
    const std::string uno = EpgLine(kEpgTagChannel, "1 Uno"), due = EpgLine(kEpgTagChannel, "2 Due");
    const Case cases[] = {
        {"empty file", "", "empty file: no guide"},
        {"only part of the header", header.substr(0, header.find('\n') + 1),
         "line 1: not an EPG data file: no GC, GN and GT header"},
        {"no closing c", header + uno + event + e + due + event + e,
         "line 11: the file ends inside the channel opened here (no c line): the guide is cut short"},
        {"an event cut short", header + uno + event + e + event + kEpgTagSummary + " half a summ",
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
    WriteAll(dir / "whole.dat", header + uno + event + e + c);
    EXPECT_EQ(runProcess({EPG2XMLTV_PATH, "--output", dir / "whole.xml", dir / "whole.dat"}).status, 0);
    WriteAll(dir / "header.dat", header);
    EXPECT_EQ(runProcess({EPG2XMLTV_PATH, "--output", dir / "header.xml", dir / "header.dat"}).status, 0);
}
