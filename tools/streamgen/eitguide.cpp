/*
 * Turns a sample guide into DVB event information and a transport stream that carries it.
 * EitFromGuide places the guide's week-relative events at UTC times on one service per channel.
 * Each event gets Italian and English texts in its channel's character table, and when there are
 * several channels the last one goes on a second transport stream. The section builders turn those
 * services into schedule, present/following and SDT sections. BuildEitStream interleaves them with
 * TDT and TOT sections into a TsMux carousel. The present/following choice takes the first match
 * in each service's events, which EitFromGuide sorts by start.
 */
#include "tools/streamgen/eitguide.h"

#include <algorithm>
#include <map>

#include "tools/streamgen/eit.h"
#include "tools/streamgen/sampleguides.h"
#include "tools/streamgen/tsmux.h"

namespace streamgen {

namespace {

// Minutes in a week, 10080; minute-of-week values wrap at it.
constexpr int kWeekMinutes = 7 * 24 * 60;
// Added to the actual transport_stream_id for the channel placed on the other stream.
constexpr uint16_t kOtherTransportStreamStep = 1;
// Provider name written, in each service's own table, into every service descriptor.
constexpr char kProviderName[] = "Demo";

// Remainder in 0..m-1 for positive m, even for negative a: Mod(-1, 7) is 6, where -1 % 7 is -1.
int Mod(int a, int m)
{
    return ((a % m) + m) % m;
}

// The guide's theme ids as EN 300 468 content nibbles: some by id, the rest
// by group; a group without a counterpart gets no content descriptor.
uint8_t ContentOf(uint8_t theme)
{
    static const std::map<uint8_t, uint8_t> byId = {
        {0x02, 0x14}, {0x11, 0x43}, {0x21, 0x23}, {0x22, 0x21}, {0x31, 0x50}, {0x41, 0xA5},
    };
    // A theme listed by id takes its own content byte before the group fallback.
    auto it = byId.find(theme);
    if (it != byId.end())
        return it->second;
    static const uint8_t byGroup[] = {0x10, 0x40, 0x20, 0x60, 0x30};
    // The group is the theme's high nibble: theme 0x23 gives group 2 and so 0x20. Theme 0x51 falls
    // past the five groups and gives 0, which EventDescriptors takes as no content.
    return (theme >> 4) < sizeof byGroup ? byGroup[theme >> 4] : 0;
}

const char* EnglishGenre(uint8_t content)
{
    static const char* const names[] = {"",        "Film",     "News",    "Show",      "Sport",  "Children",
                                        "Music",   "Arts",     "Society", "Education", "Leisure"};
    // Indexes by the content's level-1 nibble: 0x43 gives index 4, "Sport". Content 0 and any
    // nibble above 10 give an empty name.
    unsigned level1 = content >> 4;
    return level1 < sizeof names / sizeof names[0] ? names[level1] : "";
}

std::string EnglishTitle(const std::string& latin9)
{
    static const std::map<std::string, std::string> titles = {
        {"Telegiornale Sera", "Evening News"},       {"Notte sul Lago", "Night on the Lake"},
        {"Il Ritorno del Falco", "The Return of the Falcon"}, {"La Casa sul Molo", "The House on the Pier"},
        {"Calcio Stasera", "Football Tonight"},      {"Viaggio in Sardegna", "Journey to Sardinia"},
        {"Cartoni al Mattino", "Morning Cartoons"},  {"Concerto d'Estate", "Summer Concert"},
        {"Citt\xE0 Segreta", "Secret City"},         {"Meteo della Valle", "Valley Weather"},
    };
    auto it = titles.find(latin9);
    // A title without an English counterpart is kept, converted from Latin-9 to UTF-8.
    return it != titles.end() ? it->second : ToUtf8(FromLatin9(latin9));
}

// Each channel's table in turn, and an English line in letters of it.
struct ChannelStyle {
    // Table for every text of the channel's events and for its SDT names.
    DvbTable table;
    // Appended to the English extended text of each of the channel's events.
    const char* englishExtra;  // UTF-8
};
// Channel index c takes kStyles[c % kStyleCount], so the channel at index 6 starts over at ISO
// 6937.
const ChannelStyle kStyles[] = {
    {DvbTable::Iso6937, ""},
    {DvbTable::Iso8859_9, " Filmed in \xC4\xB0zmir and Eski\xC5\x9F" "ehir."},
    {DvbTable::Iso8859_2, " Music by Anton\xC3\xADn Dvo\xC5\x99\xC3\xA1k."},
    {DvbTable::Utf8, " Subtitles in fran\xC3\xA7" "ais and Deutsch (\xC3\x9C" "bertragung)."},
    {DvbTable::Ucs2, " With guests from \xC5\x81\xC3\xB3" "d\xC5\xBA and Krak\xC3\xB3w."},
    {DvbTable::Iso8859_15, " Also on the other transponder."},
};
constexpr size_t kStyleCount = sizeof kStyles / sizeof kStyles[0];

EitEvent ToEitEvent(const Guide& g, const GuideEvent& e, int64_t utcStart, size_t channelIndex,
                    const std::map<uint32_t, const SummaryEntry*>& summaries)
{
    EitEvent out;
    // Only the low 16 bits of the programme id are kept: 70000 becomes 4464, so ids 65536 apart
    // share an event_id.
    out.eventId = static_cast<uint16_t>(e.programmeId & 0xFFFF);
    out.start = utcStart;
    out.duration = static_cast<int64_t>(e.durationMinutes) * 60;
    out.content = ContentOf(e.theme);
    const ChannelStyle& style = kStyles[channelIndex % kStyleCount];
    const GuideChannel& channel = g.channels[channelIndex];
    bool film = (out.content >> 4) == 1;
    // A year of 1960 plus the programme id modulo 60: id 125 gives 1965.
    std::string year = std::to_string(1960 + e.programmeId % 60);

    EitText ita;
    ita.lang = "ita";
    ita.title = FromLatin9(e.title);
    // A theme with no name leaves the short text empty; with repeated theme ids the last name
    // wins.
    for (const ThemeName& t : g.themes)
        if (t.id == e.theme)
            ita.shortText = FromLatin9(t.name);
    // Emphasis codes go only on channels of the first style, and only around a non-empty text.
    if (channelIndex % kStyleCount == 0 && !ita.shortText.empty())
        ita.shortText = kEmphasisOn + ita.shortText + kEmphasisOff;
    auto s = summaries.find(e.programmeId);
    if (s != summaries.end())
        ita.extendedText = FromLatin9(s->second->text);
    // Country and year items are added only for films, whose content level-1 nibble is 1.
    if (film)
        ita.items = {{U"Paese", U"Italia"}, {U"Anno", FromUtf8(year)}};

    EitText eng;
    eng.lang = "eng";
    eng.title = FromUtf8(EnglishTitle(e.title));
    eng.shortText = FromUtf8(EnglishGenre(out.content));
    // The programme id, the channel name in UTF-8, then the style's extra line.
    eng.extendedText = FromUtf8("Programme " + std::to_string(e.programmeId) + " on " +
                                ToUtf8(FromLatin9(channel.name)) + "." + style.englishExtra);
    if (film)
        eng.items = {{U"Country", U"Italy"}, {U"Year", FromUtf8(year)}};

    // EventDescriptors writes descriptors in this order, so on the UCS-2 channel the English texts
    // come first.
    if (style.table == DvbTable::Ucs2)
        out.texts = {eng, ita};
    else
        out.texts = {ita, eng};
    return out;
}

// Bytes of an event in a section; without its extended texts when the whole
// would not fit one section.
Bytes EventBytes(const EitEvent& e, const EitService& service, int64_t now)
{
    EitEventEntry entry;
    entry.eventId = e.eventId;
    entry.start = e.start;
    entry.duration = e.duration;
    // Running only while now lies in [start, start + duration); past and future events alike are
    // marked not running.
    entry.runningStatus = e.start <= now && now < e.start + e.duration ? kRunningRunning : kRunningNotRunning;
    entry.descriptors = EventDescriptors(e, service.table);
    // 4066 bytes: the room for descriptors when the event is alone in a section, after the EIT
    // header, the CRC and the event's own 12 bytes.
    const size_t room = kMaxSiSectionSize - kEitHeaderSize - kCrcSize - kEventHeaderSize;
    if (entry.descriptors.size() > room) {
        // Drops the extended texts and items of every language. The short event and content
        // descriptors remain, and the result is not measured again.
        EitEvent shorter = e;
        for (EitText& t : shorter.texts) {
            t.extendedText.clear();
            t.items.clear();
        }
        entry.descriptors = EventDescriptors(shorter, service.table);
    }
    return EncodeEventEntry(entry);
}

// Decides the EIT and SDT table ids and which carousel slots carry a service's sections.
bool IsActual(const EitGuide& g, const EitService& s)
{
    return s.transportStreamId == g.actualTransportStreamId;
}

}  // namespace

Bytes EventDescriptors(const EitEvent& e, DvbTable table)
{
    Bytes out;
    // All short event descriptors come first, one per language with a title or short text, then
    // the extended ones, then the content descriptor.
    for (const EitText& t : e.texts)
        if (!t.title.empty() || !t.shortText.empty()) {
            // Title and short text are encoded separately, so each may fall back to UTF-8 on its
            // own.
            Bytes d = ShortEventDescriptor(t.lang, EncodeDvbText(t.title, table), EncodeDvbText(t.shortText, table));
            out.insert(out.end(), d.begin(), d.end());
        }
    for (const EitText& t : e.texts) {
        if (t.extendedText.empty() && t.items.empty())
            continue;
        // One table for the whole text, so that its pieces share it.
        DvbTable used = table;
        Bytes text;
        // When `table` lacks any character, the whole text is encoded in UTF-8 instead of only the
        // pieces that need it.
        if (!EncodeInTable(t.extendedText, used, &text)) {
            used = DvbTable::Utf8;
            // Cleared so the UTF-8 bytes start the buffer whatever the failed call left in it.
            text.clear();
            EncodeInTable(t.extendedText, used, &text);
        }
        std::vector<ExtendedItem> items;
        for (const auto& it : t.items)
            items.push_back({EncodeDvbText(it.first, table), EncodeDvbText(it.second, table)});
        for (const Bytes& d : ExtendedEventDescriptors(t.lang, items, used, text))
            out.insert(out.end(), d.begin(), d.end());
    }
    // Content 0 means no counterpart was found, so no content descriptor is written.
    if (e.content != 0) {
        Bytes d = ContentDescriptor({e.content});
        out.insert(out.end(), d.begin(), d.end());
    }
    return out;
}

EitGuide EitFromGuide(const Guide& g)
{
    EitGuide out;
    out.utc = g.utc;
    // Fixed network and actual transport stream ids for every generated guide.
    out.originalNetworkId = 0x0071;
    out.actualTransportStreamId = 0x0BB8;

    // The first offset comes from the guide, or from ItalianOffset at the guide's time when the
    // guide has none.
    LocalTimeOffset offset = g.offsets.empty() ? ItalianOffset(g.utc) : g.offsets.front();
    // The offset in force at g.utc: the current offset before the time of change, the next one
    // after it.
    int current = g.utc < offset.timeOfChange ? offset.offsetMinutes : offset.nextOffsetMinutes;
    offset.offsetMinutes = current;
    // The next offset alternates between 60 and 120 minutes: 60 gives 120, 120 gives 60, and any
    // other value gets 60 added.
    offset.nextOffsetMinutes = current == 120 ? 60 : current + 60;
    // The change is moved to 3600 s after the start of the day two days after g.utc's day.
    offset.timeOfChange = (DayOf(g.utc) + 2) * kSecondsPerDay + 3600;
    out.offsets.push_back(offset);
    // Later offsets are copied unchanged.
    for (size_t i = 1; i < g.offsets.size(); ++i)
        out.offsets.push_back(g.offsets[i]);

    // The guide's week in provider-local time, from its first marker on.
    const int64_t reference = WeekStartLocal(g);
    // Minute of the week of 06:00 on the reference's weekday.
    const int refMinute = WeekdayOf(reference) * 1440 + 6 * 60;
    const int firstMinute = Mod(g.firstWeekday, 7) * 1440 + Mod(g.firstHour, 24) * 60;
    // The shift from that reference to the guide's first weekday and hour, taken the short way
    // round, in -5040..5040 minutes. With the reference at minute 1800 and the marker at 1320, the
    // raw 9600 becomes -480, so the week starts eight hours before the reference.
    int shift = Mod(firstMinute - refMinute, kWeekMinutes);
    if (shift > kWeekMinutes / 2)
        shift -= kWeekMinutes;
    const int64_t firstLocal = reference + static_cast<int64_t>(shift) * 60;
    // The single provider offset at g.utc converts every event to UTC, including events after an
    // offset change.
    const int64_t offsetSeconds = ProviderOffsetAt(g, g.utc);

    std::map<uint32_t, const SummaryEntry*> summaries;
    for (const SummaryEntry& s : g.summaries)
        summaries.emplace(s.programmeId, &s);

    for (size_t c = 0; c < g.channels.size(); ++c) {
        EitService s;
        s.serviceId = g.channels[c].serviceId;
        // With more than one channel, the last one goes on the other transport stream; a single
        // channel stays on the actual one.
        bool other = g.channels.size() > 1 && c + 1 == g.channels.size();
        s.transportStreamId = out.actualTransportStreamId + (other ? kOtherTransportStreamStep : 0);
        s.name = FromLatin9(g.channels[c].name);
        s.table = kStyles[c % kStyleCount].table;
        out.services.push_back(std::move(s));
    }
    for (const GuideEvent& e : g.events) {
        // Channels are numbered from 1, and an event naming no existing channel is skipped.
        if (e.channel < 1 || static_cast<size_t>(e.channel) > g.channels.size())
            continue;
        // Minute of the week; e.minute is added without wrapping.
        int minute = Mod(e.weekday, 7) * 1440 + Mod(e.hour, 24) * 60 + e.minute;
        // Minutes since the guide's first marker, wrapped into the week, so an event before the
        // marker lands near the week's end. With firstMinute 1320, an event at 1830 lies 510
        // minutes on, at firstLocal + 30600 s, and one at 1000 lies 9760 minutes on.
        int64_t local = firstLocal + static_cast<int64_t>(Mod(minute - firstMinute, kWeekMinutes)) * 60;
        size_t c = static_cast<size_t>(e.channel - 1);
        // Local time minus the provider offset gives UTC.
        out.services[c].events.push_back(ToEitEvent(g, e, local - offsetSeconds, c, summaries));
    }
    // Equal starts keep the guide's order, and PresentFollowingSections relies on the sorted order
    // to take the earliest following event.
    for (EitService& s : out.services)
        std::stable_sort(s.events.begin(), s.events.end(),
                         [](const EitEvent& a, const EitEvent& b) { return a.start < b.start; });
    return out;
}

std::vector<ScheduleSection> ScheduleSections(const EitGuide& guide, const EitService& service)
{
    constexpr int kMaxTables = 16;
    // Segments count from the start of the day of guide.utc.
    const int64_t day0 = DayOf(guide.utc) * kSecondsPerDay;
    // 16 table ids of 32 three-hour segments: 512 segments, 64 days.
    std::vector<std::vector<Bytes>> segments(kMaxTables * kSegmentsPerTable);
    int lastSegment = 0;
    for (const EitEvent& e : service.events) {
        // Events over by day0 are dropped; an event that began before day0 and still runs goes
        // into segment 0.
        if (e.start + e.duration <= day0)
            continue;
        // A start 7 h 30 after day0 is 27000 s, segment 2. Events past segment 511 are dropped.
        int64_t seg = e.start < day0 ? 0 : (e.start - day0) / kSegmentSeconds;
        if (seg >= static_cast<int64_t>(segments.size()))
            continue;
        segments[static_cast<size_t>(seg)].push_back(EventBytes(e, service, guide.utc));
        lastSegment = std::max(lastSegment, static_cast<int>(seg));
    }
    const bool actual = IsActual(guide, service);
    const uint8_t base = actual ? kEitScheduleActualTableId : kEitScheduleOtherTableId;
    // Table ids run from base up to the one holding the last used segment: segment 40 gives table
    // 1, so two table ids.
    const int lastTable = lastSegment / kSegmentsPerTable;
    // 4078 bytes of events per section, after the EIT header and CRC.
    const size_t room = kMaxSiSectionSize - kEitHeaderSize - kCrcSize;

    std::vector<ScheduleSection> out;
    for (int t = 0; t <= lastTable; ++t) {
        // Events of each segment into sections of at most 4096 bytes, at
        // most 8 to a segment.
        std::vector<std::vector<std::vector<Bytes>>> packed(kSegmentsPerTable);
        for (int s = 0; s < kSegmentsPerTable; ++s) {
            std::vector<std::vector<Bytes>>& sections = packed[static_cast<size_t>(s)];
            // Every segment opens with one section, so segments without events still get an empty
            // section.
            sections.emplace_back();
            size_t used = 0;
            for (Bytes& ev : segments[static_cast<size_t>(t * kSegmentsPerTable + s)]) {
                // A new section starts when the event would overflow a non-empty one. After eight
                // sections the segment's remaining events are dropped, and an oversized first
                // event still goes in alone.
                if (used + ev.size() > room && !sections.back().empty()) {
                    if (sections.size() == kSectionsPerSegment)
                        break;
                    sections.emplace_back();
                    used = 0;
                }
                used += ev.size();
                sections.back().push_back(std::move(ev));
            }
        }
        // The last segment always has at least one section, so last_section_number is 248 plus its
        // extra sections: 248 when it has one.
        const int lastSection = (kSegmentsPerTable - 1) * kSectionsPerSegment +
                                static_cast<int>(packed.back().size()) - 1;
        for (int s = 0; s < kSegmentsPerTable; ++s) {
            const auto& sections = packed[static_cast<size_t>(s)];
            for (size_t k = 0; k < sections.size(); ++k) {
                EitHeader h;
                h.tableId = static_cast<uint8_t>(base + t);
                h.serviceId = service.serviceId;
                h.transportStreamId = service.transportStreamId;
                h.originalNetworkId = guide.originalNetworkId;
                h.version = guide.version;
                // Section numbers run eight to a segment: the second section of segment 2 is 17,
                // which leaves gaps after each segment's used sections.
                h.sectionNumber = static_cast<uint8_t>(s * kSectionsPerSegment + static_cast<int>(k));
                h.lastSectionNumber = static_cast<uint8_t>(lastSection);
                // The segment's own last used section: segment 2 with three sections gives 18.
                h.segmentLastSectionNumber =
                    static_cast<uint8_t>(s * kSectionsPerSegment + static_cast<int>(sections.size()) - 1);
                h.lastTableId = static_cast<uint8_t>(base + lastTable);
                // First-day sections are those of table 0 in the first eight segments, the 24
                // hours from day0.
                out.push_back({BuildEitSection(h, sections[k]), t == 0 && s < 24 / 3});
            }
        }
    }
    return out;
}

std::vector<Bytes> PresentFollowingSections(const EitGuide& guide, const EitService& service)
{
    std::vector<Bytes> loops[2];
    const EitEvent* present = nullptr;
    const EitEvent* following = nullptr;
    for (const EitEvent& e : service.events) {
        // Present is the first event running at guide.utc; following is the first one starting
        // after it.
        if (e.start <= guide.utc && guide.utc < e.start + e.duration && !present)
            present = &e;
        else if (e.start > guide.utc && !following)
            following = &e;
    }
    if (present)
        loops[0].push_back(EventBytes(*present, service, guide.utc));
    if (following)
        loops[1].push_back(EventBytes(*following, service, guide.utc));
    const uint8_t tableId = IsActual(guide, service) ? kEitPfActualTableId : kEitPfOtherTableId;
    std::vector<Bytes> out;
    // Always two sections, 0 for present and 1 for following; each has an empty loop when there is
    // no such event.
    for (uint8_t n = 0; n < 2; ++n) {
        EitHeader h;
        h.tableId = tableId;
        h.serviceId = service.serviceId;
        h.transportStreamId = service.transportStreamId;
        h.originalNetworkId = guide.originalNetworkId;
        h.version = guide.version;
        h.sectionNumber = n;
        h.lastSectionNumber = 1;
        h.segmentLastSectionNumber = 1;
        h.lastTableId = tableId;
        out.push_back(BuildEitSection(h, loops[n]));
    }
    return out;
}

std::vector<Bytes> SdtSections(const EitGuide& guide)
{
    std::map<uint16_t, std::vector<SdtService>> byStream;
    // Creates the actual stream's entry, so it gets an SDT even without services.
    byStream[guide.actualTransportStreamId];
    for (const EitService& s : guide.services) {
        SdtService entry;
        entry.serviceId = s.serviceId;
        entry.descriptors = ServiceDescriptor(kServiceTypeTv, EncodeDvbText(FromUtf8(kProviderName), s.table),
                                              EncodeDvbText(s.name, s.table));
        byStream[s.transportStreamId].push_back(std::move(entry));
    }
    std::vector<Bytes> out;
    // std::map walks the streams in ascending transport_stream_id.
    for (const auto& ts : byStream) {
        uint8_t tableId = ts.first == guide.actualTransportStreamId ? kSdtActualTableId : kSdtOtherTableId;
        // Services into sections of at most 1024 bytes.
        const size_t room = kMaxSdtSectionSize - kSdtHeaderSize - kCrcSize;
        std::vector<std::vector<SdtService>> parts(1);
        size_t used = 0;
        for (const SdtService& s : ts.second) {
            // Five fixed bytes per service before its descriptors, as BuildSdtSection writes them.
            size_t size = 5 + s.descriptors.size();
            // A service starts a new section when it would overflow a non-empty one; each stream's
            // sections are numbered from 0.
            if (used + size > room && !parts.back().empty()) {
                parts.emplace_back();
                used = 0;
            }
            parts.back().push_back(s);
            used += size;
        }
        for (size_t k = 0; k < parts.size(); ++k)
            out.push_back(BuildSdtSection(tableId, ts.first, guide.originalNetworkId, guide.version,
                                          static_cast<uint8_t>(k), static_cast<uint8_t>(parts.size() - 1), parts[k]));
    }
    // The actual transport stream's first.
    std::stable_partition(out.begin(), out.end(), [](const Bytes& b) { return b[0] == kSdtActualTableId; });
    return out;
}

Bytes BuildEitStream(const EitGuide& guide)
{
    std::vector<Bytes> pfActual, pfOther, firstDay, rest;
    std::vector<std::vector<ScheduleSection>> schedules;
    for (const EitService& s : guide.services) {
        std::vector<Bytes> pf = PresentFollowingSections(guide, s);
        // Split by actual and other stream, because the two go into different carousel slots.
        std::vector<Bytes>& into = IsActual(guide, s) ? pfActual : pfOther;
        into.insert(into.end(), pf.begin(), pf.end());
        schedules.push_back(ScheduleSections(guide, s));
    }
    // The services' sections interleaved, one of each in turn.
    for (size_t k = 0;; ++k) {
        bool any = false;
        // Round k takes each service's k-th schedule section and skips services already finished,
        // until a round finds none.
        for (size_t i = 0; i < schedules.size(); ++i) {
            if (k >= schedules[i].size())
                continue;
            any = true;
            const ScheduleSection& sec = schedules[i][k];
            // Only actual services' first-day sections go in the frequent part; other services' go
            // with the rest.
            bool actual = IsActual(guide, guide.services[i]);
            (sec.firstDay && actual ? firstDay : rest).push_back(sec.section);
        }
        if (!any)
            break;
    }
    const std::vector<Bytes> sdt = SdtSections(guide);
    const Bytes tdt = BuildTdtSection(guide.utc);
    const Bytes tot = BuildTotSection(guide.utc, guide.offsets);

    TsMux mux;
    size_t restAt = 0;
    // Every slot repeats the actual SDT and the actual present/following sections. Every
    // kFirstDayEverySlots-th slot, from slot 0 on, also carries the TDT, the TOT, the other SDTs,
    // the other present/following sections and the first-day schedule.
    for (int slot = 0; slot < kCarouselSlots; ++slot) {
        for (const Bytes& b : sdt)
            if (b[0] == kSdtActualTableId)
                mux.AddSection(kSdtPid, b);
        mux.Flush(kSdtPid);
        for (const Bytes& b : pfActual)
            mux.AddSection(kEitPid, b);
        if (slot % kFirstDayEverySlots == 0) {
            mux.AddSection(kTdtPid, tdt);
            mux.AddSection(kTotPid, tot);
            mux.Flush(kTotPid);
            for (const Bytes& b : sdt)
                if (b[0] != kSdtActualTableId)
                    mux.AddSection(kSdtPid, b);
            mux.Flush(kSdtPid);
            for (const Bytes& b : pfOther)
                mux.AddSection(kEitPid, b);
            for (const Bytes& b : firstDay)
                mux.AddSection(kEitPid, b);
        }
        // The rest is spread evenly, each slot sending up to its share of the running total, so
        // all of it is sent by the last slot: 10 sections over 4 slots end at 2, 5, 7 and 10.
        size_t restEnd = rest.size() * static_cast<size_t>(slot + 1) / kCarouselSlots;
        for (; restAt < restEnd; ++restAt)
            mux.AddSection(kEitPid, rest[restAt]);
    }
    // Every section is in packets before they are counted below.
    mux.FlushAll();
    // Each PID's packets a multiple of 16 (stuffing-only packets at the end),
    // so that its continuity counter runs on across the wrap of a loop.
    std::map<uint16_t, size_t> packets;
    const Bytes& soFar = mux.Stream();
    // The PID is the 13 low bits of header bytes 1 and 2.
    for (size_t at = 0; at + kTsPacketSize <= soFar.size(); at += kTsPacketSize)
        ++packets[static_cast<uint16_t>((soFar[at + 1] & 0x1F) << 8 | soFar[at + 2])];
    for (const auto& [pid, n] : packets)
        for (size_t k = n % 16; k != 0 && k < 16; ++k)
            mux.AddForeignPacket(pid, 0xFF);
    return mux.Stream();
}

}  // namespace streamgen
