// Which sections of the event tables have come, and when a sub-table is
// whole, the way the carousel says it (ETSI TS 101 211 4.1.4).
//
// A sub-table is one (service, original network, transport stream, table
// id). A schedule table id is split into 32 segments of 8 section numbers;
// it is complete when every segment up to last_section_number has its
// sections from its first up to its segment_last_section_number (an empty
// segment is sent as its first section alone). A service's schedule is
// complete when every table id from the first of its kind up to
// last_table_id is. Present/following is one segment of sections 0 and 1.
// A new version_number restarts the sub-table: what the caller kept of it
// is to be dropped. A section of the version just before the current one
// is a late repeat of the old content (a carousel does not change all its
// sections at once) and is passed over; any other version is new.
//
// Which sub-tables exist is known only from the carousel itself: a
// service whose sections have not come yet is not missed by the rules
// above. So the tables of a kind (present/following actual and other,
// schedule actual and other) count as known once the first section taken
// of that kind has come round again: one turn of that kind's carousel
// showed every sub-table it carries (a schedule's later table ids are
// announced by last_table_id and waited for).
//
// Broadcast faults handled here: a segment_last_section_number outside its
// segment or past last_section_number is held to both; sections that are
// not yet valid (current_next_indicator 0) are not counted.
#ifndef UDOVOR_CAPTURE_EIT_TRACKER_H
#define UDOVOR_CAPTURE_EIT_TRACKER_H

#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "capture/eit.h"

struct EitServiceKey {
    uint16_t originalNetworkId = 0;
    uint16_t transportStreamId = 0;
    uint16_t serviceId = 0;
    bool operator<(const EitServiceKey& o) const
    {
        return Packed() < o.Packed();
    }
    bool operator==(const EitServiceKey& o) const { return Packed() == o.Packed(); }
    uint64_t Packed() const
    {
        return static_cast<uint64_t>(originalNetworkId) << 32 | static_cast<uint64_t>(transportStreamId) << 16 |
               serviceId;
    }
};

EitServiceKey ServiceKeyOf(const EitSection& s);

// Whether a section of version is a late repeat of the one before current.
bool IsStaleVersion(uint8_t current, uint8_t version);

// What Add made of a section.
enum class EitAdded {
    kNew,        // a section not seen before in this version: keep it
    kRepeat,     // seen already
    kRestarted,  // a new version: the sub-table begins again with this section
    kStale,      // of the version just before the current one: passed over
    kNotValid,   // current_next_indicator 0: passed over
};

// One gap, for the closing report.
struct EitMissing {
    EitServiceKey service;
    uint8_t tableId = 0;
    int firstSection = -1;  // -1: the table id was never seen
    int lastSection = -1;
};

class EitTracker {
public:
    EitAdded Add(const EitSection& s);

    // Every sub-table seen complete, every table id a service's schedule
    // announced seen, one turn of every kind seen; false before any
    // section came.
    bool Complete() const;
    // Kinds whose first section has not come round again yet.
    int KindsInFirstTurn() const;
    // Sections taken, and sections known to be wanted (at least one per
    // segment and per announced table id): a share for progress.
    long SectionsSeen() const;
    long SectionsWanted() const;
    int SubTables() const { return static_cast<int>(tables_.size()); }
    // The gaps, in key order.
    std::vector<EitMissing> Missing() const;

private:
    struct SubTable {
        uint8_t version = 0;
        uint8_t lastSection = 0;
        std::bitset<256> seen;
        uint8_t segmentLast[32] = {};
        std::bitset<32> segmentKnown;
        bool Complete() const;
        long Wanted() const;
        void Gaps(std::vector<std::pair<int, int>>* out) const;
    };
    // Per service and kind (schedule actual 0x50, other 0x60, p/f 0x4E,
    // 0x4F): the last table id announced.
    struct Kind {
        uint8_t first = 0;
        uint8_t lastTableId = 0;
    };
    static uint64_t KindKey(const EitServiceKey& k, uint8_t first)
    {
        return k.Packed() << 8 | first;
    }

    // The first section taken of a kind, until it comes round again.
    struct Turn {
        uint64_t table = 0;  // KindKey of its table id
        uint8_t section = 0;
        bool done = false;
    };

    std::map<uint64_t, SubTable> tables_;  // KindKey of the table id itself
    std::map<uint64_t, Kind> kinds_;
    std::map<uint8_t, Turn> turns_;        // by the first table id of the kind
};

// One line for each gap: "service 1/2/3 table 0x51 sections 8-15".
std::string DescribeMissing(const std::vector<EitMissing>& gaps, size_t maxLines);

#endif
