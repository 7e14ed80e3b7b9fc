// Our EIT and SDT decoders and text conversion against libdvbv5's on the
// same sections: thousands of random sections of every kind of event and
// service descriptor the guide reads, texts in every table both know.
#include <gtest/gtest.h>

#include <random>

#include "capture/crc32.h"
#include "tests/eitdiff/dvbv5_ref.h"
#include "tests/eitdiff/textgen.h"

namespace {

// Sections per test; the final checks are scaled by this number.
const int kSections = 3000;

// Reseeds the engine and returns a function that holds it by reference, so the engine must outlive
// the function. r(n) lies in [0, n), and r(0) is 0 so that no modulo by zero happens.
gen::Random Seeded(unsigned seed, std::mt19937& engine)
{
    engine.seed(seed);
    return [&engine](unsigned n) { return n == 0 ? 0u : static_cast<unsigned>(engine() % n); };
}

TEST(Differential, EitSections)
{
    std::mt19937 engine;
    // A fixed seed per test, so a failing section number repeats on every run.
    const gen::Random r = Seeded(20, engine);
    DvbText utf8("UTF-8");
    int events = 0;
    for (int i = 0; i < kSections; ++i) {
        const gen::Bytes s = gen::EitSection(r);
        EitSection ours;
        ASSERT_EQ(DecodeEitSection(s.data(), s.size(), &ours), SiCheck::kOk) << "section " << i;
        ref::Eit theirs;
        ASSERT_TRUE(ref::DecodeEit(s.data(), s.size(), &theirs)) << "section " << i;
        // Compare returns an empty string when every field agrees, and otherwise names the first
        // field that differs.
        ASSERT_EQ(ref::Compare(ours, theirs, utf8), "") << "section " << i;
        events += static_cast<int>(ours.events.size());
    }
    // With more events than sections, the per-event comparisons did run rather than passing on
    // empty sections.
    EXPECT_GT(events, kSections);  // the sections did carry events
}

TEST(Differential, SdtSections)
{
    std::mt19937 engine;
    const gen::Random r = Seeded(21, engine);
    DvbText utf8("UTF-8");
    for (int i = 0; i < kSections; ++i) {
        const gen::Bytes s = gen::SdtSection(r);
        SdtSection ours;
        ASSERT_EQ(DecodeSdtSection(s.data(), s.size(), &ours), SiCheck::kOk) << "section " << i;
        ref::Sdt theirs;
        ASSERT_TRUE(ref::DecodeSdt(s.data(), s.size(), &theirs)) << "section " << i;
        ASSERT_EQ(ref::Compare(ours, theirs, utf8), "") << "section " << i;
    }
}

TEST(Differential, Crc)
{
    std::mt19937 engine;
    const gen::Random r = Seeded(22, engine);
    int bad = 0;
    for (int i = 0; i < kSections; ++i) {
        gen::Bytes s = gen::EitSection(r);
        // When r(2) is 1, about half the time, one bit of one random byte is flipped; both CRC
        // checks must give the same verdict on every section.
        if (r(2))
            s[r(static_cast<unsigned>(s.size()))] ^= static_cast<uint8_t>(1u << r(8));
        const bool ours = SectionCrcOk(s.data(), s.size());
        ASSERT_EQ(ours, ref::CrcOk(s.data(), s.size())) << "section " << i;
        bad += ours ? 0 : 1;
    }
    // More than a quarter of the sections, over 750, must be rejected, which shows the flips
    // reached the check.
    EXPECT_GT(bad, kSections / 4);
}

}  // namespace
