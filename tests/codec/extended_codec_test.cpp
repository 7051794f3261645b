// The two options of the codec: the extended characters (upper case, marks,
// full-width marks, signals) and the Chinese telegraph code. Cases against
// hand-written expectations, the codec against the slow reference on random
// texts, and round trips over random texts of each option's characters.

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "codec/extended_alphabet.h"
#include "codec/extended_codec.h"
#include "codec/telegraph_code.h"
#include "tests/codec/extended_reference.h"
#include "tests/codec/read_back_text.h"
#include "tests/codec/test_text.h"

namespace tinkvell::codec {
namespace {

using test::done;
using test::symbols;
using test::utf8;

// The first flag turns on the extended characters and the second the telegraph code, the order
// describe reads them in. The four constants cover every combination the option loops below run
// over.
constexpr CodecOptions kExtended{true, false};
constexpr CodecOptions kTelegraph{false, true};
constexpr CodecOptions kBoth{true, true};
constexpr CodecOptions kNone{false, false};

// Builds a label such as "extended/-" or "-/telegraph" so that a failure message names the options
// it ran with.
std::string describe(const CodecOptions& options)
{
    return std::string(options.extendedCharacters ? "extended" : "-") + "/" +
           (options.telegraphCode ? "telegraph" : "-");
}

// ---- the table of marks and signals ------------------------------------------------

TEST(ExtendedAlphabet, EntriesAreTheIndependentTableInReadingOrder)
{
    // The codec's own table must match the reference table entry for entry, order included.
    // Reading order decides which sign a shared code reads as, so a reordered but otherwise equal
    // table would still fail here.
    const auto entries = extendedEntries();
    const auto& expected = reference::signs();
    // Stops the test before the loop when the sizes differ, so the index never runs past the
    // shorter table.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].text, expected[i].text) << "entry " << i;
        EXPECT_EQ(entries[i].pattern, expected[i].pattern) << utf8(expected[i].text);
        // A signal is recognised only by its leading '<', so isSignal must be true exactly for the
        // bracketed names and false for every mark.
        EXPECT_EQ(entries[i].isSignal, expected[i].text.front() == u'<') << utf8(expected[i].text);
    }
}

TEST(ExtendedAlphabet, PatternsOfMarksFullWidthFormsLettersAndSignals)
{
    // Each full-width or Chinese mark must find the entry of its plain mark, and plainMarkOf must
    // give that same plain mark.
    for (const auto& [wide, plain] : reference::wideMarks()) {
        const ExtendedEntry* entry = extendedPatternOf(wide);
        ASSERT_NE(entry, nullptr) << utf8(std::u16string(1, wide));
        EXPECT_EQ(entry->text, std::u16string(1, plain)) << utf8(std::u16string(1, wide));
        EXPECT_EQ(plainMarkOf(wide), plain);
    }
    struct Case {
        char32_t character;
        std::string_view pattern;
    };
    // Letters in either case, digits, plain marks and the full-width question mark all have
    // patterns. A Han character, a bare '<', an accented letter and the character just below 'a'
    // get an empty pattern, which stands for no code.
    for (const Case& c : std::vector<Case>{{U'A', ".-"},
                                           {U'z', "--.."},
                                           {U'0', "-----"},
                                           {U'=', "-...-"},
                                           {U'/', "-..-."},
                                           {U'？', "..--.."},
                                           {U'中', ""},
                                           {U'<', ""},
                                           {U'é', ""},
                                           {U'a' - 1, ""}}) {
        EXPECT_EQ(morsePatternOf(c.character), c.pattern)
            << static_cast<std::uint32_t>(c.character);
    }
    // Plain letters are not in the extended table; only the marks and signals are.
    EXPECT_EQ(extendedPatternOf(U'a'), nullptr);
    // Signal names match whole and case-sensitively. The angle brackets are part of the name, so
    // lower case or a bare name finds nothing.
    ASSERT_NE(signalNamed(u"<SOS>"), nullptr);
    EXPECT_EQ(signalNamed(u"<SOS>")->pattern, "...---...");
    EXPECT_EQ(signalNamed(u"<sos>"), nullptr);
    EXPECT_EQ(signalNamed(u"SOS"), nullptr);
}

// ---- the telegraph code table --------------------------------------------------------

TEST(TelegraphCode, IndependentSamples)
{
    // The character to send, the four-digit code expected for it, and the character that code
    // reads back as. The last differs from the first when several characters share one code.
    struct Case {
        char32_t character;
        std::int32_t code;
        char32_t readBack;
    };
    const Case cases[] = {
        {U'中', 22, U'中'},
        {U'文', 2429, U'文'},
        {U'电', 7193, U'电'},
        {U'码', 4316, U'码'},
        {U'你', 132, U'你'},
        {U'好', 1170, U'好'},
        {U'报', 1032, U'报'},
        {U'世', 13, U'世'},
        {U'一', 1, U'一'},
        // Traditional characters without a mainland code: the Taiwan code,
        // read back as the mainland character that has it.
        {U'電', 7193, U'电'},
        {U'碼', 4316, U'码'},
        // Beyond the Basic Multilingual Plane, Taiwan codes no other character has.
        {U'\U00020270', 274, U'\U00020270'},
        {U'\U000211AB', 9761, U'\U000211AB'},
    };
    // Both directions are checked for every sample, so a code that only works one way still fails.
    for (const Case& c : cases) {
        EXPECT_EQ(telegraphCodeOf(c.character), c.code) << static_cast<std::uint32_t>(c.character);
        EXPECT_EQ(characterOfTelegraphCode(c.code), c.readBack) << c.code;
    }
    // Latin letters, digits, a space, a full-width comma, an emoji, the last code point and one
    // past the Unicode range all give kNoTelegraphCode rather than a number.
    for (char32_t none :
         {U'a', U'1', U' ', U'，', U'\U0001F600', U'\U0010FFFF', char32_t{0x110000}}) {
        EXPECT_EQ(telegraphCodeOf(none), kNoTelegraphCode) << static_cast<std::uint32_t>(none);
    }
    // Negative, zero, out-of-range codes and the unused 9999 all read as character 0, the value
    // the loops below treat as no character.
    for (std::int32_t none : {-1, 0, 9999, 10000, 123456}) {
        EXPECT_EQ(characterOfTelegraphCode(none), 0U) << none;
    }
}

TEST(TelegraphCode, EveryCodeReadsAsACharacterSentWithIt)
{
    // Scans all four-digit codes. Whatever character a code reads as must be sent with that same
    // code, so a decoded character always re-encodes to the digits it came from.
    std::size_t codes = 0;
    for (std::int32_t code = 0; code < 10000; ++code) {
        if (const char32_t c = characterOfTelegraphCode(code)) {
            ++codes;
            EXPECT_EQ(telegraphCodeOf(c), code) << static_cast<std::uint32_t>(c);
        }
    }
    // A lower bound on the codes in use, which catches a table that loads only in part.
    EXPECT_GT(codes, 9000U);
}

// ---- encoding and decoding cases -----------------------------------------------------

struct Case {
    // The options, the input, the exact output with the default symbols, and whether the error
    // flag must be set.
    CodecOptions options;
    std::u16string input;
    std::u16string output;
    bool hadError;
};

TEST(ExtendedCodec, EncodeCases)
{
    // Codes inside a word are parted by a space and every word ends with the separator. Under
    // kExtended "Hello" sends H as h; under kNone the same H is an error. Under the telegraph
    // code, 中 has code 22 and is sent as the four digits 0, 0, 2, 2. A single space after it is
    // absorbed, so "中  cq" yields one extra separator. A character also ends the word before it,
    // as in "A中", and a surrogate pair is one piece, marked whole when it cannot be sent.
    const Case cases[] = {
        {kExtended, u"Hello", u"···· · ·—·· ·—·· ———/", false},
        {kExtended, u"sos, 2026!", u"··· ——— ··· ——··——/··——— ————— ··——— —···· —·—·——/", false},
        {kExtended, u"<SOS>", u"···———···/", false},
        {kExtended, u"<AR> <SK>", u"·—·—·/···—·—/", false},
        {kExtended, u"a<KN>b", u"·— —·——· —···/", false},
        {kExtended, u"“ok”？", u"·—··—· ——— —·— ·—··—· ··——··/", false},
        {kExtended, u"你好。", u"你(错误) 好(错误) ·—·—·—/", true},
        {kExtended, u"<sk>", u"<(错误) ··· —·— >(错误)/", true},
        {kExtended, u"<SOS", u"<(错误) ··· ——— ···/", true},
        // A Chinese character is a word of its own, four digit codes long.
        {kTelegraph, u"中文", u"————— ————— ··——— ··———/··——— ····— ··——— ————·/", false},
        {kTelegraph, u"中 0022", u"————— ————— ··——— ··———/————— ————— ··——— ··———/", false},
        {kTelegraph, u"中  cq", u"————— ————— ··——— ··———//—·—· ——·—/", false},
        {kTelegraph, u"cq中", u"—·—· ——·—/————— ————— ··——— ··———/", false},
        {kTelegraph, u"de 中 ", u"—·· ·/————— ————— ··——— ··———/", false},
        {kTelegraph, u"A中", u"A(错误)/————— ————— ··——— ··———/", true},
        {kTelegraph, u"，", u"，(错误)/", true},
        {kTelegraph, u"\U00020270", u"————— ··——— ——··· ····—/", false},
        {kTelegraph, u"😀a", u"😀(错误) ·—/", true},
        {kBoth, u"中，A", u"————— ————— ··——— ··———/——··—— ·—/", false},
        {kBoth, u"<SK>中", u"···—·—/————— ————— ··——— ··———/", false},
        // Full-width letters and digits are sent as their ASCII forms.
        {kExtended, u"ＡＢｃ１２３", u"·— —··· —·—· ·———— ··——— ···——/", false},
        {kTelegraph, u"Ａ", u"Ａ(错误)/", true},
        {kNone, u"１", u"１(错误)/", true},
        {kNone, u"Hello", u"H(错误) · ·—·· ·—·· ———/", true},
    };
    for (const Case& c : cases) {
        // Each case uses the default symbols. done takes the ConversionResult out of the outcome.
        const ConversionResult result = done(encode(c.input, SymbolSet{}, c.options));
        // Compared as UTF-8, so a failure prints readable text instead of code units.
        EXPECT_EQ(utf8(result.text), utf8(c.output)) << utf8(c.input) << " " << describe(c.options);
        EXPECT_EQ(result.hadError, c.hadError) << utf8(c.input) << " " << describe(c.options);
    }
}

TEST(ExtendedCodec, DecodeCases)
{
    // Every decoded word gets a trailing space. A code shared by a mark and a signal reads as the
    // mark ("+" rather than <AR>), while signals with codes of their own read as their names.
    // Under the telegraph code, a word of exactly four digit codes becomes a character, and
    // adjacent characters are joined without a space. Five digits ("0022a", "00220"), three
    // digits, or a double space that cuts "7 193" into two words stay as digits. A four-digit word
    // no character has ("0000") keeps its digits and is marked as an error.
    const Case cases[] = {
        {kExtended, u"·—·—·—/", u". ", false},
        {kExtended, u"·—·—·/—···—/—·——·/·—···/", u"+ = ( & ", false},
        {kExtended, u"···—·— ···———··· ···—· ········ —·—·—/", u"<SK><SOS><VE><HH><CT> ", false},
        {kExtended, u"—·—/", u"k ", false},
        {kExtended, u"·—·—·—·/", u"·—·—·—·(错误) ", true},
        {kExtended, u"··——— ————— ··——— —····/", u"2026 ", false},
        {kExtended, u"——————————··———··———/", u"——————————··———··———(错误) ", true},
        // A word of exactly four digit codes is a Chinese character.
        {kTelegraph, u"————— ————— ··——— ··———/··——— ····— ··——— ————·/", u"中文 ", false},
        {kTelegraph, u"————— ————— ··——— ··———/—·—· ——·—/", u"中 cq ", false},
        {kTelegraph, u"—·—· ——·—/————— ————— ··——— ··———", u"cq 中 ", false},
        {kTelegraph, u"————— ————— ··——— ··———//··——— ····— ··——— ————·/", u"中  文 ", false},
        {kTelegraph, u"/————— ————— ··——— ··——— /", u" 中 ", false},
        {kTelegraph, u"————— ————— ··——— ··——— ·—/", u"0022a ", false},
        {kTelegraph, u"————— ————— ··———/", u"002 ", false},
        {kTelegraph, u"————— ————— ··——— ··——— —————/", u"00220 ", false},
        {kTelegraph, u"——···  ·———— ————· ···——/", u"7 193 ", false},
        {kTelegraph, u"————— ————— ————— —————/", u"0000(错误) ", true},
        {kTelegraph, u"————— ————— ————— —————/————— ————— ··——— ··———/", u"0000(错误) 中 ", true},
        {kTelegraph, u"————— ··——— ——··· ····—", u"\U00020270 ", false},
        {kTelegraph, u"——————————··———··———/", u"——————————··———··———(错误) ", true},
        {kTelegraph, u"·—·—·—/", u"·—·—·—(错误) ", true},
        {kExtended, u"————— ————— ··——— ··———/", u"0022 ", false},
        {kBoth, u"————— ————— ··——— ··——— ——··——/··———/", u"0022, 2 ", false},
        {kBoth, u"——··—— ————— ————— ··——— ··———/", u",0022 ", false},
        {kNone, u"·—·—·—/", u"·—·—·—(错误) ", true},
    };
    for (const Case& c : cases) {
        // Same shape as the encode loop, with decode in place of encode.
        const ConversionResult result = done(decode(c.input, SymbolSet{}, c.options));
        EXPECT_EQ(utf8(result.text), utf8(c.output)) << utf8(c.input) << " " << describe(c.options);
        EXPECT_EQ(result.hadError, c.hadError) << utf8(c.input) << " " << describe(c.options);
    }
}

// The numbers the window warns about are exactly those that read back as characters.
TEST(ExtendedCodec, FourDigitNumbersThatReadAsCharacters)
{
    // The plain text, the first number expected to be flagged, and how many numbers are flagged.
    const struct {
        CodecOptions options;
        std::u16string plain;
        std::u16string first;
        std::size_t count;
    } cases[] = {
        {kTelegraph, u"0022", u"0022", 1},
        {kTelegraph, u"call 2026 and 1999 ", u"2026", 2},
        {kTelegraph, u"中2026文", u"2026", 1},
        {kTelegraph, u"0000", u"0000", 1}, // no character has it, yet it is no number either
        {kTelegraph, u"a0022 12345 202 2026é", u"", 0},
        {kTelegraph, u"2026!", u"", 0},
        {kBoth, u"2026!", u"", 0},
        {kBoth, u"２０２６", u"２０２６", 1},
        {kTelegraph, u"２０２６", u"", 0}, // without the extended characters they are errors
        {kBoth, u"<SK>2026", u"", 0},
        {kExtended, u"0022", u"", 0},
        {kNone, u"0022", u"", 0},
    };
    for (const auto& c : cases) {
        // The second block of cases shows a number is flagged only when it stands as its own
        // four-digit word. Digits run into letters or marks, five- or three-digit runs, and "2026"
        // followed by "!" are not flagged. Full-width digits count only when the extended
        // characters are on.
        const NumbersLikeCharacters numbers = numbersReadAsCharacters(c.plain, c.options);
        EXPECT_EQ(utf8(numbers.first), utf8(c.first))
            << utf8(c.plain) << " " << describe(c.options);
        EXPECT_EQ(numbers.count, c.count) << utf8(c.plain) << " " << describe(c.options);
    }
    // On random texts of what the options send: the digits come back, with
    // no code marked as one no character has, exactly when there is no such number.
    std::mt19937 random(2026);
    // Under the telegraph code alone, only the first six pieces are sendable. The extended
    // characters add "!" and the full-width two.
    const std::u16string pieces[] = {u"1", u"2", u"0", u"a", u" ", u"中", u"!", u"２"};
    for (const CodecOptions& options : {kTelegraph, kBoth}) {
        const std::size_t sendable = options.extendedCharacters ? std::size(pieces) : 6;
        for (int round = 0; round < 500; ++round) {
            std::u16string plain;
            // Texts of one to twelve pieces, so input is never empty and refusal outcomes never
            // reach done.
            for (std::size_t i = 0, n = 1 + random() % 12; i < n; ++i) {
                plain += pieces[random() % sendable];
            }
            const ConversionResult back =
                done(decode(done(encode(plain, SymbolSet{}, options)).text, SymbolSet{}, options));
            std::size_t digitsIn = 0;
            std::size_t digitsBack = 0;
            for (char16_t unit : plain) {
                // A full-width two counts as a digit only with the extended characters, because
                // then it is sent and read back as ASCII '2'.
                digitsIn +=
                    (unit >= u'0' && unit <= u'9') || (options.extendedCharacters && unit == u'２');
            }
            for (char16_t unit : back.text) {
                digitsBack += unit >= u'0' && unit <= u'9';
            }
            // The property under test: the count is zero exactly when every digit survives the
            // round trip and no word comes back marked as a code no character has.
            EXPECT_EQ(numbersReadAsCharacters(plain, options).count == 0,
                      digitsIn == digitsBack && !back.hadError)
                << utf8(plain) << " -> " << utf8(back.text) << " " << describe(options);
        }
    }
}

// Missing symbols are reported even for input that would itself be refused or unsendable. Only
// once all three symbols are set does empty input give InputEmpty, under every option combination.
TEST(ExtendedCodec, RefusalsComeFirstWhateverTheOptions)
{
    for (const CodecOptions& options : {kNone, kExtended, kTelegraph, kBoth}) {
        EXPECT_EQ(encode(u"中", symbols(u"·", u"—", u""), options), Outcome{SymbolsMissing{}});
        EXPECT_EQ(decode(u"·", symbols(u"", u"—", u"/"), options), Outcome{SymbolsMissing{}});
        EXPECT_EQ(encode(u"", SymbolSet{}, options), Outcome{InputEmpty{}});
        EXPECT_EQ(decode(u"", SymbolSet{}, options), Outcome{InputEmpty{}});
    }
}

// ---- random texts ---------------------------------------------------------------------

const SymbolSet kSets[] = {
    SymbolSet{},
    symbols(u".", u"-", u"/"),
    symbols(u".", u"-", u" "),
    symbols(u"x", u"x", u"/"),
    symbols(u"x", u"xx", u"y"),
    symbols(u"·", u"—", u"·"),
    symbols(u"·", u"—", u" / "),
    symbols(u"·", u"—", u"//"),
    symbols(u"dit", u"dah", u"|"),
    symbols(u"😀", u"😎", u"🛑"),
    symbols(u"0", u"1", u"2"),
    symbols(u"<", u">", u"/"),
};

// The space appears twice to weight it. Beyond sendable pieces there are malformed signals ("<",
// "<S", "<SKK>", "<>"), an accented letter, an emoji, lone high and low surrogates, a tab, and
// digit runs such as "0022". These steer both codecs into the error and edge paths.
const std::vector<std::u16string> kPlainPieces = {
    u"a",    u"q",    u"z",    u"0",          u"7",    u" ",      u" ",      u"A",
    u"Z",    u"?",    u",",    u".",          u"=",    u"$",      u"@",      u"，",
    u"。",   u"“",    u"’",    u"＋",         u"<SK>", u"<SOS>",  u"<AR>",   u"<K>",
    u"<KN>", u"<KA>", u"<",    u">",          u"<S",   u"<SKK>",  u"<>",     u"中",
    u"文",   u"電",   u"㐀",   u"\U00020270", u"😀",    u"\xD83D", u"\xDE00", u"\t",
    u"#",    u"é",    u"0022", u"2026",       u"Ａ",   u"ｚ",     u"９",
};

std::u16string randomPlain(std::mt19937& random)
{
    std::u16string text;
    // Zero to nineteen pieces, so an empty text is possible and the InputEmpty refusal is compared
    // too.
    const std::size_t pieces = random() % 20;
    for (std::size_t i = 0; i < pieces; ++i) {
        text += kPlainPieces[random() % kPlainPieces.size()];
    }
    return text;
}

std::u16string randomMorse(std::mt19937& random, const SymbolSet& set)
{
    // Each pattern is rendered in the set's own symbols. Some are whole codes, some runs no table
    // has, and some single digit codes with a trailing space that can chance into four-code words.
    // There are also complete four-digit words for a character code and for 0000, plus raw units
    // that are never symbols.
    const std::u16string extras[] = {
        reference::renderOf(".-.-.-", set),
        reference::renderOf("...-.-", set),
        reference::renderOf("...---...", set),
        reference::renderOf("-.-.-", set),
        reference::renderOf("--------------------", set),
        reference::renderOf("------------..---..---", set).substr(0),
        reference::renderOf("----------..---..---", set), // 0022
        reference::renderOf("--....--------....--", set), // 7193 run together
        reference::renderOf("-----", set) + u" ",
        reference::renderOf("..---", set) + u" ",
        reference::renderOf("--...", set) + u" ",
        reference::renderOf("----.", set) + u" ",
        // Words of four digit codes: 0022, 7193, and 0000, which no character has.
        reference::renderOf("-----", set) + u" " + reference::renderOf("-----", set) + u" " +
            reference::renderOf("..---", set) + u" " + reference::renderOf("..---", set) +
            set.separator,
        reference::renderOf("--...", set) + u" " + reference::renderOf(".----", set) + u" " +
            reference::renderOf("----.", set) + u" " + reference::renderOf("...--", set) +
            set.separator,
        reference::renderOf("-----", set) + u" " + reference::renderOf("-----", set) + u" " +
            reference::renderOf("-----", set) + u" " + reference::renderOf("-----", set) +
            set.separator,
        u"#",
        u"中",
        u"\xD83D",
    };
    std::u16string text;
    const std::size_t pieces = random() % 24;
    for (std::size_t i = 0; i < pieces; ++i) {
        // Dot, dash, separator and bare space each come up one time in six, and an extra two times
        // in six.
        switch (random() % 6) {
        case 0:
            text += set.dot;
            break;
        case 1:
            text += set.dash;
            break;
        case 2:
            text += set.separator;
            break;
        case 3:
            text += u' ';
            break;
        default:
            text += extras[random() % std::size(extras)];
            break;
        }
    }
    return text;
}

TEST(ExtendedCodec, EncodeAgreesWithTheReferenceOnRandomTexts)
{
    // Fixed seeds keep every run on the same texts, so a failure can be reproduced.
    std::mt19937 random(20261213);
    for (const SymbolSet& set : kSets) {
        for (const CodecOptions& options : {kNone, kExtended, kTelegraph, kBoth}) {
            for (int round = 0; round < 300; ++round) {
                const std::u16string plain = randomPlain(random);
                // The whole Outcome is compared, refusals included. ASSERT stops at the first
                // disagreement instead of reporting hundreds.
                ASSERT_EQ(encode(plain, set, options), reference::encode(plain, set, options))
                    << "\"" << utf8(plain) << "\" with dot \"" << utf8(set.dot) << "\" dash \""
                    << utf8(set.dash) << "\" separator \"" << utf8(set.separator) << "\" "
                    << describe(options);
            }
        }
    }
}

TEST(ExtendedCodec, DecodeAgreesWithTheReferenceOnRandomTexts)
{
    std::mt19937 random(1213);
    for (const SymbolSet& set : kSets) {
        for (const CodecOptions& options : {kNone, kExtended, kTelegraph, kBoth}) {
            for (int round = 0; round < 300; ++round) {
                const std::u16string morse = randomMorse(random, set);
                // Same comparison for decoding, over texts built by randomMorse in each symbol
                // set.
                ASSERT_EQ(decode(morse, set, options), reference::decode(morse, set, options))
                    << "\"" << utf8(morse) << "\" with dot \"" << utf8(set.dot) << "\" dash \""
                    << utf8(set.dash) << "\" separator \"" << utf8(set.separator) << "\" "
                    << describe(options);
            }
        }
    }
}

TEST(ExtendedCodec, NoOptionIsExactlyTheDefaultConversion)
{
    std::mt19937 random(7);
    for (const SymbolSet& set : kSets) {
        for (int round = 0; round < 200; ++round) {
            const std::u16string plain = randomPlain(random);
            // With both options off, the three-argument calls must give exactly what the
            // two-argument default conversion gives, for both encode and decode.
            EXPECT_EQ(encode(plain, set, kNone), encode(plain, set)) << utf8(plain);
            const std::u16string morse = randomMorse(random, set);
            EXPECT_EQ(decode(morse, set, kNone), decode(morse, set)) << utf8(morse);
        }
    }
}

// ---- round trips ------------------------------------------------------------------------

// What decoding gives back for a written piece: upper case as lower case,
// full-width letters, digits and marks as their ASCII forms, a signal as the mark or letter that
// has its code or under its first name, a character as the one its code reads as.
std::u16string readBack(const std::u16string& piece)
{
    // These signals share a code with an earlier mark, letter or signal, and decoding gives that
    // earlier sign. For example, <KA> has the code of <CT>, so it reads back as <CT>.
    static const std::vector<std::pair<std::u16string, std::u16string>> kAliases = {
        {u"<AR>", u"+"}, {u"<AS>", u"&"},    {u"<K>", u"k"},     {u"<KN>", u"("},
        {u"<BT>", u"="}, {u"<SN>", u"<VE>"}, {u"<KA>", u"<CT>"},
    };
    for (const auto& [alias, reading] : kAliases) {
        if (piece == alias) {
            return reading;
        }
    }
    // Multi-unit pieces get '\0' and skip the letter and digit rules. asciiOfWide returns a
    // character unchanged when it is not full-width.
    const char16_t ascii = piece.size() == 1 ? reference::asciiOfWide(piece[0]) : u'\0';
    // Upper case letters, ASCII or full-width, come back as lower case ASCII.
    if (ascii >= u'A' && ascii <= u'Z') {
        return std::u16string(1, static_cast<char16_t>(ascii - u'A' + u'a'));
    }
    // The comparison with piece[0] holds only when asciiOfWide changed the character, which is the
    // case for full-width digits and lower case letters.
    if (ascii != u'\0' && ascii != piece[0]) {
        return std::u16string(1, ascii);
    }
    for (const auto& [wide, plain] : reference::wideMarks()) {
        if (piece == std::u16string(1, wide)) {
            return std::u16string(1, plain);
        }
    }
    // Lower case letters, digits, plain marks and signals with codes of their own come back as
    // written.
    return piece;
}

// Han characters of the Basic Multilingual Plane and beyond, each given once
// as written and once as read back.
std::vector<std::u16string> hanPieces()
{
    std::vector<std::u16string> pieces;
    // Every 37th code from 1, keeping only codes that read as a character. The stored form is the
    // character the code reads as, so each piece round trips to itself.
    for (std::int32_t code = 1; code < 10000; code += 37) {
        if (const char32_t c = characterOfTelegraphCode(code)) {
            pieces.push_back(reference::utf16Of(c));
        }
    }
    // Two characters beyond the Basic Multilingual Plane test surrogate pairs. Their codes belong
    // to no other character, so they also read back as written.
    pieces.push_back(u"\U00020270");
    pieces.push_back(u"\U000211AB");
    return pieces;
}

// A random text of `pieces` of the pool's pieces, each a space, a Chinese
// character or any other piece, put together so that it reads back.
test::ReadBackText randomReadBackText(const std::vector<std::u16string>& pool, std::size_t pieces,
                                      std::mt19937& random)
{
    const std::vector<std::u16string> han = hanPieces();
    test::ReadBackText text;
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::u16string& piece = pool[random() % pool.size()];
        // Each kind of piece goes to its own ReadBackText method: spaces, Han characters, and
        // everything else together with its read-back from readBack.
        if (piece == u" ") {
            text.addSpace();
        } else if (std::find(han.begin(), han.end(), piece) != han.end()) {
            text.addCharacter(piece);
        } else {
            text.addPiece(piece, readBack(piece));
        }
    }
    return text;
}

