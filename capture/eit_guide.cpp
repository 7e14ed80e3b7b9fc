/*
 * Turns what an EitCollector holds into guide channels. Take gathers pointers to every stored
 * event by service, split into schedule and present/following, and numbers them in the collector's
 * order. Settle merges one service's events, sorts them by start and keeps one event per start.
 * BuildEitGuide orders the services, cuts each event at the next one's start, drops events that
 * ended by now, fills texts through ChooseEventTexts and names the channel from the SDT.
 * Candidates point into the collector's sections, so the collector must not change while a guide
 * is built.
 */
#include "capture/eit_guide.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

struct Candidate {
    const EitEvent* event = nullptr;
    // Numbers rise over the whole collector and start at 1.
    int order = 0;  // later wins on equal starts
};

struct ServiceEvents {
    std::vector<Candidate> schedule;
    std::vector<Candidate> presentFollowing;
};

void Take(const EitCollector& c, std::map<uint64_t, ServiceEvents>* out)
{
    int order = 0;
    for (const auto& t : c.eit()) {
        ServiceEvents& s = (*out)[t.second.service.Packed()];
        const bool schedule = IsEitSchedule(t.second.tableId);
        for (const auto& section : t.second.sections)
            for (const EitEvent& e : section.second.events)
                (schedule ? s.schedule : s.presentFollowing).push_back({&e, ++order});
    }
}

// The events of a service in the file's order, overlaps resolved.
std::vector<Candidate> Settle(const ServiceEvents& s)
{
    // These are the event ids any schedule section carries. A present/following event with one of
    // them is left to the schedule.
    std::set<uint16_t> scheduled;
    for (const Candidate& c : s.schedule)
        scheduled.insert(c.event->eventId);
    std::vector<Candidate> all;
    for (const Candidate& c : s.presentFollowing)
        if (!scheduled.count(c.event->eventId))
            all.push_back({c.event, c.order - (1 << 30)});  // before every schedule event
    all.insert(all.end(), s.schedule.begin(), s.schedule.end());
    // Drops events with no start and events whose duration was not BCD, which carry -1.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const Candidate& c) { return !c.event->startKnown || c.event->duration < 0; }),
              all.end());
    std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
        return a.event->start != b.event->start ? a.event->start < b.event->start : a.order < b.order;
    });
    std::vector<Candidate> kept;
    for (size_t i = 0; i < all.size(); ++i) {
        // Of a run of equal starts only the last one survives. For starts 100 (order 3), 100
        // (order 7) and 200, the events kept are order 7 and 200.
        if (i + 1 < all.size() && all[i + 1].event->start == all[i].event->start)
            continue;  // the later one takes its place
        kept.push_back(all[i]);
    }
    return kept;
}

std::string NameOf(const EitCollector& c, const EitServiceKey& k, DvbText& text, bool* found)
{
    // The actual SDT is searched before the other SDT. The first service with a service descriptor
    // gives the name.
    for (uint8_t table : {kSdtActual, kSdtOther}) {
        auto t = c.sdt().find(EitCollector::SdtKeyOf(table, k.originalNetworkId, k.transportStreamId));
        if (t == c.sdt().end())
            continue;
        for (const auto& section : t->second.sections)
            for (const SdtService& s : section.second.services)
                if (s.serviceId == k.serviceId && s.haveServiceDescriptor) {
                    *found = true;
                    return text.Convert(s.service.name);
                }
    }
    *found = false;
    // Without a name, the decimal service id stands in, and found is false.
    return std::to_string(k.serviceId);
}

}  // namespace

void CutText(std::string* s, size_t max)
{
    if (s->size() <= max)
        return;
    size_t n = max;
    // Steps back while the byte at n is a UTF-8 continuation byte, so the cut falls before a whole
    // character. For "a" followed by bytes C3 A9 with max 2, the byte at 2 is A9, so n becomes 1
    // and only "a" is left. Indexing at n is valid because size is above max.
    while (n > 0 && (static_cast<unsigned char>((*s)[n]) & 0xC0) == 0x80)
        --n;
    s->resize(n);
}

std::vector<GuideChannel> BuildEitGuide(const EitCollector& c, DvbText& text, const EitGuideOptions& o)
{
    std::map<uint64_t, ServiceEvents> byService;
    Take(c, &byService);

    // The order of the channels: the SDT's, then the rest by key.
    std::vector<uint64_t> order;
    std::set<uint64_t> placed;
    // The SDT map is ordered by key, and the key's top part is the table id.
    for (const auto& t : c.sdt())
        for (const auto& section : t.second.sections)
            for (const SdtService& s : section.second.services) {
                EitServiceKey k;
                k.originalNetworkId = section.second.originalNetworkId;
                k.transportStreamId = section.second.header.extension;
                k.serviceId = s.serviceId;
                // Only services that have events are placed, and each only once.
                if (byService.count(k.Packed()) && placed.insert(k.Packed()).second)
                    order.push_back(k.Packed());
            }
    // Services no SDT lists follow, in the order of their packed key.
    for (const auto& s : byService)
        if (placed.insert(s.first).second)
            order.push_back(s.first);

    std::vector<GuideChannel> out;
    for (uint64_t key : order) {
        const std::vector<Candidate> events = Settle(byService[key]);
        GuideChannel ch;
        for (size_t i = 0; i < events.size(); ++i) {
            const EitEvent& e = *events[i].event;
            int64_t end = e.start + e.duration;
            // An event that runs into the next one ends where the next begins. For 10:00 plus 90
            // minutes with the next event at 11:00, the end is 11:00 and the duration 3600.
            if (i + 1 < events.size() && end > events[i + 1].event->start)
                end = events[i + 1].event->start;
            // An event that has ended is skipped here, but it still cut the event before it.
            if (end <= o.now)
                continue;
            GuideEvent g;
            g.start = e.start;
            g.duration = static_cast<int32_t>(std::min<int64_t>(end - e.start, kEpgMaxDuration));
            EventTexts t = ChooseEventTexts(e, o.language, text);
            g.title = std::move(t.title);
            g.summary = std::move(t.summary);
            // Content level 0 and levels outside the table get no theme.
            if (t.content > 0 && t.content < kContentLevels)
                g.theme = o.themes[t.content];
            if (o.maxText > 0) {
                CutText(&g.title, o.maxText);
                CutText(&g.summary, o.maxText);
            }
            ch.events.push_back(std::move(g));
        }
        if (ch.events.empty())
            continue;
        EitServiceKey k;
        // The key is split back into network, transport stream and service id, as laid out by the
        // sorting key above.
        k.originalNetworkId = static_cast<uint16_t>(key >> 32);
        k.transportStreamId = static_cast<uint16_t>(key >> 16);
        k.serviceId = static_cast<uint16_t>(key);
        bool named = false;
        ch.serviceId = k.serviceId;
        ch.name = NameOf(c, k, text, &named);
        if (o.maxText > 0)
            CutText(&ch.name, o.maxText);
        out.push_back(std::move(ch));
    }
    return out;
}
