// The generator's DVB texts read back by glibc's iconv, the split of long
// texts over extended event descriptors, and the carousel's layout.
#include "tools/streamgen/dvbtext.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/eitgen/dvbstring.h"
#include "tests/tools/ts_reference.h"
#include "tools/streamgen/eit.h"
#include "tools/streamgen/eitguide.h"
#include "tools/streamgen/sampleguides.h"

using namespace streamgen;

namespace {

const int64_t kTime = 1700000000;  // Tuesday 2023-11-14 22:13:20 UTC

// Builds the text a reader should give back. Each '\n' becomes kLineBreak, the character that
// reading yields for an encoded line break, and then the whole text is converted to UTF-8.
std::string Expected(std::u32string text)
{
    for (char32_t& c : text)
        if (c == U'\n')
            c = kLineBreak;
    return ToUtf8(text);
}

// Decodes through the test's own dvbstring reader rather than the generator's code, so a fault in
// the encoder cannot cancel out in the check.
std::string Read(const Bytes& b) { return dvbstring::ToUtf8(b.data(), b.size()); }

TEST(DvbText, EachTableReadsBackAsWritten)
{
    struct Case {
        const char* utf8;
        DvbTable table;
        Bytes selector;
    };
    // Each case pairs a text the table can carry with the bytes the encoding must start with. An
    // empty selector means the default table is written with no leading byte at all.
    const Case cases[] = {
        {"Citt\xC3\xA0 e perch\xC3\xA9: \xC3\xB2 \xC3\xB9 \xC3\xAC \xC3\xA7 \xC3\xB1 \xC5\xA1", DvbTable::Iso6937, {}},
        {"\xC4\xB0zmir, Eski\xC5\x9F" "ehir, \xC4\x9F\xC4\xB1 \xC3\xA0", DvbTable::Iso8859_9, {0x05}},
        {"Dvo\xC5\x99\xC3\xA1k, \xC5\x81\xC3\xB3" "d\xC5\xBA, \xC5\x91", DvbTable::Iso8859_2, {0x10, 0x00, 0x02}},
        {"5 \xE2\x82\xAC, \xC5\x93uvre, \xC5\xBD", DvbTable::Iso8859_15, {0x0B}},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA \xCE\x95\xCE\xBB \xE6\x97\xA5", DvbTable::Ucs2, {0x11}},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA \xCE\x95\xCE\xBB \xE6\x97\xA5", DvbTable::Utf8, {0x15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TableName(c.table));
        // With emphasis around a word and a line break inside.
        std::u32string text = kEmphasisOn + FromUtf8(c.utf8) + kEmphasisOff + U"\nfine";
        DvbTable used;
        // used reports the table the encoder actually chose; every text here fits its table, so no
        // fallback is expected.
        Bytes b = EncodeDvbText(text, c.table, &used);
        EXPECT_EQ(used, c.table);
        // ASSERT first, so a too-short output stops the case instead of slicing past its end.
        ASSERT_GE(b.size(), c.selector.size());
        // The cast is needed because iterator arithmetic takes a signed difference, while size()
        // is unsigned.
        EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<long>(c.selector.size())), c.selector);
        EXPECT_EQ(Read(b), Expected(text));
    }
}

TEST(DvbText, DefaultTablePutsTheMarkBeforeTheLetterAndCodesControls)
{
    // Two accented letters, then an emphasised "x", then a line break, all in the default table.
    Bytes b = EncodeDvbText(FromUtf8("\xC3\xA8 \xC3\xA9") + kEmphasisOn + U"x" + kEmphasisOff + U"\n",
                            DvbTable::Iso6937);
    // Each accented letter comes out as a mark byte followed by its plain base letter. Emphasis
    // on, emphasis off and the line break each come out as one control byte, so "x" sits between
    // the two emphasis bytes and the break is the last byte.
    EXPECT_EQ(b, (Bytes{0xC1, 'e', ' ', 0xC2, 'e', 0x86, 'x', 0x87, 0x8A}));
}

