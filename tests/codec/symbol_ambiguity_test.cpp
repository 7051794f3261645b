// Which symbol sets read back: a set called safe gives every random text of
// letters, digits and spaces back through encoding and decoding, and for a
// set called ambiguous a short text that does not come back is found.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codec/extended_alphabet.h"
#include "codec/extended_codec.h"
#include "codec/morse_codec.h"
#include "codec/symbol_ambiguity.h"
#include "codec/telegraph_code.h"
#include "tests/codec/extended_reference.h"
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
                for (char16_t third : kShortCodes) {
                    candidates.push_back(pair + third);
                }
            }
        }
        break;
    }
    for (const std::u16string& text : candidates) {
        if (!roundTrips(text, set)) {
            return text;
        }
    }
    return {};
}

std::u16string randomPlain(std::mt19937& random)
{
    std::u16string text(1 + random() % 14, u' ');
    for (char16_t& c : text) {
        c = random() % 4 == 0 ? u' ' : kTranslatable[random() % kTranslatable.size()];
    }
    return text;
}

std::u16string randomString(std::mt19937& random, std::u16string_view pool, std::size_t maxLength)
{
    std::u16string text(1 + random() % maxLength, u' ');
    for (char16_t& c : text) {
        c = pool[random() % pool.size()];
    }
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
    for (const auto& c : cases) {
        EXPECT_EQ(ambiguityOf(c.set), c.expected) << describe(c.set);
    }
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
        if (ambiguityOf(set) != Ambiguity::None) {
            continue;
        }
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

// With the options on: what the options send, read back with the set as
// the slow reference reads it back with the default symbols.
struct OptionCase final {
    const char* name;
    CodecOptions options;
};
constexpr OptionCase kOptionCases[] = {
    {"extended", {true, false}},
    {"telegraph", {false, true}},
    {"extended+telegraph", {true, true}},
};

bool roundTrips(const std::u16string& plain, const SymbolSet& set, const CodecOptions& options)
{
    const ConversionResult expected = done(reference::decode(
        done(reference::encode(plain, SymbolSet{}, options)).text, SymbolSet{}, options));
    const ConversionResult morse = done(encode(plain, set, options));
    const ConversionResult back = done(decode(morse.text, set, options));
    return !morse.hadError && !back.hadError && back.text == expected.text;
}

// What each setting sends beyond letters and digits: upper case, every
// mark, full-width mark and signal, and Chinese characters of every code.
std::vector<std::u16string> optionItems(const CodecOptions& options)
{
    std::vector<std::u16string> items;
    if (options.extendedCharacters) {
        items.insert(items.end(), {u"A", u"Q", u"，", u"。", u"“", u"’", u"、", u"（"});
        for (const ExtendedEntry& entry : extendedEntries()) {
            items.emplace_back(entry.text);
        }
    }
    if (options.telegraphCode) {
        for (std::int32_t code = 0; code < 10000; ++code) {
            if (const char32_t c = characterOfTelegraphCode(code)) {
                items.push_back(reference::utf16Of(c));
            }
        }
    }
    return items;
}

std::u16string randomOptionText(std::mt19937& random, const std::vector<std::u16string>& items)
{
    std::u16string text;
    const std::size_t parts = 1 + random() % 8;
    for (std::size_t i = 0; i < parts; ++i) {
        switch (random() % 4) {
        case 0:
            text += u' ';
            break;
        case 1:
            text += kTranslatable[random() % kTranslatable.size()];
            break;
        default:
            text += items[random() % items.size()];
            break;
        }
    }
    return text;
}

// Whether the text comes back as with the default symbols; for long texts,
// where the slow reference would take too long.
bool roundTripsLikeDefault(const std::u16string& plain, const SymbolSet& set,
                           const CodecOptions& options)
{
    const ConversionResult expected =
        done(decode(done(encode(plain, SymbolSet{}, options)).text, SymbolSet{}, options));
    const ConversionResult morse = done(encode(plain, set, options));
    const ConversionResult back = done(decode(morse.text, set, options));
    return !morse.hadError && !back.hadError && back.text == expected.text;
}

// A text that does not come back: every item as a word of its own, then
// every item followed by a space, or in its word by one character or by two
// short codes, each also after the letter "e" in its word. Returns the first
// such text that fails.
std::u16string counterexample(const SymbolSet& set, const CodecOptions& options,
                              const std::vector<std::u16string>& items)
{
    std::vector<std::u16string> afters{u"", u" "};
    for (char16_t first : kTranslatable) {
        afters.push_back(std::u16string(1, first));
    }
    for (char16_t first : kShortCodes) {
        for (char16_t second : kShortCodes) {
            afters.push_back(std::u16string{first, second});
        }
    }
    // The marks and signals first, where the separators are cut from, then
    // every item with the Chinese characters.
    const auto firstCharacter =
        std::find_if(items.begin(), items.end(), [](const std::u16string& item) {
            return telegraphCodeOf(item[0]) != kNoTelegraphCode && item.size() == 1 &&
                   item[0] >= 0x3400;
        });
    for (const auto end : {firstCharacter, items.end()}) {
        for (const std::u16string before : {u"", u"e"}) {
            for (const std::u16string& after : afters) {
                std::u16string text;
                for (auto item = items.begin(); item != end; ++item) {
                    text += before + *item + after + u" ";
                }
                if (!text.empty() && !roundTripsLikeDefault(text, set, options)) {
                    return text;
                }
            }
        }
    }
    return {};
}

// Separators cut from the renderings of the longer codes the options send
// (marks, signals, four digits run together), so that many meet only those,
// sometimes with a space and more of a rendering, sometimes with a stray unit.
SymbolSet randomOptionSet(std::mt19937& random)
{
    SymbolSet set = symbols(randomString(random, u"ab", 2), randomString(random, u"ab", 2), u"/");
    auto longCode = [&random] {
        if (random() % 2 == 0) {
            const auto entries = extendedEntries();
            return std::string(entries[random() % entries.size()].pattern);
        }
        // Four digits run together, which meet the digit codes of a
        // Chinese character's word and the codes around them.
        std::string group;
        const std::string digits = std::to_string(10000 + random() % 10000).substr(1);
        for (char digit : digits) {
            group += patternOf(char32_t(digit))->pattern;
        }
        return group;
    };
    const std::u16string code = reference::renderOf(longCode(), set);
    const std::size_t from = random() % code.size();
    std::u16string separator = code.substr(from, 4 + random() % 10);
    switch (random() % 4) {
    case 0:
        separator += u" " + reference::renderOf(longCode(), set).substr(0, random() % 4);
        break;
    case 1:
        separator.insert(random() % separator.size(), 1, random() % 2 == 0 ? u'a' : u'b');
        break;
    default:
        break;
    }
    set.separator = separator;
    return set;
}

TEST(SymbolAmbiguity, ExamplesWithEachOption)
{
    const struct {
        SymbolSet set;
        Ambiguity off;
        Ambiguity extended;
        Ambiguity telegraph;
    } cases[] = {
        {SymbolSet{}, Ambiguity::None, Ambiguity::None, Ambiguity::None},
        {symbols(u"dit", u"dah", u"STOP"), Ambiguity::None, Ambiguity::None, Ambiguity::None},
        {symbols(u"·", u"—", u"— ·"), Ambiguity::SeparatorAcrossSpace,
         Ambiguity::SeparatorAcrossSpace, Ambiguity::SeparatorAcrossSpace},
        // The exclamation mark's own code.
        {symbols(u".", u"-", u"-.-.--"), Ambiguity::None, Ambiguity::SeparatorInsideCode,
         Ambiguity::None},
        // "<SOS>" is this code; a Chinese character's digits are codes of their own.
        {symbols(u".", u"-", u"...---..."), Ambiguity::None, Ambiguity::SeparatorInsideCode,
         Ambiguity::None},
        // The digits 0 and 1 run together, which a Chinese character no longer sends.
        {symbols(u".", u"-", u"-----.----"), Ambiguity::None, Ambiguity::None, Ambiguity::None},
        // The end of a digit, the joining space and "e".
        {symbols(u".", u"-", u"- ."), Ambiguity::SeparatorAcrossSpace,
         Ambiguity::SeparatorAcrossSpace, Ambiguity::SeparatorAcrossSpace},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ambiguityOf(c.set), c.off) << describe(c.set);
        EXPECT_EQ(ambiguityOf(c.set, CodecOptions{}), c.off) << describe(c.set);
        EXPECT_EQ(ambiguityOf(c.set, {true, false}), c.extended) << describe(c.set) << " extended";
        EXPECT_EQ(ambiguityOf(c.set, {false, true}), c.telegraph)
            << describe(c.set) << " telegraph";
        // The telegraph code sends nothing but digits, spaces and separators.
        EXPECT_EQ(ambiguityOf(c.set, {true, true}), c.extended) << describe(c.set) << " both";
    }
}

