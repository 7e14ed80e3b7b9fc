/*
 * Import checks the charset, the zone and the optional mapping, then streams the XMLTV document
 * through Importer. Importer filters each programme, converts its texts, spools them to a
 * temporary file and keeps only a slot in the ChannelSchedule of its channel id. Finish then picks
 * the time zone, settles each schedule, orders the channel blocks and writes notes for everything
 * left out. It then assigns service ids and writes the blocks through EpgOut, reading the texts
 * back from the spool. Every failure before EpgOut::Open returns with written false, and the
 * output is never opened.
 */
#include "tools/xmltv2epg/convert.h"

#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "tools/xmltv2epg/boxtext.h"
#include "tools/xmltv2epg/channelmap.h"
#include "tools/xmltv2epg/epgout.h"
#include "tools/xmltv2epg/schedule.h"
#include "tools/xmltv2epg/xmltvinput.h"
#include "tools/xmltv2epg/zone.h"

namespace xmltv2epg {

namespace {

// Starts later than this would not fit the file's signed 32-bit numbers
// once the provider's offset is added.
const int64_t kLastStart = INT32_MAX - 2 * 86400;
// How far after the first event the zone's next change is looked for.
const int64_t kChangeSearch = 400 * 86400LL;

// One per XMLTV id met in a <channel> or a <programme>. declared and declaredAt record the first
// <channel> element for the id, which sets the block's place in the file.
struct ChannelState {
    std::string id;
    std::string name;  // UTF-8 display name
    bool declared = false;
    long declaredAt = 0;
    ChannelSchedule schedule;
};

// For example Plural(1, ...) gives "1 programme", and 0 gives "0 programmes".
std::string Plural(long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The sub-title and the episode set apart before the description, as its
// first sentence: "Sub-title (S2 E5). Description".
std::string Description(const XmltvProgramme& p)
{
    // Trims spaces, tabs, CR and LF at both ends; a text of only blanks gives an empty string.
    auto trimmed = [](const std::string& t) {
        const size_t b = t.find_first_not_of(" \t\r\n");
        return b == std::string::npos ? std::string() : t.substr(b, t.find_last_not_of(" \t\r\n") - b + 1);
    };
    std::string head = trimmed(p.subTitle);
    const std::string episode = trimmed(p.episode);
    if (!episode.empty())
        head = head.empty() ? episode : head + " (" + episode + ")";
    const std::string desc = trimmed(p.desc);
    if (head.empty())
        return desc;
    if (desc.empty())
        return head;
    const char last = head.back();
    // "Pilot?" followed by a description gives "Pilot? ...", while "Pilot" gives "Pilot. ...", so
    // no second stop is added after a head that already ends a sentence.
    return head + (last == '.' || last == '!' || last == '?' || last == ':' ? " " : ". ") + desc;
}

// Receives each channel and programme as ReadXmltv parses them and holds everything until Finish.
class Importer : public XmltvSink {
public:
    Importer(const ImportOptions& o, const std::map<std::string, MappedChannel>* map, BoxText* text)
        : o_(o), map_(map), text_(text)
    {
    }

    void Channel(const XmltvChannel& c) override
    {
        ChannelState& s = State(c.id);
        // Only the first <channel> for an id counts: a repeat changes neither its name nor its
        // place.
        if (s.declared)
            return;
        s.declared = true;
        s.declaredAt = declared_++;
        s.name = c.name;
    }

    void Programme(const XmltvProgramme& p) override
    {
        // With a mapping and without --keep-unmapped, programmes of ids missing from the map are
        // counted and dropped before anything else. They do not set the first offset and create no
        // channel.
        if (map_ && !o_.keepUnmapped && map_->count(p.channel) == 0) {
            ++unmapped_;
            return;
        }
        // Past kLastStart, start plus the zone's offset could overflow the file's int32 fields.
        if (p.start < 0 || p.start > kLastStart) {
            ++outOfRange_;
            return;
        }
        // The first programme to pass the filters above sets the offset ChooseZone checks, even if
        // it turns out below to have ended by the clock.
        if (!haveFirst_) {
            haveFirst_ = true;
            firstStart_ = p.start;
            firstOffset_ = p.startOffset;
        }
        // The channel is created even when this programme is then dropped as ended; a channel left
        // with no slots gets no block in Finish.
        ChannelState& s = State(p.channel);
        // Add checks this again, but testing it here keeps the texts of an ended programme from
        // being converted and spooled.
        if (p.hasStop && p.stop <= o_.clock) {
            ++counts_.ended;
            return;
        }
        Slot slot;
        slot.start = p.start;
        slot.stop = p.hasStop ? p.stop : -1;
        // Document order, which lets Settle keep the later of two programmes with the same start.
        slot.order = order_++;
        slot.flags = p.flags;
        EventTexts t;
        t.title = text_->Convert(p.title.c_str(), kEpgMaxText);
        t.theme = text_->Convert(p.category.c_str(), kEpgMaxText);
        t.summary = text_->Convert(Description(p).c_str(), kEpgMaxText);
        // Only the spool position stays in memory with the slot; the texts are read back when the
        // file is written.
        slot.texts = spool_.Put(t);
        s.schedule.Add(slot, o_.clock, &counts_);
    }

    ImportResult Finish(const XmltvCounts& read);

private:
    // channels_ holds pointers, so a returned reference stays valid as the vector grows. The index
    // in byId_ keeps first-met order, which Finish uses when no <channel> was declared.
    ChannelState& State(const std::string& id)
    {
        auto it = byId_.find(id);
        if (it != byId_.end())
            return *channels_[it->second];
        byId_.emplace(id, channels_.size());
        channels_.emplace_back(new ChannelState);
        channels_.back()->id = id;
        return *channels_.back();
    }
    void ChooseZone(ImportResult* r);
    std::string ChannelName(const ChannelState& c);

    const ImportOptions& o_;
    const std::map<std::string, MappedChannel>* map_;
    BoxText* text_;
    TextSpool spool_;
    std::map<std::string, size_t> byId_;
    std::vector<std::unique_ptr<ChannelState>> channels_;
    // Number of ids declared by <channel> elements; zero means the document declared none.
    long declared_ = 0;
    uint32_t order_ = 0;
    ScheduleCounts counts_;
    long unmapped_ = 0, outOfRange_ = 0;
    bool haveFirst_ = false;
    int64_t firstStart_ = 0;
    int firstOffset_ = 0;
};

// --tz wins. Otherwise the process's current zone is kept when its offset at the first start
// matches the guide's. If not, a fixed zone at the guide's offset is used and a note says so. When
// no programme passed the filters, the current zone stays.
void Importer::ChooseZone(ImportResult* r)
{
    if (!o_.zone.empty()) {
        UseZone(o_.zone);
        return;
    }
    // The local zone when it agrees with the guide's first offset, else
    // that offset without changes.
    const char* tz = getenv("TZ");
    // Only used to name the zone in the note.
    const std::string local = tz && *tz ? tz : "the local time zone";
    if (!haveFirst_ || OffsetAt(firstStart_) == firstOffset_)
        return;
    UseZone(FixedZone(firstOffset_));
    const int a = firstOffset_ < 0 ? -firstOffset_ : firstOffset_;
    char offset[16];
    // For example -16200 seconds gives a = 16200 and "-04:30"; 3600 gives "+01:00".
    snprintf(offset, sizeof offset, "%c%02d:%02d", firstOffset_ < 0 ? '-' : '+', a / 3600, a % 3600 / 60);
    r->notes.push_back(std::string("the guide's first offset, ") + offset + ", is not that of " + local +
                       ": local times are written at that fixed offset (--tz ZONE chooses a zone)");
}

// A name from the mapping is given the limit kEpgMaxText - 8. The guide's display name, or the id
// when that converts to empty, is given kMaxChannelName.
std::string Importer::ChannelName(const ChannelState& c)
{
    if (map_) {
        auto m = map_->find(c.id);
        if (m != map_->end() && !m->second.name.empty())
            return text_->Convert(m->second.name.c_str(), kEpgMaxText - 8);
    }
    std::string name = text_->Convert(c.name.c_str(), kMaxChannelName);
    return name.empty() ? text_->Convert(c.id.c_str(), kMaxChannelName) : name;
}

ImportResult Importer::Finish(const XmltvCounts& read)
{
    ImportResult r;
    ChooseZone(&r);

    // Blocks in the order of the <channel> elements; a document that
    // declares none has a channel for each id, in the order first met.
    std::vector<ChannelState*> blocks;
    // Slots of channels no <channel> declares, counted unsettled and never written.
    long unknown = 0;
    long firstMet = 0;
    for (auto& c : channels_) {
        // With no <channel> element at all, every channel is declared here in the order its id was
        // first met.
        if (declared_ == 0) {
            c->declared = true;
            c->declaredAt = firstMet++;
        }
        if (c->declared) {
            // The final Settle also drops a channel's last slot when it has no stop. A channel
            // left empty gets no block.
            c->schedule.Settle(o_.clock, true, &counts_);
            if (c->schedule.size() > 0)
                blocks.push_back(c.get());
        } else {
            unknown += static_cast<long>(c->schedule.size());
        }
    }
    // declaredAt values are distinct, so the order is fully set.
    std::sort(blocks.begin(), blocks.end(),
              [](const ChannelState* a, const ChannelState* b) { return a->declaredAt < b->declaredAt; });

    // Adds a note only for a count above zero.
    auto leftOut = [&r](long n, const char* what) {
        if (n > 0)
            r.notes.push_back("left out: " + Plural(n, "programme", "programmes") + " " + what);
    };
    leftOut(read.malformed, "without a channel or a valid start and stop");
    if (read.unknownZone > 0) {
        std::string names;
        for (const std::string& z : read.zoneNames)
            names += (names.empty() ? "" : ", ") + z;
        leftOut(read.unknownZone, ("with a time zone name not known here: " + names).c_str());
    }
    leftOut(outOfRange_, "starting outside the years 1970 to 2037");
    leftOut(unknown, "of channels that no <channel> element declares");
    leftOut(unmapped_, "of channels missing from the mapping (--keep-unmapped keeps them)");
    leftOut(counts_.ended, "that ended by the clock");
    leftOut(counts_.replaced, "replaced by a later one with the same start");
    leftOut(counts_.noStop, "without a stop at the end of their channel");
    leftOut(counts_.beyond, "beyond the 512 a channel can list");
    if (!read.unkept.empty()) {
        std::string what;
        for (const auto& k : read.unkept)
            what += (what.empty() ? "" : ", ") + k.first + " (" + Plural(k.second, "programme", "programmes") + ")";
        r.notes.push_back("not kept, the file has no place for them: " + what);
    }
    if (counts_.cut > 0)
        r.notes.push_back("cut at the next programme's start: " + Plural(counts_.cut, "programme", "programmes"));

    // A failed spool is reported before the output is opened, so the earlier file stays untouched.
    if (!spool_.ok()) {
        r.error = "cannot keep the texts in a temporary file";
        return r;
    }
    // After Settle each channel's slots are sorted by start, so front() is its earliest start.
    // first is the earliest over all blocks and fixes the header's offsets.
    int64_t first = INT64_MAX;
    for (const ChannelState* c : blocks) {
        first = std::min(first, c->schedule.slots().front().start);
        r.events += static_cast<long>(c->schedule.size());
    }
    // Nothing was opened yet, so the output file is left as it was.
    if (blocks.empty()) {
        r.error = "no event to write (" + Plural(read.programmes, "programme", "programmes") + " read): " +
                  o_.output + " left as it was";
        return r;
    }

    EpgHeader header;
    header.currentOffset = OffsetAt(first);
    header.nextOffset = header.currentOffset;
    int64_t change;
    // The next zone change is looked for within 400 days. A change past INT32_MAX, or none found,
    // leaves nextOffset equal to currentOffset and timeOfChange at 0.
    if (NextChange(first, first + kChangeSearch, &change) && change <= INT32_MAX) {
        header.nextOffset = OffsetAt(change);
        header.timeOfChange = static_cast<int32_t>(change);
    }

    // Identifiers: the mapping's, then the derived ones, moved on past any
    // already taken.
    std::set<uint16_t> taken;
    // Mapped ids are gathered in a first pass, so that a derived id moved on in the second pass
    // never lands on one the mapping gives to a written block.
    std::vector<std::string> ids(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (!map_)
            continue;
        auto m = map_->find(blocks[i]->id);
        if (m != map_->end()) {
            ids[i] = std::to_string(m->second.serviceId);
            taken.insert(m->second.serviceId);
        }
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (!ids[i].empty())
            continue;
        uint16_t id = DerivedServiceId(blocks[i]->id);
        while (taken.count(id))
            id = static_cast<uint16_t>(id == 65535 ? 1 : id + 1);
        taken.insert(id);
        ids[i] = std::to_string(id);
    }

    EpgOut out;
    if (!out.Open(o_.output, &r.error))
        return r;
    out.Header(header);
    EventTexts texts;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const std::string name = ChannelName(*blocks[i]);
        out.OpenChannel(ids[i], name);
        // Sequence numbers start at 0 in each channel block.
        int32_t sequence = 0;
        for (const Slot& s : blocks[i]->schedule.slots()) {
            if (!spool_.Get(s.texts, &texts)) {
                r.error = "cannot read back the texts from the temporary file";
                return r;
            }
            EpgEvent e;
            e.sequence = sequence++;
            e.start = static_cast<int32_t>(s.start);
            // After the final Settle every kept slot has a stop, at most the next slot's start.
            // The duration is capped at kEpgMaxDuration.
            e.duration = static_cast<int32_t>(std::min(s.stop - s.start, static_cast<int64_t>(kEpgMaxDuration)));
            // For example, a start of 1700000000 in a zone at +3600 gives 1700003600.
            e.localStart = static_cast<int32_t>(s.start + OffsetAt(s.start));
            e.title = texts.title;
            e.theme = texts.theme;
            e.summary = texts.summary;
            e.flags = s.flags;
            // The date fields are needed only for flagged events, the only ones that get an R line
            // in EpgOut::Event.
            if (e.flags) {
                const struct tm t = LocalTime(s.start);
                e.day = t.tm_mday;
                e.month = t.tm_mon + 1;
                e.year = t.tm_year + 1900;
                e.hour = t.tm_hour;
                e.minute = t.tm_min;
            }
            out.Event(e, name);
        }
        out.CloseChannel();
    }
    // Only a successful Commit puts the new file in place; on failure r.error is set and written
    // stays false.
    if (!out.Commit(&r.error))
        return r;
    r.written = true;
    r.channels = static_cast<long>(blocks.size());
    return r;
}

}  // namespace

// The charset, the zone and the mapping are each checked before the XMLTV input is read, and the
// first failure returns its error.
ImportResult Import(const ImportOptions& o)
{
    ImportResult r;
    BoxText text(o.charset);
    if (!text.problem().empty()) {
        r.error = text.problem();
        return r;
    }
    if (!o.zone.empty() && !KnownZone(o.zone)) {
        r.error = "unknown time zone: " + o.zone;
        return r;
    }
    std::map<std::string, MappedChannel> map;
    if (!o.channelsFile.empty() && !ReadChannelMap(o.channelsFile, &map, &r.error))
        return r;

    Importer importer(o, o.channelsFile.empty() ? nullptr : &map, &text);
    XmltvCounts counts;
    // A read failure returns before Finish, so the output is never opened; the error says so.
    if (!ReadXmltv(o.input, o.lang, &importer, &counts, &r.error)) {
        r.error += " (" + o.output + " left as it was)";
        return r;
    }
    return importer.Finish(counts);
}

}  // namespace xmltv2epg
