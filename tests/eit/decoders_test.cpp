// The EIT and SDT decoders on sections built from their layout: the checks
// a section passes, the fields and descriptors decoded, and the sections
// that are cut short or damaged.
#include <gtest/gtest.h>

#include "capture/crc32.h"
#include "capture/eit.h"
#include "capture/sdt.h"
#include "tests/eit/si_builder.h"

using si::Bytes;

namespace {

const long kDay = 1765497600;  // 2025-12-12 00:00:00 UTC

TEST(Crc32, CheckValueAndWholeSection)
{
    const std::string nine = "123456789";
    // 0x0376E6E7 is the published CRC-32/MPEG-2 check value for the nine ASCII digits.
    EXPECT_EQ(Crc32Mpeg2(reinterpret_cast<const uint8_t*>(nine.data()), nine.size()), 0x0376E6E7u);
    Bytes s = si::Eit(si::EitHeader(), {});
    EXPECT_TRUE(SectionCrcOk(s.data(), s.size()));
    // A single flipped bit in the version byte must make the CRC over the whole section fail.
    s[5] ^= 0x01;
    EXPECT_FALSE(SectionCrcOk(s.data(), s.size()));
}

TEST(CheckSection, RefusesWhatIsNotAWholeGoodSection)
{
    const Bytes good = si::Eit(si::EitHeader(), {});
    struct Case {
        const char* what;
        Bytes bytes;
        size_t size;
        SiCheck want;
    };
    Bytes noSyntax = good;
    // Clears the top bit of byte 1, the section syntax indicator that Finish sets.
    noSyntax[1] &= 0x7F;
    Bytes flipped = good;
    // Byte 10 lies in the original network id, so only the CRC can catch this change.
    flipped[10] ^= 0x40;
    Bytes trailing = good;
    trailing.push_back(0xFF);  // stuffing after the section is not part of it
    const Case cases[] = {
        {"whole", good, good.size(), SiCheck::kOk},
        {"trailing bytes", trailing, trailing.size(), SiCheck::kOk},
        {"one byte short", good, good.size() - 1, SiCheck::kShort},
        {"header only", good, 2, SiCheck::kShort},
        {"syntax bit clear", noSyntax, noSyntax.size(), SiCheck::kNoSyntax},
        {"bad CRC", flipped, flipped.size(), SiCheck::kBadCrc},
    };
    for (const Case& c : cases) {
        SectionHeader h;
        EXPECT_EQ(CheckSection(c.bytes.data(), c.size, &h), c.want) << c.what;
    }
}

TEST(EitSection, HeaderEventsAndDescriptors)
{
    si::EitHeader h;
    h.tableId = 0x51;
    h.serviceId = 0x1234;
    h.version = 17;
    h.section = 9;
    h.lastSection = 31;
    h.segmentLast = 10;
    h.lastTableId = 0x53;
    h.tsid = 0x0101;
    h.onid = 0x0202;
    si::Event e1;
    e1.id = 7;
    // 20 h 45 min 30 s into the day, written as BCD bytes 0x20 0x45 0x30.
    e1.start = kDay + 20 * 3600 + 45 * 60 + 30;
    // 5459 s is 1 h 30 min 59 s, so this also checks the seconds digits.
    e1.duration = 5400 + 59;
    e1.running = 4;
    si::Append(e1.descriptors, si::ShortEvent("ita", si::Str("Titolo"), si::Str("Breve")));
    si::Append(e1.descriptors, si::Descriptor(0x50, {1, 2, 3}));  // component: passed over
    si::Append(e1.descriptors, si::ExtendedEvent(0, 0, "ita", {{si::Str("Regia"), si::Str("Rossi")}}, si::Str("Lungo")));
    si::Append(e1.descriptors, si::Content({0x14, 0x20}));
    si::Event e2;
    e2.id = 8;
    // A negative start is written as five 0xFF bytes, which must decode as startKnown false.
    e2.start = -1;
    const Bytes s = si::Eit(h, {e1, e2});

    EitSection d;
    ASSERT_EQ(DecodeEitSection(s.data(), s.size(), &d), SiCheck::kOk);
    EXPECT_EQ(d.header.tableId, 0x51);
    // For an EIT, the header extension holds the service id.
    EXPECT_EQ(d.header.extension, 0x1234);
    EXPECT_EQ(d.header.version, 17);
    EXPECT_TRUE(d.header.current);
    EXPECT_EQ(d.header.sectionNumber, 9);
    EXPECT_EQ(d.header.lastSectionNumber, 31);
    EXPECT_EQ(d.transportStreamId, 0x0101);
    EXPECT_EQ(d.originalNetworkId, 0x0202);
    EXPECT_EQ(d.segmentLastSectionNumber, 10);
    EXPECT_EQ(d.lastTableId, 0x53);
    ASSERT_EQ(d.events.size(), 2u);
    const EitEvent& a = d.events[0];
    EXPECT_EQ(a.eventId, 7);
    EXPECT_TRUE(a.startKnown);
    EXPECT_EQ(a.start, e1.start);
    EXPECT_EQ(a.duration, 5459);
    EXPECT_EQ(a.runningStatus, 4);
    ASSERT_EQ(a.shortEvents.size(), 1u);
    EXPECT_STREQ(a.shortEvents[0].language, "ita");
    EXPECT_EQ(a.shortEvents[0].name, "Titolo");
    EXPECT_EQ(a.shortEvents[0].text, "Breve");
    ASSERT_EQ(a.extendedEvents.size(), 1u);
    ASSERT_EQ(a.extendedEvents[0].items.size(), 1u);
    EXPECT_EQ(a.extendedEvents[0].items[0].description, "Regia");
    EXPECT_EQ(a.extendedEvents[0].items[0].item, "Rossi");
    EXPECT_EQ(a.extendedEvents[0].text, "Lungo");
    ASSERT_EQ(a.content.size(), 2u);
    // Content byte 0x14 splits into level1 1 and level2 4; 0x20 gives level1 2.
    EXPECT_EQ(a.content[0].level1, 1);
    EXPECT_EQ(a.content[0].level2, 4);
    EXPECT_EQ(a.content[1].level1, 2);
    EXPECT_FALSE(d.events[1].startKnown);
}

TEST(EitSection, DamagedLoopsAndDescriptors)
{
    si::Event e;
    e.start = kDay;
    si::Append(e.descriptors, si::ShortEvent("eng", si::Str("Name"), si::Str("Text")));
    Bytes s = si::Eit(si::EitHeader(), {e});
    // The short event's name length claims more than the descriptor holds:
    // the descriptor is left out, the event stays.
    Bytes cut = s;
    // 14 header bytes, 12 event bytes (id 2, start 5, duration 3, loop length 2), then tag, length
    // and the three-letter language: this offset is the name's length byte. 60 is more than the
    // descriptor holds.
    cut[14 + 12 + 2 + 3] = 60;
    // Drops the old CRC so that Finish writes the length and a matching CRC again, leaving only
    // the descriptor damaged.
    si::Bytes body(cut.begin(), cut.end() - 4);
    si::Finish(body);
    EitSection d;
    ASSERT_EQ(DecodeEitSection(body.data(), body.size(), &d), SiCheck::kOk);
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_TRUE(d.events[0].shortEvents.empty());

    // The descriptor loop runs past the section: nothing of it is used.
    Bytes over(s.begin(), s.end() - 4);
    // Bytes 10 and 11 of the event hold the running status and the 12-bit descriptor loop length;
    // 0x0F 0xFF sets that length to 4095.
    over[14 + 10] = 0x0F;
    over[14 + 11] = 0xFF;
    si::Finish(over);
    EXPECT_EQ(DecodeEitSection(over.data(), over.size(), &d), SiCheck::kShort);

    // Shorter than the fixed part of the table.
    Bytes tiny{0x50, 0, 0, 0, 1, 0xC1, 0, 0};
    si::Finish(tiny);
    EXPECT_EQ(DecodeEitSection(tiny.data(), tiny.size(), &d), SiCheck::kShort);
}

TEST(EitSection, DurationNotBcd)
{
    // 0x013000 read as BCD is 01:30:00, or 5400 s. In 0x0A0000 the hour digit A is not a decimal
    // digit, so the result is -1.
    EXPECT_EQ(EitDuration(0x013000), 5400);
    EXPECT_EQ(EitDuration(0x0A0000), -1);
}

TEST(SdtSection, ServicesAndNames)
{
    si::Service a;
    a.id = 0x0101;
    a.type = 0x19;
    a.name = si::Str("Rai 1 HD");
    si::Service b;
    b.id = 0x0102;
    b.withDescriptor = false;
    // Table 0x46, transport stream 0x0033, original network 0x013E; then version 5, section 1 of
    // last section 2.
    const Bytes s = si::Sdt(0x46, 0x0033, 0x013E, {a, b}, 5, 1, 2);
    SdtSection d;
    ASSERT_EQ(DecodeSdtSection(s.data(), s.size(), &d), SiCheck::kOk);
    EXPECT_EQ(d.header.tableId, 0x46);
    EXPECT_EQ(d.header.extension, 0x0033);
    EXPECT_EQ(d.header.version, 5);
    EXPECT_EQ(d.header.sectionNumber, 1);
    EXPECT_EQ(d.header.lastSectionNumber, 2);
    EXPECT_EQ(d.originalNetworkId, 0x013E);
    ASSERT_EQ(d.services.size(), 2u);
    EXPECT_EQ(d.services[0].serviceId, 0x0101);
    ASSERT_TRUE(d.services[0].haveServiceDescriptor);
    EXPECT_EQ(d.services[0].service.serviceType, 0x19);
    // The builder's default provider, since the test sets none.
    EXPECT_EQ(d.services[0].service.provider, "Prov");
    EXPECT_EQ(d.services[0].service.name, "Rai 1 HD");
    EXPECT_FALSE(d.services[1].haveServiceDescriptor);

    Bytes bad = s;
    // Flips a bit in the last CRC byte.
    bad[bad.size() - 1] ^= 1;
    EXPECT_EQ(DecodeSdtSection(bad.data(), bad.size(), &d), SiCheck::kBadCrc);
}

}  // namespace
