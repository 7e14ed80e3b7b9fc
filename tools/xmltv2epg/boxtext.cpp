#include "tools/xmltv2epg/boxtext.h"

#include <strings.h>

#include <cerrno>
#include <cstring>

namespace xmltv2epg {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The length of the UTF-8 sequence that starts with byte c (1 for a stray
// continuation byte, so that the caller always moves on).
size_t Utf8Length(unsigned char c)
{
    if (c >= 0xF0)
        return 4;
    if (c >= 0xE0)
        return 3;
    if (c >= 0xC0)
        return 2;
    return 1;
}

}  // namespace

BoxText::BoxText(const std::string& charset)
    : cd_(iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8"))
{
    if (cd_ == kNoConverter) {
        problem_ = "unknown character set: " + charset;
        return;
    }
    utf8Target_ = strcasecmp(charset.c_str(), "UTF-8") == 0 || strcasecmp(charset.c_str(), "UTF8") == 0;
    const char probe[] = "Az 09\n\t";
    if (Raw(probe, sizeof probe - 1) != probe)
        problem_ = "character set " + charset + " does not keep ASCII as single bytes";
}

BoxText::~BoxText()
{
    if (cd_ != kNoConverter)
        iconv_close(cd_);
}

std::string BoxText::Raw(const char* utf8, size_t n)
{
    std::string out;
    if (cd_ == kNoConverter)
        return out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(utf8);
    size_t inLeft = n;
    char buf[4096];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<size_t>(o - buf));
        if (r != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // Nothing to transliterate it with (or a sequence cut off): one
        // question mark for the character, and on after it.
        out += '?';
        size_t skip = Utf8Length(static_cast<unsigned char>(*in));
        if (skip > inLeft)
            skip = inLeft;
        in += skip;
        inLeft -= skip;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd_, nullptr, nullptr, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    return out;
}

std::string BoxText::Convert(const char* utf8, size_t maxBytes)
{
    if (!utf8 || !*utf8)
        return std::string();
    std::string s = Raw(utf8, strlen(utf8));
    // Control bytes would break the line or the listing's columns.
    for (char& c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = ' ';
    }
    // White space inside a text is one blank (a line break with its
    // indent included).
    size_t kept = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != ' ' || kept == 0 || s[kept - 1] != ' ')
            s[kept++] = s[i];
    s.resize(kept);
    size_t begin = s.find_first_not_of(' ');
    if (begin == std::string::npos)
        return std::string();
    size_t end = s.find_last_not_of(' ') + 1;
    if (end - begin > maxBytes) {
        end = begin + maxBytes;
        // Never half a character of a UTF-8 target.
        if (utf8Target_)
            while (end > begin && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
                --end;
        while (end > begin && s[end - 1] == ' ')
            --end;
    }
    return s.substr(begin, end - begin);
}

}  // namespace xmltv2epg
