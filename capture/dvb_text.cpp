/*
 * Converts texts from the broadcast's service information into the box's character set. Append
 * reads the table selector and finds or opens a SourceTable for that charset through iconv. It
 * then runs either Single, which maps each byte through a 256-entry table probed once, or Stream,
 * which converts the whole run with iconv. Both hand every code point to Put, which folds line
 * breaks, drops controls and caches the encoded form of each code point it has seen. Encode writes
 * UTF-8 by hand for a UTF-8 target and otherwise uses iconv with transliteration, retrying under
 * C.UTF-8. Tables stay for the object's life, including those iconv could not open.
 */
#include "capture/dvb_text.h"

#include <iconv.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// The value iconv_open returns on failure; a table that holds it is one iconv does not know.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);
// Marks a byte or a diacritic pair that has no character in its table; Single drops it.
const uint32_t kNoChar = 0xFFFFFFFFu;
// A non-spacing diacritic of the default table: it waits for its letter.
const uint32_t kDiacritic = 0xFFFFFFFEu;

// Table bytes (EN 300 468 table A.3).
const uint8_t kTable8859First = 0x01;   // 0x01 ISO/IEC 8859-5 ...
const uint8_t kTable8859Last = 0x0B;    // ... 0x0B ISO/IEC 8859-15
const int kTable8859Base = 4;           // byte + 4 = the part
const uint8_t kTable8859Reserved = 0x08;
const uint8_t kTable8859Named = 0x10;   // then 0x00 and the part
const uint8_t kTableBmp = 0x11;
const uint8_t kTableKsx1001 = 0x12;
const uint8_t kTableGb2312 = 0x13;
const uint8_t kTableBig5 = 0x14;
const uint8_t kTableUtf8 = 0x15;
const uint8_t kTableEncodingId = 0x1F;  // then encoding_type_id
const uint8_t kFirstTextByte = 0x20;

// Control codes, in the one-byte tables and as BMP characters: emphasis
// on and off (0x86, 0x87) are dropped with every other one but the line
// break.
const uint32_t kLineBreak = 0x8A;
const uint32_t kBmpControls = 0xE080;  // 0xE080-0xE09F mirror 0x80-0x9F
const uint8_t kEuroByte = 0xA4;
const uint32_t kEuro = 0x20AC;

bool IsLineBreak(uint32_t cp)
{
    // The last case is 0x8A in the BMP's control range: 0xE080 + (0x8A & 0x1F) = 0xE08A.
    return cp == '\n' || cp == '\r' || cp == kLineBreak || cp == kBmpControls + (kLineBreak & 0x1F);
}

bool IsControl(uint32_t cp)
{
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || (cp >= kBmpControls && cp <= kBmpControls + 0x1F);
}

// One conversion of in into code points; false on anything but success.
bool ToCodePoints(iconv_t cd, const char* in, size_t n, std::vector<wchar_t>* out)
{
    // One wide character per input byte, plus four spare; whatever the conversion leaves unused is
    // cut off after it.
    out->assign(n + 4, 0);
    char* src = const_cast<char*>(in);
    char* dst = reinterpret_cast<char*>(out->data());
    size_t left = n, room = out->size() * sizeof(wchar_t);
    // Resets the shift state, so what one call leaves pending cannot affect the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A byte that waits for more ends in EINVAL, which Table reads from errno after this returns.
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0)
        return false;
    // room is the unused bytes; dividing it by sizeof(wchar_t) gives the unused entries to drop.
    out->resize(out->size() - room / sizeof(wchar_t));
    return true;
}

}  // namespace

// A source table: either one byte a character (a map built through iconv
// once), or a stream that iconv converts as a whole.
struct SourceTable {
    std::string charset;
    iconv_t cd = kNoIconv;
    bool single = true;
    bool combining = false;      // ISO/IEC 6937: diacritics before letters
    bool asciiSame = true;       // 0x20-0x7E are ASCII
    size_t unit = 1;             // bytes passed over after an invalid one
    uint32_t map[256];
    std::unique_ptr<uint32_t[]> pairs[16];  // diacritic 0xC0 + i, then the letter

