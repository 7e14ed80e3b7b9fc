// Texts as DVB service information carries them (ETSI EN 300 468 Annex A):
// a leading character table selector, then the text in that table, with the
// table's own control codes for emphasis and line breaks. Written apart from
// any decoder, so that the capture's decoder can be checked against it.
#ifndef UDOVOR_STREAMGEN_DVBTEXT_H
#define UDOVOR_STREAMGEN_DVBTEXT_H

#include <string>

#include "tools/streamgen/bytes.h"

namespace streamgen {

// Code points standing for the control codes of EN 300 468 (the values
// the two-byte table uses for them).
constexpr char32_t kEmphasisOn = 0xE086;
constexpr char32_t kEmphasisOff = 0xE087;
constexpr char32_t kLineBreak = 0xE08A;  // '\n' in a text means the same

enum class DvbTable {
    Iso6937,    // no selector: the default table
    Iso8859_9,  // selector 0x05
    Iso8859_2,  // selector 0x10 0x00 0x02
    Iso8859_15, // selector 0x0B
    Ucs2,       // selector 0x11
    Utf8,       // selector 0x15
};

// Selector bytes and name of a table.
Bytes TableSelector(DvbTable table);
const char* TableName(DvbTable table);

// Code points of a UTF-8 text (a bad sequence becomes U+FFFD), and of an
// ISO-8859-15 text.
std::u32string FromUtf8(const std::string& text);
std::u32string FromLatin9(const std::string& text);
std::string ToUtf8(const std::u32string& text);

// The text's bytes in a table, without the selector. False when the table
// has no code for one of its characters.
bool EncodeInTable(const std::u32string& text, DvbTable table, Bytes* out);

// Selector and text: in `table` when it holds every character, else in
// UTF-8 (as a broadcaster does for a text its usual table cannot carry).
// `used` receives the table chosen.
Bytes EncodeDvbText(const std::u32string& text, DvbTable table, DvbTable* used = nullptr);

// Bytes of one character in a table (the unit a text may be split at).
size_t CharacterSize(const Bytes& encoded, size_t at, DvbTable table);

}  // namespace streamgen

#endif
