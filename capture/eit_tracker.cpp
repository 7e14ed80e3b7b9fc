/*
 * Tracks, per sub-table, which section numbers of the current version have come and how far each
 * segment reaches, and, per service and kind, the last table id announced. Add takes sections in
 * arrival order and is the only method that writes. Complete, SectionsSeen, SectionsWanted and
 * Missing only read the three maps. Sub-table keys and kind keys both hold the packed service
 * above a low byte, which is the table id or the kind's first id, so swapping that byte gives the
 * key of any table of the kind.
 */
#include "capture/eit_tracker.h"

#include <cstdio>

namespace {

const int kSegments = 32;
const int kVersions = 32;  // version_number has 5 bits

// Schedule ids are masked to their kind's first id, so a kind's schedule ids share one Kind entry
// and one turn; present/following ids stand alone.
uint8_t FirstOfKind(uint8_t tableId)
{
    return IsEitSchedule(tableId) ? static_cast<uint8_t>(tableId & kEitScheduleMask) : tableId;
}

// Undoes KindKey: the low byte is dropped and the rest is split into three 16-bit ids, from high
// to low.
EitServiceKey KeyOfPacked(uint64_t kindKey)
{
    EitServiceKey k;
    const uint64_t p = kindKey >> 8;
    k.originalNetworkId = static_cast<uint16_t>(p >> 32);
    k.transportStreamId = static_cast<uint16_t>(p >> 16);
    k.serviceId = static_cast<uint16_t>(p);
    return k;
}

}  // namespace

// The version one below current, modulo 32: current 5 makes 4 stale, and current 0 makes 31 stale.
bool IsStaleVersion(uint8_t current, uint8_t version)
{
    return version == ((current + kVersions - 1) & (kVersions - 1));
}

EitServiceKey ServiceKeyOf(const EitSection& s)
{
    EitServiceKey k;
    k.originalNetworkId = s.originalNetworkId;
    k.transportStreamId = s.transportStreamId;
    k.serviceId = s.header.extension;
    return k;
}

bool EitTracker::SubTable::Complete() const
{
    // Segments are checked while their first number is within lastSection: lastSection 17 checks
    // the segments starting at 0, 8 and 16, and a segment none of whose sections came is
    // incomplete.
    for (int seg = 0; seg * kEitSectionsPerSegment <= lastSection; ++seg) {
        if (!segmentKnown[static_cast<size_t>(seg)])
            return false;
        for (int n = seg * kEitSectionsPerSegment; n <= segmentLast[seg]; ++n)
            if (!seen[static_cast<size_t>(n)])
                return false;
    }
    return true;
}

long EitTracker::SubTable::Wanted() const
{
    long n = 0;
    // A known segment wants its first section through segmentLast (segment 1 with segmentLast 10
    // wants three); an unknown one wants at least one.
    for (int seg = 0; seg * kEitSectionsPerSegment <= lastSection; ++seg)
        n += segmentKnown[static_cast<size_t>(seg)] ? segmentLast[seg] - seg * kEitSectionsPerSegment + 1 : 1;
    return n;
}

void EitTracker::SubTable::Gaps(std::vector<std::pair<int, int>>* out) const
{
    // Adjacent unseen numbers merge into one range, across segments too; of an unknown segment
    // only its first number is listed.
    for (int seg = 0; seg * kEitSectionsPerSegment <= lastSection; ++seg) {
        const int first = seg * kEitSectionsPerSegment;
        const int last = segmentKnown[static_cast<size_t>(seg)] ? segmentLast[seg] : first;
        for (int n = first; n <= last; ++n) {
            if (seen[static_cast<size_t>(n)])
                continue;
            if (!out->empty() && out->back().second == n - 1)
                out->back().second = n;
            else
                out->emplace_back(n, n);
        }
    }
}

