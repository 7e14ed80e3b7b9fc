// When a sub-table of the event tables is whole, what a new version does,
// and what the capture is told is missing.
#include <gtest/gtest.h>

#include "capture/eit_tracker.h"
#include "tests/eit/si_builder.h"

namespace {

EitSection Section(uint8_t table, int number, int last, int segmentLast, int lastTable = -1, int version = 0,
                   uint16_t service = 101, bool current = true)
{
    si::EitHeader h;
    h.tableId = table;
    h.section = number;
    h.lastSection = last;
    h.segmentLast = segmentLast;
    h.lastTableId = lastTable;
    h.version = version;
    h.serviceId = service;
    h.current = current;
    const si::Bytes b = si::Eit(h, {});
    EitSection s;
    EXPECT_EQ(DecodeEitSection(b.data(), b.size(), &s), SiCheck::kOk);
    return s;
}

TEST(EitTracker, SegmentsEmptyAndMissing)
{
    // Three segments: two sections, then an empty segment (its first
    // section alone), then one section.
    EitTracker t;
    EXPECT_FALSE(t.Complete());
    EXPECT_EQ(t.Add(Section(0x50, 16, 23, 16)), EitAdded::kNew);  // the turn's first
    EXPECT_EQ(t.Add(Section(0x50, 0, 23, 1)), EitAdded::kNew);
    EXPECT_EQ(t.Add(Section(0x50, 8, 23, 8)), EitAdded::kNew);
    EXPECT_EQ(t.Add(Section(0x50, 16, 23, 16)), EitAdded::kRepeat);  // one turn
    EXPECT_FALSE(t.Complete());  // section 1 has not come
    EXPECT_EQ(t.SectionsSeen(), 3);
    EXPECT_EQ(t.SectionsWanted(), 4);
    const std::vector<EitMissing> gaps = t.Missing();
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].tableId, 0x50);
    EXPECT_EQ(gaps[0].firstSection, 1);
    EXPECT_EQ(gaps[0].lastSection, 1);
    EXPECT_EQ(DescribeMissing(gaps, 5), "service 2/1/101 table 0x50 section 1\n");

    EXPECT_EQ(t.Add(Section(0x50, 1, 23, 1)), EitAdded::kNew);
    EXPECT_EQ(t.Add(Section(0x50, 1, 23, 1)), EitAdded::kRepeat);
    EXPECT_TRUE(t.Complete());
    EXPECT_TRUE(t.Missing().empty());
}

TEST(EitTracker, UnseenSegmentAndTableIds)
{
    EitTracker t;
    // Announces 0x50..0x51; segment 1 of 0x50 never came.
    t.Add(Section(0x50, 0, 8, 0, 0x51));
    EXPECT_FALSE(t.Complete());
    std::vector<EitMissing> gaps = t.Missing();
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0].firstSection, 8);
    EXPECT_EQ(gaps[1].tableId, 0x51);
    EXPECT_EQ(gaps[1].firstSection, -1);
    t.Add(Section(0x50, 8, 8, 8, 0x51));
    t.Add(Section(0x51, 0, 0, 0, 0x51));
    EXPECT_FALSE(t.Complete());  // the first turn is not over
    t.Add(Section(0x50, 0, 8, 0, 0x51));
    EXPECT_TRUE(t.Complete());
}

TEST(EitTracker, OneTurnOfEachKindBeforeComplete)
{
    // Present/following of one service is whole after two sections, but
    // another service comes before the first section comes round again,
    // and the schedule's first section must come round too.
    EitTracker t;
    t.Add(Section(0x4E, 0, 1, 1, -1, 0, 101));
    t.Add(Section(0x4E, 1, 1, 1, -1, 0, 101));
    EXPECT_FALSE(t.Complete());
    EXPECT_EQ(t.KindsInFirstTurn(), 1);
    t.Add(Section(0x4E, 0, 1, 1, -1, 0, 102));
    t.Add(Section(0x50, 0, 0, 0, -1, 0, 101));
    t.Add(Section(0x4E, 0, 1, 1, -1, 0, 101));  // the p/f turn is over
    EXPECT_EQ(t.KindsInFirstTurn(), 1);
    EXPECT_FALSE(t.Complete());  // 102's section 1, the schedule's turn
    t.Add(Section(0x4E, 1, 1, 1, -1, 0, 102));
    EXPECT_FALSE(t.Complete());
    t.Add(Section(0x50, 0, 0, 0, -1, 0, 101));
    EXPECT_EQ(t.KindsInFirstTurn(), 0);
    EXPECT_TRUE(t.Complete());
}

TEST(EitTracker, NewVersionRestartsOnlyItsSubTable)
{
    EitTracker t;
    t.Add(Section(0x4E, 0, 1, 1));
    t.Add(Section(0x4E, 1, 1, 1));
    t.Add(Section(0x50, 0, 0, 0, -1, 3));
    t.Add(Section(0x4E, 0, 1, 1));
    t.Add(Section(0x50, 0, 0, 0, -1, 3));
    EXPECT_TRUE(t.Complete());
    EXPECT_EQ(t.Add(Section(0x50, 0, 8, 0, -1, 4)), EitAdded::kRestarted);
    EXPECT_FALSE(t.Complete());  // the new version has a second segment
    EXPECT_EQ(t.Add(Section(0x50, 8, 8, 8, -1, 4)), EitAdded::kNew);
    EXPECT_TRUE(t.Complete());  // the schedule's turn was over before
    EXPECT_EQ(t.Add(Section(0x4E, 0, 1, 1)), EitAdded::kRepeat);
    // A late repeat of version 3 does not undo version 4; version 31
    // after 0 is stale too, version 6 after 4 is new.
    EXPECT_EQ(t.Add(Section(0x50, 8, 8, 8, -1, 3)), EitAdded::kStale);
    EXPECT_TRUE(t.Complete());
    EXPECT_EQ(t.Add(Section(0x50, 0, 0, 0, -1, 6)), EitAdded::kRestarted);
    EXPECT_TRUE(IsStaleVersion(0, 31));
    EXPECT_FALSE(IsStaleVersion(31, 0));
}

TEST(EitTracker, BroadcastFaults)
{
    EitTracker t;
    // Not yet valid: not counted.
    EXPECT_EQ(t.Add(Section(0x50, 0, 0, 0, -1, 0, 101, false)), EitAdded::kNotValid);
    EXPECT_FALSE(t.Complete());
    // A segment_last_section_number beyond its segment and beyond
    // last_section_number is held to both.
    t.Add(Section(0x60, 0, 2, 40));
    t.Add(Section(0x60, 1, 2, 40));
    t.Add(Section(0x60, 0, 2, 40));
    EXPECT_FALSE(t.Complete());
    t.Add(Section(0x60, 2, 2, 40));
    EXPECT_TRUE(t.Complete());
    // A last_table_id below the table id itself announces nothing more.
    t.Add(Section(0x60, 0, 0, 0, 0x40, 0, 102));
    EXPECT_TRUE(t.Complete());
    // A schedule's table ids begin at the first of its kind.
    t.Add(Section(0x61, 0, 0, 0, 0x61, 0, 103));
    EXPECT_FALSE(t.Complete());
    ASSERT_EQ(t.Missing().size(), 1u);
    EXPECT_EQ(t.Missing()[0].tableId, 0x60);
}

}  // namespace
