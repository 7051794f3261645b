// The figures of the progress pictures, taken from a small record whose
// answers are worked out by hand.

#include <vector>

#include <gtest/gtest.h>

#include "record/progress.h"

namespace tinkvell::record {
namespace {

Practice practice(Mode mode, long long right, long long total, int wpm)
{
    Practice made;
    made.time = "2026-03-01T20:15:03+08:00";
    made.mode = mode;
    made.right = right;
    made.total = total;
    made.characterWpm = wpm;
    return made;
}

Practice withCharacters(Practice made, std::vector<CharacterResult> characters)
{
    made.characters = std::move(characters);
    return made;
}

// 0 koch, 1 echo, 2 callsigns (best 25), 3 fist, 4 koch without a score, 5 recognition,
// 6 contest.
std::vector<Practice> sample()
{
    std::vector<Practice> practices;
    practices.push_back(withCharacters(
        practice(Mode::Koch, 9, 10, 20),
        {{.character = U'm', .sent = 4, .right = 3}, {.character = U'k', .sent = 6, .right = 6}}));
    practices.push_back(withCharacters(practice(Mode::EchoDrill, 1, 4, 15),
                                       {{.character = U'a', .sent = 4, .right = 1}}));
    Practice callsigns = practice(Mode::Callsigns, 3, 5, 22);
    callsigns.callsignBestWpm = 25;
    practices.push_back(callsigns);
    Practice fist = practice(Mode::FistAnalysis, 0, 0, 0);
    fist.fist = FistFigures{.wpm = 17.5, .dahDitRatio = 2.8, .ditSpread = 0.2, .dahSpread = 0.3};
    practices.push_back(fist);
    practices.push_back(withCharacters(practice(Mode::Koch, 0, 0, 0),
                                       {{.character = U'k', .sent = 0, .right = 0}}));
    practices.push_back(withCharacters(practice(Mode::Recognition, 1, 2, 25),
                                       {{.character = U'k', .sent = 2, .right = 1}}));
    practices.push_back(practice(Mode::Contest, 18, 20, 28));
    return practices;
}

TEST(ProgressTest, AccuracyAndSpeedsFollowEachPracticeThatHasThem)
{
    const std::vector<Practice> practices = sample();
    EXPECT_EQ(accuracyOverTime(practices),
              (std::vector<ProgressPoint>{{0, 0.9}, {1, 0.25}, {2, 0.6}, {5, 0.5}, {6, 0.9}}));
    EXPECT_EQ(speedsOverTime(practices), (std::vector<ModeSpeeds>{{Mode::Koch, {{0, 20}}},
                                                                  {Mode::Recognition, {{5, 25}}},
                                                                  {Mode::Callsigns, {{2, 25}}},
                                                                  {Mode::EchoDrill, {{1, 15}}},
                                                                  {Mode::FistAnalysis, {{3, 17.5}}},
                                                                  {Mode::Contest, {{6, 28}}}}));
    EXPECT_EQ(fistOverTime(practices), (std::vector<FistPoint>{{3, 2.8, 0.2, 0.3}}));
    EXPECT_TRUE(accuracyOverTime({}).empty());
    EXPECT_TRUE(speedsOverTime({}).empty());
}

TEST(ProgressTest, GridTakesTheRecentListeningPracticesWithCharacters)
{
    const std::vector<Practice> practices = sample();
    constexpr double no = AccuracyGrid::kNotSent;
    struct Case {
        std::size_t recent;
        AccuracyGrid grid;
    };
    // The echo drill is sending, practice 4 sent nothing: neither is a column, and a character
    // sent nowhere in the columns is no row.
    const Case cases[] = {
        {0, {}},
        {1, {U"k", {5}, {0.5}}},
        {2, {U"k", {4, 5}, {no, 0.5}}},
        {10, {U"km", {0, 4, 5}, {1.0, no, 0.5, 0.75, no, no}}},
    };
    for (const Case& c : cases) {
        const AccuracyGrid grid = recentAccuracyGrid(practices, c.recent);
        EXPECT_EQ(grid, c.grid) << "recent " << c.recent;
    }
    EXPECT_EQ(recentAccuracyGrid(practices, 10).cell(1, 0), 0.75);
}

TEST(ProgressTest, ReactionTimesComeFromTheCourse)
{
    Record record;
    Practice first = practice(Mode::Recognition, 3, 4, 20);
    first.characters = {
        {.character = U'b', .sent = 2, .right = 2, .reactions = 2, .reactionSeconds = 1.0},
        {.character = U'a', .sent = 2, .right = 1, .reactions = 1, .reactionSeconds = 0.5},
        {.character = U'c', .sent = 1, .right = 0}};
    record.addPractice(first);
    Practice second = first;
    second.characters = {
        {.character = U'b', .sent = 1, .right = 1, .reactions = 2, .reactionSeconds = 0.5}};
    record.addPractice(second);
    EXPECT_EQ(reactionTimes(record.course),
              (std::vector<CharacterReaction>{{U'a', 0.5, 1}, {U'b', 0.75, 4}}));
}

} // namespace
} // namespace tinkvell::record
