// The Event Information Table (ETSI EN 300 468 5.2.4) on PID 0x12: present
// and following (table ids 0x4E actual, 0x4F other transport streams) and
// the schedule (0x50-0x5F actual, 0x60-0x6F other). A section is decoded
// alone, into plain values; which sections make a whole sub-table is
// capture/eit_tracker.h's business.
#ifndef UDOVOR_CAPTURE_EIT_H
#define UDOVOR_CAPTURE_EIT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/dvb_descriptors.h"
#include "capture/si_section.h"

const uint16_t kEitPid = 0x0012;
const uint8_t kEitPfActual = 0x4E;
const uint8_t kEitPfOther = 0x4F;
const uint8_t kEitScheduleActualFirst = 0x50;
const uint8_t kEitScheduleActualLast = 0x5F;
const uint8_t kEitScheduleOtherFirst = 0x60;
const uint8_t kEitScheduleOtherLast = 0x6F;
// One filter takes every EIT table id (0x4E-0x6F pass 0x40 under 0xC0).
const uint8_t kEitFilterByte = 0x40;
const uint8_t kEitFilterMask = 0xC0;
// Filter and mask on the table id byte of each kind.
const uint8_t kEitPfMask = 0xFE;        // 0x4E, 0x4F
const uint8_t kEitScheduleMask = 0xF0;  // 0x50-0x5F, or 0x60-0x6F

const size_t kEitHeaderSize = 14;  // the event loop starts here
const size_t kEitEventHeaderSize = 12;
// A segment: three hours of a schedule table, eight section numbers.
const int kEitSectionsPerSegment = 8;
// start_time all ones: an event without a time (NVOD reference events).
const uint64_t kEitUndefinedStart = 0xFFFFFFFFFFull;

// What an event carries for the guide, its texts as broadcast.
struct EitEvent {
    uint16_t eventId = 0;
    bool startKnown = false;
    int64_t start = 0;      // Unix seconds, UTC
    int32_t duration = 0;   // seconds
    uint8_t runningStatus = 0;
    bool freeCaMode = false;
    std::vector<ShortEventDescriptor> shortEvents;
    std::vector<ExtendedEventDescriptor> extendedEvents;
    std::vector<ContentEntry> content;  // of every content descriptor, in order
};

struct EitSection {
    SectionHeader header;  // extension: service_id
    uint16_t transportStreamId = 0;
    uint16_t originalNetworkId = 0;
    uint8_t segmentLastSectionNumber = 0;
    uint8_t lastTableId = 0;
    std::vector<EitEvent> events;
};

bool IsEitTableId(uint8_t tableId);
bool IsEitSchedule(uint8_t tableId);
bool IsEitActual(uint8_t tableId);

// Checks (length, syntax, CRC_32) and decodes one EIT section. kShort also
// for an event loop that runs past the section: nothing of it is used.
// Descriptors of other tags are passed over; a descriptor of a read tag
// that is cut short is left out.
SiCheck DecodeEitSection(const uint8_t* data, size_t size, EitSection* out);

// Seconds of a BCD hh mm ss duration; -1 when a digit is not BCD.
int32_t EitDuration(uint32_t bcd);

#endif