    // Builds one diacritic's row on first use by converting every two-byte pair, so a text pays
    // only for the diacritics it holds. A pair that iconv turns into anything but one character
    // gives kNoChar.
    uint32_t Pair(uint8_t diacritic, uint8_t letter)
    {
        std::unique_ptr<uint32_t[]>& row = pairs[diacritic & 0x0F];
        if (!row) {
            row.reset(new uint32_t[256]);
            std::vector<wchar_t> cp;
            for (int b = 0; b < 256; ++b) {
                const char two[2] = {static_cast<char>(diacritic), static_cast<char>(b)};
                row[b] = ToCodePoints(cd, two, 2, &cp) && cp.size() == 1 ? static_cast<uint32_t>(cp[0]) : kNoChar;
            }
        }
        return row[letter];
    }
};

struct DvbText::Impl {
    std::string target;
    iconv_t out = kNoIconv;
    locale_t utf8Locale = static_cast<locale_t>(0);
    bool targetOk = false;
    bool targetUtf8 = false;
    std::string fallback;
    std::vector<std::unique_ptr<SourceTable>> tables;
    std::string latin[256];  // encoded code points below 0x100
    bool latinDone[256] = {};
    // Encoded forms of code points from 0x100 up, filled on first use.
    std::unordered_map<uint32_t, std::string> wide;
    std::vector<wchar_t> buffer;
    // Set after a CR so that an LF right after it adds no second line break.
    bool afterCr = false;

    SourceTable* Table(const std::string& charset);
    std::string Encode(uint32_t cp);
    void Put(uint32_t cp, std::string* out);
    void Stream(SourceTable& t, const uint8_t* p, size_t n, std::string* out);
    void Single(SourceTable& t, const uint8_t* p, size_t n, std::string* out);
};

SourceTable* DvbText::Impl::Table(const std::string& charset)
{
    // A charset seen before comes from the list, or null if iconv could not open it; the failed
    // entry stays, so it is never retried.
    for (auto& t : tables)
        if (t->charset == charset)
            return t->cd == kNoIconv ? nullptr : t.get();
    tables.emplace_back(new SourceTable);
    SourceTable& t = *tables.back();
    t.charset = charset;
    t.cd = iconv_open("WCHAR_T", charset.c_str());
    if (t.cd == kNoIconv)
        return nullptr;
    // A name containing 6937 marks the default table, whose bytes 0xC1-0xCF are then diacritics.
    t.combining = charset.find("6937") != std::string::npos;
    if (charset == "UCS-2BE")
        t.unit = 2;
    std::vector<wchar_t> cp;
    // Probes each byte alone. One character fills map; a byte that waits for more is either a
    // diacritic or a sign that the table has several bytes a character; any other byte stays
    // kNoChar.
    for (int b = 0; b < 256; ++b) {
        const char one = static_cast<char>(b);
        t.map[b] = kNoChar;
        if (ToCodePoints(t.cd, &one, 1, &cp) && cp.size() == 1) {
            t.map[b] = static_cast<uint32_t>(cp[0]);
        } else if (errno == EINVAL) {
            // Waits for more bytes: a diacritic of the default table, or a
            // table of several bytes a character.
            if (t.combining && b >= 0xC1 && b <= 0xCF)
                t.map[b] = kDiacritic;
            else if (b >= 0x20)
                t.single = false;
        }
        // Single copies runs of 0x20-0x7E straight only when each of these bytes maps to itself.
        if (b >= kFirstTextByte && b < 0x7F && t.map[b] != static_cast<uint32_t>(b))
            t.asciiSame = false;
    }
    // These two always go through Stream, whatever the probe found.
    if (charset == "UCS-2BE" || charset == "UTF-8")
        t.single = false;
    // Later editions of EN 300 468 put the euro sign into the default table.
    if (t.combining && t.map[kEuroByte] == kNoChar)
        t.map[kEuroByte] = kEuro;
    return &t;
}

