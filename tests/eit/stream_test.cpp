// The reading of the event tables from the stream generator's EIT
// broadcast, replayed from its recording as the grabber replays one: every
// sub-table whole, every service named, every event of the guide there.
#include <gtest/gtest.h>

#include <set>

#include "capture/eit_guide.h"
#include "capture/eit_reader.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/boxroot.h"
#include "tools/streamgen/eitguide.h"
#include "tools/streamgen/sampleguides.h"

namespace {

// One reporter shared by every test in this file; ReadEventTables is handed it by reference.
RecordingReporter reporter;

const int64_t kUtc = 1765540800;  // 2025-12-12 12:00 UTC

// Encodes each code point as UTF-8 in one to three bytes, choosing the length by range; e.g.
// U+00E9 is below 0x800, so it gives 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9.
std::string Utf8(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

TEST(EitStream, DemoBroadcastReadWhole)
{
    TempBoxRoot box;
    // The demo guide at kUtc is turned into EIT sections, and their raw bytes are written to the
    // path the reader opens, inside the temporary box root.
    const streamgen::EitGuide guide = streamgen::EitFromGuide(streamgen::DemoGuide(kUtc));
    const streamgen::Bytes stream = streamgen::BuildEitStream(guide);
    box.write("/dev/dvb/card0/demux0", std::string(stream.begin(), stream.end()));

    EitCollector c;
    EitReadFigures f;
    // The read must end complete, with every service named and no lost section counted, either in
    // the figures or by the collector.
    ASSERT_EQ(ReadEventTables("/dev/dvb/card0/demux0", reporter, c, &f, nullptr), EitReadEnd::kComplete);
    EXPECT_TRUE(f.namesComplete);
    EXPECT_EQ(f.lostReports, 0);
    EXPECT_EQ(c.lost(), 0);

    DvbText text("UTF-8");
    EitGuideOptions o;
    o.now = kUtc;
    // With o.now set to kUtc, events that have ended by then are left out, so each channel must
    // hold exactly the generator's events counted in running; e.g. an event that starts an hour
    // before kUtc and lasts two hours is kept.
    const std::vector<GuideChannel> channels = BuildEitGuide(c, text, o);
    ASSERT_EQ(channels.size(), guide.services.size());
    for (size_t i = 0; i < channels.size(); ++i) {
        const streamgen::EitService& s = guide.services[i];
        EXPECT_EQ(channels[i].serviceId, s.serviceId);
        size_t running = 0;
        for (const streamgen::EitEvent& e : s.events)
            running += e.start + e.duration > kUtc ? 1 : 0;
        ASSERT_EQ(channels[i].events.size(), running) << "service " << s.serviceId;
        // Titles in every service's own character table, accents and all.
        size_t k = 0;
        for (const streamgen::EitEvent& e : s.events) {
            if (e.start + e.duration <= kUtc)
                continue;
            ASSERT_FALSE(e.texts.empty());
            // The kept events and the generator's events are walked in parallel, with k advancing
            // only over kept ones, so the order must match; the first text's title is compared
            // after UTF-8 encoding.
            EXPECT_EQ(channels[i].events[k].title, Utf8(e.texts[0].title)) << "service " << s.serviceId;
            EXPECT_EQ(channels[i].events[k].start, e.start);
            ++k;
        }
        std::set<std::string> names;
        for (const GuideChannel& ch : channels)
            names.insert(ch.name);
        // The check fails if any channel's name is this service's id written in decimal, which the
        // message treats as a service left unnamed.
        EXPECT_EQ(names.count(std::to_string(s.serviceId)), 0u) << "service " << s.serviceId << " not named";
    }
}

}  // namespace
