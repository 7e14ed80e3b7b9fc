// From sections to the guide: what the collector keeps (CRC, versions),
// and the channels and events built from it.
#include <gtest/gtest.h>

#include "capture/eit_guide.h"
#include "tests/eit/si_builder.h"

namespace {

const long kNow = 1765540800;  // 2025-12-12 12:00 UTC

// An event whose only text is a short event in "ita" titled as given; a nonzero nibble also adds a
// content descriptor holding that byte.
si::Event Ev(uint16_t id, long start, int duration, const std::string& title, uint8_t nibble = 0)
{
    si::Event e;
    e.id = id;
    e.start = start;
    e.duration = duration;
    si::Append(e.descriptors, si::ShortEvent("ita", si::Str(title), si::Str("")));
    if (nibble)
        si::Append(e.descriptors, si::Content({nibble}));
    return e;
}

// One EIT section for a service; the defaults give section 0 of 0 in table 0x50, service 101, with
// a good CRC.
si::Bytes Sched(const std::vector<si::Event>& events, int version = 0, int section = 0, int last = 0,
                uint16_t service = 101, uint8_t table = 0x50, bool badCrc = false)
{
    si::EitHeader h;
    h.tableId = table;
    h.serviceId = service;
    h.version = version;
    h.section = section;
    h.lastSection = last;
    return si::Eit(h, events, badCrc);
}

SectionTaken Add(EitCollector& c, const si::Bytes& b)
{
    return c.AddEit(b.data(), b.size());
}

// The guide as seen at kNow in Italian. Themes are keyed by the first content level, so content
// byte 0x14 maps to "Film".
std::vector<GuideChannel> Guide(const EitCollector& c)
{
    DvbText text;
    EitGuideOptions o;
    o.language = "ita";
    o.now = kNow;
    o.themes[1] = "Film";
    o.themes[4] = "Sport";
    o.maxText = kEpgMaxText;
    return BuildEitGuide(c, text, o);
}

TEST(EitCollector, BadCrcIsLostAndTheNextPassTakesIt)
{
    EitCollector c;
    const si::Event e = Ev(1, kNow + 600, 1800, "Right");
    // A section with a bad CRC is counted as lost and adds nothing to the guide.
    EXPECT_EQ(Add(c, Sched({e}, 0, 0, 0, 101, 0x50, true)), SectionTaken::kLost);
    EXPECT_EQ(c.lost(), 1);
    EXPECT_FALSE(c.EitComplete());
    EXPECT_TRUE(Guide(c).empty());  // nothing of the damaged section
    EXPECT_EQ(Add(c, Sched({e})), SectionTaken::kNew);
    EXPECT_EQ(Add(c, Sched({e})), SectionTaken::kRepeat);  // one turn
    EXPECT_TRUE(c.EitComplete());
    const std::vector<GuideChannel> g = Guide(c);
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(g[0].events.size(), 1u);
    EXPECT_EQ(g[0].events[0].title, "Right");
}

TEST(EitCollector, NewVersionMidCaptureWins)
{
    EitCollector c;
    // Version 1 in two sections; version 2 comes after the first one.
    Add(c, Sched({Ev(1, kNow + 600, 1800, "Old A")}, 1, 0, 8));
    // The same section number in a higher version restarts the collection, so the table is no
    // longer complete.
    EXPECT_EQ(Add(c, Sched({Ev(2, kNow + 3600, 1800, "New A")}, 2, 0, 8)), SectionTaken::kRestarted);
    EXPECT_FALSE(c.EitComplete());
    // Version 1 no longer counts, so its section 8 is dropped and "Old B" must not appear.
    Add(c, Sched({Ev(3, kNow + 7200, 1800, "Old B")}, 1, 8, 8));  // a late repeat of the old version
    Add(c, Sched({Ev(4, kNow + 7200, 1800, "New B")}, 2, 8, 8));
    const std::vector<GuideChannel> g = Guide(c);
    ASSERT_EQ(g.size(), 1u);
    std::vector<std::string> titles;
    for (const GuideEvent& e : g[0].events)
        titles.push_back(e.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"New A", "New B"}));
    // Only the two version 2 events are counted.
    EXPECT_EQ(c.events(), 2);
}

