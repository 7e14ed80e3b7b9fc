/*
 * Draws random DVB texts and whole EIT and SDT sections from a caller's Random, for comparing our
 * decoder with libdvbv5. Text picks one of four kinds of table. It fills the text only with
 * characters that table has: high bytes that glibc's iconv reports through HighBytes, or code
 * points from BmpChar that SurvivesStripping lets through, plus the control codes in kControls.
 * EitSection and SdtSection build headers, events, services and descriptors with si's builders,
 * and use FitText to keep each text within its descriptor's room. The default table's high bytes
 * are worked out once, on first use; the ISO/IEC 8859 ones on each call.
 */
#include "tests/eitdiff/textgen.h"

#include <iconv.h>

#include <string>

#include "tests/eit/si_builder.h"

namespace gen {

namespace {

// The bytes 0xA0-0xFF that are one character of the charset alone.
std::vector<uint8_t> HighBytes(const char* charset)
{
    std::vector<uint8_t> out;
    // Each byte is converted on its own. A charset iconv does not know leaves the list empty, and
    // Text then writes ASCII or control codes in its place.
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    for (int b = 0xA0; b <= 0xFF; ++b) {
        char in = static_cast<char>(b), buf[8];
        char* src = &in;
        char* dst = buf;
        size_t left = 1, room = sizeof buf;
        // Resets the conversion state so nothing of the previous byte carries over. A byte that
        // only begins a character fails or leaves input unread, and is left out.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0)
            out.push_back(static_cast<uint8_t>(b));
    }
    iconv_close(cd);
    return out;
}

// Writes only code points below 0x10000, in one to three bytes, which covers every BmpChar range;
// 0x4E2D, for example, gives E4 B8 AD.
void PutUtf8(Bytes& b, uint32_t cp)
{
    if (cp < 0x80) {
        b.push_back(static_cast<uint8_t>(cp));
    } else if (cp < 0x800) {
        b.push_back(static_cast<uint8_t>(0xC0 | cp >> 6));
        b.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else {
        b.push_back(static_cast<uint8_t>(0xE0 | cp >> 12));
        b.push_back(static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F)));
        b.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    }
}

// A range is chosen first with equal odds, then a code point within it, so the lone euro sign
// comes up one draw in seven.
uint32_t BmpChar(const Random& r)
{
    static const uint32_t ranges[][2] = {
        {0x20, 0x7E}, {0xA0, 0xFF}, {0x100, 0x17F}, {0x391, 0x3C9}, {0x410, 0x44F}, {0x4E00, 0x4FFF}, {0x20AC, 0x20AC},
    };
    const auto& g = ranges[r(sizeof ranges / sizeof ranges[0])];
    return g[0] + r(g[1] - g[0] + 1);
}

// libdvbv5 (1.22) drops every byte 0x00-0x1F and 0x80-0x9F of a text,
// whatever its table, so it cuts characters of several bytes that hold one
// (and the two-byte tables' control codes): such characters are not made.
bool SurvivesStripping(const Bytes& c)
{
    for (uint8_t x : c)
        if (x < 0x20 || (x >= 0x80 && x <= 0x9F))
            return false;
    return true;
}

// A character that survives in both two-byte and UTF-8 form, taken after
// kTries random ones did not.
const uint32_t kSafeChar = 0x4E2D;
const int kTries = 8;

// The control codes every decoder must drop or turn into a line break.
const uint8_t kControls[] = {0x86, 0x87, 0x8A};

}  // namespace

