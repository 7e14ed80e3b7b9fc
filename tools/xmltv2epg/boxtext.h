// XMLTV's texts (UTF-8, as the XML parser hands them over) in the box's
// character set, ready for one line of the EPG data file: converted with
// iconv's transliteration (what the set has no letter for becomes its
// nearest spelling, or "?"), every control byte (line feed, carriage
// return, tab, ...) turned into a blank, each run of blanks made one, blanks
// at both ends cut, and the whole cut to a number of bytes without
// splitting a character.
#ifndef UDOVOR_XMLTV2EPG_BOXTEXT_H
#define UDOVOR_XMLTV2EPG_BOXTEXT_H

#include <iconv.h>

#include <string>

namespace xmltv2epg {

const char kDefaultCharset[] = "ISO-8859-15";

class BoxText {
public:
    explicit BoxText(const std::string& charset);
    ~BoxText();
    BoxText(const BoxText&) = delete;
    BoxText& operator=(const BoxText&) = delete;

    // Empty when the converter is usable, else why not: an unknown set, or
    // one that does not keep ASCII as single bytes (UTF-16, say), whose
    // bytes could break the file's lines.
    const std::string& problem() const { return problem_; }

    // utf8 converted and cleaned, at most maxBytes long.
    std::string Convert(const char* utf8, size_t maxBytes);

private:
    std::string Raw(const char* utf8, size_t n);

    iconv_t cd_;
    bool utf8Target_ = false;
    std::string problem_;
};

}  // namespace xmltv2epg

#endif
