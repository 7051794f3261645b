// Which symbol sets read back: a set called safe gives every random text of
// letters, digits and spaces back through encoding and decoding, and for a
// set called ambiguous a short text that does not come back is found.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codec/morse_codec.h"
#include "codec/symbol_ambiguity.h"
#include "tests/codec/test_text.h"

namespace tinkvell::codec {
namespace {

using test::done;
using test::symbols;
using test::utf8;

std::string describe(const SymbolSet& set)
{
    return "dot \"" + utf8(set.dot) + "\" dash \"" + utf8(set.dash) + "\" separator \"" +
           utf8(set.separator) + "\"";
}

// Whether the text comes back from its own Morse text, with the one space
// the decoder adds after a text that does not end in a space.
bool roundTrips(const std::u16string& plain, const SymbolSet& set)
{
    const std::u16string expected = plain.back() == u' ' ? plain : plain + u" ";
    const ConversionResult morse = done(encode(plain, set));
    const ConversionResult back = done(decode(morse.text, set));
    return !morse.hadError && !back.hadError && back.text == expected;
}

constexpr std::u16string_view kTranslatable = u"abcdefghijklmnopqrstuvwxyz0123456789";
// Letters of one and two elements: every short piece sequence starts one of them.
constexpr std::u16string_view kShortCodes = u"etianm";

// A short text that does not come back, searched where each kind of problem
// shows: one character, then a character followed by short codes or a space.
std::u16string counterexample(const SymbolSet& set, Ambiguity kind)
{
    std::vector<std::u16string> candidates;
    switch (kind) {
    case Ambiguity::SpaceInDotOrDash:
        candidates.push_back(set.dot.find(u' ') != std::u16string::npos ? u"e" : u"t");
        break;
    case Ambiguity::DotDashAlike:
        candidates.push_back(u"n"); // dot dash and dash dot: "n" is read as "a"
        break;
    default:
        for (char16_t first : kTranslatable) {
            candidates.push_back(std::u16string(1, first));
            for (char16_t second : kShortCodes) {
                const std::u16string pair{first, second};
                candidates.push_back(pair);
                candidates.push_back(pair + u" ");
                for (char16_t third : kShortCodes)
                    candidates.push_back(pair + third);
            }
        }
        break;
    }
    for (const std::u16string& text : candidates) {
        if (!roundTrips(text, set))
            return text;
    }
    return {};
}

std::u16string randomPlain(std::mt19937& random)
{
    std::u16string text(1 + random() % 14, u' ');
    for (char16_t& c : text)
        c = random() % 4 == 0 ? u' ' : kTranslatable[random() % kTranslatable.size()];
    return text;
}

std::u16string randomString(std::mt19937& random, std::u16string_view pool, std::size_t maxLength)
{
    std::u16string text(1 + random() % maxLength, u' ');
    for (char16_t& c : text)
        c = pool[random() % pool.size()];
    return text;
}

TEST(SymbolAmbiguity, ExamplesOfEachKind)
{
    const struct {
        SymbolSet set;
        Ambiguity expected;
    } cases[] = {
        {SymbolSet{}, Ambiguity::None},
        {symbols(u".", u"-", u"/"), Ambiguity::None},
        {symbols(u"·", u"—", u" / "), Ambiguity::None},
        {symbols(u"·", u"—", u" /"), Ambiguity::None},
        {symbols(u"dit", u"dah", u"STOP"), Ambiguity::None},
        {symbols(u"ab", u"ba", u"#"), Ambiguity::None},
        {symbols(u"0", u"1", u"2"), Ambiguity::None},
        {symbols(u"· ", u"—", u"/"), Ambiguity::SpaceInDotOrDash},
        {symbols(u"·", u" ", u"/"), Ambiguity::SpaceInDotOrDash},
        {symbols(u".", u"..", u"/"), Ambiguity::DotDashAlike},
        {symbols(u"x", u"x", u"/"), Ambiguity::DotDashAlike},
        {symbols(u"ab", u"abab", u"/"), Ambiguity::DotDashAlike},
        {symbols(u"a", u"b", u"ba"), Ambiguity::SeparatorInsideCode},
        {symbols(u"·", u"—", u"———"), Ambiguity::SeparatorInsideCode},
        {symbols(u"·", u"—", u"·"), Ambiguity::SeparatorInsideCode},
        {symbols(u"·", u"—", u"·—·—·—"), Ambiguity::SeparatorInsideCode},
        // "ab" ends "a" and "abab" starts over after it: found inside "ab" + "abab".
        {symbols(u"xab", u"y", u"abab"), Ambiguity::SeparatorInsideCode},
        {symbols(u"·", u"—", u" "), Ambiguity::SeparatorAcrossSpace},
        {symbols(u"·", u"—", u" ·"), Ambiguity::SeparatorAcrossSpace},
        {symbols(u"·", u"—", u"— ·"), Ambiguity::SeparatorAcrossSpace},
        // After "b a" the separator's own start "b" follows: found at the joining space.
        {symbols(u"a", u"b", u"b ab"), Ambiguity::SeparatorAcrossSpace},
        // "xa y" and then the separator "a ya": it starts inside "xa".
        {symbols(u"xa", u"y", u"a ya"), Ambiguity::SeparatorAcrossSpace},
        {symbols(u"", u"—", u" "), Ambiguity::None}, // not usable: nothing to read back
    };
    for (const auto& c : cases)
        EXPECT_EQ(ambiguityOf(c.set), c.expected) << describe(c.set);
}

// The texts of the examples that once came back wrong without a warning.
TEST(SymbolAmbiguity, AmbiguousExamplesLoseTheirText)
{
    const struct {
        SymbolSet set;
        std::u16string plain;
    } cases[] = {
        {symbols(u"a", u"b", u"ba"), u"b"},       {symbols(u".", u"..", u"/"), u"tie"},
        {symbols(u"·", u"—", u" "), u"sos help"}, {symbols(u"·", u"—", u"———"), u"o"},
        {symbols(u"a", u"b", u"b ab"), u"te"},    {symbols(u"xa", u"y", u"a ya"), u"et"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(ambiguityOf(c.set), Ambiguity::None) << describe(c.set);
        EXPECT_FALSE(roundTrips(c.plain, c.set))
            << describe(c.set) << " \"" << utf8(c.plain) << "\"";
    }
}

// Small random sets over few characters hit every kind; the verdict is
// checked both ways.
TEST(SymbolAmbiguity, SafeSetsRoundTripAndAmbiguousSetsHaveACounterexample)
{
    std::mt19937 random(1212);
    int safe = 0;
    int ambiguous = 0;
    for (int round = 0; round < 3000; ++round) {
        const SymbolSet set =
            symbols(randomString(random, u"ab ", 3), randomString(random, u"ab ", 3),
                    randomString(random, u"abc ", 3));
        const Ambiguity kind = ambiguityOf(set);
        if (kind == Ambiguity::None) {
            ++safe;
            for (int text = 0; text < 40; ++text) {
                const std::u16string plain = randomPlain(random);
                ASSERT_TRUE(roundTrips(plain, set)) << describe(set) << " called safe, but \""
                                                    << utf8(plain) << "\" does not come back";
            }
        } else {
            ++ambiguous;
            ASSERT_FALSE(counterexample(set, kind).empty())
                << describe(set) << " called ambiguous (kind " << static_cast<int>(kind)
                << "), but no short text fails";
        }
    }
    EXPECT_GT(safe, 100);
    EXPECT_GT(ambiguous, 100);
}

// Longer strings, surrogate pairs and spaced separators: every set called
// safe round-trips.
TEST(SymbolAmbiguity, LongerSafeSetsRoundTrip)
{
    std::mt19937 random(77);
    const std::u16string pool = u"ab·—/ \xD83D\xDE00";
    int safe = 0;
    for (int round = 0; round < 3000; ++round) {
        const SymbolSet set = symbols(randomString(random, pool, 5), randomString(random, pool, 5),
                                      randomString(random, pool, 6));
        if (ambiguityOf(set) != Ambiguity::None)
            continue;
        ++safe;
        for (int text = 0; text < 20; ++text) {
            const std::u16string plain = randomPlain(random);
            ASSERT_TRUE(roundTrips(plain, set)) << describe(set) << " called safe, but \""
                                                << utf8(plain) << "\" does not come back";
        }
    }
    EXPECT_GT(safe, 100);
}

// Linear in the strings: a million-unit dot is checked without building renderings.
TEST(SymbolAmbiguity, LongStringsAreChecked)
{
    SymbolSet set;
    set.dot.assign(1 << 20, u'·');
    EXPECT_EQ(ambiguityOf(set), Ambiguity::None);
    set.separator = std::u16string(1 << 19, u'·') + u"—";
    EXPECT_EQ(ambiguityOf(set), Ambiguity::SeparatorInsideCode);
    set.separator = std::u16string(1 << 19, u'·') + u" " + std::u16string(1 << 20, u'·');
    EXPECT_EQ(ambiguityOf(set), Ambiguity::SeparatorAcrossSpace);
}

} // namespace
} // namespace tinkvell::codec