Bytes Text(const Random& r, size_t maxChars)
{
    Bytes b;
    // n runs from 0 to maxChars. Table 0 is the default table (one draw in six), 1-2 ISO/IEC 8859,
    // 3-4 the two-byte table and 5 UTF-8.
    const size_t n = r(static_cast<unsigned>(maxChars + 1));
    const unsigned table = r(6);
    if (table == 0) {  // the default table
        // glibc's letters of the table, and the euro sign of the later
        // editions.
        static const std::vector<uint8_t> high = [] {
            std::vector<uint8_t> v = HighBytes("ISO_6937");
            v.push_back(0xA4);
            return v;
        }();
        for (size_t i = 0; i < n; ++i) {
            // Six draws in ten give printable ASCII 0x20-0x7E, two a high byte and the rest a
            // control code; with no high bytes, those two also become control codes.
            const unsigned k = r(10);
            if (k < 6) {
                b.push_back(static_cast<uint8_t>(0x20 + r(0x5F)));
            } else if (k < 8 && !high.empty()) {
                b.push_back(high[r(static_cast<unsigned>(high.size()))]);
            } else {
                b.push_back(kControls[r(3)]);
            }
        }
    } else if (table <= 2) {  // one of ISO/IEC 8859, by its byte or by 0x10 0x00 NN
        static const int parts[] = {5, 6, 7, 8, 9, 10, 11, 13, 14, 15};
        const int part = parts[r(10)];
        if (table == 1) {
            // Part minus 4 is the selector byte, so part 9 is written as 0x05; part 12 is never
            // drawn.
            b.push_back(static_cast<uint8_t>(part - 4));
        } else {
            b.push_back(0x10);
            b.push_back(0x00);
            b.push_back(static_cast<uint8_t>(part));
        }
        // Worked out anew on each call, unlike the default table's list.
        const std::vector<uint8_t> high = HighBytes(("ISO-8859-" + std::to_string(part)).c_str());
        for (size_t i = 0; i < n; ++i) {
            const unsigned k = r(10);
            // Six draws in ten give ASCII, three a high byte and one a control code; with no high
            // bytes, every draw is ASCII.
            if (k < 6 || high.empty())
                b.push_back(static_cast<uint8_t>(0x20 + r(0x5F)));
            else if (k < 9)
                b.push_back(high[r(static_cast<unsigned>(high.size()))]);
            else
                b.push_back(kControls[r(3)]);
        }
    } else if (table <= 4) {  // two-byte BMP: 0x14, which libdvbv5 reads as UTF-16BE
        b.push_back(0x14);
        // Stops before a character would take the text past 255 bytes, counting the selector byte.
        for (size_t i = 0; i < n && b.size() + 2 <= 255; ++i) {
            Bytes c;
            // The loop makes at least one draw. Draws 0-7 are random and draw 8 takes kSafeChar,
            // whose bytes 4E 2D pass SurvivesStripping, so the loop ends by the ninth draw.
            for (int tries = 0; tries == 0 || !SurvivesStripping(c); ++tries) {
                const uint32_t cp = tries < kTries ? BmpChar(r) : kSafeChar;
                c = {static_cast<uint8_t>(cp >> 8), static_cast<uint8_t>(cp)};
            }
            b.insert(b.end(), c.begin(), c.end());
        }
    } else {  // UTF-8
        b.push_back(0x15);
        // A character takes up to three bytes here, so the cap leaves room for the longest.
        for (size_t i = 0; i < n && b.size() + 3 <= 255; ++i) {
            Bytes c;
            for (int tries = 0; tries == 0 || !SurvivesStripping(c); ++tries) {
                c.clear();
                PutUtf8(c, tries < kTries ? BmpChar(r) : kSafeChar);
            }
            b.insert(b.end(), c.begin(), c.end());
        }
    }
    // The one-byte tables write one byte per character plus their selector, so a large maxChars
    // can pass 255 bytes, the most a length byte holds.
    if (b.size() > 255)
        b.resize(255);
    return b;
}

namespace {

std::string Language(const Random& r)
{
    static const char* const codes[] = {"ita", "eng", "deu", "fra", "spa", "pol"};
    return codes[r(6)];
}

// Descriptor payloads are at most 255 bytes: texts are held to fit.
si::Bytes FitText(const Random& r, size_t room)
{
    // Characters are capped at 60 but can take several bytes each. A result longer than room is
    // drawn again with half as many characters; once room is under 4, a text that is too long is
    // emptied, which ends the loop.
    si::Bytes t = Text(r, room > 60 ? 60 : room);
    while (t.size() > room) {
        t = Text(r, room / 2);
        if (room < 4)
            t.clear();
    }
    return t;
}

}  // namespace

