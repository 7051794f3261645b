// Marks and spaces to text: timing standard and Farnsworth, word spaces, the
// codec's characters and error marker, repairs of noise, and the speed.

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "codec/morse_codec.h"
#include "decoder/character_reader.h"
#include "tests/decoder/air_signal.h"
#include "tests/decoder/test_signal.h"

namespace {

using namespace tinkvell::decoder;

// Sends a text of patterns ("..." one character, ' ' between words) with the
// given dot, letter gap and word gap, the space growing as it would in sound.
std::u16string readPatterns(const std::vector<std::string>& words, double dot, double letterGap,
                            double wordGap)
{
    CharacterReader reader(dot);
    auto space = [&](double seconds) {
        for (double t = 0; t < seconds; t += 0.002) {
            reader.spaceSoFar(t);
        }
        reader.spaceEnded(seconds);
    };
    bool firstCharacter = true;
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::size_t start = 0;
        const std::string& word = words[w];
        while (start < word.size()) {
            const std::size_t end = std::min(word.find(' ', start), word.size());
            if (!firstCharacter) {
                space(start == 0 ? wordGap : letterGap);
            }
            firstCharacter = false;
            for (std::size_t i = start; i < end; ++i) {
                if (i > start) {
                    space(dot);
                }
                reader.mark(word[i] == '.' ? dot : 3 * dot, 1.0);
            }
            start = end + 1;
        }
    }
    space(wordGap * 2);
    reader.finish();
    return reader.takeText();
}

TEST(CharacterReader, ReadsTheCodecsCharactersWithWordSpaces)
{
    struct Case {
        const char* name;
        std::vector<std::string> words; // characters separated by ' '
        double letterGap;               // in dots
        double wordGap;
        std::u16string expected;
    };
    const Case cases[] = {
        {"standard", {"... --- ...", "-- --- .-. ... ."}, 3, 7, u"sos morse "},
        {"digits", {".---- ..--- -----"}, 3, 7, u"120 "},
        {"marks", {"..--.. .-.-.- -..-."}, 3, 7, u"?./ "},
        {"signals", {"...-.-", "........"}, 3, 7, u"<SK> <HH> "},
        {"no character", {"... .........", ".-"}, 3, 7, u"s(错误) a "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readPatterns(c.words, 0.06, c.letterGap * 0.06, c.wordGap * 0.06), c.expected)
            << c.name;
    }
}

// Farnsworth spacing at 20/5 WPM: letter gaps of 27 dots, word gaps of 62.
// The first long gap can only be taken for a word gap; from then on the
// reader knows the letter gap.
TEST(CharacterReader, LearnsFarnsworthLetterAndWordGaps)
{
    const double dot = 1.2 / 20;
    const double ta = (60.0 * 20 - 37.2 * 5) / (20.0 * 5);
    const std::u16string text =
        readPatterns({".- -...", "-.-. -..", ".- -...", "-.-. -.."}, dot, 3 * ta / 19, 7 * ta / 19);
    ASSERT_GE(text.size(), 10U);
    EXPECT_EQ(text.substr(text.size() - 10), u" cd ab cd ")
        << std::string(text.begin(), text.end());
}

TEST(CharacterReader, WritesEachCharacterAsSoonAsItsLetterGapIsCertain)
{
    CharacterReader reader(0.06);
    reader.mark(0.06, 1);
    reader.spaceEnded(0.06);
    reader.mark(0.18, 1);
    reader.spaceSoFar(0.10);
    EXPECT_EQ(reader.takeText(), u"");
    reader.spaceSoFar(0.13);
    EXPECT_EQ(reader.takeText(), u"a");
    reader.spaceSoFar(0.28);
    EXPECT_EQ(reader.takeText(), u"") << "no word space before the word gap";
    reader.spaceSoFar(0.32);
    reader.spaceSoFar(0.9);
    EXPECT_EQ(reader.takeText(), u" ") << "one word space, however long the silence";
}

