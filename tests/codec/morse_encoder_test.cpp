/*
 * Checks encode()'s text and hadError. Codes in a word are joined by one space, each input space
 * becomes the separator, and the encoding ends with the separator in place of the space after the
 * final code. A character without an entry is echoed with the (错误) marker and sets hadError.
 * Further cases cover the order of outcome checks, multi-character separators, characters beyond
 * the basic plane, lone surrogates and an embedded NUL.
 */
#include <gtest/gtest.h>

#include "codec/morse_codec.h"
#include "tests/codec/test_text.h"

namespace tinkvell::codec {
namespace {

using test::done;
using test::symbols;
using test::utf8;

// One expectation: the plain text, the symbols, the exact encoding and whether hadError must be
// set.
struct EncodeCase {
    std::u16string plain;
    SymbolSet set;
    std::u16string expected;
    bool hadError;
};

void expectEncodes(const EncodeCase& c)
{
    SCOPED_TRACE("plain \"" + utf8(c.plain) + "\" separator \"" + utf8(c.set.separator) + "\"");
    const ConversionResult result = done(encode(c.plain, c.set));
    EXPECT_EQ(utf8(result.text), utf8(c.expected));
    EXPECT_EQ(result.hadError, c.hadError);
}

TEST(Encode, WorkedExamples)
{
    const SymbolSet d;
    // In "a b", a code followed by a space gets no joining space, so the result is "·—" then "/"
    // then b and the closing "/". Unknown characters such as "A", "?", "\r" or "中" are still
    // joined to their neighbours by a space.
    const EncodeCase cases[] = {
        {u"sos", d, u"··· ——— ···/", false},
        {u"hi there", d, u"···· ··/— ···· · ·—· ·/", false},
        {u"a b", d, u"·—/—···/", false},
        {u"a  b", d, u"·—//—···/", false},
        {u" a", d, u"/·—/", false},
        {u"a ", d, u"·—/", false},
        {u"2013", d, u"··——— ————— ·———— ···——/", false},
        {u"A1", d, u"A(错误) ·————/", true},
        {u"a,b", d, u"·— ,(错误) —···/", true},
        {u"   ", d, u"///", false},
        {u"a?", d, u"·— ?(错误)/", true},
        {u"a\r\nb", d, u"·— \r(错误) \n(错误) —···/", true},
        {u"Hello", d, u"H(错误) · ·—·· ·—·· ———/", true},
        {u"中文", d, u"中(错误) 文(错误)/", true},
        {u"sos", symbols(u".", u"-", u"/"), u"... --- .../", false},
        {u"et", symbols(u"dit", u"dah", u" | "), u"dit dah | ", false},
    };
    for (const EncodeCase& c : cases) {
        expectEncodes(c);
    }
}

TEST(Encode, OutcomesAreTestedInOrder)
{
    // An empty dot, dash or separator each yields SymbolsMissing whatever the text.
    EXPECT_EQ(encode(u"sos", symbols(u"", u"—", u"/")), Outcome{SymbolsMissing{}});
    EXPECT_EQ(encode(u"sos", symbols(u"·", u"", u"/")), Outcome{SymbolsMissing{}});
    EXPECT_EQ(encode(u"sos", symbols(u"·", u"—", u"")), Outcome{SymbolsMissing{}});
    // Missing symbols are reported before an empty text.
    EXPECT_EQ(encode(u"", symbols(u"·", u"—", u"")), Outcome{SymbolsMissing{}});
    EXPECT_EQ(encode(u"", SymbolSet{}), Outcome{InputEmpty{}});
}

// A separator that ends in a space is written whole; only the space that
// joins two codes is ever replaced by the closing separator.
TEST(Encode, MultiCharacterSeparatorIsWrittenWhole)
{
    const SymbolSet spaced = symbols(u"·", u"—", u" / ");
    // "ab  c" gives a and b joined by a space, one " / " for each input space, and c closed by " /
    // ". The joining space is dropped before a separator, so its own leading space is never
    // doubled.
    const EncodeCase cases[] = {
        {u"a b", spaced, u"·— / —··· / ", false},
        {u"a ", spaced, u"·— / ", false},
        {u"a", spaced, u"·— / ", false},
        {u" ", spaced, u" / ", false},
        {u"ab  c", spaced, u"·— —··· /  / —·—· / ", false},
    };
    for (const EncodeCase& c : cases) {
        expectEncodes(c);
    }
}

// A character is a code point: a surrogate pair is echoed whole, a lone
// surrogate is one character of its own.
TEST(Encode, CharactersOutsideTheBasicPlaneStayWhole)
{
    const SymbolSet d;
    // The NUL case is built with explicit lengths so that the NUL stays in the string: 3 units for
    // "·— ", 1 for NUL, 4 for the marker, 1 for the space, 4 for "—···" and 1 for "/" make 14.
    const EncodeCase cases[] = {
        {u"😀", d, u"😀(错误)/", true},
        {u"a😀b", d, u"·— 😀(错误) —···/", true},
        {u"😀 a", d, u"😀(错误)/·—/", true},
        {u"\xD83D", d, u"\xD83D(错误)/", true},
        {u"\xDE00\xD83D", d, u"\xDE00(错误) \xD83D(错误)/", true},
        {u"\xD83D"
         u"a",
         d, u"\xD83D(错误) ·—/", true},
        {std::u16string(u"a\0b", 3), d, std::u16string(u"·— \0(错误) —···/", 14), true},
    };
    for (const EncodeCase& c : cases) {
        expectEncodes(c);
    }
}

TEST(Encode, EveryLetterAndDigitConvertsWithoutError)
{
    // The pangram plus the ten digits makes encode use every table entry at least once.
    const ConversionResult result =
        done(encode(u"the quick brown fox jumps over the lazy dog 0123456789", SymbolSet{}));
    EXPECT_FALSE(result.hadError);
    // The marker must be absent from the text, not merely signalled by hadError being false.
    EXPECT_EQ(result.text.find(u"(错误)"), std::u16string::npos);
}

} // namespace
} // namespace tinkvell::codec