TEST(EitGuide, EventsOrderedEndedLeftOutOverlapsResolved)
{
    EitCollector c;
    // "Later" and "Same start" share kNow + 7200. "Ended" ran from kNow - 7200 to kNow - 3600,
    // before now.
    Add(c, Sched({Ev(5, kNow + 7200, 3600, "Later", 0x42), Ev(4, kNow - 7200, 3600, "Ended"),
                  Ev(3, kNow + 3600, 5400, "Runs into later", 0x14), Ev(6, kNow + 7200, 1800, "Same start")}));
    // Present/following: the running event the schedule lacks, and a
    // following event the schedule has.
    si::EitHeader pf;
    // Table 0x4E is sent as two sections: section 0 holds the running event and section 1 the
    // following one.
    pf.tableId = 0x4E;
    pf.section = 0;
    pf.lastSection = 1;
    pf.segmentLast = 1;
    Add(c, si::Eit(pf, {Ev(9, kNow - 600, 1800, "Running now")}));
    pf.section = 1;
    Add(c, si::Eit(pf, {Ev(3, kNow + 3600, 5400, "Following, scheduled")}));
    const std::vector<GuideChannel> g = Guide(c);
    ASSERT_EQ(g.size(), 1u);
    // Three remain: "Ended" is left out, and only one of the two events starting at kNow + 7200 is
    // kept.
    ASSERT_EQ(g[0].events.size(), 3u);
    EXPECT_EQ(g[0].events[0].title, "Running now");
    EXPECT_EQ(g[0].events[1].title, "Runs into later");
    // It starts at kNow + 3600 and the next event starts at kNow + 7200, so 5400 s becomes 3600 s.
    EXPECT_EQ(g[0].events[1].duration, 3600);  // cut where the next begins
    EXPECT_EQ(g[0].events[1].theme, "Film");
    EXPECT_EQ(g[0].events[2].title, "Same start");  // the later of the two
    EXPECT_EQ(g[0].events[2].start, kNow + 7200);
}

TEST(EitGuide, ChannelsNamedByTheSdtInItsOrder)
{
    EitCollector c;
    Add(c, Sched({Ev(1, kNow + 60, 600, "a")}, 0, 0, 0, 300));
    Add(c, Sched({Ev(1, kNow + 60, 600, "b")}, 0, 0, 0, 200));
    Add(c, Sched({Ev(1, kNow + 60, 600, "c")}, 0, 0, 0, 100));
    // Table 0x60 for service 400; its duration of 100000 s is more than the guide keeps.
    si::Bytes other = Sched({Ev(1, kNow + 60, 100000, "d")}, 0, 0, 0, 400, 0x60);
    // Bytes 8 and 9 of an EIT hold the transport stream id.
    other[8] = 0x00;  // transport stream 9 (and the CRC made again)
    other[9] = 0x09;
    // Removes the CRC so that Finish recomputes it over the changed bytes.
    other.resize(other.size() - 4);
    si::Finish(other);
    Add(c, other);
    si::Service s300, s100;
    s300.id = 300;
    s300.name = si::Str("Tre \xC2" "e");  // default table: "Tre é"
    s100.id = 100;
    // The leading byte selects a character table and is not part of the name, which comes out as
    // "Uno HD".
    s100.name = si::Bytes{0x15, 'U', 'n', 'o', ' ', 'H', 'D'};
    const si::Bytes sdt = si::Sdt(0x42, 1, 2, {s300, s100});
    EXPECT_FALSE(c.NamesComplete());
    ASSERT_EQ(c.AddSdt(sdt.data(), sdt.size()), SectionTaken::kNew);
    EXPECT_TRUE(c.SdtComplete());
    EXPECT_FALSE(c.NamesComplete());  // transport stream 9 has no SDT

    const std::vector<GuideChannel> g = Guide(c);
    // Services the SDT names come first, in SDT order (300, then 100); the others follow as 200,
    // then 400, named by their ids.
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].serviceId, 300);
    EXPECT_EQ(g[0].name, "Tre \xE9");
    EXPECT_EQ(g[1].name, "Uno HD");
    EXPECT_EQ(g[2].name, "200");  // not in the SDT
    EXPECT_EQ(g[3].name, "400");
    // The 100000 s duration is cut to kEpgMaxDuration.
    EXPECT_EQ(g[3].events[0].duration, kEpgMaxDuration);
}

TEST(EitGuide, CutTextKeepsCharactersWhole)
{
    // "ab", then é as two UTF-8 bytes, then "cd". A cut at 3 would split é, so both of its bytes
    // go.
    std::string s = "ab\xC3\xA9" "cd";
    CutText(&s, 3);
    EXPECT_EQ(s, "ab");
    s = "abcdef";
    CutText(&s, 4);
    EXPECT_EQ(s, "abcd");
}

}  // namespace