// Noise seen as marks: a weak blip in a letter gap is dropped; a gap too short
// for a gap inside a character between two halves of a dash is closed when
// that makes the only valid reading.
TEST(CharacterReader, RepairsWhatNoiseDidToACharacter)
{
    CharacterReader reader(0.06);
    reader.mark(0.18, 1); // k: -.-
    reader.spaceEnded(0.06);
    reader.mark(0.06, 1);
    reader.spaceEnded(0.06);
    reader.mark(0.18, 1);
    reader.spaceEnded(0.2);
    reader.mark(0.02, 0.55); // a blip between the characters
    reader.spaceEnded(0.2);
    reader.mark(0.18, 1); // m: --
    reader.spaceEnded(0.06);
    reader.mark(0.18, 1);
    reader.spaceEnded(0.5);
    // 0 (-----) whose fourth dash has a short dropout: six marks make no character.
    for (int i = 0; i < 5; ++i) {
        if (i == 3) {
            reader.mark(0.08, 1);
            reader.spaceEnded(0.022);
            reader.mark(0.08, 1);
        } else {
            reader.mark(0.18, 1);
        }
        reader.spaceEnded(i == 4 ? 0.5 : 0.06);
    }
    reader.finish();
    EXPECT_EQ(reader.takeText(), u"km 0 ");
}

// Where the sound is weak the evidence decides: two pieces cut apart by a
// lost mark join when the sound says they are one character, a piece the
// sound calls noise is dropped, and its time counts as space.
TEST(CharacterReader, WeighsWeakCharactersOnTheEvidence)
{
    CharacterReader reader(0.06);
    std::vector<std::pair<std::string, std::size_t>> asked;
    int piece = 0; // the evidence the sound holds for each piece heard
    reader.setEvidence([&](std::span<const std::string> patterns, std::size_t back) {
        std::string key;
        for (const std::string& pattern : patterns) {
            key += (key.empty() ? "" : " ") + pattern;
        }
        asked.emplace_back(key, back);
        if (key.empty()) {
            return 0.0; // noise alone
        }
        if (piece == 0 && key == "..." && back == 0) {
            return -20.0;
        }
        if (piece == 1 && key == "-" && back == 0) {
            return -15.0;
        }
        if (piece == 1 && key == "...-" && back == 1) {
            return -50.0; // v over both pieces
        }
        if (piece == 2 && key == "." && back == 0) {
            return -1.0; // hardly above noise
        }
        return 10.0;
    });
    auto space = [&](double seconds) {
        for (double t = 0; t < seconds; t += 0.002) {
            reader.spaceSoFar(t);
        }
        reader.spaceEnded(seconds);
    };
    for (int i = 0; i < 3; ++i) {
        reader.mark(0.06, 1);
        space(i < 2 ? 0.06 : 0.18); // the gap of a lost fourth mark
    }
    EXPECT_EQ(reader.takeText(), u"") << "the first piece is held";
    piece = 1;
    reader.mark(0.18, 1);
    space(0.2);
    piece = 2;
    reader.mark(0.03, 0.5); // noise in the word gap
    for (double t = 0; t < 0.3; t += 0.002) {
        reader.spaceSoFar(t);
    }
    EXPECT_EQ(reader.takeText(), u"v ") << "one word space: the noise split no gap";
    // The readings taken, for the decoder to learn from after the calls: the
    // first piece alone, then both as one character.
    const std::vector<WeakReading> taken = reader.takeWeakReadings();
    ASSERT_EQ(taken.size(), 2U);
    EXPECT_EQ(taken[0].patterns, std::vector<std::string>{"..."});
    EXPECT_EQ(taken[0].back, 0U);
    EXPECT_EQ(taken[1].patterns, std::vector<std::string>{"...-"});
    EXPECT_EQ(taken[1].back, 1U);
    EXPECT_TRUE(reader.takeWeakReadings().empty());
    reader.finish();
    EXPECT_EQ(reader.takeText(), u"");
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(std::string("...-"), 1UL)),
              asked.end());
}

