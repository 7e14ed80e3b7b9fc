// The tests' own reading of a DVB text (EN 300 468 Annex A) into UTF-8,
// through glibc's iconv: independent of the generator's encoder. The control
// codes come out as the code points U+E086 (emphasis on), U+E087 (off) and
// U+E08A (line break); a text iconv cannot read gives "<bad text>".
#ifndef UDOVOR_TESTS_EITGEN_DVBSTRING_H
#define UDOVOR_TESTS_EITGEN_DVBSTRING_H

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace dvbstring {

inline bool Convert(const char* from, const uint8_t* p, size_t n, std::string* out)
{
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string buf(4 * n + 16, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(p));
    size_t inLeft = n, outLeft = buf.size();
    char* o = &buf[0];
    bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    buf.resize(buf.size() - outLeft);
    *out += buf;
    return ok;
}

inline std::string ToUtf8(const uint8_t* p, size_t n)
{
    std::string charset = "ISO_6937";
    size_t skip = 0;
    if (n > 0 && p[0] < 0x20) {
        switch (p[0]) {
        case 0x05: charset = "ISO-8859-9"; skip = 1; break;
        case 0x0B: charset = "ISO-8859-15"; skip = 1; break;
        case 0x11: charset = "UCS-2BE"; skip = 1; break;
        case 0x15: charset = "UTF-8"; skip = 1; break;
        case 0x10:
            if (n < 3 || p[1] != 0)
                return "<bad text>";
            charset = "ISO-8859-" + std::to_string(p[2]);
            skip = 3;
            break;
        default: return "<bad text>";
        }
    }
    p += skip;
    n -= skip;
    std::string out;
    if (charset == "UCS-2BE" || charset == "UTF-8")
        return Convert(charset.c_str(), p, n, &out) ? out : "<bad text>";
    // One-byte tables: the control codes between the runs of characters.
    size_t from = 0;
    for (size_t i = 0; i <= n; ++i) {
        if (i < n && (p[i] < 0x80 || p[i] > 0x9F))
            continue;
        if (!Convert(charset.c_str(), p + from, i - from, &out))
            return "<bad text>";
        if (i < n) {
            out += '\xEE';
            out += '\x82';
            out += static_cast<char>(p[i]);  // U+E080 + (byte - 0x80)
        }
        from = i + 1;
    }
    return out;
}

}  // namespace dvbstring

#endif