std::string DvbText::Impl::Encode(uint32_t cp)
{
    // UTF-8 is built by hand: U+00E9 gives 0xC3 then 0x80 | 0x29 = 0xA9. Put sends only code
    // points from 0x80 up here.
    if (targetUtf8) {
        std::string s;
        if (cp < 0x800) {
            s += static_cast<char>(0xC0 | cp >> 6);
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | cp >> 12);
            s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | cp >> 18);
            s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        }
        s += static_cast<char>(0x80 | (cp & 0x3F));
        return s;
    }
    // Converts one wide character through the target descriptor, which was opened with //TRANSLIT;
    // a failure gives '?'.
    auto convert = [this](uint32_t c) {
        wchar_t w = static_cast<wchar_t>(c);
        char buf[32];
        char* src = reinterpret_cast<char*>(&w);
        char* dst = buf;
        size_t left = sizeof w, room = sizeof buf;
        iconv(out, nullptr, nullptr, nullptr, nullptr);
        if (iconv(out, &src, &left, &dst, &room) == static_cast<size_t>(-1))
            return std::string("?");
        return std::string(buf, static_cast<size_t>(dst - buf));
    };
    std::string s = convert(cp);
    if (s == "?" && utf8Locale) {
        // The C locale transliterates few letters; C.UTF-8 knows the
        // accented ones (an s with a caron is an s).
        locale_t old = uselocale(utf8Locale);
        s = convert(cp);
        uselocale(old);
    }
    return s;
}

void DvbText::Impl::Put(uint32_t cp, std::string* out)
{
    // CR LF counts as one break. For "\r\n", the CR adds '\n' and sets afterCr, and the LF then
    // adds nothing; a lone CR, LF, 0x8A or its BMP form each add one.
    if (IsLineBreak(cp)) {
        const bool lf = cp == '\n';
        if (!(lf && afterCr))
            *out += '\n';
        afterCr = cp == '\r';
        return;
    }
    afterCr = false;
    if (IsControl(cp))
        return;  // emphasis on and off included
    // Below 0x80 the byte goes out as is, without Encode.
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x100) {
        // Code points up to 0xFF are cached in a flat array and the rest in the hash map, so each
        // is encoded once per object.
        if (!latinDone[cp]) {
            latin[cp] = Encode(cp);
            latinDone[cp] = true;
        }
        *out += latin[cp];
    } else {
        auto it = wide.find(cp);
        if (it == wide.end())
            it = wide.emplace(cp, Encode(cp)).first;
        *out += it->second;
    }
}

void DvbText::Impl::Single(SourceTable& t, const uint8_t* p, size_t n, std::string* out)
{
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = p[i];
        if (t.asciiSame && b >= kFirstTextByte && b < 0x7F) {
            // A run of ASCII, taken whole.
            size_t end = i + 1;
            while (end < n && p[end] >= kFirstTextByte && p[end] < 0x7F)
                ++end;
            // Cleared as Put would clear it for each of these characters.
            afterCr = false;
            out->append(reinterpret_cast<const char*>(p + i), end - i);
            i = end - 1;
            continue;
        }
        // 0x80-0x9F go to Put as controls even when the table maps them to something else, so 0x8A
        // becomes a line break.
        if (b >= 0x80 && b <= 0x9F) {  // control codes, whatever the table
            Put(b, out);
            continue;
        }
        uint32_t cp = t.map[b];
        if (cp == kDiacritic) {
            // A diacritic as the last byte has no letter and is dropped.
            if (i + 1 == n)
                break;
            const uint8_t letter = p[++i];
            cp = t.Pair(b, letter);
            if (cp == kNoChar) {
                // No letter of its kind: the letter without it.
                --i;
                // With i stepped back, the loop's ++i takes the letter alone on the next pass.
                continue;
            }
        }
        if (cp != kNoChar)
            Put(cp, out);
    }
}

// Converts in rounds: each round's output goes through Put before its error is handled.
void DvbText::Impl::Stream(SourceTable& t, const uint8_t* p, size_t n, std::string* out)
{
    char* src = reinterpret_cast<char*>(const_cast<uint8_t*>(p));
    size_t left = n;
    iconv(t.cd, nullptr, nullptr, nullptr, nullptr);
    while (left > 0) {
        // Sized as in ToCodePoints; after an E2BIG round the loop simply runs again on what is
        // left.
        buffer.resize(left + 4);
        char* dst = reinterpret_cast<char*>(buffer.data());
        size_t room = buffer.size() * sizeof(wchar_t);
        const size_t r = iconv(t.cd, &src, &left, &dst, &room);
        const size_t got = (buffer.size() * sizeof(wchar_t) - room) / sizeof(wchar_t);
        for (size_t i = 0; i < got; ++i)
            Put(static_cast<uint32_t>(buffer[i]), out);
        if (r != static_cast<size_t>(-1))
            break;
        // An invalid sequence is passed over by one unit (two bytes for UCS-2BE) and the state is
        // reset, so only that unit is lost.
        if (errno == EILSEQ) {
            const size_t skip = left < t.unit ? left : t.unit;
            src += skip;
            left -= skip;
            iconv(t.cd, nullptr, nullptr, nullptr, nullptr);
        } else if (errno != E2BIG) {
            break;  // a character cut off at the end
        }
    }
}

