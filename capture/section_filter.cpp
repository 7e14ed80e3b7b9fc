/*
 * Builds the one-table filter and tests sections against any filter in software, using the kernel
 * demux's byte positions.
 */
#include "capture/section_filter.h"

SectionFilter MakeSectionFilter(uint16_t pid, uint8_t tableId)
{
    SectionFilter f;
    f.pid = pid;
    f.filter[0] = tableId;
    f.mask[0] = 0xFF;
    f.timeout = kFilterTimeoutMs;
    f.flags = kFilterImmediateStart;
    return f;
}

bool SectionMatches(const SectionFilter& f, const uint8_t* section, size_t length)
{
    for (int i = 0; i < kFilterSize; ++i) {
        if (!f.mask[i])
            continue;
        // Example: filter byte 1 is compared with section byte 3, the first byte after
        // section_length.
        size_t at = i == 0 ? 0 : static_cast<size_t>(i) + 2;
        if (at >= length)
            return false;
        if ((section[at] ^ f.filter[i]) & f.mask[i])
            return false;
    }
    return true;
}