// Random sets with the options on: a set called safe reads back random
// texts of what the options send; a set the options make ambiguous has a
// text of their items that fails.
TEST(SymbolAmbiguity, SafeSetsRoundTripWithEachOption)
{
    std::mt19937 random(1216);
    for (const OptionCase& c : kOptionCases) {
        const std::vector<std::u16string> items = optionItems(c.options);
        int safe = 0;
        int madeAmbiguous = 0;
        for (int round = 0; round < 400; ++round) {
            const SymbolSet set = randomOptionSet(random);
            const Ambiguity kind = ambiguityOf(set, c.options);
            if (kind == Ambiguity::None) {
                ASSERT_EQ(ambiguityOf(set), Ambiguity::None) << describe(set) << " " << c.name;
                ++safe;
                for (int text = 0; text < 20; ++text) {
                    const std::u16string plain = randomOptionText(random, items);
                    ASSERT_TRUE(roundTrips(plain, set, c.options))
                        << describe(set) << " called safe with " << c.name << ", but \""
                        << utf8(plain) << "\" does not come back";
                }
            } else if (ambiguityOf(set) == Ambiguity::None) {
                ++madeAmbiguous;
                ASSERT_FALSE(counterexample(set, c.options, items).empty())
                    << describe(set) << " called ambiguous with " << c.name << " (kind "
                    << static_cast<int>(kind) << "), but no text of its items fails";
            }
        }
        EXPECT_GT(safe, 15) << c.name;
        // Only the marks and signals add codes that a separator can meet.
        if (c.options.extendedCharacters) {
            EXPECT_GT(madeAmbiguous, 15) << c.name;
        } else {
            EXPECT_EQ(madeAmbiguous, 0) << c.name;
        }
    }
}

} // namespace
} // namespace tinkvell::codec
