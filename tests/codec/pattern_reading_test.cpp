#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "codec/extended_codec.h"
#include "codec/pattern_reading.h"
#include "tests/codec/test_text.h"

namespace tinkvell::codec {
namespace {

using test::symbols;
using test::utf8;

// Every pattern of 1 to `longest` elements.
std::vector<std::string> allPatterns(std::size_t longest)
{
    std::vector<std::string> patterns;
    for (std::size_t length = 1; length <= longest; ++length) {
        for (std::size_t bits = 0; bits < (std::size_t{1} << length); ++bits) {
            std::string pattern;
            for (std::size_t i = length; i-- > 0;) {
                pattern += ((bits >> i) & 1) != 0 ? '-' : '.';
            }
            patterns.push_back(std::move(pattern));
        }
    }
    return patterns;
}

const CodecOptions kAllOptions[] = {
    {},
    {.extendedCharacters = true},
    {.telegraphCode = true},
    {.extendedCharacters = true, .telegraphCode = true},
};

// The reference: the pattern as a code of its own, through decode().
std::u16string decodedText(std::string_view pattern, const CodecOptions& options)
{
    const std::u16string morse(pattern.begin(), pattern.end());
    const Outcome outcome = decode(morse, symbols(u".", u"-", u"/"), options);
    const auto* done = std::get_if<Done>(&outcome);
    if (done == nullptr || done->result.hadError) {
        return {};
    }
    std::u16string text = done->result.text;
    while (!text.empty() && text.back() == u' ') {
        text.pop_back();
    }
    return text;
}

TEST(PatternReading, ReadsEveryPatternAsDecodeDoes)
{
    // Longer than any character, so that the patterns past the longest are covered too.
    for (const CodecOptions& options : kAllOptions) {
        for (const std::string& pattern : allPatterns(11)) {
            const std::u16string expected = decodedText(pattern, options);
            EXPECT_EQ(characterOfPattern(pattern, options), expected)
                << pattern << " extended " << options.extendedCharacters;
            EXPECT_EQ(textOfPattern(pattern, options),
                      expected.empty() ? std::u16string(ErrorMarker) : expected)
                << pattern;
        }
    }
}

TEST(PatternReading, NamedCases)
{
    struct Case {
        std::string_view pattern;
        CodecOptions options;
        std::u16string_view text;
    };
    const Case cases[] = {
        {".-", {}, u"a"},
        {"-----", {}, u"0"},
        {"...---...", {}, u"(错误)"},
        {"...---...", kReadingOptions, u"<SOS>"},
        {"........", kReadingOptions, u"<HH>"},
        {"-.-", kReadingOptions, u"k"},      // a letter before the signal <K>
        {".-.-.", kReadingOptions, u"+"},    // a mark before the signal <AR>
        {"-.-.-", kReadingOptions, u"<CT>"}, // before its other name <KA>
        {".-.-.-", {}, u"(错误)"},
        {".-.-.-", kReadingOptions, u"."},
        {"..--", kReadingOptions, u"(错误)"},
        {"", kReadingOptions, u"(错误)"},
        {".x", kReadingOptions, u"(错误)"},
        {"...---......", kReadingOptions, u"(错误)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOfPattern(c.pattern, c.options), c.text) << c.pattern;
    }
}

TEST(PatternReading, CutsWrittenTextIntoCharacters)
{
    struct Case {
        std::u16string_view text;
        std::vector<std::u16string_view> characters;
    };
    const Case cases[] = {
        {u"", {}},
        {u"ab", {u"a", u"b"}},
        {u"a(错误)b", {u"a", u"(错误)", u"b"}},
        {u"<SOS> <SK>k", {u"<SOS>", u" ", u"<SK>", u"k"}},
        {u"(错误)(错误)", {u"(错误)", u"(错误)"}},
        // Not written by a reading: one unit at a time.
        {u"<XY>(错", {u"<", u"X", u"Y", u">", u"(", u"错"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::u16string_view> found = charactersOf(c.text);
        EXPECT_EQ(found, c.characters) << utf8(std::u16string(c.text));
        if (!c.text.empty()) {
            EXPECT_EQ(characterLength(c.text), c.characters.front().size());
        }
    }
}

TEST(CodeMatcher, FindsTheFirstCharacterWhoseRenderingIsTheCode)
{
    struct Case {
        SymbolSet symbols;
        CodecOptions options;
        std::u16string_view code;
        std::string_view pattern;
    };
    const Case cases[] = {
        {{}, {}, u"·—", ".-"},
        {{}, {}, u"·—·—·—", ""},
        {{}, kReadingOptions, u"·—·—·—", ".-.-.-"},
        {{}, {}, u"", ""},
        {{}, {}, u"·x", ""},
        // Dot and dash alike: "·—" and "—·" are both "ab"; the first in table order wins.
        {symbols(u"a", u"b", u"/"), {}, u"ab", ".-"},
        {symbols(u"a", u"b", u"/"), {}, u"ba", "-."},
        // A dash of two dots: "xxx" is "a" (x xx), first of "a", "n", "i" + more, "s".
        {symbols(u"x", u"xx", u"/"), {}, u"xxx", ".-"},
    };
    for (const Case& c : cases) {
        const CodeMatcher matcher(c.symbols, c.options);
        EXPECT_EQ(matcher.patternOf(c.code), c.pattern) << utf8(std::u16string(c.code));
        if (!c.options.any()) {
            const MorseEntry* entry = symbolOf(c.code, c.symbols);
            EXPECT_EQ(entry == nullptr ? std::string_view() : entry->pattern, c.pattern);
        }
    }
}

} // namespace
} // namespace tinkvell::codec
