/*
 * Tests how the guide model becomes the broadcast carousels and stream, and what the sample guide
 * generators produce. SmallGuide builds a four-event guide whose title turn and stream are checked
 * against the section builders and a reference demultiplexer. The SampleGuides tests decode title
 * sections as the capture does, placing each start in the provider-local week, then check that
 * DemoGuide and FullGuide fill that week back to back within the field limits. SameGuide compares
 * events and summaries field by field, so FullGuide can be shown to repeat itself for one seed and
 * differ for another.
 */
#include "tools/streamgen/guide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/tools/ts_reference.h"
#include "tools/streamgen/sampleguides.h"
#include "tools/streamgen/sections.h"

using namespace streamgen;

namespace {

const int64_t kNov2023 = 1700000000;  // Tuesday 2023-11-14 22:13:20 UTC

// Two channels, two themes and four events, two of them with summaries. Programme 13 has one
// replay, flagged last. WeekStart must run after utc and offsets are set, since it derives the
// first weekday and hour of the turn from them.
Guide SmallGuide()
{
    Guide g;
    g.utc = kNov2023;
    g.offsets = {ItalianOffset(g.utc)};
    g.channels = {{101, "Uno"}, {102, "Due"}};
    g.themes = {{0x00, "Film"}, {0x10, "Sport"}};
    //         ch theme day hour min dur title pid
    g.events = {{2, 0x10, 2, 20, 30, 90, "Calcio", 11},
                {1, 0x00, 2, 20, 0, 120, "Film serale", 12},
                {1, 0x00, 3, 3, 15, 60, "Notturno", 13},
                {2, 0x00, 2, 20, 0, 30, "Telegiornale", 14}};
    g.summaries = {{12, {}, "Un film."}, {13, {{2, kNov2023, kReplayLast}}, "Di notte."}};
    WeekStart(g, &g.firstWeekday, &g.firstHour);
    return g;
}

// A marker has the full title-section size but carries kMarkerChannelId in the channel byte, which
// no event in these guides uses.
bool IsMarker(const Bytes& s) { return s.size() == kTitleSectionSize && s[3] == kMarkerChannelId; }

}  // namespace

// The turn holds one marker per weekday and hour, 7 × 24 = 168, plus one section per event. Each
// title must follow the marker whose day-hour byte it repeats.
TEST(Carousel, TitleTurnStartsWithAMarkerAndKeepsDayHourOrder)
{
    Guide g = SmallGuide();
    EXPECT_EQ(g.firstWeekday, 1) << "day before Tuesday";
    std::vector<Bytes> titles = TitleCarousel(g);
    ASSERT_EQ(titles.size(), 168 + g.events.size());
    ASSERT_TRUE(IsMarker(titles[0]));
    // The turn opens on the marker for WeekStart's first weekday and hour. For this guide that is
    // day 1, hour 6.
    EXPECT_EQ(titles[0][5], EncodeDayHour(1, 6));
    std::set<Bytes> markers;
    uint8_t cell = 0;
    std::vector<uint8_t> order;  // channel ids of the titles as they come
    for (const Bytes& t : titles) {
        if (IsMarker(t)) {
            // Markers are distinct per day and hour, so a duplicate in the set means the same hour
            // was emitted twice.
            EXPECT_TRUE(markers.insert(t).second) << "a marker twice in one turn";
            cell = t[5];
            continue;
        }
        EXPECT_EQ(t[5], cell) << "title under the marker of its hour";
        order.push_back(t[38 + 3]);  // low byte of the programme id
    }
    EXPECT_EQ(markers.size(), 168u);
    // Tuesday 20:00 (by minute, then channel: 12, 14, 11), then Wednesday 03:15.
    EXPECT_EQ(order, (std::vector<uint8_t>{12, 14, 11, 13}));
    for (const Bytes& t : titles) {
        if (!IsMarker(t)) {
            // Bit 0 of byte 6 is the summary flag. Only programmes 12 and 13 have a SummaryEntry,
            // so only they may set it.
            EXPECT_EQ(t[6] & 1, (t[41] == 12 || t[41] == 13) ? 1 : 0) << "summary flag of " << int(t[41]);
        }
    }
}

