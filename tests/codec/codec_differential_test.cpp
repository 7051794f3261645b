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
    for (int i = 0; i < 4; ++i) {
        pool += set.dot + set.dash + set.separator + u" ";
    }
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

// A text of a few pieces, some of them long runs of one symbol string or one
// unit, so that runs without a delimiter and codes cross the decoder's
// internal blocks of a few thousand units at many different offsets. Runs of
// delimiters stay short: the reference takes time quadratic in their number.
std::u16string longRandomText(std::mt19937& random, const SymbolSet& set)
{
    const std::u16string units = u"abz09 A?中\t\n(\xD83D\xDE00";
    std::u16string text;
    const std::size_t pieces = 1 + random() % 8;
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::size_t run = random() % 3 == 0 ? random() % 40 : random() % 9000;
        std::u16string piece;
        switch (random() % 6) {
        case 0:
            piece = set.dot;
            break;
        case 1:
            piece = set.dash;
            break;
        case 2:
            piece = set.dot + set.dash;
            break;
        case 3:
            piece = std::u16string(1, units[random() % units.size()]);
            break;
        default:
            // A single delimiter or a short code between the runs.
            text += random() % 2 == 0 ? set.separator : u" ";
            text += random() % 2 == 0 ? set.dot : set.dash;
            continue;
        }
        const std::u16string twice = piece + piece;
        const bool delimits = twice.find(u' ') != std::u16string::npos ||
                              twice.find(set.separator) != std::u16string::npos;
        for (std::size_t r = 0; r < (delimits ? run % 40 : run); ++r) {
            text += piece;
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
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(CodecAgainstReference, LongRunsAcrossBlocks)
{
    std::mt19937 random(11);
    for (const SymbolSet& set : kSets) {
        for (int round = 0; round < 24; ++round) {
            const std::u16string text = longRandomText(random, set);
            // The encoder reads no blocks, and its reference takes time quadratic
            // in the characters: the start of the text is enough for it.
            const std::u16string start = text.substr(0, 3000);
            expectSameOutcome(encode(start, set), reference::encode(start, set),
                              start.substr(0, 200), set, "encode (first 200 units shown)");
            expectSameOutcome(decode(text, set), reference::decode(text, set), text.substr(0, 200),
                              set, "decode (first 200 units shown)");
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

} // namespace
} // namespace tinkvell::codec
