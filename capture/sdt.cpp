/*
 * Decodes one SDT section. CheckSection first checks the length, syntax bit and CRC and fills the
 * header. A reader bounded to exclude the CRC then walks the service loop, reading each service's
 * descriptor loop through a sub-reader.
 */
#include "capture/sdt.h"

#include "capture/bytereader.h"
#include "capture/crc32.h"

SiCheck DecodeSdtSection(const uint8_t* data, size_t size, SdtSection* out)
{
    SiCheck c = CheckSection(data, size, &out->header);
    if (c != SiCheck::kOk)
        return c;
    // The 11 header bytes and the CRC must both fit, or the bounded reader could not hold
    // original_network_id.
    if (out->header.size < kSdtHeaderSize + kCrc32Size)
        return SiCheck::kShort;
    ByteReader r(data, out->header.size - kCrc32Size);
    r.skip(kSiLongHeaderSize);
    out->originalNetworkId = r.u16();
    r.skip(1);  // reserved_future_use
    out->services.clear();
    while (r.ok() && r.remaining() > 0) {
        SdtService s;
        s.serviceId = r.u16();
        const uint8_t eitFlags = r.u8();
        s.eitSchedule = Bits(eitFlags, 1, 1) != 0;
        s.eitPresentFollowing = Bits(eitFlags, 0, 0) != 0;
        const uint16_t flags = r.u16();
        // The low 12 bits are descriptors_loop_length. A loop running past the section shows in
        // r.ok() just after, and the services already decoded stay in out.
        ByteReader loop = r.sub(flags & kSiSectionLengthMask);
        if (!r.ok())
            return SiCheck::kShort;
        s.runningStatus = static_cast<uint8_t>(flags >> 13);
        s.freeCaMode = (flags >> 12 & 1) != 0;
        ForEachDescriptor(loop, [&s](uint8_t tag, ByteReader payload) {
            // A failed decode leaves the flag false, so a later service descriptor may still be
            // taken.
            if (tag == kServiceDescriptorTag && !s.haveServiceDescriptor)
                s.haveServiceDescriptor = DecodeServiceDescriptor(payload, &s.service);
        });
        out->services.push_back(std::move(s));
    }
    return SiCheck::kOk;
}
