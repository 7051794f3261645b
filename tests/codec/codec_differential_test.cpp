// The fast encoder and decoder against the slow literal reference, on random
// texts built from the characters that matter: letters, digits, spaces, the
// symbol strings' own characters, surrogates and other unsupported ones.

#include <random>

#include <gtest/gtest.h>

#include "codec/morse_codec.h"
#include "tests/codec/reference_codec.h"
#include "tests/codec/test_text.h"

namespace tinkvell::codec {
namespace {

using test::symbols;
using test::utf8;

const SymbolSet kSets[] = {
    SymbolSet{},
    symbols(u".", u"-", u"/"),
    symbols(u"x", u"x", u"/"),
    symbols(u"x", u"xx", u"y"),
    symbols(u"·", u"—", u" "),
    symbols(u"·", u"—", u"·"),
    symbols(u"· ", u"—", u"/"),
    symbols(u"·", u"—", u" / "),
    symbols(u"·", u"—", u"//"),
    symbols(u"ab", u"aba", u"abab"),
    symbols(u"😀", u"😎", u"🛑"),
    symbols(u"\xD83D", u"\xDE00", u"\xDE00"),
    symbols(u"dit", u"dah", u"STOP"),
    symbols(u"0", u"1", u"2"),
};

std::u16string randomText(std::mt19937& random, const SymbolSet& set)
{
    std::u16string pool = u"abcdefghijklmnopqrstuvwxyz0123456789     A?中\t\r\n(";
    pool += u"\xD83D\xDE00\xD83D\xDE00\xDE00";
    for (int i = 0; i < 4; ++i)
        pool += set.dot + set.dash + set.separator + u" ";
    std::u16string text;
    const std::size_t pieces = random() % 30;
    for (std::size_t i = 0; i < pieces; ++i) {
        switch (random() % 4) {
        case 0:
            text += set.dot;
            break;
        case 1:
            text += set.dash;
            break;
        case 2:
            text += set.separator;
            break;
        default:
            text += pool[random() % pool.size()];
            break;
        }
    }
    return text;
}

void expectSameOutcome(const Outcome& fast, const Outcome& slow, const std::u16string& input,
                       const SymbolSet& set, const char* direction)
{
    ASSERT_EQ(fast.index(), slow.index()) << direction << " \"" << utf8(input) << "\"";
    if (const auto* expected = std::get_if<Done>(&slow)) {
        const auto& actual = std::get<Done>(fast).result;
        ASSERT_EQ(utf8(actual.text), utf8(expected->result.text))
            << direction << " \"" << utf8(input) << "\" with dot \"" << utf8(set.dot)
            << "\" dash \"" << utf8(set.dash) << "\" separator \"" << utf8(set.separator) << "\"";
        ASSERT_EQ(actual.hadError, expected->result.hadError)
            << direction << " \"" << utf8(input) << "\"";
    }
}

TEST(CodecAgainstReference, RandomTexts)
{
    std::mt19937 random(7);
    for (const SymbolSet& set : kSets) {
        for (int round = 0; round < 1000; ++round) {
            const std::u16string text = randomText(random, set);
            expectSameOutcome(encode(text, set), reference::encode(text, set), text, set, "encode");
            expectSameOutcome(decode(text, set), reference::decode(text, set), text, set, "decode");
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
} // namespace tinkvell::codec
