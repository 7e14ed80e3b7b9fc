// EIT and SDT sections built byte by byte from their layout in ETSI EN 300
// 468, for the tests of the event table capture.
#ifndef UDOVOR_TESTS_EIT_SI_BUILDER_H
#define UDOVOR_TESTS_EIT_SI_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

#include "capture/crc32.h"

namespace si {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits of v, high byte first.
inline void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
// Packs a number in 0..99 as two decimal digits, tens in the high nibble: 45 gives 0x45.
inline uint8_t Bcd(int v)
{
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}
// Raw bytes with no character table byte in front.
inline Bytes Str(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A tag, a one-byte length, then the payload, so payloads of up to 255 bytes fit.
inline Bytes Descriptor(uint8_t tag, const Bytes& payload)
{
    Bytes d{tag, static_cast<uint8_t>(payload.size())};
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}
inline void Append(Bytes& b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
}
// A one-byte length followed by the bytes.
inline void Text(Bytes& b, const Bytes& text)
{
    b.push_back(static_cast<uint8_t>(text.size()));
    Append(b, text);
}

// Three language bytes, then the name and the text, each with its own length byte.
inline Bytes ShortEvent(const std::string& lang, const Bytes& name, const Bytes& text)
{
    Bytes p = Str(lang);
    Text(p, name);
    Text(p, text);
    return Descriptor(0x4D, p);
}

struct Item {
    Bytes description, item;
};
inline Bytes ExtendedEvent(int number, int last, const std::string& lang, const std::vector<Item>& items,
                           const Bytes& text)
{
    // Descriptor number in the high nibble, last descriptor number in the low one.
    Bytes p{static_cast<uint8_t>(number << 4 | last)};
    Append(p, Str(lang));
    // The items are gathered first so that their total length can be written before them.
    Bytes it;
    for (const Item& i : items) {
        Text(it, i.description);
        Text(it, i.item);
    }
    Text(p, it);
    Text(p, text);
    return Descriptor(0x4E, p);
}

// Each content byte is followed by a zero user byte, so every entry takes two bytes.
inline Bytes Content(std::vector<uint8_t> nibbles)
{
    Bytes p;
    for (uint8_t n : nibbles) {
        p.push_back(n);
        p.push_back(0);
    }
    return Descriptor(0x54, p);
}

struct Event {
    uint16_t id = 1;
    long start = 0;          // Unix seconds; -1: undefined (all ones)
    int duration = 3600;     // seconds
    int running = 0;
    Bytes descriptors;
};

// Sets section_length and appends the CRC_32 (bad: a wrong one).
inline void Finish(Bytes& s, bool badCrc = false)
{
    // section_length counts the bytes after the 3-byte header, the 4 CRC bytes included; a 14-byte
    // EIT header with no events gives 15.
    const unsigned len = static_cast<unsigned>(s.size() + 4 - 3);
    // 0xF0 sets the syntax indicator and the bits above the length; the low nibble holds bits 8 to
    // 11 of the length.
    s[1] = static_cast<uint8_t>(0xF0 | (len >> 8 & 0x0F));
    s[2] = static_cast<uint8_t>(len);
    // The CRC covers every byte so far and is then appended high byte first.
    uint32_t crc = Crc32Mpeg2(s.data(), s.size());
    if (badCrc)
        crc ^= 0x00010000u;
    for (int i = 3; i >= 0; --i)
        s.push_back(static_cast<uint8_t>(crc >> (8 * i)));
}

struct EitHeader {
    uint8_t tableId = 0x50;
    uint16_t serviceId = 101;
    int version = 0;
    bool current = true;
    int section = 0;
    int lastSection = 0;
    uint16_t tsid = 1;
    uint16_t onid = 2;
    int segmentLast = -1;  // -1: the section itself
    int lastTableId = -1;  // -1: the table id itself
};

inline Bytes Eit(const EitHeader& h, const std::vector<Event>& events, bool badCrc = false)
{
    // Bytes 1 and 2 are placeholders that Finish fills with the section length.
    Bytes s{h.tableId, 0, 0};
    Put16(s, h.serviceId);
    // Reserved bits, then version in bits 1 to 5, then current_next in bit 0. Version 17 with
    // current set gives 0xE3.
    s.push_back(static_cast<uint8_t>(0xC0 | (h.version & 0x1F) << 1 | (h.current ? 1 : 0)));
    s.push_back(static_cast<uint8_t>(h.section));
    s.push_back(static_cast<uint8_t>(h.lastSection));
    Put16(s, h.tsid);
    Put16(s, h.onid);
    s.push_back(static_cast<uint8_t>(h.segmentLast < 0 ? h.section : h.segmentLast));
    s.push_back(static_cast<uint8_t>(h.lastTableId < 0 ? h.tableId : h.lastTableId));
    for (const Event& e : events) {
        Put16(s, e.id);
        if (e.start < 0) {
            for (int i = 0; i < 5; ++i)
                s.push_back(0xFF);
        } else {
            // Whole days since 1970 plus 40587 make the 16-bit date. A start of 90061 s gives
            // 40588, and its 3661 s remainder becomes 01 01 01.
            Put16(s, static_cast<unsigned>(e.start / 86400 + 40587));
            const long t = e.start % 86400;
            s.push_back(Bcd(static_cast<int>(t / 3600)));
            s.push_back(Bcd(static_cast<int>(t / 60 % 60)));
            s.push_back(Bcd(static_cast<int>(t % 60)));
        }
        // Hours are BCD too, so durations stay under 100 hours.
        s.push_back(Bcd(e.duration / 3600));
        s.push_back(Bcd(e.duration / 60 % 60));
        s.push_back(Bcd(e.duration % 60));
        // Running status in the top 3 bits, above the 12-bit length of the descriptor loop.
        Put16(s, static_cast<unsigned>(e.running << 13 | e.descriptors.size()));
        Append(s, e.descriptors);
    }
    Finish(s, badCrc);
    return s;
}

struct Service {
    uint16_t id = 101;
    int type = 1;
    Bytes provider = Str("Prov");
    Bytes name;
    bool withDescriptor = true;
};

inline Bytes Sdt(uint8_t tableId, uint16_t tsid, uint16_t onid, const std::vector<Service>& services,
                 int version = 0, int section = 0, int lastSection = 0)
{
    Bytes s{tableId, 0, 0};
    Put16(s, tsid);
    // 0xC1 sets the reserved bits and always marks the table current.
    s.push_back(static_cast<uint8_t>(0xC1 | (version & 0x1F) << 1));
    s.push_back(static_cast<uint8_t>(section));
    s.push_back(static_cast<uint8_t>(lastSection));
    Put16(s, onid);
    // A reserved byte after the original network id.
    s.push_back(0xFF);
    for (const Service& v : services) {
        Put16(s, v.id);
        // Reserved bits with the EIT schedule and present/following flags set.
        s.push_back(0xFF);
        Bytes d;
        if (v.withDescriptor) {
            Bytes p{static_cast<uint8_t>(v.type)};
            Text(p, v.provider);
            Text(p, v.name);
            d = Descriptor(0x48, p);
        }
        // Running status 4 in the top 3 bits, the scrambled bit clear, then the descriptor loop
        // length, which is 0 for a service without a descriptor.
        Put16(s, static_cast<unsigned>(4 << 13 | d.size()));
        Append(s, d);
    }
    // SDT sections are always given a correct CRC.
    Finish(s);
    return s;
}

}  // namespace si

#endif