// Repeating every two packets forces several TOT copies into a short stream. The demux then checks
// framing, continuity and the table order on each PID.
TEST(Carousel, StreamCarriesEveryTableOnItsPidAndEndsCleanly)
{
    Guide g = SmallGuide();
    CarouselOptions o;
    o.repeatEveryPackets = 2;
    Bytes stream = BuildStream(g, o);
    tsref::Demux d;
    d.Feed(stream);
    ASSERT_TRUE(d.errors.empty()) << d.errors.front();
    EXPECT_EQ(d.discontinuities, 0);
    ASSERT_FALSE(d.sections.empty());
    // The TOT is emitted before any other table, so the first complete section seen is on kTotPid.
    EXPECT_EQ(d.sections[0].pid, kTotPid) << "a read of the TOT finds one at once";

    Bytes tot = BuildTotSection(g.utc, g.offsets);
    auto tots = d.Of(kTotPid, kTotTableId);
    EXPECT_GE(tots.size(), 2u) << "repeated";
    for (const Bytes& t : tots)
        EXPECT_EQ(t, tot);
    // The titles on kTitlePid must equal one whole TitleCarousel, in order, with nothing repeated
    // or dropped.
    EXPECT_EQ(d.Of(kTitlePid, kTitleTableId), TitleCarousel(g)) << "one whole turn, in order";
    EXPECT_EQ(d.Of(kGuidePid, kSummaryTableId), SummaryCarousel(g));
    auto channels = d.Of(kGuidePid, kChannelTableId), themes = d.Of(kGuidePid, kThemeTableId);
    ASSERT_FALSE(channels.empty());
    ASSERT_FALSE(themes.empty());
    // The channel table is built from the guide's channels in guide order, each with the two
    // leading fields set to 1.
    EXPECT_EQ(channels[0], BuildChannelSection({{1, 1, 101, "Uno"}, {1, 1, 102, "Due"}}));
    EXPECT_EQ(themes[0], BuildThemeSection(g.themes));
}

// The capture's placement of a title: weekday and hour from byte 5, minute
// from byte 6, relative to the provider-local day before today; anything up
// to 05:59:59 of that day belongs to the next week.
TEST(SampleGuides, DemoTitlesFillTheCapturesWeekBackToBack)
{
    // The times cover winter and summer offsets, the day of an offset change, UTC midnight, and a
    // UTC evening that is already the next day in provider-local time.
    const int64_t times[] = {kNov2023, 1720000000 /* July */, 1711846800 /* spring change */,
                             1699833600 /* Monday 00:00 UTC */, 1700004600 /* 23:30 UTC: already the next local day */};
    for (int64_t now : times) {
        SCOPED_TRACE(now);
        Guide g = DemoGuide(now);
        int64_t t = now - 86400;
        int64_t local = t + ProviderOffsetAt(g, t);
        // Floor modulo keeps dayBase at local midnight even if local were negative. Adding 86400
        // before the second % turns a negative remainder into 0..86399.
        int64_t dayBase = local - (local % 86400 + 86400) % 86400;
        int dayBaseWeekday = WeekdayOf(dayBase);
        std::map<int, std::vector<std::pair<int64_t, int>>> starts;  // channel -> (start, minutes)
        for (const Bytes& s : TitleCarousel(g)) {
            if (IsMarker(s))
                continue;
            // The top three bits of byte 5 hold the day and the low five bits hold the hour code.
            // Codes 0..7 are sent on the day before, so the day moves forward one. For example,
            // code 3 on day 0 decodes to day 1, 03:00.
            int day = s[5] >> 5, hour = s[5] & 0x1F;
            if (hour > 15)
                hour -= 4;
            else if (hour > 7)
                hour -= 2;
            else
                day = (day + 1) % 7;
            int64_t dd = (day - dayBaseWeekday) * 86400LL + hour * 3600 + (s[6] >> 2) * 60;
            // Starts up to 05:59:59 past dayBase belong to the end of the week. For example, day
            // == dayBaseWeekday at 03:00 gives dd = 10800 ≤ 21599, so a week (604800 s) is added.
            if (dd <= 21599)
                dd += 604800;
            // Starts are grouped by channel byte 3, with the duration taken from big-endian bytes
            // 9–10.
            starts[s[3]].push_back({dayBase + dd, s[9] << 8 | s[10]});
        }
        ASSERT_EQ(starts.size(), g.channels.size());
        for (auto& [channel, list] : starts) {
            std::sort(list.begin(), list.end());
            // Every channel's first event begins at 06:00 of dayBase. Each later one starts
            // exactly where the previous one ends, leaving no gaps or overlaps.
            EXPECT_EQ(list.front().first, dayBase + 6 * 3600) << "channel " << channel;
            for (size_t i = 1; i < list.size(); ++i)
                ASSERT_EQ(list[i].first, list[i - 1].first + list[i - 1].second * 60)
                    << "channel " << channel << " event " << i;
            // The last event starts inside the week and runs to or past its end, so the week is
            // fully covered.
            EXPECT_LT(list.back().first, dayBase + 6 * 3600 + 7 * 86400);
            EXPECT_GE(list.back().first + list.back().second * 60, dayBase + 6 * 3600 + 7 * 86400);
        }
    }
}

