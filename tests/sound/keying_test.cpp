// Keying made as it is needed: the codes a queue of plain text gives, the
// elements of a sender without a fist (those of timelineOf()), and a fist's
// lengths measured against what was set.

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codec/morse_codec.h"
#include "sound/keying.h"
#include "sound/timeline.h"

namespace tinkvell::sound {
namespace {

struct Code final {
    std::string pattern;
    bool afterSeparator;
    std::size_t start;
    std::size_t length;
    friend bool operator==(const Code&, const Code&) = default;
};

std::ostream& operator<<(std::ostream& out, const Code& c)
{
    return out << c.pattern << (c.afterSeparator ? " after a word gap" : "") << " at " << c.start
               << "+" << c.length;
}

std::vector<Code> drain(CodeSource& source)
{
    std::vector<Code> out;
    while (const std::optional<KeyedCode> code = source.next()) {
        out.push_back(
            {std::string(code->pattern), code->afterSeparator, code->codeStart, code->codeLength});
    }
    return out;
}

TEST(Keying, PlainTextQueuedBecomesCodes)
{
    struct Case final {
        std::vector<std::u16string_view> parts;
        std::vector<Code> codes;
    };
    const std::vector<Case> cases = {
        {{u"CQ de"},
         {{"-.-.", false, 0, 1}, {"--.-", false, 1, 1}, {"-..", true, 3, 1}, {".", false, 4, 1}}},
        {{u"  73  "}, {{"--...", false, 2, 1}, {"...--", false, 3, 1}}},
        {{u"TU<SK>"}, {{"-", false, 0, 1}, {"..-", false, 1, 1}, {"...-.-", false, 2, 4}}},
        {{u"A#B<XX"},
         {{".-", false, 0, 1},
          {"-...", false, 2, 1},
          {"-..-", false, 4, 1},
          {"-..-", false, 5, 1}}},
        {{u"R？"}, {{".-.", false, 0, 1}, {"..--..", false, 1, 1}}},
        // Parts are sent as if a space stood between them; offsets count the parts as given.
        {{u"5NN", u"001", u"", u"TU"},
         {{".....", false, 0, 1},
          {"-.", false, 1, 1},
          {"-.", false, 2, 1},
          {"-----", true, 3, 1},
          {"-----", false, 4, 1},
          {".----", false, 5, 1},
          {"-", true, 6, 1},
          {"..-", false, 7, 1}}},
    };
    for (const Case& c : cases) {
        TextCodes queue;
        for (const std::u16string_view part : c.parts) {
            queue.append(part);
        }
        EXPECT_FALSE(queue.empty());
        EXPECT_EQ(drain(queue), c.codes);
        EXPECT_TRUE(queue.empty());
    }
}

TEST(Keying, TextAddedAfterTheQueueRanDryFollowsAWordGap)
{
    TextCodes queue;
    queue.append(u"E");
    EXPECT_EQ(drain(queue), (std::vector<Code>{{".", false, 0, 1}}));
    queue.append(u"T");
    queue.append(u"I");
    EXPECT_EQ(drain(queue), (std::vector<Code>{{"-", true, 1, 1}, {"..", true, 2, 1}}));
    queue.append(u"MM");
    ASSERT_TRUE(queue.next().has_value());
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.next().has_value());
    queue.append(u"E");
    EXPECT_EQ(drain(queue), (std::vector<Code>{{".", true, 5, 1}}));
    EXPECT_EQ(queue.appendedUnits(), 6u);
    queue.append(u"?!");
    EXPECT_FALSE(queue.empty()); // "?" has a code
}

// Random letters and digits in words, encoded and read back.
MorseReading randomReading(std::size_t characters, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::u16string plain;
    for (std::size_t k = 0; k < characters; ++k) {
        plain += (random() % 6 == 0 && !plain.empty() && plain.back() != u' ')
                     ? u' '
                     : u"abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    }
    const codec::Outcome encoded = codec::encode(plain, {});
    return readMorse(std::get<codec::Done>(encoded).result.text, {});
}

TEST(Keying, WithoutAFistTheElementsAreThoseOfTheTimeline)
{
    const Speed speeds[] = {{20, 20}, {35, 12}, {5, 5}, {60, 60}, {18, 30}};
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        const MorseReading reading = randomReading(300, seed);
        for (const Speed speed : speeds) {
            SendingStyle style;
            style.timing = timingOf(speed);
            style.fist.on = false;
            style.fist.spread = 0.3; // ignored while off
            const Timeline keyed = keyedTimelineOf(reading, style);
            const Timeline expected = timelineOf(reading, style.timing);
            ASSERT_EQ(keyed.elements.size(), expected.elements.size());
            for (std::size_t k = 0; k < keyed.elements.size(); ++k) {
                ASSERT_EQ(keyed.elements[k].start, expected.elements[k].start) << k;
                ASSERT_EQ(keyed.elements[k].duration, expected.elements[k].duration) << k;
                ASSERT_EQ(keyed.elements[k].codeStart, expected.elements[k].codeStart) << k;
            }
            EXPECT_EQ(keyed.duration, expected.duration);
        }
    }
}

// Mean and standard deviation of values, each as a share of its ideal.
struct Spread final {
    double mean = 0;
    double deviation = 0;
};

Spread spreadOf(const std::vector<double>& values)
{
    Spread s;
    for (const double v : values) {
        s.mean += v;
    }
    s.mean /= static_cast<double>(values.size());
    for (const double v : values) {
        s.deviation += (v - s.mean) * (v - s.mean);
    }
    s.deviation = std::sqrt(s.deviation / static_cast<double>(values.size() - 1));
    return s;
}

TEST(Keying, AFistKeysWithTheSpreadWeightAndRatioSet)
{
    struct Case final {
        double spread;
        double weight;
        double ratio;
    };
    const Case cases[] = {{0.05, 0, 3}, {0.15, 0.25, 3.5}, {0.3, -0.2, 2.5}, {0.1, 0.5, 4.5}};
    const MorseReading reading = randomReading(4000, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "spread " << c.spread << " weight " << c.weight << " ratio " << c.ratio);
        SendingStyle style;
        style.timing = timingOf({25, 25});
        style.fist = {true, c.spread, c.weight, c.ratio};
        style.seed = 4;
        const double unit = style.timing.dot;
        const Timeline timeline = keyedTimelineOf(reading, style);
        // Marks and gaps sorted by what the reading says they are.
        std::vector<double> dots;
        std::vector<double> dashes;
        std::vector<double> elementGaps;
        std::vector<double> letterGaps;
        const double dotLength = (1 + c.weight) * unit;
        const double dashLength = (c.ratio + c.weight) * unit;
        std::size_t k = 0;
        for (std::size_t code = 0; code < reading.codes.size(); ++code) {
            const SoundedCode& sounded = reading.codes[code];
            for (std::size_t j = 0; j < sounded.pattern.size(); ++j, ++k) {
                const SoundedElement& e = timeline.elements[k];
                (sounded.pattern[j] == '.' ? dots : dashes).push_back(e.duration);
                if (k == 0) {
                    continue;
                }
                const SoundedElement& before = timeline.elements[k - 1];
                const double gap = e.start - (before.start + before.duration);
                if (j > 0) {
                    elementGaps.push_back(gap);
                } else if (!sounded.afterSeparator) {
                    letterGaps.push_back(gap);
                }
            }
        }
        ASSERT_EQ(k, timeline.elements.size());
        const struct {
            const char* name;
            const std::vector<double>& values;
            double ideal;
        } kinds[] = {{"dots", dots, dotLength},
                     {"dashes", dashes, dashLength},
                     {"element gaps", elementGaps, (1 - c.weight) * unit},
                     {"letter gaps", letterGaps, (3 - c.weight) * unit}};
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.name);
            ASSERT_GT(kind.values.size(), 1000u);
            const Spread s = spreadOf(kind.values);
            EXPECT_NEAR(s.mean / kind.ideal, 1, 0.01);
            EXPECT_NEAR(s.deviation / kind.ideal, c.spread, 0.1 * c.spread);
        }
    }
}

TEST(Keying, TheSameSeedKeysTheSameHand)
{
    const MorseReading reading = randomReading(200, 5);
    SendingStyle style;
    style.timing = timingOf({20, 20});
    style.fist.on = true;
    style.seed = 11;
    const Timeline first = keyedTimelineOf(reading, style);
    const Timeline again = keyedTimelineOf(reading, style);
    style.seed = 12;
    const Timeline other = keyedTimelineOf(reading, style);
    ASSERT_EQ(first.elements.size(), again.elements.size());
    bool differs = false;
    for (std::size_t k = 0; k < first.elements.size(); ++k) {
        EXPECT_EQ(first.elements[k].start, again.elements[k].start);
        differs = differs || first.elements[k].start != other.elements[k].start;
    }
    EXPECT_TRUE(differs);
}

} // namespace
} // namespace tinkvell::sound