// Random texts of the pool's pieces read back.
void expectRoundTrips(const CodecOptions& options, const std::vector<std::u16string>& pool,
                      std::mt19937& random)
{
    // The default symbols, ASCII symbols, multi-letter symbols, and symbols outside the Basic
    // Multilingual Plane.
    for (const SymbolSet& set : {SymbolSet{}, symbols(u".", u"-", u"/"),
                                 symbols(u"dit", u"dah", u"|"), symbols(u"😀", u"😎", u"🛑")}) {
        for (int round = 0; round < 400; ++round) {
            // One to sixteen pieces, so the text is never empty.
            test::ReadBackText text = randomReadBackText(pool, 1 + random() % 16, random);
            const std::u16string plain = text.plain();
            const std::u16string expected = text.expected();
            const ConversionResult morse = done(encode(plain, set, options));
            // Every pool holds only pieces the options can send, so any error flag is a codec
            // fault. ASSERT stops the loop on the first one.
            ASSERT_FALSE(morse.hadError) << utf8(plain);
            const ConversionResult back = done(decode(morse.text, set, options));
            ASSERT_FALSE(back.hadError) << utf8(plain) << " -> " << utf8(morse.text);
            ASSERT_EQ(utf8(back.text), utf8(expected))
                << utf8(plain) << " -> " << utf8(morse.text) << " with dot \"" << utf8(set.dot)
                << "\" " << describe(options);
        }
    }
}

