/*
 * Decodes into a local header and copies it to out only when every check passes, so a failed
 * section leaves the caller's header as it was.
 */
#include "capture/si_section.h"

#include "capture/bytereader.h"
#include "capture/crc32.h"

SiCheck CheckSection(const uint8_t* data, size_t size, SectionHeader* out)
{
    ByteReader r(data, size);
    SectionHeader h;
    h.tableId = r.u8();
    const uint16_t flags = r.u16();
    if (!r.ok())
        return SiCheck::kShort;
    if (!(flags >> 8 & kSiSyntaxBit))
        return SiCheck::kNoSyntax;
    // Example: section_length 9 gives size 12, the smallest accepted: eight header bytes and the
    // CRC.
    h.size = kSiShortHeaderSize + (flags & kSiSectionLengthMask);
    if (h.size > size || h.size < kSiLongHeaderSize + kCrc32Size)
        return SiCheck::kShort;
    h.extension = r.u16();
    const uint8_t v = r.u8();
    h.version = static_cast<uint8_t>(Bits(v, 5, 1));
    h.current = Bits(v, 0, 0) != 0;
    h.sectionNumber = r.u8();
    h.lastSectionNumber = r.u8();
    if (!SectionCrcOk(data, h.size))
        return SiCheck::kBadCrc;
    *out = h;
    return SiCheck::kOk;
}
