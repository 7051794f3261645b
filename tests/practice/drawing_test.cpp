// Drawing groups: the weights, the ticket-to-character mapping, the drawn
// shares, and sessions that fill their length.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "practice/drawing.h"
#include "practice/koch.h"

namespace {

using namespace tinkvell::practice;

// Each code point is truncated to one char. This is readable here only because lesson characters
// are ASCII.
std::string narrow(std::u32string_view text) { return {text.begin(), text.end()}; }

// Run statistics in which each listed character was sent 10 times and copied right `right` times.
RunStatistics statisticsOf(std::initializer_list<std::pair<char32_t, int>> rightOfTen)
{
    // Every listed character is recorded as sent 10 times, so `right` reads directly as tenths.
    RunStatistics statistics;
    for (const auto& [character, right] : rightOfTen) {
        statistics.add(character, 10, right);
    }
    return statistics;
}

TEST(DrawWeights, NewestAndWeakCharactersWeighMore)
{
    struct Case {
        const char* name;
        int lesson;
        RunStatistics statistics;
        std::vector<int> weights;
    };
    // The weights follow lessonCharacters order (lesson 5 is "kmures"). Each character has a base
    // of 2, the newest gets 2 more, and a weak one gets 2 more. So a weak newest s weighs 2 + 2 +
    // 2 = 6. A weak x from a later lesson does not add a weight to lesson 2.
    const Case cases[] = {
        {"lesson 1, fresh run", 1, {}, {2, 4}},
        {"lesson 5, u weak", 5, statisticsOf({{U'u', 8}}), {2, 2, 4, 2, 2, 4}},
        {"lesson 5, newest weak", 5, statisticsOf({{U's', 0}}), {2, 2, 2, 2, 2, 6}},
        {"lesson 5, 9 of 10 is not weak",
         5,
         statisticsOf({{U'u', 9}, {U'k', 10}}),
         {2, 2, 2, 2, 2, 4}},
        {"lesson 2, weak character of a later lesson ignored",
         2,
         statisticsOf({{U'x', 0}}),
         {2, 2, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drawWeights(c.lesson, c.statistics), c.weights) << c.name;
    }
}

TEST(DrawWeights, WeakMeansBelowNinetyPercentOverTheRun)
{
    struct Case {
        int sent;
        int right;
        bool weak;
    };
    // Weak means under 90 % right. For example, 10 of 11 (90.9 %) is not weak but 18 of 21 (85.7
    // %) is. A character never sent is not weak.
    for (const Case& c :
         {Case{0, 0, false}, Case{1, 0, true}, Case{1, 1, false}, Case{10, 9, false},
          Case{10, 8, true}, Case{100, 89, true}, Case{100, 90, false}, Case{1000, 899, true},
          Case{11, 10, false}, Case{21, 18, true}}) {
        RunStatistics statistics;
        statistics.add(U'k', c.sent, c.right);
        EXPECT_EQ(statistics.isWeak(U'k'), c.weak) << c.right << " of " << c.sent;
    }

    // Sessions add up: 9 of 10, then 8 of 10 is 17 of 20 (85 %).
    RunStatistics statistics;
    statistics.add(U'k', 10, 9);
    EXPECT_FALSE(statistics.isWeak(U'k'));
    // Counts accumulate across sessions: 9 of 10 followed by 8 of 10 gives 17 of 20, which is 85 %
    // and so weak.
    statistics.add(U'k', 10, 8);
    EXPECT_TRUE(statistics.isWeak(U'k'));
    EXPECT_EQ(statistics.count(U'k'), (CharacterCount{U'k', 20, 17}));
    // Of "mkx", only k has been recorded, so only k is returned. Characters without counts are not
    // weak.
    EXPECT_TRUE(statistics.weakAmong(U"mkx") == U"k");
}

TEST(PickWeighted, TicketsMapToCharactersInOrder)
{
    const std::vector<int> weights = {2, 4, 2, 6};
    struct Case {
        std::uint32_t ticket;
        std::size_t index;
    };
    // The weights mark out consecutive ticket ranges: 0–1 picks index 0, 2–5 index 1, 6–7 index 2,
    // and 8–13 index 3. Ticket 13 is the last of the 14.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{5, 1}, Case{6, 2}, Case{7, 2},
                          Case{8, 3}, Case{13, 3}}) {
        EXPECT_EQ(pickWeighted(weights, c.ticket), c.index) << "ticket " << c.ticket;
    }
}