// Lower case letters and digits, sendable with any option, plus eight spaces so that about one
// piece in six is a space.
std::vector<std::u16string> plainPool()
{
    std::vector<std::u16string> pool;
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        pool.emplace_back(1, c);
    }
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        pool.emplace_back(1, c);
    }
    pool.insert(pool.end(), 8, u" ");
    return pool;
}

TEST(ExtendedCodec, ExtendedCharactersRoundTrip)
{
    // The pool adds upper case letters, every sign, every wide mark and a few full-width letters
    // and digits, all sendable with the extended characters alone.
    std::vector<std::u16string> pool = plainPool();
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        pool.emplace_back(1, c);
    }
    for (const auto& sign : reference::signs()) {
        pool.push_back(sign.text);
    }
    for (const auto& [wide, plain] : reference::wideMarks()) {
        pool.emplace_back(1, wide);
    }
    for (const char16_t wide : std::u16string_view(u"ＡＭＺａｍｚ０５９")) {
        pool.emplace_back(1, wide);
    }
    std::mt19937 random(42);
    expectRoundTrips(kExtended, pool, random);
}

TEST(ExtendedCodec, TelegraphCodeRoundTrips)
{
    // Han characters are only sendable with the telegraph code, so they join the plain pool here.
    std::vector<std::u16string> pool = plainPool();
    const std::vector<std::u16string> han = hanPieces();
    pool.insert(pool.end(), han.begin(), han.end());
    std::mt19937 random(43);
    expectRoundTrips(kTelegraph, pool, random);
}