// Where the evidence says nothing (the sound is clear), the marks and gaps
// are read as measured, at once, and no reading counts as weak.
TEST(CharacterReader, ReadsAsMeasuredWhereTheSoundSaysNothing)
{
    CharacterReader reader(0.06);
    int asked = 0;
    reader.setEvidence([&](std::span<const std::string>, std::size_t) {
        ++asked;
        return std::optional<double>();
    });
    for (int i = 0; i < 3; ++i) {
        reader.mark(0.06, 1);
        reader.spaceEnded(0.06);
    }
    for (double t = 0; t < 0.2; t += 0.002) {
        reader.spaceSoFar(t);
    }
    EXPECT_EQ(reader.takeText(), u"s");
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(reader.takeWeakReadings().empty());
}

// Where the sound is weak, a character's last mark can be lost in the noise:
// once the next character begins, the held one is weighed again on the sound
// up to it, and read longer where that sound favours a grown reading most;
// a reading that favours another character altogether is left alone.
TEST(CharacterReader, GrowsAHeldCharacterByAMarkLostAfterIt)
{
    struct Row {
        const char* name;
        std::string favoured; // by the sound heard up to the next character
        std::u16string text;
    };
    const Row rows[] = {
        {"a lost last dot", ".....", u"5t"},
        {"a lost first dash", "-....", u"6t"},
        {"another character", "-.-", u"ht"},
        {"the held reading", "....", u"ht"},
    };
    for (const Row& row : rows) {
        CharacterReader reader(0.06);
        auto key = [](std::span<const std::string> patterns) {
            return patterns.size() == 1 ? patterns[0] : std::string("?");
        };
        reader.setEvidence(
            [&](std::span<const std::string> patterns, std::size_t back) {
                const std::string k = key(patterns);
                if (back == 0 && (k == "...." || k == "-")) {
                    return -20.0;
                }
                return 10.0;
            },
            [&](std::span<const std::string> patterns, std::size_t back) {
                const std::string k = key(patterns);
                if (back == 1 && k == row.favoured) {
                    return -40.0;
                }
                if (back == 1 && k == "....") {
                    return -20.0;
                }
                return 10.0;
            });
        auto space = [&](double seconds) {
            for (double t = 0; t < seconds; t += 0.002) {
                reader.spaceSoFar(t);
            }
            reader.spaceEnded(seconds);
        };
        for (int i = 0; i < 4; ++i) {
            reader.mark(0.06, 1);
            space(i < 3 ? 0.06 : 0.18);
        }
        reader.mark(0.18, 1);
        reader.finish();
        EXPECT_EQ(reader.takeText(), row.text) << row.name;
    }
}

// The same before a word gap: the space after the character, heard whole
// when the word ends, can hold its last marks.
TEST(CharacterReader, WeighsAHeldCharacterAgainAtAWordGap)
{
    CharacterReader reader(0.06);
    bool spaceHeard = false;
    reader.setEvidence([&](std::span<const std::string> patterns, std::size_t back) {
        const std::string k = patterns.size() == 1 ? patterns[0] : std::string("?");
        if (back == 0 && k == "....") {
            return -20.0;
        }
        if (back == 0 && k == "....." && spaceHeard) {
            return -40.0;
        }
        return 10.0;
    });
    for (int i = 0; i < 4; ++i) {
        reader.mark(0.06, 1);
        if (i < 3) {
            reader.spaceEnded(0.06);
        }
    }
    for (double t = 0; t < 0.6; t += 0.002) {
        spaceHeard = t > 0.25;
        reader.spaceSoFar(t);
    }
    EXPECT_EQ(reader.takeText(), u"5 ");
}

// `characters` times n (-.) at a dot of `dot` seconds, each after a letter gap.
void sendNs(CharacterReader& reader, double dot, int characters)
{
    for (int c = 0; c < characters; ++c) {
        reader.mark(3 * dot, 1);
        reader.spaceEnded(dot);
        reader.mark(dot, 1);
        reader.spaceEnded(3 * dot);
    }
}

