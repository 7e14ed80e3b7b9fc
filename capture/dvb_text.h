// The one place where a text of the broadcast's service information
// becomes text of the box (ETSI EN 300 468 annex A).
//
// What broadcasters do with their texts, and what happens then:
//   - the first byte names the character table (0x01-0x0B ISO/IEC 8859-5
//     to -15, 0x10 0x00 NN ISO/IEC 8859-NN, 0x11 two-byte BMP, 0x12 KS X
//     1001, 0x13 GB 2312, 0x14 Big5 subset of the BMP, 0x15 UTF-8); a text
//     that names none is in the default table, the Latin alphabet of
//     ISO/IEC 6937 with the euro sign at 0xA4, where a non-spacing diacritic
//     comes before its letter. Providers that send texts of another table
//     without naming it are served by a default of the user's choosing;
//   - reserved or unknown table bytes: the rest is read as the default;
//   - 0x86/0x87 (emphasis on/off) are dropped; 0x8A, and a bare LF or CR
//     that some send instead, become a line break ('\n'); every other
//     control code is dropped, and so is a byte that is no character of its
//     table (a diacritic without a letter it goes on leaves the letter);
//   - a character the box's set lacks is transliterated (glibc's iconv,
//     with the C.UTF-8 locale's rules for accented Latin letters where
//     that locale exists), else '?'.
// The tables themselves are iconv's: nothing here maps characters by hand
// but the euro sign.
#ifndef UDOVOR_CAPTURE_DVB_TEXT_H
#define UDOVOR_CAPTURE_DVB_TEXT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The box's character set unless the settings name another.
const char kDefaultBoxCharset[] = "ISO-8859-15";
// The table of texts that name none.
const char kDvbDefaultTable[] = "ISO_6937";

class DvbText {
public:
    // target: the box's character set; fallback: the table of texts that
    // name none (empty: kDvbDefaultTable). Names as iconv knows them.
    explicit DvbText(const std::string& target = kDefaultBoxCharset, const std::string& fallback = "");
    ~DvbText();
    DvbText(const DvbText&) = delete;
    DvbText& operator=(const DvbText&) = delete;

    // Whether iconv knows both sets, and the target is one the file can
    // hold (ASCII in its own bytes).
    bool ok() const;

    // Appends the text (table byte first, as broadcast), converted.
    void Append(const uint8_t* text, size_t size, std::string* out);
    void Append(const std::string& text, std::string* out)
    {
        Append(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
    }
    std::string Convert(const std::string& text)
    {
        std::string out;
        Append(text, &out);
        return out;
    }

    // The table bytes at the start of a text: how many (0 to 3).
    static size_t SelectorSize(const uint8_t* text, size_t size);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

#endif