TEST(DvbText, TextATableCannotCarryGoesOutInUtf8)
{
    struct Case {
        const char* utf8;
        DvbTable table;
    };
    const Case cases[] = {
        {"5 \xE2\x82\xAC", DvbTable::Iso6937},    // no euro sign in 6937
        {"citt\xC3\xA0", DvbTable::Iso8859_2},     // no a grave in Latin-2
        {"\xC3\xB0", DvbTable::Iso8859_9},         // eth: Latin-1's 0xF0 is g breve here
        {"\xF0\x9F\x8E\xAC", DvbTable::Ucs2},      // beyond the BMP
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        DvbTable used;
        Bytes b = EncodeDvbText(FromUtf8(c.utf8), c.table, &used);
        // The switch to UTF-8 covers the whole text, not just the one character the table lacks.
        EXPECT_EQ(used, DvbTable::Utf8);
        ASSERT_FALSE(b.empty());
        // 0x15 is the same leading byte that the Utf8 case in the first test expects.
        EXPECT_EQ(b[0], 0x15);
        EXPECT_EQ(Read(b), c.utf8);
    }
}

// Extended event descriptors: numbered 0..last, each within the bound, the
// items whole, every piece of text readable alone (never a character cut in
// two) and the pieces together the whole text.
TEST(DvbText, ExtendedTextRunsOnOverDescriptorsAtCharacterBoundaries)
{
    const std::u32string text = FromUtf8(
        "Un giovane pittore cerca la sua strada tra Roma e Parigi. Perch\xC3\xA9 il mare \xC3\xA8 salato? "
        "La citt\xC3\xA0 si prepara alla grande corsa: pi\xC3\xB9 di cento partecipanti al via.\n"
        "Seconda parte: \xC5\x81\xC3\xB3" "d\xC5\xBA.");
    for (DvbTable table : {DvbTable::Iso6937, DvbTable::Utf8, DvbTable::Ucs2}) {
        for (size_t maxBody : {size_t{40}, size_t{97}, kMaxDescriptorBody}) {
            SCOPED_TRACE(std::string(TableName(table)) + " max " + std::to_string(maxBody));
            Bytes encoded;
            // Same choice the encoder makes: EncodeInTable reports whether the table carries the
            // whole text, and if it does not, the text goes out in UTF-8.
            DvbTable used = EncodeInTable(text, table, &encoded) ? table : DvbTable::Utf8;
            if (used != table) {
                // A failed EncodeInTable may leave partial output behind, so the buffer is emptied
                // before the UTF-8 attempt.
                encoded.clear();
                ASSERT_TRUE(EncodeInTable(text, used, &encoded));
            }
            // Item names and values are always encoded in the requested table, whatever table the
            // main text ended up in.
            std::vector<ExtendedItem> items = {{EncodeDvbText(U"Anno", table), EncodeDvbText(U"1984", table)},
                                               {EncodeDvbText(U"Paese", table), EncodeDvbText(U"Italia", table)}};
            // maxBody caps each descriptor's length byte d[1]. The values 40 and 97 force the text
            // across many descriptors, and kMaxDescriptorBody checks the ordinary bound.
            std::vector<Bytes> ds = ExtendedEventDescriptors("ita", items, used, encoded, maxBody);
            ASSERT_FALSE(ds.empty());
            if (maxBody < kMaxDescriptorBody) {
                EXPECT_GT(ds.size(), 2u);
            }
            std::string whole;
            std::vector<std::string> itemTexts;
            for (size_t i = 0; i < ds.size(); ++i) {
                const Bytes& d = ds[i];
                // Layout: d[0] is the tag and d[1] the body length. The high nibble of d[2] is the
                // descriptor number and its low nibble the last number; for example, the third of
                // five descriptors has 0x24. d[3..5] hold the language code, d[6] the item-area
                // length, then come the items, a text-length byte and the text.
                ASSERT_EQ(d[0], kExtendedEventDescriptorTag);
                ASSERT_EQ(d.size(), d[1] + 2u);
                EXPECT_LE(d[1], maxBody);
                EXPECT_EQ(d[2] >> 4, static_cast<int>(i));
                EXPECT_EQ(d[2] & 0x0F, static_cast<int>(ds.size() - 1));
                EXPECT_EQ(std::string(d.begin() + 3, d.begin() + 6), "ita");
                // itemsEnd is the first byte after the item area. Each item is a run of
                // length-prefixed strings, name then value.
                size_t at = 6, itemsEnd = 7 + d[6];
                for (at = 7; at < itemsEnd;) {
                    size_t n = d[at];
                    itemTexts.push_back(dvbstring::ToUtf8(&d[at + 1], n));
                    at += 1 + n;
                }
                // The items must end exactly at the area's end; an item cut across descriptors
                // would overrun it.
                ASSERT_EQ(at, itemsEnd);
                size_t textLength = d[at];
                // The text must fill the rest of the descriptor exactly.
                ASSERT_EQ(at + 1 + textLength, d.size());
                std::string piece = dvbstring::ToUtf8(&d[at + 1], textLength);
                // Each piece is decoded on its own, so a character split between two descriptors
                // shows up here as the reader's undecodable-text marker.
                EXPECT_EQ(piece.find("<bad text>"), std::string::npos) << "descriptor " << i;
                whole += piece;
            }
            // Joined in descriptor order, the pieces must give back the whole text, line breaks
            // included.
            EXPECT_EQ(whole, Expected(text));
            // Item strings are gathered across all descriptors in order, so each item must appear
            // whole and exactly once.
            EXPECT_EQ(itemTexts, (std::vector<std::string>{"Anno", "1984", "Paese", "Italia"}));
        }
    }
}

