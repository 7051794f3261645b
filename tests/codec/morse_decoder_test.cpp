/*
 * Runs decode() and checks both the text and hadError. Codes are cut at a single space or at the
 * separator, and each separator or the end of the input closes a word with one space. An unknown
 * code is echoed followed by the (错误) marker, and symbol checks come before the empty-input check.
 * Further cases cover multi-character and overlapping separators, surrogate pairs, a very long
 * code, and a seeded round trip through encode().
 */
#include <random>

#include <gtest/gtest.h>

#include "codec/morse_codec.h"
#include "tests/codec/test_text.h"

namespace tinkvell::codec {
namespace {

using test::done;
using test::symbols;
using test::utf8;

// One expectation: the Morse input, the symbols to read it with, the text decode must give and
// whether hadError must be set.
struct DecodeCase {
    std::u16string morse;
    SymbolSet set;
    std::u16string expected;
    bool hadError;
};

void expectDecodes(const DecodeCase& c)
{
    SCOPED_TRACE("morse \"" + utf8(c.morse) + "\" separator \"" + utf8(c.set.separator) + "\"");
    const ConversionResult result = done(decode(c.morse, c.set));
    EXPECT_EQ(utf8(result.text), utf8(c.expected));
    EXPECT_EQ(result.hadError, c.hadError);
}

TEST(Decode, WorkedExamples)
{
    const SymbolSet d;
    // "··· ——— ···/" splits into s, o, s, and the slash closes the word, giving "sos ". A missing
    // final separator is implied ("···· ··" gives "hi "), and one trailing space is dropped. A
    // second space or slash is an empty code that ends a word, so "/ ·—" gives "  a ". When the
    // separator is " ", every space closes a word.
    const DecodeCase cases[] = {
        {u"··· ——— ···/", d, u"sos ", false},
        {u"···· ··/— ···· · ·—· ·/", d, u"hi there ", false},
        {u"···· ··", d, u"hi ", false},
        {u"··· ——— ··· ", d, u"sos ", false},
        {u"·—/—···", d, u"a b ", false},
        {u"·—//—···", d, u"a  b ", false},
        {u"·—  —···", d, u"a b ", false},
        {u"/ ·—", d, u"  a ", false},
        {u"·—·—·—/", d, u"·—·—·—(错误) ", true},
        {u"x ·—/", d, u"x(错误)a ", true},
        {u"·— x/", d, u"ax(错误) ", true},
        {u"... --- .../", d, u"...(错误)---(错误)...(错误) ", true},
        {u"/", d, u" ", false},
        {u" ", d, u" ", false},
        {u"·— —···", symbols(u"·", u"—", u" "), u"a b ", false},
        {u"... --- .../", symbols(u".", u"-", u"/"), u"sos ", false},
        {u"xx x xxxxx", symbols(u"x", u"x", u"/"), u"ae0 ", false},
    };
    for (const DecodeCase& c : cases) {
        expectDecodes(c);
    }
}

TEST(Decode, OutcomesAreTestedInOrder)
{
    EXPECT_EQ(decode(u"·—", symbols(u"", u"—", u"/")), Outcome{SymbolsMissing{}});
    EXPECT_EQ(decode(u"·—", symbols(u"·", u"", u"/")), Outcome{SymbolsMissing{}});
    EXPECT_EQ(decode(u"·—", symbols(u"·", u"—", u"")), Outcome{SymbolsMissing{}});
    // Even an empty input with empty symbols reports SymbolsMissing, because the symbol check runs
    // first.
    EXPECT_EQ(decode(u"", symbols(u"", u"", u"")), Outcome{SymbolsMissing{}});
    EXPECT_EQ(decode(u"", SymbolSet{}), Outcome{InputEmpty{}});
}

// A separator of several characters is consumed whole, so it round-trips.
TEST(Decode, MultiCharacterSeparatorIsConsumedWhole)
{
    // Where a space and the separator start at the same place, the separator wins. In "·— / —··· /
    // ", a ends at its space, b ends at " / ", and in "·— —··· /  / " the lone " / " after b is an
    // empty code that adds a second space.
    const SymbolSet spaced = symbols(u"·", u"—", u" / ");
    const SymbolSet word = symbols(u"dit", u"dah", u"STOP");
    const DecodeCase cases[] = {
        {u"·— / —··· / ", spaced, u"a b ", false},
        {u"·— / ", spaced, u"a ", false},
        {u"·— / —···", spaced, u"a b ", false},
        {u"·— —··· /  / —·—· / ", spaced, u"ab  c ", false},
        {u"ditdahSTOPdahditditdit", word, u"a b ", false},
        {u"dit dahSTOP", word, u"et ", false},
        {u"dahSTOPSTOP", word, u"t  ", false},
        // The rest after the last complete separator has no delimiter: one last code.
        {u"dahSTOPSTO", word, u"t STO(错误) ", true},
    };
    for (const DecodeCase& c : cases) {
        expectDecodes(c);
    }
}

TEST(Decode, OverlappingSeparatorLeavesOneLastCode)
{
    // "//" is found at the first two slashes; the third slash stands alone.
    expectDecodes({u"·—/", symbols(u"·", u"—", u"//"), u"a /(错误) ", true});
}

TEST(Decode, LongStretchesWithoutDelimiterAreOneCode)
{
    // The 100000-element code matches nothing and is echoed whole before the marker, while the
    // single space still splits it from "·—".
    const std::u16string longCode(100000, u'·');
    const ConversionResult result = done(decode(longCode + u" ·—", SymbolSet{}));
    EXPECT_TRUE(result.hadError);
    EXPECT_EQ(result.text, longCode + u"(错误)a ");
}

TEST(Decode, SurrogatePairsInCodesStayWhole)
{
    // Each emoji is a surrogate pair, so codes must be cut on whole symbols: "😀😎" is a, "🛑" closes
    // the word, and "😎😀😀😀" is b. The unknown "😺" is echoed intact.
    const SymbolSet emoji = symbols(u"😀", u"😎", u"🛑");
    expectDecodes({u"😀😎🛑😎😀😀😀", emoji, u"a b ", false});
    expectDecodes({u"😀😎 😺🛑", emoji, u"a😺(错误) ", true});
}

// Decoding the encoder's output gives the text back, followed by one space
// unless it already ended with one.
TEST(Decode, RoundTripsTheEncoderOutput)
{
    const SymbolSet sets[] = {
        SymbolSet{},
        symbols(u".", u"-", u"/"),
        symbols(u"·", u"—", u" / "),
        symbols(u"dit", u"dah", u"||"),
        symbols(u"0", u"1", u"2"),
        symbols(u"😀", u"😎", u"🛑🛑"),
        symbols(u"ab", u"ba", u"#"),
    };
    // The six spaces make runs of spaces, as well as leading and trailing spaces, common in the
    // random texts.
    const std::u16string alphabet = u"abcdefghijklmnopqrstuvwxyz0123456789      ";
    // A fixed seed makes every run generate the same texts.
    std::mt19937 random(20261212);
    for (const SymbolSet& set : sets) {
        for (int round = 0; round < 300; ++round) {
            // Lengths run from 1 to 40 and are never empty, since an empty text yields InputEmpty
            // rather than a result.
            std::u16string plain(1 + random() % 40, u' ');
            for (char16_t& c : plain) {
                c = alphabet[random() % alphabet.size()];
            }
            // Decoding closes the last word with a space, so "ab" comes back as "ab ", while "ab "
            // stays as it is.
            const std::u16string expected = plain.back() == u' ' ? plain : plain + u" ";
            const ConversionResult encoded = done(encode(plain, set));
            const ConversionResult decoded = done(decode(encoded.text, set));
            ASSERT_EQ(utf8(decoded.text), utf8(expected))
                << "plain \"" << utf8(plain) << "\" encoded \"" << utf8(encoded.text)
                << "\" separator \"" << utf8(set.separator) << "\"";
            ASSERT_FALSE(decoded.hadError);
        }
    }
}

// A space next to a separator is an empty code of its own and adds a space. "·— / —···" thus gives
// "a  b ", and "   " gives one space per delimiter.
TEST(Decode, MixedDelimitersAndEmptyCodes)
{
    const SymbolSet d;
    const DecodeCase cases[] = {
        {u"// /", d, u"    ", false},
        {u"·— / —···", d, u"a  b ", false},
        {u"·—/ —···", d, u"a  b ", false},
        {u"   ", d, u"   ", false},
    };
    for (const DecodeCase& c : cases) {
        expectDecodes(c);
    }
}

} // namespace
} // namespace tinkvell::codec
