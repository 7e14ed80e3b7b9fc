#include "capture/crc32.h"

namespace {

const uint32_t kPolynomial = 0x04C11DB7u;

struct Table {
    uint32_t v[256];
    Table()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 0x80000000u) ? (c << 1) ^ kPolynomial : c << 1;
            v[i] = c;
        }
    }
};

const Table kTable;

}  // namespace

uint32_t Crc32Mpeg2(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ kTable.v[(crc >> 24) ^ data[i]];
    return crc;
}

bool SectionCrcOk(const uint8_t* section, size_t size)
{
    return section && size >= kCrc32Size && Crc32Mpeg2(section, size) == 0;
}