// Raw sections of the demo stream, as a receiver's demux gives them.
struct DemoStream {
    // The guide is fixed at kTime and the stream is fed to the demux once at construction, so each
    // test sees the sections of exactly one pass.
    EitGuide guide = EitFromGuide(DemoGuide(kTime));
    tsref::Demux demux;
    DemoStream() { demux.Feed(BuildEitStream(guide)); }
};

// Byte 6 of a section header is its section number.
unsigned SectionNumber(const std::vector<uint8_t>& s) { return s[6]; }

TEST(EitCarousel, RepeatsThePartsAtTheirRatesWithinOnePass)
{
    DemoStream d;
    // The streamed message is evaluated only on failure, so front() is read only when errors is
    // non-empty.
    EXPECT_TRUE(d.demux.errors.empty()) << d.demux.errors.front();
    // (table id, service, section) -> times in the pass
    std::map<std::tuple<int, int, unsigned>, int> seen;
    for (const auto& s : d.demux.Of(kEitPid))
        ++seen[{s[0], s[3] << 8 | s[4], SectionNumber(s)}];
    int pf = 0, firstDay = 0, later = 0;
    for (const auto& [key, times] : seen) {
        int table = std::get<0>(key);
        unsigned section = std::get<2>(key);
        // Present/following sections of this stream repeat in every carousel slot.
        if (table == kEitPfActualTableId) {
            EXPECT_EQ(times, kCarouselSlots);
            ++pf;
        } else if (table == kEitScheduleActualTableId && section < 8 * kSectionsPerSegment) {
            EXPECT_EQ(times, kCarouselSlots / kFirstDayEverySlots);
            ++firstDay;
        } else {
            EXPECT_EQ(times, table == kEitPfOtherTableId ? kCarouselSlots / kFirstDayEverySlots : 1)
                << std::hex << table << " section " << section;
            ++later;
        }
    }
    // Each service has two present/following sections, so five services give ten keys.
    EXPECT_EQ(pf, 2 * 5);  // five services on this transport stream
    EXPECT_GT(firstDay, 0);
    EXPECT_GT(later, firstDay);
    // The SDT for this stream goes out once per slot; the other-stream SDT and both tables on the
    // TDT PID appear three times each.
    EXPECT_EQ(d.demux.Of(kSdtPid, kSdtActualTableId).size(), static_cast<size_t>(kCarouselSlots));
    EXPECT_EQ(d.demux.Of(kSdtPid, kSdtOtherTableId).size(), 3u);
    EXPECT_EQ(d.demux.Of(kTdtPid, kTdtTableId).size(), 3u);
    EXPECT_EQ(d.demux.Of(kTdtPid, 0x73).size(), 3u);
}

