// Feeds random texts and random symbol strings to the encoder and decoder and
// checks: a well-formed outcome, agreement with the literal reference on
// short inputs, no lone surrogate out of well-formed input, and the round trip.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>

#include "codec/conversion_steps.h"
#include "codec/extended_codec.h"
#include "codec/morse_codec.h"
#include "codec/telegraph_code.h"
#include "tests/codec/extended_reference.h"
#include "tests/codec/read_back_text.h"
#include "tests/codec/reference_codec.h"

namespace {

using namespace tinkvell::codec;
using tinkvell::codec::test::ReadBackText;

// Units that matter to the codec, so that random bytes hit them often.
constexpr char16_t kInteresting[] = {
    u'a',   u'e',   u's',   u'o', u'0',  u'9',  u' ',  u' ',  u'·',  u'—',
    u'.',   u'-',   u'/',   u'x', u'A',  u'中', u'\t', u'\n', u'\0', 0xD83D,
    0xDE00, 0xDBFF, 0xDC00, u'(', u'错', u'<',  u'>',  u'S',  u'K',  u'，',
    u'电',  u'電',  u'?',   u'=', u'+',  u'“',  u'0',  u'2',  u'Ａ', u'１',
};

std::u16string consumeText(FuzzedDataProvider& data, std::size_t maxLength)
{
    std::u16string text;
    const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(0, maxLength);
    for (std::size_t i = 0; i < length && data.remaining_bytes() > 0; ++i) {
        if (data.ConsumeBool())
            text += kInteresting[data.ConsumeIntegralInRange<std::size_t>(
                0, std::size(kInteresting) - 1)];
        else
            text += static_cast<char16_t>(data.ConsumeIntegral<std::uint16_t>());
    }
    return text;
}

bool wellFormed(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

void checkOutcome(const Outcome& outcome, std::u16string_view input, const SymbolSet& symbols)
{
    if (!symbols.usable())
        check(std::holds_alternative<SymbolsMissing>(outcome),
              "missing symbols are reported first");
    else if (input.empty())
        check(std::holds_alternative<InputEmpty>(outcome), "empty input is reported");
    else
        check(std::holds_alternative<Done>(outcome), "a usable set and a text give a result");
}

bool sameResult(const Outcome& fast, const Outcome& slow) { return fast == slow; }

// When the conversion runs in steps of `units` input units, the parts joined
// and the error flag are the one-call conversion's result.
void checkSteps(std::optional<ConversionSteps> steps, const Outcome& whole, std::size_t units)
{
    if (!steps)
        return;
    const auto* done = std::get_if<Done>(&whole);
    check(done != nullptr, "a conversion runs in steps only when it gives a result");
    std::u16string joined;
    while (!steps->finished())
        steps->next(joined, units);
    check(joined == done->result.text, "the steps joined give the one-call result");
    check(steps->hadError() == done->result.hadError, "the steps give the one-call error flag");
    if (const auto length = steps->resultLength())
        check(*length == joined.size(), "a known result length is the result's length");
}

// A set whose dot, dash and separator use pairwise disjoint characters from
// a small pool, none a space in dot or dash, and a separator that is not a lone space.
SymbolSet consumeRoundTripSet(FuzzedDataProvider& data)
{
    static constexpr char16_t kPools[3][4] = {
        {u'·', u'.', u'i', 0xD83D}, {u'—', u'-', u'j', 0xDE00}, {u'/', u' ', u'|', u'#'}};
    SymbolSet set;
    std::u16string* parts[3] = {&set.dot, &set.dash, &set.separator};
    for (int p = 0; p < 3; ++p) {
        parts[p]->clear();
        const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(1, 3);
        for (std::size_t i = 0; i < length; ++i) {
            const char16_t unit = kPools[p][data.ConsumeIntegralInRange<std::size_t>(0, 3)];
            if (unit == 0xD83D) {
                *parts[p] += u"\xD83D\xDE0E"; // a pair whose units appear in no other pool
            } else if (unit == 0xDE00) {
                *parts[p] += u"\xD83E\xDD16";
            } else {
                *parts[p] += unit;
            }
        }
    }
    if (set.separator == u" ")
        set.separator = u"/";
    return set;
}

CodecOptions consumeOptions(FuzzedDataProvider& data)
{
    return {.extendedCharacters = data.ConsumeBool(), .telegraphCode = data.ConsumeBool()};
}

// A piece of plain text that the options can send, what decoding gives back
// for it, and whether it is a Chinese character.
struct Sendable final {
    std::u16string written;
    std::u16string readBack;
    bool isCharacter = false;
};

Sendable consumeSendable(FuzzedDataProvider& data, const CodecOptions& options)
{
    static constexpr std::u16string_view kPlain = u"abcdefghijklmnopqrstuvwxyz0123456789 ";
    const int kind = data.ConsumeIntegralInRange<int>(0, 3);
    if (kind == 1 && options.extendedCharacters) {
        const auto& signs = reference::signs();
        const auto& sign = signs[data.ConsumeIntegralInRange<std::size_t>(0, signs.size() - 1)];
        // A signal with the code of an earlier sign or letter reads as that one.
        const std::u16string morse = reference::renderOf(sign.pattern, SymbolSet{});
        const auto reading = reference::reading(morse, SymbolSet{}, options);
        return {sign.text, reading.value_or(u"?")};
    }
    if (kind == 2 && options.extendedCharacters) {
        const auto& wide = reference::wideMarks();
        const auto& [from, to] = wide[data.ConsumeIntegralInRange<std::size_t>(0, wide.size() - 1)];
        switch (data.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            return {std::u16string(1, from), std::u16string(1, to)};
        case 1: {
            // A full-width digit, sent and read back as the ASCII digit.
            const auto digit = static_cast<char16_t>(data.ConsumeIntegralInRange<int>(0, 9));
            return {std::u16string(1, static_cast<char16_t>(u'０' + digit)),
                    std::u16string(1, static_cast<char16_t>(u'0' + digit))};
        }
        default: {
            // An upper-case letter, ASCII or full-width, read back in lower case.
            const auto letter = static_cast<char16_t>(data.ConsumeIntegralInRange<int>(0, 25));
            const auto written =
                static_cast<char16_t>((data.ConsumeBool() ? u'A' : u'Ａ') + letter);
            return {std::u16string(1, written),
                    std::u16string(1, static_cast<char16_t>(u'a' + letter))};
        }
        }
    }
    if (kind == 3 && options.telegraphCode) {
        const char32_t c =
            characterOfTelegraphCode(data.ConsumeIntegralInRange<std::int32_t>(1, 9999));
        if (c != 0)
            return {reference::utf16Of(c), reference::utf16Of(c), true};
    }
    const char16_t unit = kPlain[data.ConsumeIntegralInRange<std::size_t>(0, kPlain.size() - 1)];
    return {std::u16string(1, unit), std::u16string(1, unit)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const int mode = data.ConsumeIntegralInRange<int>(0, 3);

    if (mode == 2) {
        // Any text and symbols with the options: the reference's result.
        const CodecOptions options = consumeOptions(data);
        SymbolSet symbols;
        symbols.dot = consumeText(data, 4);
        symbols.dash = consumeText(data, 4);
        symbols.separator = consumeText(data, 3);
        const std::u16string text = consumeText(data, 300);
        const Outcome encoded = encode(text, symbols, options);
        const Outcome decoded = decode(text, symbols, options);
        checkOutcome(encoded, text, symbols);
        checkOutcome(decoded, text, symbols);
        const std::size_t stepUnits = data.ConsumeIntegralInRange<std::size_t>(1, 64);
        checkSteps(encodeInSteps(text, symbols, options), encoded, stepUnits);
        checkSteps(decodeInSteps(text, symbols, options), decoded, stepUnits);
        check(sameResult(encoded, reference::encode(text, symbols, options)),
              "encode with options agrees with the reference");
        check(sameResult(decoded, reference::decode(text, symbols, options)),
              "decode with options agrees with the reference");
        return 0;
    }
    if (mode == 3) {
        // Round trip of what the options can send.
        const CodecOptions options = consumeOptions(data);
        const SymbolSet symbols = consumeRoundTripSet(data);
        ReadBackText text;
        const std::size_t pieces = data.ConsumeIntegralInRange<std::size_t>(1, 120);
        for (std::size_t i = 0; i < pieces; ++i) {
            const Sendable piece = consumeSendable(data, options);
            if (piece.written == u" ")
                text.addSpace();
            else if (piece.isCharacter)
                text.addCharacter(piece.written);
            else
                text.addPiece(piece.written, piece.readBack);
        }
        const std::u16string plain = text.plain();
        const std::u16string expected = text.expected();
        const Outcome encodedPlain = encode(plain, symbols, options);
        const auto& morse = std::get<Done>(encodedPlain).result;
        check(!morse.hadError, "what the options can send encodes without error");
        const Outcome decodedMorse = decode(morse.text, symbols, options);
        const auto& back = std::get<Done>(decodedMorse).result;
        check(!back.hadError && back.text == expected,
              "decoding with the options gives the text back");
        return 0;
    }

    if (mode == 0) {
        SymbolSet symbols;
        symbols.dot = consumeText(data, 6);
        symbols.dash = consumeText(data, 6);
        symbols.separator = consumeText(data, 4);
        std::u16string text = consumeText(data, 400);
        // Now and then one piece repeated into a long run, so that runs and
        // codes cross the decoder's internal blocks of a few thousand units.
        if (!text.empty() && data.ConsumeIntegralInRange<int>(0, 3) == 0) {
            const std::size_t from = data.ConsumeIntegralInRange<std::size_t>(0, text.size() - 1);
            const std::size_t width = data.ConsumeIntegralInRange<std::size_t>(
                1, std::min<std::size_t>(4, text.size() - from));
            const std::u16string piece = text.substr(from, width);
            const std::size_t times = data.ConsumeIntegralInRange<std::size_t>(1, 12000 / width);
            const bool delimits = (piece + piece).find(u' ') != std::u16string::npos ||
                                  (!symbols.separator.empty() &&
                                   (piece + piece).find(symbols.separator) != std::u16string::npos);
            std::u16string run;
            for (std::size_t i = 0; i < (delimits ? std::min<std::size_t>(times, 40) : times); ++i)
                run += piece;
            text.insert(from, run);
        }

        const Outcome encoded = encode(text, symbols);
        const Outcome decoded = decode(text, symbols);
        checkOutcome(encoded, text, symbols);
        checkOutcome(decoded, text, symbols);
        const std::size_t stepUnits = data.ConsumeIntegralInRange<std::size_t>(1, 5000);
        checkSteps(encodeInSteps(text, symbols, {}), encoded, stepUnits);
        checkSteps(decodeInSteps(text, symbols, {}), decoded, stepUnits);
        check(sameResult(encoded, reference::encode(text, symbols)),
              "encode agrees with the reference");
        check(sameResult(decoded, reference::decode(text, symbols)),
              "decode agrees with the reference");
        if (wellFormed(text) && wellFormed(symbols.dot) && wellFormed(symbols.dash) &&
            wellFormed(symbols.separator)) {
            if (const auto* done = std::get_if<Done>(&encoded))
                check(wellFormed(done->result.text), "encode keeps surrogate pairs whole");
            if (const auto* done = std::get_if<Done>(&decoded))
                check(wellFormed(done->result.text), "decode keeps surrogate pairs whole");
        }
        return 0;
    }

    // Round trip of plain text through a set with disjoint symbol strings.
    const SymbolSet symbols = consumeRoundTripSet(data);
    static constexpr std::u16string_view kPlain = u"abcdefghijklmnopqrstuvwxyz0123456789 ";
    std::u16string plain;
    const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(1, 300);
    for (std::size_t i = 0; i < length; ++i)
        plain += kPlain[data.ConsumeIntegralInRange<std::size_t>(0, kPlain.size() - 1)];
    const Outcome encoded = encode(plain, symbols);
    const auto& morse = std::get<Done>(encoded).result;
    check(!morse.hadError, "plain letters, digits and spaces encode without error");
    const Outcome decoded = decode(morse.text, symbols);
    const auto& back = std::get<Done>(decoded).result;
    const std::u16string expected = plain.back() == u' ' ? plain : plain + u" ";
    check(!back.hadError && back.text == expected,
          "decoding the encoder's output gives the text back");
    return 0;
}
