// The independent decoder: Debian's libdvbv5 (linux-media's DVB library),
// its EIT, SDT and descriptor parsers and its string conversion, read into
// plain values beside ours, and the comparison of the two. Used by the
// differential tests and the differential fuzz target; never by the
// product.
#ifndef UDOVOR_TESTS_EITDIFF_DVBV5_REF_H
#define UDOVOR_TESTS_EITDIFF_DVBV5_REF_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/dvb_text.h"
#include "capture/eit.h"
#include "capture/sdt.h"

namespace ref {

struct ShortEvent {
    std::string language, name, text;
};
struct ExtendedEvent {
    int number = 0, lastNumber = 0;
    std::string language, text;
    std::vector<std::pair<std::string, std::string>> items;
};
struct Event {
    uint16_t eventId = 0;
    int64_t start = 0;
    uint32_t duration = 0;
    int runningStatus = 0;
    bool freeCaMode = false;
    std::vector<ShortEvent> shortEvents;
    std::vector<ExtendedEvent> extendedEvents;
    std::vector<uint8_t> content;  // the entries' bytes of every 0x54, in order
};
struct Eit {
    int tableId = 0, version = 0, sectionNumber = 0, lastSectionNumber = 0;
    bool current = false;
    uint16_t serviceId = 0, transportStreamId = 0, originalNetworkId = 0;
    int segmentLastSectionNumber = 0, lastTableId = 0;
    std::vector<Event> events;
};
struct Service {
    uint16_t serviceId = 0;
    bool eitSchedule = false, eitPresentFollowing = false, freeCaMode = false;
    int runningStatus = 0;
    bool haveServiceDescriptor = false;
    int serviceType = 0;
    std::string provider, name;
};
struct Sdt {
    int tableId = 0, version = 0, sectionNumber = 0, lastSectionNumber = 0;
    uint16_t transportStreamId = 0, originalNetworkId = 0;
    std::vector<Service> services;
};

// The section with its CRC_32; texts in UTF-8 with ISO/IEC 6937 as the
// default table. False when libdvbv5 refuses the section.
bool DecodeEit(const uint8_t* section, size_t size, Eit* out);
bool DecodeSdt(const uint8_t* section, size_t size, Sdt* out);
// libdvbv5's CRC_32 over the whole section is 0.
bool CrcOk(const uint8_t* section, size_t size);

// libdvbv5's text as ours gives it where the two differ by design: its
// control codes (passed through from the default table) dropped, its line
// breaks as '\n'.
std::string Normalise(const std::string& utf8);

// The first difference between the two decodings, or the empty text.
// utf8: our converter into UTF-8; texts are compared only when asked (on
// texts of any bytes libdvbv5 has faults of its own, see textgen.h).
std::string Compare(const EitSection& ours, const Eit& theirs, DvbText& utf8, bool texts = true);
std::string Compare(const SdtSection& ours, const Sdt& theirs, DvbText& utf8, bool texts = true);

}  // namespace ref

#endif
