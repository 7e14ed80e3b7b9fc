// The Service Description Table (ETSI EN 300 468 5.2.3) on PID 0x11: the
// names of the services, from their service descriptors (0x48).
#ifndef UDOVOR_CAPTURE_SDT_H
#define UDOVOR_CAPTURE_SDT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/dvb_descriptors.h"
#include "capture/si_section.h"

const uint16_t kSdtPid = 0x0011;
const uint8_t kSdtActual = 0x42;
const uint8_t kSdtOther = 0x46;
// One filter takes both: 0x42 and 0x46 differ in bit 2 only.
const uint8_t kSdtMask = 0xFB;

const size_t kSdtHeaderSize = 11;  // the service loop starts here
const size_t kSdtServiceHeaderSize = 5;

struct SdtService {
    uint16_t serviceId = 0;
    bool eitSchedule = false;
    bool eitPresentFollowing = false;
    uint8_t runningStatus = 0;
    bool freeCaMode = false;
    bool haveServiceDescriptor = false;
    ServiceDescriptor service;  // the first service descriptor
};

struct SdtSection {
    SectionHeader header;  // extension: transport_stream_id
    uint16_t originalNetworkId = 0;
    std::vector<SdtService> services;
};

// Checks (length, syntax, CRC_32) and decodes one SDT section.
SiCheck DecodeSdtSection(const uint8_t* data, size_t size, SdtSection* out);

#endif