EitAdded EitTracker::Add(const EitSection& s)
{
    const SectionHeader& h = s.header;
    if (!h.current)
        return EitAdded::kNotValid;
    const EitServiceKey key = ServiceKeyOf(s);
    const uint8_t first = FirstOfKind(h.tableId);
    // Stale and repeated sections update the kind too, so lastTableId follows the latest
    // announcement, not the largest.
    Kind& kind = kinds_[KindKey(key, first)];
    kind.first = first;
    // p/f is one table id; a schedule's last_table_id is held to its kind.
    const uint8_t kindLast = static_cast<uint8_t>(IsEitSchedule(h.tableId) ? first + 0x0F : first);
    // Table 0x51 of the kind starting at 0x50 announcing 0x65 gives 0x5F; announcing 0x40, below
    // its own id, gives 0x51.
    uint8_t last = s.lastTableId < h.tableId ? h.tableId : s.lastTableId;
    kind.lastTableId = last > kindLast ? kindLast : last;

    const uint64_t tableKey = KindKey(key, h.tableId);
    // There is one turn per kind for all services: the first section of the kind to arrive opens
    // it, and a repeat of that section in the same version closes it.
    auto turn = turns_.find(first);
    if (turn == turns_.end())
        turn = turns_.emplace(first, Turn{tableKey, h.sectionNumber, false}).first;
    auto found = tables_.find(tableKey);
    EitAdded result = EitAdded::kNew;
    if (found == tables_.end()) {
        found = tables_.emplace(tableKey, SubTable()).first;
        found->second.version = h.version;
    } else if (IsStaleVersion(found->second.version, h.version)) {
        return EitAdded::kStale;
    } else if (found->second.version != h.version) {
        // If the turn's own sub-table restarts before the turn has closed, the turn waits for this
        // section instead, since sections of the old version can no longer come back as repeats.
        found->second = SubTable();
        found->second.version = h.version;
        result = EitAdded::kRestarted;
        if (!turn->second.done && turn->second.table == tableKey)
            turn->second.section = h.sectionNumber;  // the turn begins again here
    } else if (found->second.seen[h.sectionNumber]) {
        if (turn->second.table == tableKey && turn->second.section == h.sectionNumber)
            turn->second.done = true;
        return EitAdded::kRepeat;
    }
    SubTable& t = found->second;
    t.lastSection = h.lastSectionNumber;
    t.seen[h.sectionNumber] = true;
    // segment_last_section_number is held to the segment, and to last_section_number unless that
    // lies below this section: section 9 announcing 20 gives 15; with last_section_number 12 it
    // gives 12, and with 5 it stays 15.
    const int seg = h.sectionNumber / kEitSectionsPerSegment;
    int segLast = s.segmentLastSectionNumber;
    const int segEnd = seg * kEitSectionsPerSegment + kEitSectionsPerSegment - 1;
    if (segLast < h.sectionNumber)
        segLast = h.sectionNumber;
    if (segLast > segEnd)
        segLast = segEnd;
    if (segLast > h.lastSectionNumber && h.lastSectionNumber >= h.sectionNumber)
        segLast = h.lastSectionNumber;
    if (seg < kSegments) {
        t.segmentLast[seg] = static_cast<uint8_t>(segLast);
        t.segmentKnown[static_cast<size_t>(seg)] = true;
    }
    return result;
}

int EitTracker::KindsInFirstTurn() const
{
    int n = 0;
    for (const auto& t : turns_)
        n += t.second.done ? 0 : 1;
    return n;
}

bool EitTracker::Complete() const
{
    // Until every kind's turn has closed, unseen sub-tables may still exist.
    if (tables_.empty() || KindsInFirstTurn() > 0)
        return false;
    for (const auto& t : tables_)
        if (!t.second.Complete())
            return false;
    for (const auto& k : kinds_)
        for (int id = k.second.first; id <= k.second.lastTableId; ++id)
            if (!tables_.count((k.first & ~0xFFull) | static_cast<uint64_t>(id)))
                return false;
    return true;
}

long EitTracker::SectionsSeen() const
{
    long n = 0;
    for (const auto& t : tables_)
        n += static_cast<long>(t.second.seen.count());
    return n;
}

long EitTracker::SectionsWanted() const
{
    long n = 0;
    for (const auto& t : tables_)
        n += t.second.Wanted();
    for (const auto& k : kinds_)
        for (int id = k.second.first; id <= k.second.lastTableId; ++id)
            if (!tables_.count((k.first & ~0xFFull) | static_cast<uint64_t>(id)))
                ++n;
    return n;
}

std::vector<EitMissing> EitTracker::Missing() const
{
    std::vector<EitMissing> out;
    // kinds_ runs in service order, then first-id order, so the gaps come in key order; a table
    // never seen gives one entry with sections -1, and a complete one gives none.
    for (const auto& k : kinds_) {
        for (int id = k.second.first; id <= k.second.lastTableId; ++id) {
            EitMissing m;
            m.service = KeyOfPacked(k.first);
            m.tableId = static_cast<uint8_t>(id);
            auto t = tables_.find((k.first & ~0xFFull) | static_cast<uint64_t>(id));
            if (t == tables_.end()) {
                out.push_back(m);
                continue;
            }
            std::vector<std::pair<int, int>> gaps;
            t->second.Gaps(&gaps);
            for (const auto& g : gaps) {
                m.firstSection = g.first;
                m.lastSection = g.second;
                out.push_back(m);
            }
        }
    }
    return out;
}

std::string DescribeMissing(const std::vector<EitMissing>& gaps, size_t maxLines)
{
    std::string out;
    size_t lines = 0;
    for (const EitMissing& m : gaps) {
        // Ten gaps with maxLines 3 give three lines, then "and 7 more"; maxLines 0 gives only that
        // last line.
        if (lines == maxLines) {
            out += "and " + std::to_string(gaps.size() - lines) + " more\n";
            break;
        }
        char buf[128];
        if (m.firstSection < 0)
            snprintf(buf, sizeof buf, "service %u/%u/%u table 0x%02X not seen\n", m.service.originalNetworkId,
                     m.service.transportStreamId, m.service.serviceId, m.tableId);
        else if (m.firstSection == m.lastSection)
            snprintf(buf, sizeof buf, "service %u/%u/%u table 0x%02X section %d\n", m.service.originalNetworkId,
                     m.service.transportStreamId, m.service.serviceId, m.tableId, m.firstSection);
        else
            snprintf(buf, sizeof buf, "service %u/%u/%u table 0x%02X sections %d-%d\n",
                     m.service.originalNetworkId, m.service.transportStreamId, m.service.serviceId, m.tableId,
                     m.firstSection, m.lastSection);
        out += buf;
        ++lines;
    }
    return out;
}