// TS 101 211: every segment up to last_section_number is there, up to its
// segment_last_section_number; an empty one as one section without events;
// more than one table id in use.
TEST(EitCarousel, SegmentsAreWholeAndEmptyOnesCarryOneSection)
{
    DemoStream d;
    std::map<std::pair<int, int>, std::set<unsigned>> sections;
    std::map<std::pair<int, int>, std::pair<unsigned, unsigned>> lastOf;  // last section, last table
    int empty = 0;
    for (const auto& s : d.demux.Of(kEitPid)) {
        // Present/following tables have lower ids than the schedule tables and are skipped here.
        if (s[0] < kEitScheduleActualTableId)
            continue;
        ASSERT_LE(s.size(), kMaxSiSectionSize);
        std::pair<int, int> key{s[0], s[3] << 8 | s[4]};
        // s[12] is the segment's last section number. Segments are eight sections long, so for n =
        // 17 the value must lie between 17 and 23.
        unsigned n = s[6], segLast = s[12];
        EXPECT_EQ(segLast / 8, n / 8);
        EXPECT_GE(segLast, n);
        sections[key].insert(n);
        // Keeps the last-seen last_section_number (s[7]) and last_table_id (s[13]) for each table
        // and service.
        lastOf[key] = {s[7], s[13]};
        // A section of only header and CRC carries no events. It must be the first section of its
        // segment and the only one.
        if (s.size() == kEitHeaderSize + kCrcSize) {
            ++empty;
            EXPECT_EQ(n % 8, 0u);
            EXPECT_EQ(segLast, n);
        }
    }
    EXPECT_GT(empty, 0);
    std::set<unsigned> lastTables;
    for (const auto& [key, got] : sections) {
        SCOPED_TRACE(std::to_string(key.first) + "/" + std::to_string(key.second));
        lastTables.insert(lastOf[key].second);
        // Every segment start from 0 up to last_section_number must be present. For example, a
        // last section of 23 requires sections 0, 8 and 16.
        for (unsigned seg = 0; seg * 8 <= lastOf[key].first; ++seg)
            EXPECT_TRUE(got.count(seg * 8)) << "segment " << seg;
    }
    // last_table_id one above the first schedule id, for both actual and other, shows a second
    // table id is in use.
    EXPECT_TRUE(lastTables.count(kEitScheduleActualTableId + 1));
    EXPECT_TRUE(lastTables.count(kEitScheduleOtherTableId + 1));
}

// The TOT's offset changes inside the schedule, so that a listing crosses it.
TEST(EitCarousel, OffsetChangesInsideTheSchedule)
{
    EitGuide g = EitFromGuide(DemoGuide(kTime));
    ASSERT_FALSE(g.offsets.empty());
    const LocalTimeOffset& o = g.offsets.front();
    EXPECT_NE(o.offsetMinutes, o.nextOffsetMinutes);
    for (const EitService& s : g.services) {
        ASSERT_FALSE(s.events.empty());
        // The first event starts before the change and the last starts after it, so every listing
        // crosses the change.
        EXPECT_LT(s.events.front().start, o.timeOfChange);
        EXPECT_GT(s.events.back().start, o.timeOfChange);
        for (size_t i = 1; i < s.events.size(); ++i)
            EXPECT_EQ(s.events[i - 1].start + s.events[i - 1].duration, s.events[i].start) << "back to back in UTC";
    }
}

}  // namespace

namespace {

// The SDT's sections hold at most 1024 bytes: the full-size guide's 149
// services take several, numbered 0..last, none lost.
TEST(EitCarousel, ServiceDescriptionSplitIntoSectionsOfAtMost1024Bytes)
{
    EitGuide g = EitFromGuide(FullGuide(1, kTime));
    std::vector<Bytes> sdt = SdtSections(g);
    ASSERT_GT(sdt.size(), 2u);
    size_t services = 0;
    std::map<int, int> sectionsOf;  // table id -> sections
    for (const Bytes& s : sdt) {
        EXPECT_LE(s.size(), kMaxSdtSectionSize);
        // Sections of each table id must be numbered 0, 1, 2… in the order they are returned.
        EXPECT_EQ(s[6], sectionsOf[s[0]]++);
        // Walks the service loop up to the CRC. Each entry is 5 bytes plus the 12-bit
        // descriptor-loop length held in bytes 3 and 4 of the entry.
        for (size_t at = kSdtHeaderSize; at + kCrcSize < s.size();) {
            ++services;
            at += 5 + ((s[at + 3] & 0x0F) << 8 | s[at + 4]);
        }
    }
    for (const Bytes& s : sdt)
        EXPECT_EQ(s[7] + 1, sectionsOf[s[0]]);
    EXPECT_EQ(sdt.front()[0], kSdtActualTableId);
    EXPECT_EQ(services, g.services.size());
}

}  // namespace
