// CRC-32/MPEG-2 of the broadcast's sections (ISO/IEC 13818-1 annex A):
// polynomial 0x04C11DB7, initial value all ones, no reflection, no final
// xor. Run over a whole section including its own CRC_32, a good section
// gives 0.
#ifndef UDOVOR_CAPTURE_CRC32_H
#define UDOVOR_CAPTURE_CRC32_H

#include <cstddef>
#include <cstdint>

const size_t kCrc32Size = 4;

uint32_t Crc32Mpeg2(const uint8_t* data, size_t size);

// Whether the section's last four bytes are the CRC_32 of the rest.
bool SectionCrcOk(const uint8_t* section, size_t size);

#endif
