// The descriptors of the event and service tables that the guide reads
// (ETSI EN 300 468 6.2), decoded into plain values. Texts stay the bytes of
// the broadcast, character table byte included: capture/dvb_text.h turns
// them into the box's character set, after the language is chosen and the
// pieces of an extended text are joined.
#ifndef UDOVOR_CAPTURE_DVB_DESCRIPTORS_H
#define UDOVOR_CAPTURE_DVB_DESCRIPTORS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/bytereader.h"

const uint8_t kServiceDescriptorTag = 0x48;
const uint8_t kShortEventDescriptorTag = 0x4D;
const uint8_t kExtendedEventDescriptorTag = 0x4E;
const uint8_t kContentDescriptorTag = 0x54;
const size_t kLanguageCodeSize = 3;  // ISO 639-2
const size_t kContentEntrySize = 2;

struct ServiceDescriptor {
    uint8_t serviceType = 0;
    std::string provider;  // raw text bytes
    std::string name;
};

struct ShortEventDescriptor {
    char language[kLanguageCodeSize + 1] = {};
    std::string name;  // raw text bytes
    std::string text;
};

struct ExtendedItem {
    std::string description;  // raw text bytes
    std::string item;
};

struct ExtendedEventDescriptor {
    uint8_t number = 0;      // descriptor_number
    uint8_t lastNumber = 0;  // last_descriptor_number
    char language[kLanguageCodeSize + 1] = {};
    std::vector<ExtendedItem> items;
    std::string text;  // raw text bytes
};

struct ContentEntry {
    uint8_t level1 = 0;  // content_nibble_level_1
    uint8_t level2 = 0;
    uint8_t user = 0;
};

// Each decodes the payload of one descriptor (after tag and length); false
// when the payload is cut short, and the value is then not to be used.
bool DecodeServiceDescriptor(ByteReader r, ServiceDescriptor* out);
bool DecodeShortEventDescriptor(ByteReader r, ShortEventDescriptor* out);
bool DecodeExtendedEventDescriptor(ByteReader r, ExtendedEventDescriptor* out);
bool DecodeContentDescriptor(ByteReader r, std::vector<ContentEntry>* out);

// Calls each(tag, payload reader) for every descriptor of a loop; false
// when the last one runs past the loop.
template <typename F>
bool ForEachDescriptor(ByteReader loop, F each)
{
    while (loop.remaining() > 0) {
        const uint8_t tag = loop.u8();
        const uint8_t length = loop.u8();
        ByteReader payload = loop.sub(length);
        if (!loop.ok())
            return false;
        each(tag, payload);
    }
    return loop.ok();
}

#endif
