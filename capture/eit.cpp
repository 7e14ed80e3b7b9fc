/*
 * Checks one EIT section and decodes its fixed fields and its event loop into an EitSection, with
 * one EitEvent for each twelve-byte event header and its descriptor loop. DecodeEitSection reads
 * through a ByteReader that stops short of the CRC_32. DecodeEventDescriptors keeps each event's
 * short and extended event descriptors and content entries, and passes over other tags. Start
 * times become Unix seconds from the MJD and BCD time, and durations become seconds through
 * EitDuration. The table id tests sort sections into present/following or schedule, and actual or
 * other.
 */
#include "capture/eit.h"

#include "capture/bytereader.h"
#include "capture/crc32.h"

namespace {

bool BcdDigits(uint32_t v, int bytes)
{
    // Only the low bytes*2 nibbles are tested, and each must be 0-9. With bytes 3, 0x012345
    // passes, while 0x01A000 fails at its fourth nibble. Nibbles above that count are not looked
    // at.
    for (int i = 0; i < bytes * 2; ++i, v >>= 4)
        if ((v & 0x0F) > 9)
            return false;
    return true;
}

void DecodeEventDescriptors(ByteReader loop, EitEvent* e)
{
    // A short or extended descriptor that fails to decode is dropped. The event keeps the rest.
    ForEachDescriptor(loop, [e](uint8_t tag, ByteReader payload) {
        switch (tag) {
        case kShortEventDescriptorTag: {
            ShortEventDescriptor d;
            if (DecodeShortEventDescriptor(payload, &d))
                e->shortEvents.push_back(std::move(d));
            break;
        }
        case kExtendedEventDescriptorTag: {
            ExtendedEventDescriptor d;
            if (DecodeExtendedEventDescriptor(payload, &d))
                e->extendedEvents.push_back(std::move(d));
            break;
        }
        case kContentDescriptorTag:
            DecodeContentDescriptor(payload, &e->content);
            break;
        default:
            break;
        }
    });
}

}  // namespace

bool IsEitTableId(uint8_t tableId)
{
    // Covers present/following and schedule, for both actual and other transport streams.
    return tableId >= kEitPfActual && tableId <= kEitScheduleOtherLast;
}

bool IsEitSchedule(uint8_t tableId)
{
    return tableId >= kEitScheduleActualFirst && tableId <= kEitScheduleOtherLast;
}

bool IsEitActual(uint8_t tableId)
{
    // 0x4F and 0x60-0x6F belong to other transport streams, so they are not actual.
    return tableId == kEitPfActual || (tableId >= kEitScheduleActualFirst && tableId <= kEitScheduleActualLast);
}

int32_t EitDuration(uint32_t bcd)
{
    if (!BcdDigits(bcd, 3))
        return -1;
    // Each byte holds two BCD digits, hh mm ss. For example, 0x013045 gives 1*3600 + 30*60 + 45 =
    // 5445 seconds.
    return BcdValue(static_cast<uint8_t>(bcd >> 16)) * 3600 + BcdValue(static_cast<uint8_t>(bcd >> 8)) * 60 +
           BcdValue(static_cast<uint8_t>(bcd));
}

SiCheck DecodeEitSection(const uint8_t* data, size_t size, EitSection* out)
{
    SiCheck c = CheckSection(data, size, &out->header);
    if (c != SiCheck::kOk)
        return c;
    // A section shorter than the 14-byte fixed header plus the CRC cannot hold the fields read
    // below.
    if (out->header.size < kEitHeaderSize + kCrc32Size)
        return SiCheck::kShort;
    // The reader ends before the CRC_32, so the event loop never reads into it.
    ByteReader r(data, out->header.size - kCrc32Size);
    r.skip(kSiLongHeaderSize);
    out->transportStreamId = r.u16();
    out->originalNetworkId = r.u16();
    out->segmentLastSectionNumber = r.u8();
    out->lastTableId = r.u8();
    // out may be reused, so events from an earlier decode are cleared.
    out->events.clear();
    // A trailing partial event header makes r fail. The check after the descriptor loop then
    // rejects the whole section.
    while (r.ok() && r.remaining() > 0) {
        EitEvent e;
        e.eventId = r.u16();
        const uint16_t mjd = r.u16();
        const uint32_t time = r.u24();
        const uint32_t duration = r.u24();
        const uint16_t flags = r.u16();
        // The masked low bits of flags give the descriptor loop length. sub also moves r past the
        // loop, and a loop longer than what is left fails r.
        ByteReader loop = r.sub(flags & kSiSectionLengthMask);
        if (!r.ok())
            return SiCheck::kShort;
        // The start is unknown when the 40-bit MJD and time are all ones, or when the time is not
        // BCD. For a known start, time 0x123000 adds 12*3600 + 30*60 = 45000 seconds to the day's
        // start.
        e.startKnown = (static_cast<uint64_t>(mjd) << 24 | time) != kEitUndefinedStart && BcdDigits(time, 3);
        if (e.startKnown)
            e.start = (static_cast<int64_t>(mjd) - kMjdUnixEpoch) * kSecondsPerDay +
                      BcdValue(static_cast<uint8_t>(time >> 16)) * 3600 +
                      BcdValue(static_cast<uint8_t>(time >> 8)) * 60 + BcdValue(static_cast<uint8_t>(time));
        // This is -1 for a non-BCD duration, and the guide drops such events.
        e.duration = EitDuration(duration);
        // running_status is the top three bits and free_CA_mode is bit 12.
        e.runningStatus = static_cast<uint8_t>(flags >> 13);
        e.freeCaMode = (flags >> 12 & 1) != 0;
        DecodeEventDescriptors(loop, &e);
        out->events.push_back(std::move(e));
    }
    return SiCheck::kOk;
}
