// Conversions run a part at a time: whatever the step size, the parts joined
// and the error flag are exactly what the one-call conversion gives, and the
// conversions that cannot run in steps say so instead of giving another result.

#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "codec/conversion_steps.h"
#include "tests/codec/test_text.h"

namespace tinkvell::codec {
namespace {

using test::symbols;
using test::utf8;

// The result of running `steps` to the end in steps of `units` units.
ConversionResult runSteps(ConversionSteps& steps, std::size_t units)
{
    ConversionResult result;
    while (!steps.finished()) {
        steps.next(result.text, units);
    }
    result.hadError = steps.hadError();
    return result;
}

// Sets with one-unit separators: every encoding runs in steps, and every
// decoding whose codes fit the one-pass decoder's table.
const SymbolSet kSteppedSets[] = {
    SymbolSet{},
    symbols(u".", u"-", u" "),
    symbols(u"x", u"xx", u"y"),
    symbols(u"x", u"y", u"z"),
    symbols(u"·", u"—", u"·"),
    symbols(u"· ", u"—", u"/"),
    symbols(u"😀", u"😎", u"/"),
};

// Texts whose pieces land on every kind of step boundary: codes cut in two,
// unknown codes, surrogate pairs, spaces and separators at a step's edge.
std::u16string randomText(std::mt19937& random, const SymbolSet& set)
{
    const std::u16string pool = u"abcz09  A中\xD83D\xDE00\xDE00" + set.dot + set.dash + set.dot +
                                set.dash + set.separator + u" ";
    std::u16string text;
    const std::size_t length = 1 + random() % 200;
    for (std::size_t i = 0; i < length; ++i) {
        text += pool[random() % pool.size()];
    }
    return text;
}

TEST(ConversionStepsTest, StepsJoinedAreTheOneCallResult)
{
    std::mt19937 random(20261213);
    for (const SymbolSet& set : kSteppedSets) {
        for (int round = 0; round < 200; ++round) {
            const std::u16string text = randomText(random, set);
            const Outcome encoded = encode(text, set);
            const Outcome decoded = decode(text, set);
            for (const std::size_t units : {1, 2, 3, 7, 64, 5000}) {
                SCOPED_TRACE("text \"" + utf8(text) + "\", dot \"" + utf8(set.dot) + "\", dash \"" +
                             utf8(set.dash) + "\", separator \"" + utf8(set.separator) +
                             "\", steps of " + std::to_string(units));
                std::optional<ConversionSteps> encoding = encodeInSteps(text, set, {});
                ASSERT_TRUE(encoding.has_value());
                if (const std::optional<std::size_t> length = encoding->resultLength()) {
                    EXPECT_EQ(*length, std::get<Done>(encoded).result.text.size());
                }
                EXPECT_EQ(runSteps(*encoding, units), std::get<Done>(encoded).result);

                // Codes too long for the one-pass decoder's table are decoded in one call.
                if (std::optional<ConversionSteps> decoding = decodeInSteps(text, set, {})) {
                    EXPECT_EQ(runSteps(*decoding, units), std::get<Done>(decoded).result);
                }
            }
        }
    }
}

// With the options on: pieces that are cut across steps differently, a
// Chinese character's word, which takes back the space before it and the
// space after it, and words of four digits read back, at every place of a step.
TEST(ConversionStepsTest, ConversionsWithTheOptionsInStepsAreTheOneCallResult)
{
    static const std::u16string_view kPieces[] = {
        u"a",
        u"0",
        u" ",
        u" ",
        u"A",
        u"，",
        u"<SK>",
        u"<S",
        u"中",
        u"文",
        u"電",
        u"\U00020270",
        u"😀",
        u"é",
        u"Ｑ",
        u"２",
        // Signals, the longest code, and codes that several entries share.
        u"<SOS>",
        u"<KA>",
        u"<SN>",
        u"<HH>",
        u"$",
        u"<AR>",
    };
    std::mt19937 random(1213);
    const SymbolSet sets[] = {SymbolSet{}, symbols(u"x", u"xx", u"y"), symbols(u"·", u"—", u" / "),
                              symbols(u".", u"-", u" "), symbols(u"x", u"y", u"x")};
    for (const CodecOptions options :
         {CodecOptions{true, false}, CodecOptions{false, true}, CodecOptions{true, true}}) {
        for (const SymbolSet& set : sets) {
            for (int round = 0; round < 150; ++round) {
                std::u16string text;
                for (std::size_t i = 0, n = 1 + random() % 40; i < n; ++i) {
                    text += kPieces[random() % std::size(kPieces)];
                }
                const ConversionResult whole = std::get<Done>(encode(text, set, options)).result;
                for (const std::size_t units : {1, 2, 3, 7, 5000}) {
                    SCOPED_TRACE("text \"" + utf8(text) + "\", separator \"" + utf8(set.separator) +
                                 "\", steps of " + std::to_string(units));
                    std::optional<ConversionSteps> encoding = encodeInSteps(text, set, options);
                    ASSERT_TRUE(encoding.has_value());
                    if (const std::optional<std::size_t> length = encoding->resultLength()) {
                        EXPECT_EQ(*length, whole.text.size());
                    }
                    EXPECT_EQ(runSteps(*encoding, units), whole);
                    // Decoding runs in steps with the options too, the result
                    // and the text as Morse text of unknown codes; with the
                    // extended characters only where one-unit dot and dash
                    // strings keep the longest code in the one-pass table.
                    for (const std::u16string& morse : {whole.text, text}) {
                        std::optional<ConversionSteps> decoding =
                            decodeInSteps(morse, set, options);
                        ASSERT_EQ(decoding.has_value(),
                                  decodeInSteps(morse, set, {}).has_value() &&
                                      (!options.extendedCharacters ||
                                       (set.dot.size() == 1 && set.dash.size() == 1)));
                        if (decoding) {
                            const ConversionResult stepped = runSteps(*decoding, units);
                            const ConversionResult one =
                                std::get<Done>(decode(morse, set, options)).result;
                            EXPECT_EQ(utf8(stepped.text), utf8(one.text)) << utf8(morse);
                            EXPECT_EQ(stepped.hadError, one.hadError) << utf8(morse);
                        }
                    }
                }
            }
        }
    }
}

TEST(ConversionStepsTest, LongTextsCrossTheDecodersBlocks)
{
    // A few hundred thousand units in uneven steps: codes and unknown codes
    // fall across both the steps and the decoder's own blocks.
    std::u16string plain;
    for (int i = 0; i < 40000; ++i) {
        plain += (i % 97 == 0) ? u"中 " : u"morse 73 ";
    }
    const std::size_t steps[] = {4095, 4096, 65536, 1};
    for (const std::size_t units : steps) {
        SCOPED_TRACE("steps of " + std::to_string(units));
        std::optional<ConversionSteps> encoding = encodeInSteps(plain, {}, {});
        ASSERT_TRUE(encoding.has_value());
        const ConversionResult morse = runSteps(*encoding, units);
        EXPECT_EQ(morse, std::get<Done>(encode(plain, {})).result);
        EXPECT_TRUE(morse.hadError);

        std::optional<ConversionSteps> decoding = decodeInSteps(morse.text, {}, {});
        ASSERT_TRUE(decoding.has_value());
        EXPECT_EQ(runSteps(*decoding, units), std::get<Done>(decode(morse.text, {})).result);
    }
}

TEST(ConversionStepsTest, WhatRunsInOneCallInstead)
{
    const SymbolSet noSeparator = symbols(u"·", u"—", u"");
    const SymbolSet longSeparator = symbols(u"·", u"—", u" / ");
    const SymbolSet longDash = symbols(u"·", u"——————————", u"/");
    const SymbolSet veryLongDash = symbols(u"·", std::u16string(65, u'—'), u"/");
    const CodecOptions extended{.extendedCharacters = true};
    const CodecOptions telegraph{.telegraphCode = true};
    const CodecOptions both{.extendedCharacters = true, .telegraphCode = true};
    const SymbolSet twoUnitDash = symbols(u"·", u"——", u"/");
    struct Case {
        const char* what;
        std::u16string text;
        SymbolSet set;
        CodecOptions options;
        std::size_t maxUnits;
        bool encodes;
        bool decodes;
    };
    const Case cases[] = {
        {"plain symbols", u"sos", {}, {}, kMaxResultUnits, true, true},
        {"an empty text", u"", {}, {}, kMaxResultUnits, false, false},
        {"a missing symbol", u"sos", noSeparator, {}, kMaxResultUnits, false, false},
        {"extended characters", u"sos", {}, extended, kMaxResultUnits, true, true},
        {"the telegraph code", u"sos", {}, telegraph, kMaxResultUnits, true, true},
        {"both options", u"sos", {}, both, kMaxResultUnits, true, true},
        // Nine two-unit elements are too long a code for the one-pass table.
        {"extended characters with two-unit dashes", u"sos", twoUnitDash, extended, kMaxResultUnits,
         true, false},
        {"extended characters and a longer separator", u"sos", longSeparator, extended,
         kMaxResultUnits, true, false},
        {"an option with very long dash strings", u"sos", veryLongDash, extended, kMaxResultUnits,
         false, false},
        {"an option and a result beyond the limit", u"sos", {}, extended, 11, false, false},
        {"a longer separator", u"sos", longSeparator, {}, kMaxResultUnits, true, false},
        {"long dash strings", u"sos", longDash, {}, kMaxResultUnits, true, false},
        // "···/———/···/" is 12 units; decoding 3 units may give up to 17.
        {"a result just within the limit", u"sos", {}, {}, 12, true, false},
        {"a result beyond the limit", u"sos", {}, {}, 11, false, false},
        {"a limit below any result", u"sos", {}, {}, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ConversionSteps> encoding =
            encodeInSteps(c.text, c.set, c.options, c.maxUnits);
        ASSERT_EQ(encoding.has_value(), c.encodes);
        EXPECT_EQ(decodeInSteps(c.text, c.set, c.options, c.maxUnits).has_value(), c.decodes);
        if (encoding) {
            const ConversionResult whole =
                std::get<Done>(encode(c.text, c.set, c.options, c.maxUnits)).result;
            // Near the limit the result is counted before it is made.
            if (c.maxUnits < kMaxResultUnits) {
                EXPECT_EQ(encoding->resultLength(), whole.text.size());
            }
            EXPECT_EQ(runSteps(*encoding, 1), whole);
        }
    }
}

} // namespace
} // namespace tinkvell::codec
