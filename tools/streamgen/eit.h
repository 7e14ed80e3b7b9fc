// Builders of the standard DVB service information tables (ETSI EN 300 468):
// event information (EIT), service description (SDT), time and date (TDT),
// and the descriptors the guide needs. Each returns the whole section with
// its length and, where the table has one, its CRC_32.
#ifndef UDOVOR_STREAMGEN_EIT_H
#define UDOVOR_STREAMGEN_EIT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/streamgen/bytes.h"
#include "tools/streamgen/dvbtext.h"

namespace streamgen {

constexpr uint16_t kSdtPid = 0x0011;
constexpr uint16_t kEitPid = 0x0012;
constexpr uint16_t kTdtPid = 0x0014;

constexpr uint8_t kSdtActualTableId = 0x42;
constexpr uint8_t kSdtOtherTableId = 0x46;
constexpr uint8_t kEitPfActualTableId = 0x4E;
constexpr uint8_t kEitPfOtherTableId = 0x4F;
constexpr uint8_t kEitScheduleActualTableId = 0x50;  // to 0x5F
constexpr uint8_t kEitScheduleOtherTableId = 0x60;   // to 0x6F
constexpr uint8_t kTdtTableId = 0x70;

constexpr uint8_t kServiceDescriptorTag = 0x48;
constexpr uint8_t kShortEventDescriptorTag = 0x4D;
constexpr uint8_t kExtendedEventDescriptorTag = 0x4E;
constexpr uint8_t kContentDescriptorTag = 0x54;

constexpr size_t kMaxSiSectionSize = 4096;  // EIT, whole section
constexpr size_t kMaxSdtSectionSize = 1024;
constexpr size_t kEitHeaderSize = 14;       // up to the event loop
constexpr size_t kSdtHeaderSize = 11;       // up to the service loop
constexpr size_t kCrcSize = 4;
constexpr size_t kEventHeaderSize = 12;     // event_id .. descriptors_loop_length
constexpr size_t kMaxDescriptorBody = 255;

// TS 101 211: a schedule table id holds 4 days of 32 segments of 3 hours,
// 8 sections to a segment.
constexpr int kSectionsPerSegment = 8;
constexpr int kSegmentsPerTable = 32;
constexpr int64_t kSegmentSeconds = 3 * 3600;

constexpr uint8_t kRunningNotRunning = 1;
constexpr uint8_t kRunningRunning = 4;
constexpr uint8_t kServiceTypeTv = 0x01;

// ---- Descriptors ----

// 0x4D: language, event name and text, both with their table selector.
Bytes ShortEventDescriptor(const std::string& lang, const Bytes& name, const Bytes& text);

// 0x4E: as many descriptors as the items and the text need, numbered 0..last.
// Each item (description, item) stays whole in one descriptor; the text
// fills the room behind the items and runs on into the next descriptor,
// split at a character boundary of `table` (`text` is without its
// selector), each piece opening with the table's selector again. `maxBody`
// bounds a descriptor's body (at most 255).
struct ExtendedItem {
    Bytes description;  // with selector
    Bytes item;         // with selector
};
std::vector<Bytes> ExtendedEventDescriptors(const std::string& lang, const std::vector<ExtendedItem>& items,
                                            DvbTable table, const Bytes& text,
                                            size_t maxBody = kMaxDescriptorBody);

// 0x54: the given content bytes (level 1 nibble, level 2 nibble), user byte 0.
Bytes ContentDescriptor(const std::vector<uint8_t>& nibbles);

// 0x48: service type, provider and service names with their selectors.
Bytes ServiceDescriptor(uint8_t type, const Bytes& provider, const Bytes& name);

// ---- Event information ----

struct EitEventEntry {
    uint16_t eventId = 0;
    int64_t start = 0;        // UTC, Unix seconds
    int64_t duration = 0;     // seconds
    uint8_t runningStatus = 0;
    Bytes descriptors;
};

// The event's bytes in an event loop.
Bytes EncodeEventEntry(const EitEventEntry& e);

struct EitHeader {
    uint8_t tableId = kEitScheduleActualTableId;
    uint16_t serviceId = 0;
    uint16_t transportStreamId = 0;
    uint16_t originalNetworkId = 0;
    uint8_t version = 0;
    uint8_t sectionNumber = 0;
    uint8_t lastSectionNumber = 0;
    uint8_t segmentLastSectionNumber = 0;
    uint8_t lastTableId = 0;
};

// Header, the encoded events back to back, CRC_32.
Bytes BuildEitSection(const EitHeader& h, const std::vector<Bytes>& events);

// ---- Service description ----

struct SdtService {
    uint16_t serviceId = 0;
    bool eitSchedule = true;
    bool eitPresentFollowing = true;
    uint8_t runningStatus = kRunningRunning;
    Bytes descriptors;
};

Bytes BuildSdtSection(uint8_t tableId, uint16_t transportStreamId, uint16_t originalNetworkId, uint8_t version,
                      uint8_t sectionNumber, uint8_t lastSectionNumber, const std::vector<SdtService>& services);

// ---- Time and date (no CRC) ----

Bytes BuildTdtSection(int64_t utc);

// Hours, minutes, seconds of a duration in BCD (3 bytes).
void PutBcdDuration(Bytes& b, int64_t seconds);

}  // namespace streamgen

#endif