Bytes EitSection(const Random& r)
{
    si::EitHeader h;
    // Table ids 0x4E through 0x6F.
    h.tableId = static_cast<uint8_t>(0x4E + r(0x22));
    h.serviceId = static_cast<uint16_t>(r(0x10000));
    h.version = static_cast<int>(r(32));
    h.current = r(8) != 0;
    h.section = static_cast<int>(r(256));
    // lastSection is never below section: section 250 draws from 250 to 255.
    h.lastSection = static_cast<int>(h.section + r(static_cast<unsigned>(256 - h.section)));
    h.segmentLast = static_cast<int>(r(256));
    h.lastTableId = static_cast<int>(r(256));
    h.tsid = static_cast<uint16_t>(r(0x10000));
    h.onid = static_cast<uint16_t>(r(0x10000));
    std::vector<si::Event> events;
    // The bytes fixed around the event loop, header and CRC_32; each event adds 12 bytes plus its
    // descriptors.
    size_t size = 14 + 4;
    for (unsigned n = r(6); n > 0; --n) {
        si::Event e;
        e.id = static_cast<uint16_t>(r(0x10000));
        // One draw in sixteen gives start -1; the others a time up to 40000000 s after 1700000000.
        e.start = r(16) == 0 ? -1 : 1700000000L + static_cast<long>(r(40000000));
        // Under 100 hours.
        e.duration = static_cast<int>(r(100 * 3600));
        e.running = static_cast<int>(r(8));
        for (unsigned d = r(5); d > 0; --d) {
            const unsigned kind = r(4);
            if (kind == 0) {
                si::Bytes name = FitText(r, 120);
                // The 5 bytes held back are the language code and the two length bytes, keeping
                // the payload within 250.
                si::Append(e.descriptors, si::ShortEvent(Language(r), name, FitText(r, 250 - 5 - name.size())));
            } else if (kind == 1) {
                std::vector<si::Item> items;
                size_t room = 240;
                // room counts down what the items have used, each item also paying its two length
                // bytes; items stop once 10 or fewer bytes remain.
                for (unsigned i = r(3); i > 0 && room > 10; --i) {
                    si::Item it{FitText(r, room / 4), {}};
                    it.item = FitText(r, room / 4);
                    room -= 2 + it.description.size() + it.item.size();
                    items.push_back(it);
                }
                const unsigned last = r(16);
                // The descriptor number is drawn from 0 to last: last 3 gives 0 to 3.
                si::Append(e.descriptors, si::ExtendedEvent(static_cast<int>(r(last + 1)), static_cast<int>(last),
                                                            Language(r), items, FitText(r, room - 8)));
            } else if (kind == 2) {
                std::vector<uint8_t> nibbles;
                // One to four random bytes, passed to si::Content as they are.
                for (unsigned i = r(4) + 1; i > 0; --i)
                    nibbles.push_back(static_cast<uint8_t>(r(256)));
                si::Append(e.descriptors, si::Content(nibbles));
            } else {
                si::Append(e.descriptors, si::Descriptor(0x55, {'I', 'T', 'A', static_cast<uint8_t>(r(16))}));
            }
        }
        // The first event that would take the section past 4096 bytes, or its descriptor loop past
        // a 12-bit length, ends the list; no further events are drawn.
        if (size + 12 + e.descriptors.size() > 4096 || e.descriptors.size() > 0xFFF)
            break;
        size += 12 + e.descriptors.size();
        events.push_back(e);
    }
    return si::Eit(h, events);
}

Bytes SdtSection(const Random& r)
{
    std::vector<si::Service> services;
    // Up to seven services; one in eight has no service descriptor.
    for (unsigned n = r(8); n > 0; --n) {
        si::Service s;
        s.id = static_cast<uint16_t>(r(0x10000));
        s.type = static_cast<int>(r(256));
        s.provider = FitText(r, 40);
        s.name = FitText(r, 60);
        s.withDescriptor = r(8) != 0;
        services.push_back(s);
    }
    // Table id 0x42 or 0x46 with equal odds, random transport stream and original network ids, and
    // a version below 32.
    return si::Sdt(r(2) ? 0x42 : 0x46, static_cast<uint16_t>(r(0x10000)), static_cast<uint16_t>(r(0x10000)),
                   services, static_cast<int>(r(32)), 0, 0);
}

}  // namespace gen
