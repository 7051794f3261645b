// Instant recognition: the difficulty rule, the draw by squared difficulty,
// the reaction and typing times, and the run's report.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "practice/recognition.h"

namespace {

using namespace tinkvell::practice;

TEST(Recognition, DifficultyFollowsEachOutcome)
{
    struct Case {
        double before;
        Recognition outcome;
        double after;
    };
    for (const Case& c :
         {Case{100, Recognition::RightInTime, 90}, Case{90, Recognition::RightInTime, 81},
          Case{100, Recognition::RightLate, 105}, Case{81, Recognition::Wrong, 86},
          Case{10, Recognition::Skipped, 15}}) {
        EXPECT_DOUBLE_EQ(nextDifficulty(c.before, c.outcome), c.after)
            << c.before << " outcome " << static_cast<int>(c.outcome);
    }
}

TEST(Recognition, AnswersAreJudgedByRightnessAndReactionTime)
{
    struct Case {
        bool right;
        double seconds;
        Recognition outcome;
    };
    for (const Case& c : {Case{true, 0.0, Recognition::RightInTime},
                          Case{true, kAllowedReactionSeconds, Recognition::RightInTime},
                          Case{true, kAllowedReactionSeconds + 0.01, Recognition::RightLate},
                          Case{false, 0.1, Recognition::Wrong}}) {
        EXPECT_EQ(judgeAnswer(c.right, c.seconds), c.outcome) << c.right << " " << c.seconds;
    }
}

TEST(Recognition, ReactionAndTypingTimes)
{
    EXPECT_DOUBLE_EQ(reactionSeconds(1.0, 0.4), 0.6);
    EXPECT_DOUBLE_EQ(reactionSeconds(0.3, 0.4), 0.0); // typed faster than usual
    struct Case {
        std::vector<double> samples;
        double typing;
    };
    for (const Case& c : {Case{{}, 0.0}, Case{{0.3}, 0.3}, Case{{0.5, 0.3, 5.0}, 0.5},
                          Case{{0.2, 0.4}, 0.3}, Case{{0.4, 0.35, 0.3, 9.0, 0.45}, 0.4}}) {
        EXPECT_DOUBLE_EQ(typingSeconds(c.samples), c.typing) << c.samples.size() << " samples";
    }
}

TEST(Recognition, PickBySquaresMapsTheUnitIntervalInOrder)
{
    // Squares 100, 400, 100 of 600: [0, 1/6) the first, [1/6, 5/6) the second, the rest the third.
    const std::vector<double> difficulties = {10, 20, 10};
    struct Case {
        double uniform;
        std::size_t index;
    };
    for (const Case& c : {Case{0.0, 0}, Case{0.166, 0}, Case{0.167, 1}, Case{0.833, 1},
                          Case{0.834, 2}, Case{0.999999, 2}}) {
        EXPECT_EQ(pickBySquares(difficulties, c.uniform), c.index) << c.uniform;
    }
    EXPECT_EQ(pickBySquares({}, 0.5), 0U);
}

TEST(Recognition, HardCharactersAreDrawnInProportionToTheSquare)
{
    // "k" made easy by right answers, "m" made hard: m's share is its squared difficulty's share.
    RecognitionRun run(U"km");
    for (int i = 0; i < 10; ++i) {
        run.record(0, Recognition::RightInTime, 0.3);
    }
    run.record(1, Recognition::Wrong, 0);
    const double k = run.counts()[0].difficulty;
    const double m = run.counts()[1].difficulty;
    EXPECT_NEAR(k, 100 * std::pow(0.9, 10), 1e-9);
    EXPECT_DOUBLE_EQ(m, 105);

    Pcg32 random(7);
    int drawnM = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        drawnM += run.draw(random) == 1 ? 1 : 0;
    }
    const double expected = m * m / (m * m + k * k);
    EXPECT_NEAR(static_cast<double>(drawnM) / kDraws, expected, 0.01);
    EXPECT_EQ(run.counts()[0].played + run.counts()[1].played, kDraws);
}

TEST(Recognition, SameSeedSameCharacters)
{
    const auto drawn = [](std::uint64_t seed) {
        RecognitionRun run(U"kmuresnapt");
        Pcg32 random(seed);
        std::u32string characters;
        for (int i = 0; i < 40; ++i) {
            const std::size_t index = run.draw(random);
            characters += run.counts()[index].character;
            run.record(index, i % 3 == 0 ? Recognition::Wrong : Recognition::RightInTime, 0.5);
        }
        return characters;
    };
    EXPECT_EQ(drawn(3), drawn(3));
    EXPECT_NE(drawn(3), drawn(4));
}

TEST(Recognition, ReportShowsTheCountsTimesAndDifficulties)
{
    RecognitionRun run(U"kmu");
    // k: played twice, right in time both (0.4 s and 0.6 s); m: once, wrong then right late.
    run.record(0, Recognition::RightInTime, 0.4);
    run.record(0, Recognition::RightInTime, 0.6);
    run.record(1, Recognition::Wrong, 0);
    run.record(1, Recognition::RightLate, 2.0);
    std::vector<RecognitionCount> counts(run.counts().begin(), run.counts().end());
    counts[0].played = 2;
    counts[1].played = 1;
    const std::u16string report = recognitionReport(counts, 0.35);
    EXPECT_EQ(report, u"打字时间：0.35 秒（已从反应时间中扣除）\n"
                      u"\n"
                      u"字符  播放  及时认对  平均反应  难度\n"
                      u"k       2         2    0.50 秒   81.0\n"
                      u"m       1         0    2.00 秒  110.0\n"
                      u"u       0         0         —  100.0\n"
                      u"\n"
                      u"下次多练：m\n");
}

} // namespace
