// What a capture of the event tables has taken so far: the EIT sections of
// every sub-table (the newest version only), the SDT sections, and which of
// them are whole. Fed one section at a time; keeps no device.
//
// A section with a bad CRC_32, or cut short, is not taken: it counts as
// lost, and the carousel brings it round again. A section of a new
// version_number drops what was kept of its sub-table.
#ifndef UDOVOR_CAPTURE_EIT_COLLECTOR_H
#define UDOVOR_CAPTURE_EIT_COLLECTOR_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "capture/eit.h"
#include "capture/eit_tracker.h"
#include "capture/sdt.h"

enum class SectionTaken {
    kNew,        // kept
    kRepeat,     // had it already, or a late repeat of the version before
    kRestarted,  // a new version: kept, and the sub-table's older sections dropped
    kLost,       // bad CRC_32 or cut short: to be read again
    kOther,      // not a table of this kind, or not yet valid
};

class EitCollector {
public:
    SectionTaken AddEit(const uint8_t* data, size_t size);
    SectionTaken AddSdt(const uint8_t* data, size_t size);

    // Every EIT sub-table seen is whole (see EitTracker).
    bool EitComplete() const { return tracker_.Complete(); }
    // An actual SDT was seen and every SDT sub-table seen is whole.
    bool SdtComplete() const;
    // Every transport stream whose events were taken has its SDT.
    bool NamesComplete() const;

    const EitTracker& tracker() const { return tracker_; }
    long lost() const { return lost_; }
    long events() const { return events_; }
    int services() const;

    // The kept sections: EIT by service and table id, then section number;
    // SDT by table id, network, transport stream, then section number.
    struct EitSubTable {
        EitServiceKey service;
        uint8_t tableId = 0;
        std::map<uint8_t, EitSection> sections;
    };
    const std::map<uint64_t, EitSubTable>& eit() const { return eit_; }
    struct SdtSubTable {
        uint8_t version = 0;
        uint8_t lastSection = 0;
        std::map<uint8_t, SdtSection> sections;
        bool Complete() const;
    };
    using SdtKey = uint64_t;  // table id, original network, transport stream
    const std::map<SdtKey, SdtSubTable>& sdt() const { return sdt_; }
    static SdtKey SdtKeyOf(uint8_t tableId, uint16_t onid, uint16_t tsid)
    {
        return static_cast<uint64_t>(tableId) << 32 | static_cast<uint64_t>(onid) << 16 | tsid;
    }

private:
    EitTracker tracker_;
    std::map<uint64_t, EitSubTable> eit_;
    std::map<SdtKey, SdtSubTable> sdt_;
    long lost_ = 0;
    long events_ = 0;
};

#endif
