// The reading of the event tables from the stream generator's EIT
// broadcast, replayed from its recording as the grabber replays one: every
// sub-table whole, every service named, every event of the guide there.
#include <gtest/gtest.h>

#include <set>

#include "capture/eit_guide.h"
#include "capture/eit_reader.h"
#include "tests/support/boxroot.h"
#include "tools/streamgen/eitguide.h"
#include "tools/streamgen/sampleguides.h"

namespace {

const int64_t kUtc = 1765540800;  // 2025-12-12 12:00 UTC

TEST(EitStream, DemoBroadcastReadWhole)
{
    TempBoxRoot box;
    const streamgen::EitGuide guide = streamgen::EitFromGuide(streamgen::DemoGuide(kUtc));
    const streamgen::Bytes stream = streamgen::BuildEitStream(guide);
    box.write("/dev/dvb/card0/demux0", std::string(stream.begin(), stream.end()));

    EitCollector c;
    EitReadFigures f;
    ASSERT_EQ(ReadEventTables("/dev/dvb/card0/demux0", c, &f, nullptr), EitReadEnd::kComplete);
    EXPECT_TRUE(f.namesComplete);
    EXPECT_EQ(f.lostReports, 0);
    EXPECT_EQ(c.lost(), 0);

    DvbText text("UTF-8");
    EitGuideOptions o;
    o.now = kUtc;
    const std::vector<GuideChannel> channels = BuildEitGuide(c, text, o);
    ASSERT_EQ(channels.size(), guide.services.size());
    for (size_t i = 0; i < channels.size(); ++i) {
        const streamgen::EitService& s = guide.services[i];
        EXPECT_EQ(channels[i].serviceId, s.serviceId);
        size_t running = 0;
        for (const streamgen::EitEvent& e : s.events)
            running += e.start + e.duration > kUtc ? 1 : 0;
        EXPECT_EQ(channels[i].events.size(), running) << "service " << s.serviceId;
        std::set<std::string> names;
        for (const GuideChannel& ch : channels)
            names.insert(ch.name);
        EXPECT_EQ(names.count(std::to_string(s.serviceId)), 0u) << "service " << s.serviceId << " not named";
    }
}

}  // namespace
