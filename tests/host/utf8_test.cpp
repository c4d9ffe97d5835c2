/*
 * Checks the conversion from UTF-16 to UTF-8 against a table of texts that covers encodings of one
 * to four bytes, null and empty input, and broken surrogates, which give an empty text.
 */
#include "utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8FromWide, ConvertsValidTextAndEmptiesBrokenText)
{
    struct Case {
        const char* name;
        const char16_t* wide;
        std::string utf8;
    };
    // Written unit by unit, with a closing 0, because these texts are not valid UTF-16. Here
    // 0xD83D needs a low surrogate after it but is followed by "b".
    const char16_t unpairedHigh[] = {u'a', 0xD83D, u'b', 0};
    const char16_t unpairedLow[] = {u'a', 0xDE00, 0};
    const char16_t highAtEnd[] = {u'x', 0xD83D, 0};
    const Case cases[] = {
        {"none", nullptr, ""},
        {"empty", u"", ""},
        {"ascii switch", u"--seed", "--seed"},
        {"two words with a blank", u"two words", "two words"},
        {"rupee", u"\u20B9 250", "\xE2\x82\xB9 250"},
        {"devanagari", u"\u0916\u093E\u0924\u093E", "\xE0\xA4\x96\xE0\xA4\xBE\xE0\xA4\xA4\xE0\xA4\xBE"},
        {"two-byte", u"\u00E9", "\xC3\xA9"},
        {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"unpaired high surrogate", unpairedHigh, ""},
        {"unpaired low surrogate", unpairedLow, ""},
        {"high surrogate at the end", highAtEnd, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::utf8FromWide(c.wide), c.utf8);
    }
}

}  // namespace
