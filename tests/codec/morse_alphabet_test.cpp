/*
 * Checks the codec's Morse table and lookups against an ITU table typed separately. entries() must
 * hold each of the 36 lowercase letters and digits exactly once, in a fixed order. render() must
 * spell a pattern with the set's dot and dash strings, and patternOf() must match only exact
 * lowercase letters and digits. symbolOf() must return the first entry in table order whose
 * rendering equals a code, and a SymbolSet counts as usable only when all three of its strings are
 * non-empty.
 */
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "codec/morse_codec.h"
#include "tests/codec/test_text.h"

namespace tinkvell::codec {
namespace {

using test::symbols;
using test::utf8;

// International Morse Code, typed independently of the codec's own table.
const std::map<char16_t, std::u16string> kItu = {
    {u'a', u".-"},    {u'b', u"-..."},  {u'c', u"-.-."},  {u'd', u"-.."},   {u'e', u"."},
    {u'f', u"..-."},  {u'g', u"--."},   {u'h', u"...."},  {u'i', u".."},    {u'j', u".---"},
    {u'k', u"-.-"},   {u'l', u".-.."},  {u'm', u"--"},    {u'n', u"-."},    {u'o', u"---"},
    {u'p', u".--."},  {u'q', u"--.-"},  {u'r', u".-."},   {u's', u"..."},   {u't', u"-"},
    {u'u', u"..-"},   {u'v', u"...-"},  {u'w', u".--"},   {u'x', u"-..-"},  {u'y', u"-.--"},
    {u'z', u"--.."},  {u'1', u".----"}, {u'2', u"..---"}, {u'3', u"...--"}, {u'4', u"....-"},
    {u'5', u"....."}, {u'6', u"-...."}, {u'7', u"--..."}, {u'8', u"---.."}, {u'9', u"----."},
    {u'0', u"-----"},
};

TEST(MorseAlphabet, RendersTheItuCodesWithDotAndHyphen)
{
    // With dot "." and dash "-" the renderings use the same characters as kItu, so they compare
    // directly.
    const SymbolSet ascii = symbols(u".", u"-", u"/");
    const auto& entries = MorseAlphabet::entries();
    // The equal size, each symbol being found in kItu, and the seen set reaching kItu's size
    // together prove that every ITU character appears once, with no extras.
    ASSERT_EQ(entries.size(), kItu.size());
    std::set<char16_t> seen;
    for (const MorseEntry& entry : entries) {
        ASSERT_TRUE(kItu.contains(entry.symbol)) << utf8(std::u16string(1, entry.symbol));
        EXPECT_EQ(render(entry, ascii), kItu.at(entry.symbol))
            << "symbol " << utf8(std::u16string(1, entry.symbol));
        seen.insert(entry.symbol);
    }
    // A duplicate symbol would leave seen smaller than kItu even though the earlier size check
    // passed.
    EXPECT_EQ(seen.size(), kItu.size());
}

TEST(MorseAlphabet, OrderIsLettersThenDigits)
{
    std::u16string order;
    for (const MorseEntry& entry : MorseAlphabet::entries()) {
        order += entry.symbol;
    }
    // Table order matters because symbolOf resolves ties by taking the first entry.
    EXPECT_EQ(order, u"abcdefghijklmnopqrstuvwxyz0123456789");
}

TEST(MorseAlphabet, RenderUsesWholeSymbolStrings)
{
    // A default SymbolSet renders dot as "·" and dash as "—", as the expected strings show.
    const SymbolSet defaults;
    EXPECT_EQ(render(*patternOf(U'a'), defaults), u"·—");
    EXPECT_EQ(render(*patternOf(U's'), defaults), u"···");
    // Each element becomes the whole string, trailing space included: b is "-...", so it renders
    // as "DAH " followed by three "dit".
    EXPECT_EQ(render(*patternOf(U'b'), symbols(u"dit", u"DAH ", u"/")), u"DAH ditditdit");
}

TEST(MorseAlphabet, PatternOfIsExactAndCaseSensitive)
{
    for (char32_t c : {U'a', U'z', U'0', U'9'}) {
        ASSERT_NE(patternOf(c), nullptr);
        EXPECT_EQ(patternOf(c)->symbol, static_cast<char16_t>(c));
    }
    // Uppercase, punctuation, whitespace, full-width forms, NUL and a code point beyond the basic
    // plane all give nullptr, so no case folding or mapping takes place.
    for (char32_t c : {U'A', U'Z', U'?', U'中', U'\t', U'\n', U' ', U'０', U'ａ', U'\0', U'😀'}) {
        EXPECT_EQ(patternOf(c), nullptr) << static_cast<std::uint32_t>(c);
    }
}

// Where renderings coincide, the first entry in table order wins.
TEST(MorseAlphabet, SymbolOfPicksFirstInTableOrder)
{
    struct Case {
        SymbolSet set;
        std::u16string code;
        char16_t expected; // 0: no entry
    };
    // With dot and dash both "x", only length counts: "xx" is a before i, and "xxxxx" is 0 because
    // letters have at most four elements. With dash "xx", "xx" is i (..) before t. "..." in ASCII
    // dots fails against a "·" dot, and seven elements match nothing.
    const Case cases[] = {
        {symbols(u"x", u"x", u"/"), u"xx", u'a'},    {symbols(u"x", u"x", u"/"), u"x", u'e'},
        {symbols(u"x", u"x", u"/"), u"xxxxx", u'0'}, {symbols(u"x", u"xx", u"/"), u"xxx", u'a'},
        {symbols(u"x", u"xx", u"/"), u"xx", u'i'},   {symbols(u"·", u"—", u"/"), u"···", u's'},
        {symbols(u"·", u"—", u"/"), u"...", 0},      {symbols(u"·", u"—", u"/"), u"·——————", 0},
        {symbols(u"·", u"—", u"/"), u"", 0},
    };
    for (const Case& c : cases) {
        const MorseEntry* entry = symbolOf(c.code, c.set);
        SCOPED_TRACE("code \"" + utf8(c.code) + "\" with dot \"" + utf8(c.set.dot) + "\" dash \"" +
                     utf8(c.set.dash) + "\"");
        // Zero can mark "no entry" because no table symbol is NUL.
        if (c.expected == 0) {
            EXPECT_EQ(entry, nullptr);
        } else {
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->symbol, c.expected);
        }
    }
}

TEST(MorseAlphabet, SymbolSetIsUsableOnlyWithAllThreeStrings)
{
    EXPECT_TRUE(SymbolSet{}.usable());
    EXPECT_FALSE(symbols(u"", u"—", u"/").usable());
    EXPECT_FALSE(symbols(u"·", u"", u"/").usable());
    EXPECT_FALSE(symbols(u"·", u"—", u"").usable());
    // Only emptiness makes a set unusable, so three equal single spaces are accepted.
    EXPECT_TRUE(symbols(u" ", u" ", u" ").usable());
}

} // namespace
} // namespace tinkvell::codec
