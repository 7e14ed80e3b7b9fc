// The guide as a DVB broadcaster sends it in the standard tables: services
// with their events in UTC, texts in several languages and character tables,
// and the carousel that puts the EIT, SDT, TDT and TOT on the air with the
// repetition rates of ETSI TS 101 211 scaled to a file.
#ifndef UDOVOR_STREAMGEN_EITGUIDE_H
#define UDOVOR_STREAMGEN_EITGUIDE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/streamgen/bytes.h"
#include "tools/streamgen/dvbtext.h"
#include "tools/streamgen/guide.h"
#include "tools/streamgen/sections.h"

namespace streamgen {

struct EitText {
    std::string lang;  // ISO 639-2, three letters
    std::u32string title, shortText, extendedText;
    std::vector<std::pair<std::u32string, std::u32string>> items;
};

struct EitEvent {
    uint16_t eventId = 0;
    int64_t start = 0;     // UTC
    int64_t duration = 0;  // seconds
    uint8_t content = 0;   // level 1 and 2 nibbles; 0: no content descriptor
    std::vector<EitText> texts;  // in the order of the descriptors
};

struct EitService {
    uint16_t serviceId = 0;
    uint16_t transportStreamId = 0;
    std::u32string name;
    DvbTable table = DvbTable::Iso6937;  // of every text of the service
    std::vector<EitEvent> events;        // ascending
};

struct EitGuide {
    int64_t utc = 0;  // the TDT's and TOT's time
    uint16_t originalNetworkId = 0;
    uint16_t actualTransportStreamId = 0;
    uint8_t version = 1;
    std::vector<LocalTimeOffset> offsets;
    std::vector<EitService> services;
};

// The guide's channels and events as a DVB guide: the events back to back in
// UTC, shifted by the offset in force at the guide's time; the last channel
// on another transport stream; texts in two languages, each channel in its
// own character table; an offset change two days after the TOT's day.
EitGuide EitFromGuide(const Guide& guide);

// The schedule of one service: every table id from 0x50 (0x60 for another
// transport stream) up to the last one in use, all 32 segments of each, an
// empty segment as one section with no events. `firstDay` marks the
// sections of the guide's UTC day (table 0x50/0x60, segments 0 to 7).
struct ScheduleSection {
    Bytes section;
    bool firstDay = false;
};
std::vector<ScheduleSection> ScheduleSections(const EitGuide& guide, const EitService& service);

// Present/following: section 0 the event running at the guide's time,
// section 1 the next one (either may be empty).
std::vector<Bytes> PresentFollowingSections(const EitGuide& guide, const EitService& service);

// SDT actual, then other: per transport stream as many sections of at most
// 1024 bytes as its services need.
std::vector<Bytes> SdtSections(const EitGuide& guide);

// The descriptors of an event: a short event per language, the extended
// event descriptors per language, the content descriptor.
Bytes EventDescriptors(const EitEvent& e, DvbTable table);

// The whole transport stream: one cycle of the later days' schedule, in
// which the first day's schedule comes 3 times and the present/following and
// SDT actual 15 times (TS 101 211: 30 s, 10 s and 2 s).
constexpr int kCarouselSlots = 15;
constexpr int kFirstDayEverySlots = 5;
Bytes BuildEitStream(const EitGuide& guide);

}  // namespace streamgen

#endif