// Checks DemoGuide's content limits. These are 5–8 channels, names of at most 15 bytes, titles of
// at most 23, durations of 30–120 minutes, and themes that exist in the theme list.
TEST(SampleGuides, DemoContent)
{
    Guide g = DemoGuide(kNov2023);
    EXPECT_GE(g.channels.size(), 5u);
    EXPECT_LE(g.channels.size(), 8u);
    std::set<uint8_t> themeIds;
    for (const ThemeName& t : g.themes)
        themeIds.insert(t.id);
    for (const GuideChannel& c : g.channels)
        EXPECT_LE(c.name.size(), 15u) << c.name;
    for (const GuideEvent& e : g.events) {
        EXPECT_LE(e.title.size(), 23u) << e.title;
        EXPECT_GE(e.durationMinutes, 30);
        EXPECT_LE(e.durationMinutes, 120);
        EXPECT_TRUE(themeIds.count(e.theme));
    }
    bool accents = false;
    uint8_t flagsSeen = 0;
    for (const SummaryEntry& s : g.summaries) {
        EXPECT_GE(s.text.size(), 100u);
        EXPECT_LE(s.text.size(), 600u);
        // Any byte with the high bit set counts as an accented character somewhere in the
        // summaries.
        accents = accents || std::any_of(s.text.begin(), s.text.end(), [](char c) { return (c & 0x80) != 0; });
        for (const ReplayEntry& r : s.replays) {
            flagsSeen |= r.flags;
            EXPECT_GE(r.channelId, 1);
            EXPECT_LE(r.channelId, g.channels.size());
        }
        if (!s.replays.empty()) {
            EXPECT_TRUE(s.replays.back().flags & kReplayLast);
        }
    }
    EXPECT_TRUE(accents);
    // Every one of the four replay flags must appear across the demo, and no other bit may be set.
    EXPECT_EQ(flagsSeen, kReplaySubtitles | kReplayVM | kReplayVO | kReplayLast);
    EXPECT_LT(g.summaries.size(), g.events.size()) << "some events without a summary";
}

namespace {

// Channels, themes and time fields of the guide are not compared, only events and summaries in
// order. A reordering therefore counts as a difference.
bool SameGuide(const Guide& a, const Guide& b)
{
    auto event = [](const GuideEvent& e) {
        return std::tie(e.channel, e.theme, e.weekday, e.hour, e.minute, e.durationMinutes, e.title, e.programmeId);
    };
    auto replay = [](const ReplayEntry& r) { return std::tie(r.channelId, r.localTime, r.flags); };
    if (a.events.size() != b.events.size() || a.summaries.size() != b.summaries.size())
        return false;
    for (size_t i = 0; i < a.events.size(); ++i)
        if (event(a.events[i]) != event(b.events[i]))
            return false;
    for (size_t i = 0; i < a.summaries.size(); ++i) {
        const SummaryEntry &x = a.summaries[i], &y = b.summaries[i];
        if (x.programmeId != y.programmeId || x.text != y.text || x.replays.size() != y.replays.size())
            return false;
        for (size_t r = 0; r < x.replays.size(); ++r)
            if (replay(x.replays[r]) != replay(y.replays[r]))
                return false;
    }
    return true;
}

}  // namespace

