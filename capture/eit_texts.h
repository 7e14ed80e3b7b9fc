// An event's texts for the guide, from its descriptors: the language
// chosen, the pieces of the extended text joined, everything converted by
// the one text converter.
//
// Choices where the standard leaves room:
//   - language: the short event descriptor of the wanted language (ISO
//     639-2, compared without regard to case), else the first one; the
//     extended event descriptors of the wanted language, else those of the
//     first extended descriptor's language;
//   - the extended descriptors are taken in descriptor_number order (a
//     repeated number counts once), their texts joined before conversion,
//     so that a character or a word cut between two descriptors comes out
//     whole; a table byte that repeats the first one's is not text;
//   - an item without a description continues the item before it;
//   - the summary is the short text, the items as "description: item"
//     joined by "; ", and the extended text, each on a line of its own
//     (the file's writer makes each line break a blank); a short text that
//     the extended text begins with is not repeated.
#ifndef UDOVOR_CAPTURE_EIT_TEXTS_H
#define UDOVOR_CAPTURE_EIT_TEXTS_H

#include <string>

#include "capture/dvb_text.h"
#include "capture/eit.h"

// The themes that content_nibble_level_1 names (EN 300 468 table 28).
const int kContentUndefined = 0;
const int kContentLevels = 16;

struct EventTexts {
    std::string title;     // the short event's name
    std::string summary;   // short text, items and extended text
    int content = kContentUndefined;  // the first content entry's level 1
};

// language: three letters, or empty for the first of each kind.
EventTexts ChooseEventTexts(const EitEvent& e, const std::string& language, DvbText& text);

// The extended text alone, joined and converted (for tests and the
// differential check).
std::string JoinExtendedText(const EitEvent& e, const std::string& language, DvbText& text);

#endif
