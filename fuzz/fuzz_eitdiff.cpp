// The event and service table decoders against libdvbv5's on the same
// sections, and the text converter on any bytes.
//   byte 0 odd:  the rest drives the generator of tests/eitdiff (whole
//                sections of every descriptor and text table): every field
//                and text must agree;
//   byte 0 even: the rest is a section, given its section_length and
//                CRC_32 so that it gets past the checks; where ours decodes
//                it whole, libdvbv5 must see the same fields (texts of any
//                bytes are not compared: libdvbv5 has faults of its own
//                there). Each text of it also goes through our converter,
//                which must never let a control code through.
#include <cstring>

#include "capture/crc32.h"
#include "capture/dvb_descriptors.h"
#include "capture/dvb_text.h"
#include "capture/eit.h"
#include "capture/eit_texts.h"
#include "capture/sdt.h"
#include "fuzz/common/fuzzcommon.h"
#include "tests/eitdiff/dvbv5_ref.h"
#include "tests/eitdiff/textgen.h"

namespace {

// Only the descriptors we read, each whole: what libdvbv5 is then given.
bool OnlyReadDescriptors(ByteReader loop, bool sdt)
{
    bool ok = true;
    const bool whole = ForEachDescriptor(loop, [&](uint8_t tag, ByteReader p) {
        if (sdt) {
            ServiceDescriptor d;
            ok = ok && tag == kServiceDescriptorTag && DecodeServiceDescriptor(p, &d) && p.remaining() >= 0;
            return;
        }
        if (tag == kShortEventDescriptorTag) {
            ShortEventDescriptor d;
            ok = ok && DecodeShortEventDescriptor(p, &d);
        } else if (tag == kExtendedEventDescriptorTag) {
            ExtendedEventDescriptor d;
            ok = ok && DecodeExtendedEventDescriptor(p, &d);
        } else if (tag == kContentDescriptorTag) {
            std::vector<ContentEntry> c;
            ok = ok && DecodeContentDescriptor(p, &c);
        } else {
            ok = false;
        }
    });
    return whole && ok;
}

bool Plain(const uint8_t* s, size_t size, bool sdt)
{
    ByteReader r(s, size - kCrc32Size);
    r.skip(sdt ? kSdtHeaderSize : kEitHeaderSize);
    while (r.ok() && r.remaining() > 0) {
        r.skip(sdt ? 3 : 10);
        ByteReader loop = r.sub(r.u16() & kSiSectionLengthMask);
        if (!r.ok() || !OnlyReadDescriptors(loop, sdt))
            return false;
    }
    return r.ok();
}

void CheckText(DvbText& t, const std::string& raw, bool latin)
{
    const std::string out = t.Convert(raw);
    for (unsigned char c : out) {
        fuzz::Check(c == '\n' || (c >= 0x20 && c != 0x7F), "no control code reaches the file");
        if (latin)
            fuzz::Check(c < 0x80 || c > 0x9F, "no C1 control code in a one-byte set");
    }
}

void CheckTexts(const EitSection& s)
{
    static DvbText latin9;
    static DvbText utf8("UTF-8");
    for (const EitEvent& e : s.events) {
        for (const ShortEventDescriptor& d : e.shortEvents) {
            CheckText(latin9, d.name, true);
            CheckText(utf8, d.text, false);
        }
        for (const ExtendedEventDescriptor& d : e.extendedEvents)
            CheckText(latin9, d.text, true);
        const EventTexts t = ChooseEventTexts(e, "ita", latin9);
        fuzz::Check(t.title.find('\0') == std::string::npos, "no NUL in a title");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static DvbText utf8("UTF-8");
    if (data[0] & 1) {
        size_t at = 1;
        const gen::Random r = [&](unsigned n) -> unsigned {
            if (n <= 1)
                return 0;
            unsigned v = 0;
            for (int i = 0; i < 3; ++i)
                v = v << 8 | (at < size ? data[at++] : 0);
            return v % n;
        };
        const bool sdt = (data[0] & 2) != 0;
        const gen::Bytes s = sdt ? gen::SdtSection(r) : gen::EitSection(r);
        if (sdt) {
            SdtSection ours;
            fuzz::Check(DecodeSdtSection(s.data(), s.size(), &ours) == SiCheck::kOk, "a made SDT decodes");
            ref::Sdt theirs;
            fuzz::Check(ref::DecodeSdt(s.data(), s.size(), &theirs), "libdvbv5 takes a made SDT");
            fuzz::Check(ref::Compare(ours, theirs, utf8).empty(), "SDT fields and texts as libdvbv5's");
        } else {
            EitSection ours;
            fuzz::Check(DecodeEitSection(s.data(), s.size(), &ours) == SiCheck::kOk, "a made EIT decodes");
            ref::Eit theirs;
            fuzz::Check(ref::DecodeEit(s.data(), s.size(), &theirs), "libdvbv5 takes a made EIT");
            fuzz::Check(ref::Compare(ours, theirs, utf8).empty(), "EIT fields and texts as libdvbv5's");
        }
        return 0;
    }

    std::vector<uint8_t> s(data + 1, data + size);
    if (s.size() < 3 || s.size() + kCrc32Size > kSiMaxSectionSize)
        return 0;
    const size_t length = s.size() + kCrc32Size - kSiShortHeaderSize;
    s[1] = static_cast<uint8_t>((s[1] & 0xF0) | 0x80 | (length >> 8 & 0x0F));
    s[2] = static_cast<uint8_t>(length);
    const uint32_t crc = Crc32Mpeg2(s.data(), s.size());
    for (int i = 3; i >= 0; --i)
        s.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    fuzz::Check(SectionCrcOk(s.data(), s.size()) && ref::CrcOk(s.data(), s.size()), "both take the CRC_32");

    if (s[0] == kSdtActual || s[0] == kSdtOther) {
        SdtSection ours;
        if (DecodeSdtSection(s.data(), s.size(), &ours) != SiCheck::kOk || !Plain(s.data(), s.size(), true))
            return 0;
        ref::Sdt theirs;
        fuzz::Check(ref::DecodeSdt(s.data(), s.size(), &theirs), "libdvbv5 takes an SDT ours takes");
        fuzz::Check(ref::Compare(ours, theirs, utf8, false).empty(), "SDT fields as libdvbv5's");
        return 0;
    }
    EitSection ours;
    if (DecodeEitSection(s.data(), s.size(), &ours) != SiCheck::kOk)
        return 0;
    CheckTexts(ours);
    if (!IsEitTableId(s[0]) || !Plain(s.data(), s.size(), false))
        return 0;
    ref::Eit theirs;
    fuzz::Check(ref::DecodeEit(s.data(), s.size(), &theirs), "libdvbv5 takes an EIT ours takes");
    fuzz::Check(ref::Compare(ours, theirs, utf8, false).empty(), "EIT fields as libdvbv5's");
    return 0;
}
