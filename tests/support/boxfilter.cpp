/*
 * Lays a SectionFilter out as the box's record: the buffer is zeroed first, so padding stays 0,
 * then each field goes at its own offset.
 */
#include "tests/support/boxfilter.h"

namespace {

void PutU16(uint8_t* p, uint16_t v)
{
    // Most significant byte first: v = 0x1FFF gives p[0] = 0x1F and p[1] = 0xFF.
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

}  // namespace

void EncodeBoxFilterRecord(const SectionFilter& f, uint8_t out[kBoxFilterRecordSize])
{
    for (size_t i = 0; i < kBoxFilterRecordSize; ++i)
        out[i] = 0;
    PutU16(out + kBoxFilterPidOffset, f.pid);
    for (int i = 0; i < kFilterSize; ++i) {
        out[kBoxFilterFilterOffset + i] = f.filter[i];
        out[kBoxFilterMaskOffset + i] = f.mask[i];
    }
    PutU32(out + kBoxFilterTimeoutOffset, f.timeout);
    PutU32(out + kBoxFilterFlagsOffset, f.flags);
}