TEST(ExtendedCodec, BothOptionsRoundTrip)
{
    // Both options together: Han characters, signs, wide marks, and a few upper case and
    // full-width letters and digits.
    std::vector<std::u16string> pool = plainPool();
    const std::vector<std::u16string> han = hanPieces();
    pool.insert(pool.end(), han.begin(), han.end());
    for (const auto& sign : reference::signs()) {
        pool.push_back(sign.text);
    }
    for (const auto& [wide, plain] : reference::wideMarks()) {
        pool.emplace_back(1, wide);
    }
    pool.insert(pool.end(), {u"A", u"Q", u"Ｑ", u"７"});
    std::mt19937 random(44);
    expectRoundTrips(kBoth, pool, random);
}

// Long texts, whose words of four digits the decoder reads a part of the
// text at a time: characters, and words cut in two, fall on the parts' edges,
// with the one-pass table and with the general reader (long symbol strings,
// a separator of two units).
TEST(ExtendedCodec, LongTextsWithTheTelegraphCodeRoundTrip)
{
    std::vector<std::u16string> pool = plainPool();
    const std::vector<std::u16string> han = hanPieces();
    // Adding the Han pieces three times makes characters, and so four-digit words, more frequent
    // among the 30000 pieces.
    for (int i = 0; i < 3; ++i) {
        pool.insert(pool.end(), han.begin(), han.end());
    }
    std::mt19937 random(45);
    for (const CodecOptions& options : {kTelegraph, kBoth}) {
        for (const SymbolSet& set :
             {SymbolSet{}, symbols(u"dit", u"dah", u"|"), symbols(u"·", u"—", u"//")}) {
            test::ReadBackText text = randomReadBackText(pool, 30000, random);
            const std::u16string plain = text.plain();
            const std::u16string expected = text.expected();
            const ConversionResult morse = done(encode(plain, set, options));
            ASSERT_FALSE(morse.hadError);
            // Guards that the Morse text is long enough to be read in more than one part.
            ASSERT_GT(morse.text.size(), std::size_t{100000});
            const ConversionResult back = done(decode(morse.text, set, options));
            EXPECT_FALSE(back.hadError);
            // Compared in one piece: a mismatch names where the texts part.
            const auto [got, wanted] =
                std::mismatch(back.text.begin(), back.text.end(), expected.begin(), expected.end());
            EXPECT_TRUE(got == back.text.end() && wanted == expected.end())
                << "from unit " << (got - back.text.begin()) << " with dot \"" << utf8(set.dot)
                << "\" " << describe(options);
        }
    }
}

} // namespace
} // namespace tinkvell::codec