TEST(DrawGroup, SharesFollowTheWeights)
{
    const std::u32string_view characters = lessonCharacters(5);
    const std::vector<int> weights = {2, 2, 4, 2, 2, 4};
    constexpr int kGroups = 20000;
    Pcg32 random(1);
    std::map<char32_t, int> seen;
    for (int i = 0; i < kGroups; ++i) {
        const std::u32string group = drawGroup(random, characters, weights);
        ASSERT_EQ(group.size(), kGroupSize);
        for (const char32_t c : group) {
            ++seen[c];
        }
    }
    constexpr double kDrawn = kGroups * static_cast<double>(kGroupSize);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        // The weights total 16, so u and s should each make up 4/16 = 25 % of all drawn
        // characters, within one percentage point.
        EXPECT_NEAR(seen[characters[i]] / kDrawn, weights[i] / 16.0, 0.01)
            << narrow(characters.substr(i, 1));
    }
}

TEST(DrawSession, FillsTheLengthWithoutGoingOver)
{
    struct Case {
        SessionPlan plan;
        std::uint64_t seed;
    };
    const Case cases[] = {
        {{1, {20, 10}, 1}, 1},  {{1, {20, 20}, 5}, 2},  {{40, {5, 5}, 1}, 3},
        {{40, {60, 60}, 5}, 4}, {{17, {25, 12}, 3}, 5}, {{40, {5, 5}, 0}, 6}, // 0 minutes: 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lesson " << c.plan.lesson << ", " << c.plan.minutes
                                        << " min, seed " << c.seed);
        Pcg32 random(c.seed);
        // Empty statistics make the session's weights equal to drawWeights(lesson, {}), which lets
        // the replay below reproduce the draws.
        const std::vector<std::u32string> groups = drawSession(random, c.plan, RunStatistics{});
        ASSERT_FALSE(groups.empty());

        // The same draws one group at a time: the session is their longest run that fits.
        Pcg32 again(c.seed);
        const std::vector<int> weights = drawWeights(c.plan.lesson, RunStatistics{});
        const std::u32string_view characters = lessonCharacters(c.plan.lesson);
        double seconds = 0;
        for (const std::u32string& group : groups) {
            EXPECT_TRUE(drawGroup(again, characters, weights) == group);
            seconds += groupSeconds(group, c.plan.speeds);
        }
        // A plan of zero minutes is treated as one minute, so the session length is 60 seconds.
        const double length = 60.0 * std::max(c.plan.minutes, 1);
        EXPECT_LE(seconds, length + 1e-9);
        const std::u32string next = drawGroup(again, characters, weights);
        // The group drawn after the session's last one must not fit, so the session stopped only
        // because the next group would overrun.
        EXPECT_GT(seconds + groupSeconds(next, c.plan.speeds), length);
        for (const std::u32string& group : groups) {
            EXPECT_EQ(group.find_first_not_of(characters), std::u32string::npos) << narrow(group);
        }
    }
}

TEST(DrawSession, SameSeedSameSession)
{
    // Pinned so that a change of the generator or of the drawing shows up.
    Pcg32 random(20261213);
    const std::vector<std::u32string> groups =
        drawSession(random, {.lesson = 3, .speeds = {20, 10}, .minutes = 1}, RunStatistics{});
    ASSERT_GE(groups.size(), 3U);
    std::string firstThree;
    for (std::size_t i = 0; i < 3; ++i) {
        firstThree += narrow(groups[i]) + " ";
    }
    // The expected groups are fixed for this seed, lesson 3 and these speeds. Any change to Pcg32
    // or to the drawing will break this check.
    EXPECT_EQ(firstThree, "kmkmr rrukm rmkkk ");
}

} // namespace
