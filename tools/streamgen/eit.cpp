/*
 * Serialises DVB SI sections and descriptors byte by byte into a Bytes buffer. Long-header
 * sections (EIT and SDT) start with PutLongHeader, which leaves section_length at zero. Their own
 * fields and loops are appended next, and Finish fills in the length and then the CRC_32. The TDT
 * has a short header and no CRC, so it does not go through Finish. Descriptor builders cap each
 * length-prefixed field so a body stays within the 255 bytes a descriptor_length byte can count,
 * and ExtendedEventDescriptors spreads items and text over several numbered descriptors.
 */
#include "tools/streamgen/eit.h"

#include <algorithm>

namespace streamgen {

namespace {

// section_syntax_indicator 1, reserved_future_use 1, reserved 11.
constexpr uint8_t kLongHeaderBits = 0xF0;
// section_syntax_indicator 0 (TDT).
constexpr uint8_t kShortHeaderBits = 0x70;
// reserved 11 above version_number, current_next_indicator 1.
constexpr uint8_t kVersionBits = 0xC1;

// Writes the language code as a fixed three-byte field, with ' ' given as the fill.
void PutLang(Bytes& b, const std::string& lang)
{
    PutFixedText(b, lang, 3, ' ');
}

// Writes a one-byte length and then at most `max` bytes, dropping the tail: 300 bytes with max 250
// give length 250 and the first 250 bytes. The length always matches the bytes written, so a
// reader stays aligned.
void PutLengthAndBytes(Bytes& b, const Bytes& bytes, size_t max)
{
    size_t n = std::min(bytes.size(), max);
    PutU8(b, static_cast<unsigned>(n));
    b.insert(b.end(), bytes.begin(), bytes.begin() + static_cast<long>(n));
}

// Eight bytes: table_id, a zero section_length for Finish to overwrite, the table id extension
// (service_id in the EIT, transport_stream_id in the SDT), the version byte, section_number and
// last_section_number.
void PutLongHeader(Bytes& b, uint8_t tableId, uint16_t extension, uint8_t version, uint8_t section, uint8_t last)
{
    PutU8(b, tableId);
    PutU16(b, 0);  // length, set by Finish
    PutU16(b, extension);
    // The version sits in bits 5..1, between the reserved bits and current_next_indicator; version
    // 3 gives 0xC1 | 0x06 = 0xC7.
    PutU8(b, kVersionBits | ((version & 0x1F) << 1));
    PutU8(b, section);
    PutU8(b, last);
}

Bytes Finish(Bytes b)
{
    // Room for the CRC comes first because section_length counts it. The length is the size minus
    // the three bytes up to and including the length field, so 18 bytes give 15. It must be set
    // before the CRC, which covers it.
    b.insert(b.end(), kCrcSize, 0);
    SetU16(b, 1, kLongHeaderBits << 8 | ((b.size() - 3) & 0x0FFF));
    // The CRC covers everything but its own four bytes and is stored most significant byte first.
    uint32_t crc = Crc32(b.data(), b.size() - kCrcSize);
    size_t at = b.size() - kCrcSize;
    for (size_t i = 0; i < kCrcSize; ++i)
        b[at + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return b;
}

}  // namespace

// Whole hours, then the minutes and seconds of the remainder: 5400 s gives 1, 30 and 0, each
// passed through ToBcd.
void PutBcdDuration(Bytes& b, int64_t seconds)
{
    PutU8(b, ToBcd(static_cast<int>(seconds / 3600)));
    PutU8(b, ToBcd(static_cast<int>(seconds / 60 % 60)));
    PutU8(b, ToBcd(static_cast<int>(seconds % 60)));
}

Bytes ShortEventDescriptor(const std::string& lang, const Bytes& name, const Bytes& text)
{
    Bytes body;
    PutLang(body, lang);
    // The name may take at most 250 bytes, which leaves room for the language code and both length
    // bytes. The text gets what remains: with a 20-byte name the body so far is 24 bytes and the
    // text may take 230, keeping the body at most 255.
    PutLengthAndBytes(body, name, kMaxDescriptorBody - 5);
    PutLengthAndBytes(body, text, kMaxDescriptorBody - body.size() - 1);
    Bytes b;
    PutU8(b, kShortEventDescriptorTag);
    PutU8(b, static_cast<unsigned>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

std::vector<Bytes> ExtendedEventDescriptors(const std::string& lang, const std::vector<ExtendedItem>& items,
                                            DvbTable table, const Bytes& text, size_t maxBody)
{
    const Bytes selector = TableSelector(table);
    // descriptor_number/last, language, length_of_items, text_length
    constexpr size_t kFixed = 1 + 3 + 1 + 1;
    maxBody = std::min(maxBody, kMaxDescriptorBody);
    // Each body is built without its descriptor_number byte, which is added below once the count
    // is known.
    std::vector<Bytes> bodies;  // after the first byte
    size_t nextItem = 0, textAt = 0;
    // Runs at least once, so empty items and empty text still give one descriptor.
    while (bodies.empty() || nextItem < items.size() || textAt < text.size()) {
        Bytes itemBytes;
        while (nextItem < items.size()) {
            const ExtendedItem& it = items[nextItem];
            size_t need = 2 + it.description.size() + it.item.size();
            // An item goes in when it fits. The first item of a descriptor goes in regardless, so
            // an oversized item still makes progress, with its fields cut to 255 bytes each.
            if (kFixed + itemBytes.size() + need > maxBody && !itemBytes.empty())
                break;
            PutLengthAndBytes(itemBytes, it.description, 255);
            PutLengthAndBytes(itemBytes, it.item, 255);
            ++nextItem;
        }
        Bytes piece;
        // Room left for text after the fixed fields and the items; zero when the items already
        // fill the body.
        size_t room = maxBody > kFixed + itemBytes.size() ? maxBody - kFixed - itemBytes.size() : 0;
        // Each piece opens with the selector, and characters are added whole through
        // CharacterSize, so no piece splits a character. With maxBody 255, no items and a one-byte
        // selector, 400 text bytes in a one-byte table give pieces of 1 + 248 and 1 + 152 bytes.
        if (textAt < text.size() && room > selector.size()) {
            piece = selector;
            while (textAt < text.size()) {
                size_t n = CharacterSize(text, textAt, table);
                if (piece.size() + n > room)
                    break;
                piece.insert(piece.end(), text.begin() + static_cast<long>(textAt),
                             text.begin() + static_cast<long>(textAt + n));
                textAt += n;
            }
            // A piece that took no character is dropped rather than sent as a bare selector.
            if (piece.size() == selector.size())
                piece.clear();
        }
        Bytes body;
        PutLang(body, lang);
        PutU8(body, static_cast<unsigned>(itemBytes.size()));
        body.insert(body.end(), itemBytes.begin(), itemBytes.end());
        PutU8(body, static_cast<unsigned>(piece.size()));
        body.insert(body.end(), piece.begin(), piece.end());
        bodies.push_back(std::move(body));
        // The cap also ends the loop when nothing more fits; any items or text left after the
        // sixteenth descriptor are not written.
        if (bodies.size() == 16)
            break;  // descriptor_number has four bits
    }
    std::vector<Bytes> out;
    const size_t last = bodies.size() - 1;
    for (size_t i = 0; i < bodies.size(); ++i) {
        Bytes b;
        PutU8(b, kExtendedEventDescriptorTag);
        PutU8(b, static_cast<unsigned>(bodies[i].size() + 1));
        // descriptor_number goes in the high nibble and last_descriptor_number in the low one, so
        // of two descriptors the first gets 0x01 and the second 0x11. The length above counts this
        // extra byte.
        PutU8(b, static_cast<unsigned>((i << 4) | last));
        b.insert(b.end(), bodies[i].begin(), bodies[i].end());
        out.push_back(std::move(b));
    }
    return out;
}

Bytes ContentDescriptor(const std::vector<uint8_t>& nibbles)
{
    Bytes b;
    PutU8(b, kContentDescriptorTag);
    // Each content byte is followed by a zero user byte, so the length is twice the count.
    PutU8(b, static_cast<unsigned>(2 * nibbles.size()));
    for (uint8_t n : nibbles) {
        PutU8(b, n);
        PutU8(b, 0);
    }
    return b;
}

Bytes ServiceDescriptor(uint8_t type, const Bytes& provider, const Bytes& name)
{
    Bytes body;
    PutU8(body, type);
    // The provider is capped at 120 bytes, and the name gets the rest of the 255-byte body: 242
    // bytes after a 10-byte provider.
    PutLengthAndBytes(body, provider, 120);
    PutLengthAndBytes(body, name, kMaxDescriptorBody - body.size() - 1);
    Bytes b;
    PutU8(b, kServiceDescriptorTag);
    PutU8(b, static_cast<unsigned>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes EncodeEventEntry(const EitEventEntry& e)
{
    Bytes b;
    PutU16(b, e.eventId);
    PutMjdBcdTime(b, e.start);
    PutBcdDuration(b, e.duration);
    // Twelve bytes come before the descriptors: event_id, five bytes of start time and three of
    // duration. The 16 bits here hold running_status in the top three bits, free_CA_mode 0 and the
    // 12-bit descriptors_loop_length. Status 4 with 30 descriptor bytes gives 0x801E.
    PutU16(b, (static_cast<unsigned>(e.runningStatus & 0x07) << 13) | (e.descriptors.size() & 0x0FFF));
    b.insert(b.end(), e.descriptors.begin(), e.descriptors.end());
    return b;
}

Bytes BuildEitSection(const EitHeader& h, const std::vector<Bytes>& events)
{
    Bytes b;
    PutLongHeader(b, h.tableId, h.serviceId, h.version, h.sectionNumber, h.lastSectionNumber);
    // Six more header bytes after the common eight, fourteen in all. No size check is made here;
    // callers keep the events within the section limit.
    PutU16(b, h.transportStreamId);
    PutU16(b, h.originalNetworkId);
    PutU8(b, h.segmentLastSectionNumber);
    PutU8(b, h.lastTableId);
    for (const Bytes& e : events)
        b.insert(b.end(), e.begin(), e.end());
    return Finish(std::move(b));
}

Bytes BuildSdtSection(uint8_t tableId, uint16_t transportStreamId, uint16_t originalNetworkId, uint8_t version,
                      uint8_t sectionNumber, uint8_t lastSectionNumber, const std::vector<SdtService>& services)
{
    Bytes b;
    PutLongHeader(b, tableId, transportStreamId, version, sectionNumber, lastSectionNumber);
    PutU16(b, originalNetworkId);
    PutU8(b, 0xFF);  // reserved_future_use
    for (const SdtService& s : services) {
        PutU16(b, s.serviceId);
        // 0xFC sets the six reserved bits; bit 1 is EIT_schedule_flag and bit 0
        // EIT_present_following_flag. With the loop fields, each service has five bytes before its
        // descriptors.
        PutU8(b, 0xFC | (s.eitSchedule ? 0x02 : 0) | (s.eitPresentFollowing ? 0x01 : 0));
        PutU16(b, (static_cast<unsigned>(s.runningStatus & 0x07) << 13) | (s.descriptors.size() & 0x0FFF));
        b.insert(b.end(), s.descriptors.begin(), s.descriptors.end());
    }
    return Finish(std::move(b));
}

Bytes BuildTdtSection(int64_t utc)
{
    Bytes b;
    PutU8(b, kTdtTableId);
    // Gives 0x7005: section_syntax_indicator 0 and section_length 5, the five bytes of UTC_time.
    PutU16(b, kShortHeaderBits << 8 | 5);
    PutMjdBcdTime(b, utc);
    return b;
}

}  // namespace streamgen