DvbText::DvbText(const std::string& target, const std::string& fallback) : impl_(new Impl)
{
    Impl& d = *impl_;
    // An empty name falls back to the box default, or to the DVB default table.
    d.target = target.empty() ? kDefaultBoxCharset : target;
    d.fallback = fallback.empty() ? kDvbDefaultTable : fallback;
    d.out = iconv_open((d.target + "//TRANSLIT").c_str(), "WCHAR_T");
    d.utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (d.out != kNoIconv) {
        // The target is usable only when 'A', space and LF encode to themselves, since Put writes
        // ASCII directly.
        const std::string letters = d.Encode('A') + d.Encode(' ') + d.Encode('\n');
        d.targetOk = letters == "A \n";
        std::string upper = d.target;
        for (char& c : upper)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        // Upper-cased by hand so that the check does not depend on the locale; a UTF-8 target then
        // skips iconv in Encode.
        d.targetUtf8 = upper == "UTF-8" || upper == "UTF8";
    }
}

DvbText::~DvbText()
{
    if (impl_->out != kNoIconv)
        iconv_close(impl_->out);
    for (auto& t : impl_->tables)
        if (t->cd != kNoIconv)
            iconv_close(t->cd);
    if (impl_->utf8Locale)
        freelocale(impl_->utf8Locale);
}

bool DvbText::ok() const
{
    // Also opens the fallback table, keeping it (or its failure) for later Appends.
    return impl_->targetOk && impl_->Table(impl_->fallback) != nullptr;
}

size_t DvbText::SelectorSize(const uint8_t* text, size_t size)
{
    // A first byte from 0x20 up is text. Otherwise 0x10 0x00 NN gives 3, 0x1F with its id gives 2,
    // and any other selector gives 1; a text shorter than its selector gives its own size.
    if (size == 0 || text[0] >= kFirstTextByte)
        return 0;
    if (text[0] == kTable8859Named)
        return size < 3 ? size : 3;
    if (text[0] == kTableEncodingId)
        return size < 2 ? size : 2;
    return 1;
}

void DvbText::Append(const uint8_t* text, size_t size, std::string* out)
{
    Impl& d = *impl_;
    if (!text || size == 0 || !d.targetOk)
        return;
    const size_t skip = SelectorSize(text, size);
    std::string charset = d.fallback;
    const uint8_t first = text[0];
    // For example, byte 0x05 names ISO-8859-9 (5 + 4), while 0x08 is reserved and keeps the
    // fallback.
    if (first >= kTable8859First && first <= kTable8859Last && first != kTable8859Reserved) {
        charset = "ISO-8859-" + std::to_string(first + kTable8859Base);
    } else if (first == kTable8859Named && skip == 3 && text[1] == 0x00 && text[2] >= 1 && text[2] <= 15 &&
               text[2] != 12) {
        // Only 0x10 0x00 NN with NN from 1 to 15 and not 12 names a part here; anything else, and
        // 0x1F, keeps the fallback.
        charset = "ISO-8859-" + std::to_string(text[2]);
    } else if (first == kTableBmp || first == kTableBig5) {
        // Big5 texts are read as UCS-2BE, the same as the BMP table.
        charset = "UCS-2BE";
    } else if (first == kTableKsx1001) {
        charset = "EUC-KR";
    } else if (first == kTableGb2312) {
        charset = "GB2312";
    } else if (first == kTableUtf8) {
        charset = "UTF-8";
    }
    // Each text starts fresh, so a CR at the end of one cannot swallow an LF at the start of the
    // next.
    d.afterCr = false;
    SourceTable* t = d.Table(charset);
    // An unknown charset falls back to the default table; if that fails too, nothing is appended.
    if (!t)
        t = d.Table(kDvbDefaultTable);
    if (!t)
        return;
    // The selector bytes are never converted: single tables go byte by byte, and the others
    // through iconv as one stream.
    if (t->single)
        d.Single(*t, text + skip, size - skip, out);
    else
        d.Stream(*t, text + skip, size - skip, out);
}
