// The conversion of DVB texts into the box's character set, and the choice
// and joining of an event's texts.
#include <gtest/gtest.h>
#include <locale.h>

#include "capture/dvb_text.h"
#include "capture/eit_texts.h"
#include "tests/eit/si_builder.h"

using si::Bytes;

namespace {

// Thin wrapper, so every case goes through Convert on the one converter shared by the table.
std::string Conv(DvbText& t, const std::string& raw)
{
    return t.Convert(raw);
}

TEST(DvbText, TablesControlCodesAndTheDefault)
{
    DvbText latin9;  // ISO-8859-15, default table ISO/IEC 6937
    ASSERT_TRUE(latin9.ok());
    struct Case {
        const char* what;
        std::string raw;
        std::string want;
    };
    // Each case pairs raw broadcast bytes with what Convert must return in ISO-8859-15, and its
    // label names the rule being tested: which leading byte picks a table, what the default table
    // does, and which control codes are dropped or become line breaks.
    const Case cases[] = {
        {"ASCII in the default table", "News at 9", "News at 9"},
        {"6937 diacritic before its letter", "Caf\xC2" "e", "Caf\xE9"},
        {"6937 cedilla and umlaut", "Gar\xCB" "con \xC8" "u", "Gar\xE7on \xFC"},
        {"6937 diacritic on no letter of its kind", "x\xC2" "1y", "x1y"},
        {"6937 diacritic at the very end", "ab\xC2", "ab"},
        {"euro sign of the later editions", "5 \xA4", "5 \xA4"},
        {"0x05: ISO/IEC 8859-9", "\x05" "\xE7" "ok", "\xE7ok"},
        {"0x0B: ISO/IEC 8859-15 euro", "\x0B" "\xA4", "\xA4"},
        {"0x10 0x00 0x0F: ISO/IEC 8859-15", std::string("\x10\x00\x0F\xBD", 4), "\xBD"},
        {"0x10 with a part out of range: the default", std::string("\x10\x00\x0C" "ab", 5), "ab"},
        {"0x11: two-byte BMP with its line break",
         std::string("\x11\x00\x41\xE0\x8A\x00\xE9\xE0\x86\x00\x42", 11), "A\n\xE9" "B"},
        {"0x15: UTF-8", "\x15" "caf\xC3\xA9", "caf\xE9"},
        {"0x15: UTF-8 broken byte passed over", "\x15" "a\xFF" "b", "ab"},
        {"emphasis dropped", "\x86" "Big\x87 news", "Big news"},
        {"0x8A line break", "one\x8A" "two", "one\ntwo"},
        {"CR LF and bare LF", "a\r\nb\nc", "a\nb\nc"},
        {"other control codes dropped", "a\x9F" "b\x7F" "c\x1B" "d", "abcd"},
        {"reserved table byte: the rest in the default", "\x0C" "abc", "abc"},
        {"table byte alone", "\x15", ""},
        {"Cyrillic transliterated", "\x01" "\xB6", "ZH"},
    };
    // Streaming c.what names the failing case, since all cases run in one test.
    for (const Case& c : cases)
        EXPECT_EQ(Conv(latin9, c.raw), c.want) << c.what;
}

TEST(DvbText, OtherTargetsAndDefaults)
{
    DvbText utf8("UTF-8");
    ASSERT_TRUE(utf8.ok());
    // With a UTF-8 target, the same default-table text comes out as multi-byte characters, and the
    // two bytes after 0x11 form one code point, encoded here in three bytes.
    EXPECT_EQ(utf8.Convert("Caf\xC2" "e \xA4"), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(utf8.Convert(std::string("\x11\x4E\x2D", 3)), "\xE4\xB8\xAD");

    // A provider that sends Latin-1 without naming it.
    DvbText latin1Default("ISO-8859-15", "ISO-8859-1");
    // The second argument replaces the table used for texts without a leading table byte; a text
    // that starts with a table byte still uses that table.
    ASSERT_TRUE(latin1Default.ok());
    EXPECT_EQ(latin1Default.Convert("caf\xE9"), "caf\xE9");
    EXPECT_EQ(latin1Default.Convert("\x15" "caf\xC3\xA9"), "caf\xE9");  // a named table still wins

    // ok() is false when either character set is unknown, and also for a target that does not keep
    // ASCII in single bytes.
    EXPECT_FALSE(DvbText("NO-SUCH-SET").ok());
    EXPECT_FALSE(DvbText("ISO-8859-15", "NO-SUCH-SET").ok());
    EXPECT_FALSE(DvbText("UTF-16").ok());  // the file needs ASCII in its own bytes
}

TEST(DvbText, AccentedLettersTheTargetLacks)
{
    // The locale is opened only to see whether it exists and is freed at once; without it the test
    // is skipped rather than failed.
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l)
        GTEST_SKIP() << "no C.UTF-8 locale here";
    freelocale(l);
    DvbText latin9;
    // Letters and quotes that ISO-8859-15 lacks become ASCII look-alikes, and a character with no
    // look-alike becomes '?'.
    EXPECT_EQ(latin9.Convert("\x15" "\xC4\x8D\xC5\x82\xE2\x80\x9Cx\xE2\x80\x9D \xE4\xB8\xAD"), "cl\"x\" ?");
}

// Wraps the descriptors in one event of one EIT section, decodes that section with the real
// decoder and returns the event; if decoding yields no event, at(0) throws.
EitEvent EventOf(const Bytes& descriptors)
{
    si::Event e;
    e.start = 1765497600;
    e.descriptors = descriptors;
    EitSection s;
    const Bytes b = si::Eit(si::EitHeader(), {e});
    EXPECT_EQ(DecodeEitSection(b.data(), b.size(), &s), SiCheck::kOk);
    return s.events.at(0);
}

TEST(EventTexts, LanguageChoice)
{
    Bytes d;
    si::Append(d, si::ShortEvent("eng", si::Str("Title"), si::Str("Short")));
    si::Append(d, si::ShortEvent("ita", si::Str("Titolo"), si::Str("Breve")));
    si::Append(d, si::ExtendedEvent(0, 0, "deu", {}, si::Str("Lang")));
    si::Append(d, si::ExtendedEvent(0, 0, "ita", {}, si::Str("Lungo")));
    const EitEvent e = EventOf(d);
    DvbText text;
    struct Case {
        const char* language;
        const char* title;
        const char* summary;
    };
    // Language matching ignores case. The summary is the short text, a newline, then the extended
    // text. When the asked language has no extended descriptor, the first extended descriptor's
    // language is used (deu here); an unknown or empty language falls back in the same way for the
    // title.
    const Case cases[] = {
        {"ita", "Titolo", "Breve\nLungo"},
        {"ITA", "Titolo", "Breve\nLungo"},
        {"eng", "Title", "Short\nLang"},  // no English extended text: the first one's language
        {"fra", "Title", "Short\nLang"},
        {"", "Title", "Short\nLang"},
    };
    for (const Case& c : cases) {
        const EventTexts t = ChooseEventTexts(e, c.language, text);
        EXPECT_EQ(t.title, c.title) << c.language;
        EXPECT_EQ(t.summary, c.summary) << c.language;
    }
}

TEST(EventTexts, ExtendedTextRunsOnAcrossDescriptors)
{
    Bytes d;
    // Sent out of order; the word and a two-byte character cut between them.
    si::Append(d, si::ExtendedEvent(2, 2, "ita", {}, Bytes{0x11, 0x00}));
    si::Append(d, si::ExtendedEvent(1, 2, "ita", {}, Bytes{0x11, 0x00, 'l', 0x00, 'o', 0x00, '!'}));
    si::Append(d, si::ExtendedEvent(0, 2, "ita", {}, Bytes{0x11, 0x00, 'H', 0x00, 'e', 0x00, 'l'}));
    si::Append(d, si::ExtendedEvent(3, 3, "ita", {}, Bytes{0xE9}));
    // A repeated descriptor counts once.
    si::Append(d, si::ExtendedEvent(0, 2, "ita", {}, Bytes{0x11, 0x00, 'H', 0x00, 'e', 0x00, 'l'}));
    // The second copy of descriptor 0 is dropped, so "Hel" appears only once in the result.
    const EitEvent e = EventOf(d);
    DvbText text("UTF-8");
    // 0x00 0xE9 split: the lone byte 0xE9 of descriptor 3 has no table byte,
    // so it runs on from the BMP text before it.
    EXPECT_EQ(JoinExtendedText(e, "ita", text), "Hello!\xC3\xA9");
}

TEST(EventTexts, ItemsSummaryAndTheme)
{
    Bytes d;
    si::Append(d, si::ShortEvent("ita", si::Str("Film"), si::Str("Un giallo.")));
    // Items become "description: item" pairs joined by "; " on a line before the text. The item
    // with an empty description runs on from the one before it, so "M. Ros" and "si" join into one
    // item.
    si::Append(d, si::ExtendedEvent(0, 1, "ita", {{si::Str("Regia"), si::Str("M. Ros")}}, si::Str("Un giallo. A ")));
    si::Append(d, si::ExtendedEvent(1, 1, "ita", {{Bytes{}, si::Str("si")}, {si::Str("Anno"), si::Str("1999")}},
                                    si::Str("Roma.")));
    si::Append(d, si::Content({0x10}));
    si::Append(d, si::Content({0x40}));
    const EventTexts t = ChooseEventTexts(EventOf(d), "ita", *std::make_unique<DvbText>());
    EXPECT_EQ(t.title, "Film");
    // The short text is where the extended text begins: said once.
    EXPECT_EQ(t.summary, "Regia: M. Rossi; Anno: 1999\nUn giallo. A Roma.");
    EXPECT_EQ(t.content, 1);

    // With no descriptors, title and summary are empty and content is kContentUndefined; each
    // temporary DvbText lives until the end of its full expression.
    const EventTexts none = ChooseEventTexts(EventOf({}), "ita", *std::make_unique<DvbText>());
    EXPECT_EQ(none.title, "");
    EXPECT_EQ(none.summary, "");
    EXPECT_EQ(none.content, kContentUndefined);
}

}  // namespace
