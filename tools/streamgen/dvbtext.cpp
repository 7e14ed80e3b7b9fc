/*
 * Converts text between UTF-8, Latin-9 bytes and UTF-32, and encodes UTF-32 text in one of the DVB
 * character tables. EncodeDvbText writes the table's selector bytes from TableSelector, then
 * EncodeInTable's bytes; if any character has no code in the chosen table, it starts over in
 * UTF-8, which takes every code point. In the one-byte tables the emphasis and line-break code
 * points, and '\n', become single control bytes, while UCS-2 and UTF-8 carry the line break as a
 * code point. CharacterSize reads encoded bytes back one character at a time, so a caller can cut
 * a text without splitting a character.
 */
#include "tools/streamgen/dvbtext.h"

#include <algorithm>
#include <iterator>

namespace streamgen {

namespace {

// Control bytes written for kEmphasisOn, kEmphasisOff and kLineBreak in the one-byte tables.
constexpr uint8_t kByteEmphasisOn = 0x86;
constexpr uint8_t kByteEmphasisOff = 0x87;
constexpr uint8_t kByteLineBreak = 0x8A;
// Put in place of each byte of UTF-8 input that does not start a whole, valid sequence.
constexpr char32_t kReplacement = 0xFFFD;

// ISO/IEC 6937 non-spacing marks: the mark goes before its letter.
enum Mark : uint8_t {
    // Values are the mark bytes written ahead of the base letter; a composed letter takes two
    // bytes, the mark and then the ASCII letter.
    kGrave = 0xC1, kAcute = 0xC2, kCircumflex = 0xC3, kTilde = 0xC4, kMacron = 0xC5,
    kBreve = 0xC6, kDotAbove = 0xC7, kDiaeresis = 0xC8, kRing = 0xCA, kCedilla = 0xCB,
    kDoubleAcute = 0xCD, kOgonek = 0xCE, kCaron = 0xCF,
};

// One accented code point as its mark byte and base letter: {0xE9, kAcute, 'e'} encodes as kAcute
// followed by 'e'.
struct Composed {
    char32_t cp;
    uint8_t mark;
    char base;
};

// The accented letters of 6937 (those the Latin alphabets above need).
const Composed kComposed[] = {
    {0xC0, kGrave, 'A'}, {0xC8, kGrave, 'E'}, {0xCC, kGrave, 'I'}, {0xD2, kGrave, 'O'}, {0xD9, kGrave, 'U'},
    {0xE0, kGrave, 'a'}, {0xE8, kGrave, 'e'}, {0xEC, kGrave, 'i'}, {0xF2, kGrave, 'o'}, {0xF9, kGrave, 'u'},
    {0xC1, kAcute, 'A'}, {0xC9, kAcute, 'E'}, {0xCD, kAcute, 'I'}, {0xD3, kAcute, 'O'}, {0xDA, kAcute, 'U'},
    {0xDD, kAcute, 'Y'}, {0xE1, kAcute, 'a'}, {0xE9, kAcute, 'e'}, {0xED, kAcute, 'i'}, {0xF3, kAcute, 'o'},
    {0xFA, kAcute, 'u'}, {0xFD, kAcute, 'y'}, {0x106, kAcute, 'C'}, {0x107, kAcute, 'c'},
    {0x143, kAcute, 'N'}, {0x144, kAcute, 'n'}, {0x15A, kAcute, 'S'}, {0x15B, kAcute, 's'},
    {0x179, kAcute, 'Z'}, {0x17A, kAcute, 'z'},
    {0xC2, kCircumflex, 'A'}, {0xCA, kCircumflex, 'E'}, {0xCE, kCircumflex, 'I'}, {0xD4, kCircumflex, 'O'},
    {0xDB, kCircumflex, 'U'}, {0xE2, kCircumflex, 'a'}, {0xEA, kCircumflex, 'e'}, {0xEE, kCircumflex, 'i'},
    {0xF4, kCircumflex, 'o'}, {0xFB, kCircumflex, 'u'},
    {0xC3, kTilde, 'A'}, {0xD1, kTilde, 'N'}, {0xD5, kTilde, 'O'}, {0xE3, kTilde, 'a'}, {0xF1, kTilde, 'n'},
    {0xF5, kTilde, 'o'},
    {0x100, kMacron, 'A'}, {0x101, kMacron, 'a'}, {0x11E, kBreve, 'G'}, {0x11F, kBreve, 'g'},
    {0x17B, kDotAbove, 'Z'}, {0x17C, kDotAbove, 'z'}, {0x130, kDotAbove, 'I'},
    {0xC4, kDiaeresis, 'A'}, {0xCB, kDiaeresis, 'E'}, {0xCF, kDiaeresis, 'I'}, {0xD6, kDiaeresis, 'O'},
    {0xDC, kDiaeresis, 'U'}, {0xE4, kDiaeresis, 'a'}, {0xEB, kDiaeresis, 'e'}, {0xEF, kDiaeresis, 'i'},
    {0xF6, kDiaeresis, 'o'}, {0xFC, kDiaeresis, 'u'}, {0xFF, kDiaeresis, 'y'}, {0x178, kDiaeresis, 'Y'},
    {0xC5, kRing, 'A'}, {0xE5, kRing, 'a'}, {0x16E, kRing, 'U'}, {0x16F, kRing, 'u'},
    {0xC7, kCedilla, 'C'}, {0xE7, kCedilla, 'c'}, {0x15E, kCedilla, 'S'}, {0x15F, kCedilla, 's'},
    {0x150, kDoubleAcute, 'O'}, {0x151, kDoubleAcute, 'o'}, {0x170, kDoubleAcute, 'U'}, {0x171, kDoubleAcute, 'u'},
    {0x104, kOgonek, 'A'}, {0x105, kOgonek, 'a'}, {0x118, kOgonek, 'E'}, {0x119, kOgonek, 'e'},
    {0x10C, kCaron, 'C'}, {0x10D, kCaron, 'c'}, {0x11A, kCaron, 'E'}, {0x11B, kCaron, 'e'},
    {0x158, kCaron, 'R'}, {0x159, kCaron, 'r'}, {0x160, kCaron, 'S'}, {0x161, kCaron, 's'},
    {0x17D, kCaron, 'Z'}, {0x17E, kCaron, 'z'},
};

// Letters 6937 has as one spacing character.
const std::pair<char32_t, uint8_t> kSpacing6937[] = {
    {0xA0, 0xA0}, {0xA3, 0xA3}, {0xA7, 0xA7}, {0xAB, 0xAB}, {0xB0, 0xB0}, {0xBB, 0xBB},
    {0xC6, 0xE1}, {0xD8, 0xE9}, {0x152, 0xEA}, {0xDF, 0xFB}, {0xE6, 0xF1}, {0xF8, 0xF9},
    {0x131, 0xF5}, {0x141, 0xE8}, {0x142, 0xF8}, {0x153, 0xFA},
};

// ISO-8859-2, bytes 0xA0..0xFF.
const char16_t kLatin2High[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Where ISO-8859-9 and -15 differ from Latin-1: byte, code point.
const std::pair<uint8_t, char32_t> kLatin5[] = {
    {0xD0, 0x11E}, {0xDD, 0x130}, {0xDE, 0x15E}, {0xF0, 0x11F}, {0xFD, 0x131}, {0xFE, 0x15F},
};
// Entries are a byte, then a code point; a code point not listed keeps its Latin-1 byte.
const std::pair<uint8_t, char32_t> kLatin9[] = {
    {0xA4, 0x20AC}, {0xA6, 0x160}, {0xA8, 0x161}, {0xB4, 0x17D},
    {0xB8, 0x17E}, {0xBC, 0x152}, {0xBD, 0x153}, {0xBE, 0x178},
};

// Also maps '\n' to the line-break byte, so text may use either form.
bool IsControl(char32_t c, uint8_t* byte)
{
    if (c == kEmphasisOn)
        *byte = kByteEmphasisOn;
    else if (c == kEmphasisOff)
        *byte = kByteEmphasisOff;
    else if (c == kLineBreak || c == U'\n')
        *byte = kByteLineBreak;
    else
        return false;
    return true;
}

// A one-byte table from the Latin-1 layout with some bytes changed.
template <size_t N>
bool EncodeLatin1Like(char32_t c, const std::pair<uint8_t, char32_t> (&changed)[N], uint8_t* out)
{
    // A listed code point gets its listed byte; a code point equal to a changed byte is refused,
    // because that byte now means something else, as 0xA4 does in ISO-8859-15.
    for (const auto& p : changed) {
        if (p.second == c) {
            *out = p.first;
            return true;
        }
        if (p.first == c)
            return false;  // the Latin-1 byte means something else here
    }
    // Only printable ASCII and 0xA0..0xFF pass as themselves; C0 and C1 controls and 0x7F are
    // refused.
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) {
        *out = static_cast<uint8_t>(c);
        return true;
    }
    return false;
}

bool Encode6937(char32_t c, Bytes* out)
{
    // Printable ASCII is the same in 6937; other characters are tried as mark plus letter, then as
    // a single spacing byte.
    if (c >= 0x20 && c < 0x7F) {
        out->push_back(static_cast<uint8_t>(c));
        return true;
    }
    for (const Composed& k : kComposed) {
        if (k.cp == c) {
            out->push_back(k.mark);
            out->push_back(static_cast<uint8_t>(k.base));
            return true;
        }
    }
    for (const auto& p : kSpacing6937) {
        if (p.first == c) {
            out->push_back(p.second);
            return true;
        }
    }
    return false;
}

void PutUtf8(std::string& s, char32_t c)
{
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

Bytes TableSelector(DvbTable table)
{
    // ISO/IEC 6937 gets no selector; ISO-8859-2 gets three bytes, and the other tables one.
    switch (table) {
    case DvbTable::Iso6937: return {};
    case DvbTable::Iso8859_9: return {0x05};
    case DvbTable::Iso8859_2: return {0x10, 0x00, 0x02};
    case DvbTable::Iso8859_15: return {0x0B};
    case DvbTable::Ucs2: return {0x11};
    case DvbTable::Utf8: return {0x15};
    }
    // Reached only by a value outside the listed enumerators.
    return {};
}

const char* TableName(DvbTable table)
{
    switch (table) {
    case DvbTable::Iso6937: return "ISO/IEC 6937";
    case DvbTable::Iso8859_9: return "ISO-8859-9";
    case DvbTable::Iso8859_2: return "ISO-8859-2";
    case DvbTable::Iso8859_15: return "ISO-8859-15";
    case DvbTable::Ucs2: return "UCS-2";
    case DvbTable::Utf8: return "UTF-8";
    }
    return "?";
}

std::u32string FromUtf8(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        // The lead byte gives the length; a stray continuation byte, a lead of 0xF8 or above, or a
        // sequence cut off by the end of the text gives one U+FFFD for that byte.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > text.size()) {
            out += kReplacement;
            ++i;
            continue;
        }
        // The lead keeps its low 7 - n bits: mask 0x1F for two bytes, 0x0F for three and 0x07 for
        // four.
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            uint8_t t = static_cast<uint8_t>(text[i + k]);
            ok = ok && (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        out += ok ? c : kReplacement;
        // After a bad continuation byte only the lead is consumed, so "\xC3A" gives U+FFFD and
        // then 'A'.
        i += ok ? n : 1;
    }
    return out;
}

std::u32string FromLatin9(const std::string& text)
{
    std::u32string out;
    // Each byte is its Latin-1 code point unless kLatin9 lists it.
    for (char ch : text) {
        uint8_t b = static_cast<uint8_t>(ch);
        char32_t c = b;
        for (const auto& p : kLatin9)
            if (p.first == b)
                c = p.second;
        out += c;
    }
    return out;
}

std::string ToUtf8(const std::u32string& text)
{
    std::string s;
    for (char32_t c : text)
        PutUtf8(s, c);
    return s;
}

bool EncodeInTable(const std::u32string& text, DvbTable table, Bytes* out)
{
    // Bytes collect in b and reach out only on success, so a failed call leaves out as it was, for
    // example holding only the selector.
    Bytes b;
    for (char32_t c : text) {
        uint8_t control;
        if (table == DvbTable::Ucs2) {
            // UCS-2 writes each code point as two big-endian bytes; '\n' becomes kLineBreak, and a
            // code point above 0xFFFF or in the surrogate range fails the whole text.
            char32_t u = c == U'\n' ? kLineBreak : c;
            if (u > 0xFFFF || (u >= 0xD800 && u <= 0xDFFF))
                return false;
            PutU16(b, static_cast<unsigned>(u));
        } else if (table == DvbTable::Utf8) {
            std::string s;
            PutUtf8(s, c == U'\n' ? kLineBreak : c);
            b.insert(b.end(), s.begin(), s.end());
        } else if (IsControl(c, &control)) {
            b.push_back(control);
        } else if (table == DvbTable::Iso6937) {
            if (!Encode6937(c, &b))
                return false;
        } else if (table == DvbTable::Iso8859_2) {
            if (c >= 0x20 && c < 0x7F) {
                b.push_back(static_cast<uint8_t>(c));
            } else {
                // kLatin2High lists bytes 0xA0..0xFF in order, so the index found plus 0xA0 is the
                // byte: index 3 gives 0xA3.
                const char16_t* at = std::find(std::begin(kLatin2High), std::end(kLatin2High), c);
                if (at == std::end(kLatin2High))
                    return false;
                b.push_back(static_cast<uint8_t>(0xA0 + (at - std::begin(kLatin2High))));
            }
        } else {
            uint8_t byte;
            // ISO-8859-9 and -15 both start from Latin-1 and differ only in their list of changed
            // bytes.
            bool ok = table == DvbTable::Iso8859_9 ? EncodeLatin1Like(c, kLatin5, &byte)
                                                   : EncodeLatin1Like(c, kLatin9, &byte);
            if (!ok)
                return false;
            b.push_back(byte);
        }
    }
    out->insert(out->end(), b.begin(), b.end());
    return true;
}

Bytes EncodeDvbText(const std::u32string& text, DvbTable table, DvbTable* used)
{
    Bytes out = TableSelector(table);
    // The UTF-8 branch never fails, so the second call's result needs no check; used reports the
    // table actually written.
    if (!EncodeInTable(text, table, &out)) {
        table = DvbTable::Utf8;
        out = TableSelector(table);
        EncodeInTable(text, table, &out);
    }
    if (used)
        *used = table;
    return out;
}

size_t CharacterSize(const Bytes& encoded, size_t at, DvbTable table)
{
    if (at >= encoded.size())
        return 0;
    uint8_t b = encoded[at];
    size_t n = 1;
    if (table == DvbTable::Ucs2)
        n = 2;
    else if (table == DvbTable::Utf8)
        n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    else if (table == DvbTable::Iso6937 && b >= 0xC1 && b <= 0xCF)
        n = 2;
    return std::min(n, encoded.size() - at);
}

}  // namespace streamgen
