// The EPG data file of a capture from the event tables, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "capture/eit_writer.h"

namespace {

// Writes the guide to an anonymous temporary file, rewinds it and reads it back whole in 4096-byte
// chunks; WriteEitData must return 0.
std::string Written(const std::vector<GuideChannel>& guide, const TimeOffsets& o)
{
    FILE* f = tmpfile();
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(WriteEitData(guide, o, f), 0);
    std::string out;
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

TEST(EitWriter, WholeEventsOneBlockPerChannel)
{
    TimeOffsets o;
    o.currentOffset = 3600;
    o.nextOffset = 7200;
    o.timeOfChange = 1765600000;
    GuideChannel a;
    a.serviceId = 4101;
    a.name = "Canale Uno HD";  // whole, blanks and all
    GuideEvent e1;
    e1.start = 1765540800;
    e1.duration = 5430;
    e1.title = "Un titolo lungo ben oltre i ventitre byte";
    e1.theme = "Film";
    e1.summary = "Breve\nRegia: Rossi\nLungo";
    GuideEvent e2;
    e2.start = 1765600000;  // at the change: the next offset
    e2.duration = 60;
    e2.title = "Senza testo";
    a.events = {e1, e2};
    GuideChannel b;
    b.serviceId = 7;
    b.name = "7";
    GuideEvent e3;
    e3.start = 1765540800;
    e3.duration = 65535;
    e3.title = "A\rB";
    b.events = {e3};
    // Worked numbers: each X line is start plus an offset, 1765540800 + 3600 = 1765544400, while
    // e2 starts at timeOfChange and takes 7200, giving 1765607200. L is whole minutes, cut down:
    // 5430 gives 90 and 65535 gives 1092. Newlines in the summary and CR in the title become
    // spaces, and the event numbers restart at 0 in each channel.
    EXPECT_EQ(Written({a, b}, o),
              "GC 3600\nGN 7200\nGT 1765600000\n"
              "C 4101 Canale Uno HD\n"
              "E 0 1765540800 5430\nT Un titolo lungo ben oltre i ventitre byte\nX 1765544400\nS Film\nL 90\n"
              "D Breve Regia: Rossi Lungo\ne\n"
              "E 1 1765600000 60\nT Senza testo\nX 1765607200\nS \nL 1\ne\n"
              "c\n"
              "C 7 7\n"
              "E 0 1765540800 65535\nT A B\nX 1765544400\nS \nL 1092\ne\n"
              "c\n");
    // An empty guide still writes the three offset lines, and no channel blocks.
    EXPECT_EQ(Written({}, o), "GC 3600\nGN 7200\nGT 1765600000\n");
}

}  // namespace
