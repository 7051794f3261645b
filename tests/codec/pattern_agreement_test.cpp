// Every part of the program that reads patterns reads them as the codec
// does: the sending practice's reader of key timings, the sound decoder's
// table of characters and the sound library's reading of written codes, for
// every pattern up to and past the longest character.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codec/morse_codec.h"
#include "codec/pattern_reading.h"
#include "decoder/character_reader.h"
#include "keyer/key_reader.h"
#include "sound/timeline.h"
#include "tests/codec/test_text.h"
#include "tests/keyer/timeline_maker.h"

namespace tinkvell {
namespace {

using codec::test::utf8;

std::vector<std::string> allPatterns(std::size_t longest)
{
    std::vector<std::string> patterns;
    for (std::size_t length = 1; length <= longest; ++length) {
        for (std::size_t bits = 0; bits < (std::size_t{1} << length); ++bits) {
            std::string pattern;
            for (std::size_t i = length; i-- > 0;) {
                pattern += ((bits >> i) & 1) != 0 ? '-' : '.';
            }
            patterns.push_back(std::move(pattern));
        }
    }
    return patterns;
}

// One past the longest character ("...---...").
constexpr std::size_t kLongest = 10;

TEST(PatternAgreement, KeyerReadsEveryPatternAsTheCodec)
{
    for (const std::string& pattern : allPatterns(kLongest)) {
        keyer::test::TimelineMaker maker;
        maker.keyPattern(pattern, 20).wait(10);
        const keyer::KeyReading reading = keyer::readKeying(maker.edges(), maker.now());
        const std::u16string expected =
            std::u16string(codec::textOfPattern(pattern, codec::kReadingOptions)) + u' ';
        EXPECT_EQ(reading.text, expected) << pattern << " read as " << utf8(reading.text);
    }
}

TEST(PatternAgreement, DecoderReadsEveryPatternAsTheCodec)
{
    for (const std::string& pattern : allPatterns(kLongest)) {
        EXPECT_EQ(decoder::characterOf(pattern),
                  codec::characterOfPattern(pattern, codec::kReadingOptions))
            << pattern;
    }
}

TEST(PatternAgreement, SoundPlaysEveryCodeAsTheCodecReadsIt)
{
    // The default symbols, and a set where dot and dash alike make codes that
    // several characters share: the sound plays the one decoding reads.
    struct Set {
        codec::SymbolSet symbols;
        bool readFromTheFront; // a code that is no character sounds as it was written
    };
    const Set sets[] = {
        {{}, true},
        {{u"a", u"b", u"/"}, true},
        {{u"x", u"xx", u"/"}, false},
    };
    for (const auto& [symbols, readFromTheFront] : sets) {
        const codec::CodeMatcher matcher(symbols);
        for (const std::string& pattern : allPatterns(kLongest)) {
            const std::u16string code = codec::render(pattern, symbols);
            const sound::MorseReading reading = sound::readMorse(code, symbols);
            ASSERT_EQ(reading.codes.size(), 1U) << pattern;
            const std::string_view character = matcher.patternOf(code);
            if (!character.empty()) {
                EXPECT_EQ(reading.codes[0].pattern, character) << pattern;
            } else if (readFromTheFront) {
                EXPECT_EQ(reading.codes[0].pattern, pattern) << pattern;
            }
        }
    }
}

} // namespace
} // namespace tinkvell
