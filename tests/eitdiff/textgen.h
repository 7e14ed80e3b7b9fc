// Random DVB texts and sections for the differential tests and fuzz
// target: every text in one table, of characters that table has (as iconv
// knows them), control codes included.
#ifndef UDOVOR_TESTS_EITDIFF_TEXTGEN_H
#define UDOVOR_TESTS_EITDIFF_TEXTGEN_H

#include <cstdint>
#include <functional>
#include <vector>

namespace gen {

using Bytes = std::vector<uint8_t>;
// Random numbers in [0, n).
using Random = std::function<unsigned(unsigned n)>;

// A text of up to maxChars characters with its table bytes. Left out:
// what libdvbv5 reads otherwise by design or by fault: the default table's
// diacritics (it drops them), the 0x11 table (it reads four bytes a
// character), CR and LF (it drops them), and see SurvivesStripping.
Bytes Text(const Random& r, size_t maxChars);

// A whole EIT section (CRC_32 included) of random events and descriptors;
// an SDT section of random services.
Bytes EitSection(const Random& r);
Bytes SdtSection(const Random& r);

}  // namespace gen

#endif
