// The TOT entry the user names (epgCountry) for the event tables' capture
// and the listing's time.
#include <gtest/gtest.h>

#include "capture/tot.h"
#include "capture/transponder_time.h"
#include "common/settings.h"
#include "tests/capture/sections.h"
#include "tests/support/boxroot.h"
#include "tests/support/demux_fake.h"
#include "tests/support/recording_reporter.h"

namespace {

TEST(TotZone, Parse)
{
    struct Case {
        const char* text;
        bool ok;
        const char* country;
        int region;
    };
    const Case cases[] = {
        {"DEU", true, "DEU", -1}, {"esp/1", true, "ESP", 1}, {"GBR/0", true, "GBR", 0}, {"PRT/63", true, "PRT", 63},
        {"PRT/64", false, "", 0}, {"DE", false, "", 0},     {"DEUT", false, "", 0},   {"DEU/", false, "", 0},
        {"DEU/x", false, "", 0},  {"", false, "", 0},       {"D1U", false, "", 0},
    };
    for (const Case& c : cases) {
        TotZone z;
        ASSERT_EQ(ParseTotZone(c.text, &z), c.ok) << c.text;
        if (c.ok) {
            EXPECT_STREQ(z.country, c.country) << c.text;
            EXPECT_EQ(z.region, c.region) << c.text;
        }
    }
    EXPECT_FALSE(ParseTotZone(nullptr, nullptr));
}

TEST(TotZone, ChoosesTheNamedEntry)
{
    // GBR (outside the country table) before ESP region 1 and ESP region 2.
    sect::Lto gbr, esp1, esp2;
    gbr.country = "GBR";
    gbr.offH = 0;
    esp1.country = "ESP";
    esp1.region = 1;
    esp1.offH = 1;
    esp2.country = "ESP";
    esp2.region = 2;
    esp2.offH = 0;
    const sect::Bytes s = sect::Tot(1765540800, sect::LtoDescriptor({gbr, esp1, esp2}));
    TotInfo info;
    TotZone z;
    ASSERT_TRUE(ParseTotZone("GBR", &z));
    ASSERT_EQ(DecodeTotFor(s.data(), s.size(), &z, &info), 0);
    EXPECT_EQ(std::string(info.entry.country_code, 3), "GBR");
    ASSERT_TRUE(ParseTotZone("ESP/2", &z));
    ASSERT_EQ(DecodeTotFor(s.data(), s.size(), &z, &info), 0);
    EXPECT_EQ(info.entry.country_region_id, 2);
    ASSERT_TRUE(ParseTotZone("ESP", &z));
    ASSERT_EQ(DecodeTotFor(s.data(), s.size(), &z, &info), 0);
    EXPECT_EQ(info.entry.country_region_id, 1);  // the first of the country
    ASSERT_TRUE(ParseTotZone("FRA", &z));
    EXPECT_EQ(DecodeTotFor(s.data(), s.size(), &z, &info), -1);
    // Without a zone: today's country table, where ESP counts with region 1 only.
    ASSERT_EQ(DecodeTotFor(s.data(), s.size(), nullptr, &info), 0);
    EXPECT_EQ(info.entry.country_region_id, 1);
}

}  // namespace


namespace {

// The listing's time takes the entry the settings name for the event
// tables, and the provider's countries otherwise.
TEST(TotZone, TransponderTimeOfTheNamedCountry)
{
    const long now = 1765540800;
    TempBoxRoot box;
    box.setClock(now);
    FakeDemux fake;
    fake.Install();
    sect::Lto gbr, ita;
    gbr.country = "GBR";
    gbr.offH = 0;
    ita.offH = 1;
    struct Case {
        const char* settings;
        long time;
    } cases[] = {
        {"epgSource=eit\nepgCountry=GBR\n", now},
        {"epgSource=eit\n", now + 3600},
        {"epgCountry=GBR\n", now + 3600},  // the provider's own tables: their countries
    };
    for (const Case& c : cases) {
        box.write(kSettingsFile, c.settings);
        fake.AddSection(kTotPid, sect::Tot(now, sect::LtoDescriptor({gbr, ita})));
        long change = 0;
        int current = 0, next = 0;
        RecordingReporter reporter;
        EXPECT_EQ(GetTransponderTime(&change, &current, &next, reporter), c.time) << c.settings;
        EXPECT_TRUE(reporter.errors.empty()) << c.settings;
    }
}

}  // namespace