TEST(SampleGuides, FullGuideSizeShapeAndDeterminism)
{
    // Seed 42 must give 149 channels and 25000 events, with one summary per event.
    Guide g = FullGuide(42, kNov2023);
    ASSERT_EQ(g.channels.size(), 149u);
    ASSERT_EQ(g.events.size(), 25000u);
    EXPECT_EQ(g.summaries.size(), 25000u);
    std::set<std::string> names;
    for (const GuideChannel& c : g.channels) {
        EXPECT_LE(c.name.size(), 15u);
        names.insert(c.name);
    }
    EXPECT_EQ(names.size(), 149u) << "channel names are unique";
    std::set<uint32_t> ids;
    std::map<int, int> minutes;
    for (const GuideEvent& e : g.events) {
        ids.insert(e.programmeId);
        ASSERT_GE(e.durationMinutes, 30);
        ASSERT_LE(e.durationMinutes, 120);
        ASSERT_LE(e.title.size(), 23u);
        minutes[e.channel] += e.durationMinutes;
    }
    EXPECT_EQ(ids.size(), 25000u);
    for (const auto& [channel, total] : minutes)
        EXPECT_EQ(total, 7 * 24 * 60) << "channel " << channel << " fills the week";
    size_t replays = 0;
    for (const SummaryEntry& s : g.summaries) {
        ASSERT_GE(s.text.size(), 100u);
        ASSERT_LE(s.text.size(), 600u);
        replays += s.replays.size();
    }
    EXPECT_GT(replays, 0u);

    // Two calls with the same seed and time must build equal guides. A different seed must change
    // at least one event or summary.
    EXPECT_TRUE(SameGuide(FullGuide(42, kNov2023), g)) << "same seed, same guide";
    EXPECT_FALSE(SameGuide(FullGuide(43, kNov2023), g)) << "another seed, another guide";
}

// As in a broadcast: a replay is one of its channel's own slots, later than
// the first showing. Summaries end on a whole word: the last word of each
// is one that stands whole (followed by a blank) in some summary.
TEST(SampleGuides, ReplaysAreSlotsOfTheirChannelAndSummariesEndOnAWord)
{
    // Runs the same checks on the small demo and on a full guide with seed 7.
    for (const Guide& g : {DemoGuide(kNov2023), FullGuide(7, kNov2023)}) {
        std::set<std::tuple<int, int, int, int>> slots;  // channel, weekday, hour, minute
        std::map<uint32_t, const GuideEvent*> byId;
        for (const GuideEvent& e : g.events) {
            slots.insert({e.channel, e.weekday, e.hour, e.minute});
            byId[e.programmeId] = &e;
        }
        std::set<std::string> wholeWords;
        size_t replays = 0;
        for (const SummaryEntry& s : g.summaries) {
            for (const ReplayEntry& r : s.replays) {
                ++replays;
                // Replay times are provider-local. They are split into weekday, hour and minute
                // with a floor modulo, so the result can be matched against event slots.
                const int64_t inDay = (r.localTime % 86400 + 86400) % 86400;
                const int weekday = WeekdayOf(r.localTime), hour = static_cast<int>(inDay / 3600),
                          minute = static_cast<int>(inDay / 60 % 60);
                EXPECT_TRUE(slots.count({r.channelId, weekday, hour, minute}))
                    << "programme " << s.programmeId << ": replay on channel " << int(r.channelId) << " at day "
                    << weekday << " " << hour << ":" << minute << " is no slot of it";
                const GuideEvent* e = byId[s.programmeId];
                ASSERT_NE(e, nullptr);
                // The replay may use any slot of its own channel except the one where the
                // programme is first shown.
                EXPECT_FALSE(r.channelId == e->channel && weekday == e->weekday && hour == e->hour &&
                             minute == e->minute)
                    << "a replay on the first showing itself";
            }
            if (!s.replays.empty()) {
                EXPECT_TRUE(s.replays.back().flags & kReplayLast);
            }
            std::string word;
            // Words are split on blanks and newlines only. Punctuation stays attached, which is
            // why the check below also accepts the word with a trailing comma or colon.
            for (char c : s.text) {
                if (c == ' ' || c == '\n') {
                    if (!word.empty())
                        wholeWords.insert(word);
                    word.clear();
                } else {
                    word += c;
                }
            }
        }
        EXPECT_GT(replays, 100u);
        for (const SummaryEntry& s : g.summaries) {
            ASSERT_FALSE(s.text.empty());
            EXPECT_NE(s.text.back(), ' ');
            // If there is no blank or newline, find_last_of returns npos, and npos + 1 wraps to 0,
            // so the whole text is taken as the last word.
            std::string last = s.text.substr(s.text.find_last_of(" \n") + 1);
            // The length must exceed 3, so a text ending in a bare "..." keeps it as the word
            // rather than stripping it to nothing.
            const bool ellipsis = last.size() > 3 && last.compare(last.size() - 3, 3, "...") == 0;
            if (ellipsis)
                last.resize(last.size() - 3);
            EXPECT_TRUE(ellipsis || last.back() == '.' || last.back() == '?' || last.back() == '!') << s.text;
            EXPECT_TRUE(wholeWords.count(last) || wholeWords.count(last + ",") || wholeWords.count(last + ":"))
                << "cut word \"" << last << "\" in: "
                                                                                 << s.text;
        }
    }
}
