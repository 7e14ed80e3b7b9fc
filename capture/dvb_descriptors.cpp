/*
 * Decodes the payloads of the service, short event, extended event and content descriptors into
 * plain values. Each decoder takes its own copy of a ByteReader, reads field after field without
 * checking each one, and reports failure through the reader's ok() at the end. Texts are
 * length-prefixed raw bytes, and languages are three bytes with a terminator added.
 */
#include "capture/dvb_descriptors.h"

namespace {

// A text of length-prefixed bytes.
void Text(ByteReader& r, std::string* out)
{
    const uint8_t n = r.u8();
    // A length that runs past the payload leaves out unchanged, so the caller must check ok()
    // before using the value.
    if (r.remaining() < n) {
        r.skip(n);  // sets the error
        return;
    }
    out->assign(reinterpret_cast<const char*>(r.here()), n);
    r.skip(n);
}

void Language(ByteReader& r, char out[kLanguageCodeSize + 1])
{
    for (size_t i = 0; i < kLanguageCodeSize; ++i)
        out[i] = static_cast<char>(r.u8());
    out[kLanguageCodeSize] = '\0';
}

}  // namespace

bool DecodeServiceDescriptor(ByteReader r, ServiceDescriptor* out)
{
    out->serviceType = r.u8();
    Text(r, &out->provider);
    Text(r, &out->name);
    return r.ok();
}

bool DecodeShortEventDescriptor(ByteReader r, ShortEventDescriptor* out)
{
    Language(r, out->language);
    Text(r, &out->name);
    Text(r, &out->text);
    return r.ok();
}

bool DecodeExtendedEventDescriptor(ByteReader r, ExtendedEventDescriptor* out)
{
    const uint8_t numbers = r.u8();
    out->number = static_cast<uint8_t>(Bits(numbers, 7, 4));
    out->lastNumber = static_cast<uint8_t>(Bits(numbers, 3, 0));
    Language(r, out->language);
    // The items form a sub-reader of their own length, so a cut-short item fails the decode at
    // once, while the text after the loop is still read from r.
    ByteReader items = r.sub(r.u8());
    out->items.clear();
    while (r.ok() && items.remaining() > 0) {
        ExtendedItem item;
        Text(items, &item.description);
        Text(items, &item.item);
        if (!items.ok())
            return false;
        out->items.push_back(std::move(item));
    }
    Text(r, &out->text);
    return r.ok();
}

bool DecodeContentDescriptor(ByteReader r, std::vector<ContentEntry>* out)
{
    while (r.remaining() >= kContentEntrySize) {
        const uint8_t nibbles = r.u8();
        ContentEntry e;
        e.level1 = static_cast<uint8_t>(Bits(nibbles, 7, 4));
        e.level2 = static_cast<uint8_t>(Bits(nibbles, 3, 0));
        e.user = r.u8();
        out->push_back(e);
    }
    return r.ok();  // an odd byte at the end is not an entry
}
