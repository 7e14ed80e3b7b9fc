/*
 * Computes the CRC-32/MPEG-2 eight bytes per step with tables built once at static initialisation,
 * then takes the remaining bytes one at a time. A section is checked by running the CRC over the
 * section together with its own CRC field.
 */
#include "capture/crc32.h"

namespace {

const uint32_t kPolynomial = 0x04C11DB7u;
const int kSlices = 8;

// Slicing by 8: table k gives the CRC of a byte followed by k zero bytes,
// so that eight bytes are taken in one step.
struct Tables {
    uint32_t t[kSlices][256];
    Tables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 0x80000000u) ? (c << 1) ^ kPolynomial : c << 1;
            t[0][i] = c;
        }
        for (int k = 1; k < kSlices; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    }
};

const Tables kTables;

uint32_t Word(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

uint32_t Crc32Mpeg2(const uint8_t* data, size_t size)
{
    const auto& t = kTables.t;
    uint32_t crc = 0xFFFFFFFFu;
    size_t i = 0;
    for (; i + kSlices <= size; i += kSlices) {
        const uint32_t x = crc ^ Word(data + i);
        const uint32_t y = Word(data + i + 4);
        crc = t[7][x >> 24] ^ t[6][x >> 16 & 0xFF] ^ t[5][x >> 8 & 0xFF] ^ t[4][x & 0xFF] ^ t[3][y >> 24] ^
              t[2][y >> 16 & 0xFF] ^ t[1][y >> 8 & 0xFF] ^ t[0][y & 0xFF];
    }
    for (; i < size; ++i)
        crc = (crc << 8) ^ t[0][(crc >> 24) ^ data[i]];
    return crc;
}

bool SectionCrcOk(const uint8_t* section, size_t size)
{
    // At least one byte besides the CRC itself is required; null fails too.
    return section && size > kCrc32Size && Crc32Mpeg2(section, size) == 0;
}
