// The long header of a DVB service information section (ETSI EN 300 468
// 5.1.1) and the checks every such section passes before its table is
// decoded: its length, the section_syntax_indicator and the CRC_32.
#ifndef UDOVOR_CAPTURE_SI_SECTION_H
#define UDOVOR_CAPTURE_SI_SECTION_H

#include <cstddef>
#include <cstdint>

const size_t kSiShortHeaderSize = 3;  // table_id, flags and section_length
const size_t kSiLongHeaderSize = 8;   // up to last_section_number
const size_t kSiMaxSectionSize = 4096;
const uint8_t kSiSyntaxBit = 0x80;
const uint16_t kSiSectionLengthMask = 0x0FFF;

struct SectionHeader {
    uint8_t tableId = 0;
    uint16_t extension = 0;  // table_id_extension: service id, transport stream id
    uint8_t version = 0;
    bool current = false;    // current_next_indicator
    uint8_t sectionNumber = 0;
    uint8_t lastSectionNumber = 0;
    size_t size = 0;         // the whole section, CRC_32 included
};

enum class SiCheck {
    kOk,
    kShort,      // fewer bytes than section_length claims, or too few for the header
    kNoSyntax,   // section_syntax_indicator 0: not a table of the long form
    kBadCrc,
};

// Checks and decodes the long header of the section at data (size bytes
// read; bytes beyond section_length are not part of it).
SiCheck CheckSection(const uint8_t* data, size_t size, SectionHeader* out);

#endif
