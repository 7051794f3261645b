// How long groups and sessions sound, against totals worked out by hand.

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "practice/timing.h"

namespace {

using tinkvell::practice::groupSeconds;
using tinkvell::practice::normalized;
using tinkvell::practice::sessionSeconds;
using tinkvell::practice::Speeds;

constexpr double kTolerance = 1e-9;

struct DurationCase {
    std::u32string_view group;
    Speeds speeds;
    double seconds;
};

// "paris" plus its word gap is 50 units; at an effective speed s it lasts 60 / s seconds.
constexpr std::array kDurations = {
    DurationCase{U"paris", {5, 5}, 12.0},
    DurationCase{U"paris", {20, 20}, 3.0},
    DurationCase{U"paris", {40, 40}, 1.5},
    DurationCase{U"paris", {60, 60}, 1.0},
    DurationCase{U"paris", {20, 10}, 6.0},
    DurationCase{U"paris", {18, 5}, 12.0},
    DurationCase{U"paris", {20, 30}, 3.0},   // effective above character speed: plain timing
    DurationCase{U"paris", {100, 100}, 1.0}, // brought down to 60
    // "e": dot (1) + word gap (7) = 8 units of 60 ms.
    DurationCase{U"e", {20, 20}, 0.48},
    // "0": five dashes and four gaps = 19 units, "5": five dots and four gaps
    // = 9 units, one character gap (3) and a word gap (7): 38 units.
    DurationCase{U"05", {20, 20}, 38 * 0.06},
    // At 20/10: elements 28 units of 60 ms, one character gap 3ta/19 and a
    // word gap 7ta/19 with ta = (1200 - 372) / 200 = 4.14 s.
    DurationCase{U"05", {20, 10}, 28 * 0.06 + 10 * 4.14 / 19},
    // The marks with their in-character gaps: "?" 15 units, "/" 13, "=" 13, "," 19, "." 17.
    DurationCase{U"?/=,.", {20, 20}, (15 + 13 + 13 + 19 + 17 + 4 * 3 + 7) * 0.06},
};

TEST(Timing, GroupDurations)
{
    for (const DurationCase& c : kDurations) {
        SCOPED_TRACE(testing::Message() << std::string(c.group.begin(), c.group.end()) << " at "
                                        << c.speeds.characterWpm << "/" << c.speeds.effectiveWpm);
        EXPECT_NEAR(groupSeconds(c.group, c.speeds), c.seconds, kTolerance);
    }
}

TEST(Timing, SpeedsAreBroughtIntoRange)
{
    struct Case {
        Speeds given;
        Speeds expected;
    };
    for (const Case& c : {Case{{20, 10}, {20, 10}}, Case{{20, 25}, {20, 20}}, Case{{3, 1}, {5, 5}},
                          Case{{70, 65}, {60, 60}}, Case{{30, 0}, {30, 5}}}) {
        EXPECT_EQ(normalized(c.given), c.expected)
            << c.given.characterWpm << "/" << c.given.effectiveWpm;
    }
}

TEST(Timing, Session)
{
    // Three groups at 20/20: 3.0 s, 0.48 s, 3.0 s.
    const std::vector<std::u32string> groups = {U"paris", U"e", U"paris"};
    EXPECT_NEAR(sessionSeconds(groups, {20, 20}), 6.48, kTolerance);
}

} // namespace
