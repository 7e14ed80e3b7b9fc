// Messages of the companion programs that quote bytes of a file they
// were given: safe for a terminal.
#ifndef UDOVOR_TOOLS_PRINTABLE_H
#define UDOVOR_TOOLS_PRINTABLE_H

#include <cstdio>
#include <string>

namespace tools {

// A message that quotes a file's bytes, safe for a terminal: valid UTF-8
// stays, control bytes and other bytes become \xHH.
inline std::string Printable(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        bool valid = n > 0 && i + n <= text.size() && !(n == 2 && c < 0xC2);
        for (size_t k = 1; valid && k < n; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid && (n > 1 || (c >= 0x20 && c != 0x7F))) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
        ++i;
    }
    return out;
}

}  // namespace tools

#endif