TEST(CharacterReader, FollowsASpeedChange)
{
    CharacterReader reader(1.2 / 15);
    auto send = [&](double dot, int characters) { sendNs(reader, dot, characters); };
    send(1.2 / 15, 6);
    EXPECT_NEAR(1.2 / reader.dotSeconds(), 15, 1);
    send(1.2 / 30, 8);
    EXPECT_NEAR(1.2 / reader.dotSeconds(), 30, 2);
    send(1.2 / 8, 10);
    EXPECT_NEAR(1.2 / reader.dotSeconds(), 8, 1);
    reader.finish();
    const std::u16string text = reader.takeText();
    EXPECT_EQ(text.substr(text.size() - 6), u"nnnnnn") << "all but two characters after the change";
}

TEST(CharacterReader, HoldsTheDotUntilTheMarksTellANewSpeed)
{
    CharacterReader reader(1.2 / 20);
    auto send = [&](double dot, int characters) { sendNs(reader, dot, characters); };
    send(1.2 / 20, 4);
    reader.holdDot(0.05);
    // Marks a little longer than the held dot (as a threshold in the noise
    // makes them) leave it.
    send(0.055, 6);
    EXPECT_TRUE(reader.dotHeld());
    EXPECT_DOUBLE_EQ(reader.dotSeconds(), 0.05);
    // Marks at a speed far from it take it back.
    send(1.2 / 40, 4);
    EXPECT_FALSE(reader.dotHeld());
    send(1.2 / 40, 6);
    EXPECT_NEAR(1.2 / reader.dotSeconds(), 40, 3);
    reader.holdDot(0.05);
    reader.holdDot(0);
    EXPECT_FALSE(reader.dotHeld());
    send(1.2 / 40, 2);
    EXPECT_NEAR(1.2 / reader.dotSeconds(), 40, 3) << "let go, the marks tell the speed again";
}

// Keyed by hand, as the sending practice reads it: a fixed word gap of 4.5
// dots that one-letter words do not push up, and the patterns of the
// characters written, for sorting the marks as they were read.
TEST(CharacterReader, ReadsKeyingWithItsOwnWordGapAndKeepsThePatterns)
{
    const ReaderOptions keyed{.wordGapDots = 4.5, .learnWordGap = false, .keepPatterns = true};
    const double dot = 0.06;
    // One-letter words (a learner keying single characters): after each,
    // the space is no word gap at 4.4 dots, and is one at 4.6.
    CharacterReader reader(dot, keyed);
    struct Word {
        std::string_view pattern;
        std::u16string_view text;
    };
    for (const Word word : {Word{".", u"e"}, Word{"-", u"t"}, Word{"..", u"i"}, Word{"-.-", u"k"},
                            Word{".", u"e"}, Word{"-", u"t"}}) {
        for (std::size_t i = 0; i < word.pattern.size(); ++i) {
            if (i > 0) {
                reader.spaceEnded(dot);
            }
            reader.mark(word.pattern[i] == '.' ? dot : 3 * dot, 1);
        }
        reader.spaceSoFar(4.4 * dot);
        EXPECT_EQ(reader.takeText(), word.text) << word.pattern;
        reader.spaceSoFar(4.6 * dot);
        EXPECT_EQ(reader.takeText(), u" ") << word.pattern;
        reader.spaceEnded(7 * dot);
    }
    EXPECT_EQ(reader.takePatterns(), (std::vector<std::string>{".", "-", "..", "-.-", ".", "-"}));

    // Marks that are no character leave an empty pattern; a character the
    // search split in two leaves both.
    reader.mark(dot, 1);
    reader.spaceEnded(dot);
    reader.mark(dot, 1);
    reader.spaceEnded(dot);
    reader.mark(3 * dot, 1);
    reader.spaceEnded(dot);
    reader.mark(3 * dot, 1);
    reader.spaceEnded(7 * dot);
    reader.mark(dot, 1);
    reader.spaceEnded(1.9 * dot);
    reader.mark(3 * dot, 1);
    reader.finish();
    EXPECT_EQ(reader.takeText(), u"(错误) et");
    EXPECT_EQ(reader.takePatterns(), (std::vector<std::string>{"", ".", "-"}));

    CharacterReader heard(dot);
    heard.mark(dot, 1);
    heard.finish();
    EXPECT_EQ(heard.takeText(), u"e");
    EXPECT_TRUE(heard.takePatterns().empty()) << "kept only when asked";
}

