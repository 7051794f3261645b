// Results that would be longer than the limit are refused with TooLarge,
// before they are built; results up to the limit are exactly those of the
// literal reference, also with symbol strings far longer than a code.

#include <random>

#include <gtest/gtest.h>

#include "codec/extended_codec.h"
#include "codec/morse_codec.h"
#include "tests/codec/extended_reference.h"
#include "tests/codec/reference_codec.h"
#include "tests/codec/test_text.h"

namespace tinkvell::codec {
namespace {

using test::symbols;
using test::utf8;

// A set with strings of 65 to 200 units, beyond the encoder's short pieces.
SymbolSet longSet(std::mt19937& random)
{
    auto run = [&random](char16_t unit) { return std::u16string(65 + random() % 136, unit); };
    return symbols(run(u'·'), run(u'—'), random() % 2 == 0 ? u"/" : run(u'/'));
}

std::u16string randomPlain(std::mt19937& random, std::size_t maxLength)
{
    static constexpr std::u16string_view kPool = u"abcdefghijklmnopqrstuvwxyz0123456789  A?中";
    std::u16string text(1 + random() % maxLength, u' ');
    for (char16_t& c : text) {
        c = kPool[random() % kPool.size()];
    }
    return text;
}

using Conversion = Outcome (*)(TextView, const SymbolSet&, std::size_t);
using Reference = Outcome (*)(std::u16string, const SymbolSet&);

// The conversion runs with the reference's result length as the limit and
// gives that result; one unit less is refused.
void expectLimitIsExact(Conversion convert, Reference slow, const std::u16string& input,
                        const SymbolSet& set, const char* direction)
{
    const ConversionResult expected = test::done(slow(input, set));
    const std::size_t length = expected.text.size();
    const std::string context = std::string(direction) + " \"" + utf8(input.substr(0, 80)) +
                                "\" with dot of " + std::to_string(set.dot.size()) +
                                " units, dash of " + std::to_string(set.dash.size()) +
                                ", separator \"" + utf8(set.separator.substr(0, 20)) + "\"";
    const Outcome atLimit = convert(input, set, length);
    ASSERT_TRUE(std::holds_alternative<Done>(atLimit)) << context << ", limit " << length;
    EXPECT_EQ(std::get<Done>(atLimit).result, expected) << context;
    EXPECT_EQ(convert(input, set, length - 1), Outcome{TooLarge{}})
        << context << ", limit " << length - 1;
}

Outcome encodeWithin(TextView plain, const SymbolSet& set, std::size_t maxUnits)
{
    return encode(plain, set, maxUnits);
}
Outcome decodeWithin(TextView morse, const SymbolSet& set, std::size_t maxUnits)
{
    return decode(morse, set, maxUnits);
}

TEST(ConversionLimits, LimitIsExactForShortAndLongSymbols)
{
    std::mt19937 random(2026);
    const SymbolSet sets[] = {SymbolSet{}, symbols(u"·", u"—", u" / "), symbols(u"x", u"xx", u"y")};
    for (int round = 0; round < 300; ++round) {
        const SymbolSet set = round % 2 == 0 ? sets[round / 2 % 3] : longSet(random);
        const std::u16string plain = randomPlain(random, 30);
        SCOPED_TRACE("round " + std::to_string(round));
        expectLimitIsExact(encodeWithin, reference::encode, plain, set, "encode");
        const std::u16string morse = test::done(reference::encode(plain, set)).text;
        expectLimitIsExact(decodeWithin, reference::decode, morse, set, "decode");
        // Morse text of other symbols decodes into unknown codes, longer than the text.
        expectLimitIsExact(decodeWithin, reference::decode, plain, set, "decode");
        if (HasFatalFailure()) {
            return;
        }
    }
}

// A long run decoded with a one-unit separator crosses many blocks of the
// fast decoder before the limit is reached.
TEST(ConversionLimits, LongRunsAreRefusedAtTheLimit)
{
    const SymbolSet set;
    const std::u16string run(100000, u'x');
    const std::u16string morse = run + u" " + run + u"/·—";
    const ConversionResult expected = test::done(reference::decode(morse, set));
    EXPECT_EQ(decode(morse, set, expected.text.size()), Outcome{Done{expected}});
    EXPECT_EQ(decode(morse, set, expected.text.size() - 1), Outcome{TooLarge{}});
    EXPECT_EQ(decode(morse, set, 1000), Outcome{TooLarge{}});
}

// The default limit: a five-dash code that alone would exceed it is refused
// without building anything, and the same set decodes a short text at once.
TEST(ConversionLimits, DefaultLimitRefusesWithoutBuilding)
{
    SymbolSet set;
    set.dash.assign(kMaxResultUnits / 5 + 1, u'—');
    EXPECT_EQ(encode(u"0", set), Outcome{TooLarge{}});
    EXPECT_EQ(encode(u"a0", set), Outcome{TooLarge{}});
    const ConversionResult decoded = test::done(decode(u"·— ·", set));
    EXPECT_EQ(utf8(decoded.text), utf8(u"·—(错误)e "));
    EXPECT_TRUE(decoded.hadError);
    // "e" needs only the dot.
    EXPECT_EQ(test::done(encode(u"e e", set)).text, u"·/·/");
}

// Codes are compared with renderings that are never written out: a dot
// string of a million units still finds the entries of short codes and of
// its own renderings.
TEST(ConversionLimits, MillionUnitSymbolsDecode)
{
    SymbolSet set;
    set.dot.assign(1 << 20, u'·');
    const std::u16string e = set.dot;
    const std::u16string i = set.dot + set.dot;
    const struct {
        std::u16string morse;
        std::u16string expected;
    } cases[] = {
        {e + u"/", u"e "},
        {i + u" " + e + u"/", u"ie "},
        {u"— " + e + u"//", u"te  "},
        {u"·—", u"·—(错误) "},
    };
    for (const auto& c : cases) {
        const ConversionResult result = test::done(decode(c.morse, set));
        EXPECT_EQ(utf8(result.text.substr(0, 40)), utf8(c.expected.substr(0, 40)))
            << "morse of " << c.morse.size() << " units";
        EXPECT_EQ(result.text.size(), c.expected.size());
    }
}

// The same limits with the extended characters or the telegraph code on.
struct OptionCase final {
    const char* name;
    CodecOptions options;
};
constexpr OptionCase kOptionCases[] = {
    {"extended", {true, false}},
    {"telegraph", {false, true}},
    {"extended+telegraph", {true, true}},
};

// Words of every kind the options send: upper case, marks, full-width marks,
// signals, Chinese characters, and characters that cannot be sent.
std::u16string randomOptionText(std::mt19937& random, std::size_t maxWords)
{
    static const std::u16string_view kPool[] = {
        u"a", u"Z",    u"0",     u"9",    u" ",    u" ",  u"?",  u",",  u"@",          u"，", u"。",
        u"“", u"<SK>", u"<SOS>", u"<AR>", u"<XY>", u"中", u"文", u"电", u"\U00020000", u"é",
    };
    std::u16string text;
    const std::size_t words = 1 + random() % maxWords;
    for (std::size_t i = 0; i < words; ++i) {
        text += kPool[random() % std::size(kPool)];
    }
    return text;
}

TEST(ConversionLimits, LimitIsExactWithEachOption)
{
    std::mt19937 random(1215);
    const SymbolSet sets[] = {SymbolSet{}, symbols(u"·", u"—", u" / "), symbols(u"x", u"xx", u"y")};
    for (const OptionCase& c : kOptionCases) {
        const CodecOptions options = c.options;
        for (int round = 0; round < 150; ++round) {
            const SymbolSet set = round % 2 == 0 ? sets[round / 2 % 3] : longSet(random);
            const std::u16string plain = randomOptionText(random, 12);
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            const ConversionResult encoded = test::done(reference::encode(plain, set, options));
            const std::string context = " \"" + utf8(plain) + "\" with dot of " +
                                        std::to_string(set.dot.size()) + " units, dash of " +
                                        std::to_string(set.dash.size()) + ", separator \"" +
                                        utf8(set.separator.substr(0, 20)) + "\"";
            for (const std::size_t limit : {encoded.text.size(), encoded.text.size() - 1}) {
                const Outcome expected =
                    limit < encoded.text.size() ? Outcome{TooLarge{}} : Outcome{Done{encoded}};
                ASSERT_EQ(encode(plain, set, options, limit), expected)
                    << "encode" << context << ", limit " << limit;
            }
            // The encoded text, and the plain text read as Morse text of
            // unknown codes, each decoded exactly up to its result's length.
            for (const std::u16string& morse : {encoded.text, plain}) {
                const ConversionResult decoded = test::done(reference::decode(morse, set, options));
                for (const std::size_t limit : {decoded.text.size(), decoded.text.size() - 1}) {
                    const Outcome expected =
                        limit < decoded.text.size() ? Outcome{TooLarge{}} : Outcome{Done{decoded}};
                    ASSERT_EQ(decode(morse, set, options, limit), expected)
                        << "decode \"" << utf8(morse.substr(0, 80)) << "\"" << context << ", limit "
                        << limit;
                }
            }
        }
    }
}

// The default limit with the options on: codes with two of the long dashes
// are refused without building anything; those without one still convert.
TEST(ConversionLimits, DefaultLimitRefusesWithoutBuildingWithEachOption)
{
    SymbolSet set;
    set.dash.assign(kMaxResultUnits / 2 + 1, u'—');
    const struct {
        CodecOptions options;
        std::u16string plain;
        std::u16string expected; // empty: refused
    } cases[] = {
        {{true, false}, u"0", u""},
        {{true, false}, u"<SOS>", u""}, // three dashes of the long string
        {{true, false}, u"E ，", u""},  // the full-width comma is sent as ","
        {{false, true}, u"中", u""},    // digits of the code "0022"
        {{true, true}, u"e 中", u""},
        {{true, false}, u"E <HH>", u"·/········/"},
        {{false, true}, u"ie", u"·· ·/"},
        {{true, true}, u"S\U00020000", u"··· \U00020000(错误)/"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = encode(c.plain, set, c.options);
        if (c.expected.empty()) {
            EXPECT_EQ(outcome, Outcome{TooLarge{}}) << utf8(c.plain);
        } else {
            ASSERT_TRUE(std::holds_alternative<Done>(outcome)) << utf8(c.plain);
            EXPECT_EQ(utf8(std::get<Done>(outcome).result.text), utf8(c.expected)) << utf8(c.plain);
        }
    }
    for (const OptionCase& c : kOptionCases) {
        const ConversionResult decoded = test::done(decode(u"·— ········/", set, c.options));
        EXPECT_EQ(
            utf8(decoded.text),
            utf8(c.options.extendedCharacters ? u"·—(错误)<HH> " : u"·—(错误)········(错误) "))
            << c.name;
    }
}

} // namespace
} // namespace tinkvell::codec