// A locked dot stays, whatever the marks tell, until it is let go.
TEST(CharacterReader, KeepsALockedDotUntilLetGo)
{
    CharacterReader reader(1.2 / 20);
    reader.lockDot(1.2 / 20);
    sendNs(reader, 1.2 / 40, 6);
    EXPECT_DOUBLE_EQ(reader.dotSeconds(), 1.2 / 20);
    reader.lockDot(0);
    EXPECT_FALSE(reader.dotHeld());
    sendNs(reader, 1.2 / 40, 6);
    EXPECT_NEAR(1.2 / reader.dotSeconds(), 40, 3) << "let go, the marks tell the speed again";
}

// A hand's timing as measured without noise: every element and gap
// stretched by 1 + spread * N(0, 1) (at least 0.3). The reader must keep
// the speed (a third of the dot, every dot then a dash, fits such elements
// about as well) once it has read a few characters, and weigh each length
// as spreading with it. At three
// tenths about one dash in fifteen is shorter than the longest dots: no
// reading is far better than a fifth of the characters wrong.
TEST(CharacterReader, ReadsAnUnevenHandsTiming)
{
    struct Row {
        double spread;
        double mostCer;
        double mostDotError; // of the dot read, over the true one, once settled
    };
    // The first marks, before a few characters are read, may tell any speed.
    constexpr std::size_t kSettling = 100;
    for (const Row& row : {Row{0.2, 0.06, 0.1}, Row{0.3, 0.4, 0.15}}) {
        const std::string reference = tinkvell::test::randomGroups(500, 3);
        tinkvell::test::air::Station station;
        station.text = reference;
        station.spread = row.spread;
        std::mt19937_64 random(3);
        const auto keyed = tinkvell::test::air::keying(station, random);
        const double dot = 1.2 / station.wpm;
        CharacterReader reader(dot);
        double worstDot = 0;
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            if (i > 0) {
                const double gap = keyed[i].first - keyed[i - 1].second;
                for (double t = 0; t < gap; t += 0.002) {
                    reader.spaceSoFar(t);
                }
                reader.spaceEnded(gap);
            }
            reader.mark(keyed[i].second - keyed[i].first, 1);
            if (i >= kSettling) {
                worstDot = std::max(worstDot, std::abs(reader.dotSeconds() / dot - 1));
            }
        }
        reader.finish();
        const std::u16string text = reader.takeText();
        EXPECT_LE(tinkvell::test::characterErrorRate(reference, text), row.mostCer)
            << "spread " << row.spread;
        EXPECT_LE(worstDot, row.mostDotError) << "spread " << row.spread;
        EXPECT_GE(reader.timingSpread(), row.spread * 0.7) << "spread " << row.spread;
    }
}

TEST(CharacterReader, CharacterOfFollowsTheCodec)
{
    EXPECT_EQ(characterOf(".-"), u"a");
    EXPECT_EQ(characterOf("-----"), u"0");
    EXPECT_EQ(characterOf(".-.-.-"), u".");
    EXPECT_EQ(characterOf("...---..."), u"<SOS>");
    EXPECT_EQ(characterOf("..--"), u"");
    EXPECT_EQ(characterOf(""), u"");
    EXPECT_EQ(characterOf(".........."), u"") << "longer than any character";
}

} // namespace
