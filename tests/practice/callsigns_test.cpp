// Callsigns: their shapes, the speed steps, the points and what counts as a right copy.

#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "practice/callsigns.h"

namespace {

using namespace tinkvell::practice;

std::string narrow(std::u32string_view text) { return {text.begin(), text.end()}; }

TEST(Callsigns, DrawnInRealisticShapes)
{
    const std::regex chinese("b[adghi][0-9][a-z]{2,3}");
    const std::regex foreign("([kwn][0-9][a-z]{2,3})|((aa|ab|ac|ad|ae|ag|ai|kb|kc|kd|wa|wb)[0-9]"
                             "[a-z]{1,2})|(j[aherfg][0-9][a-z]{3})|(d[lkjobf][0-9][a-z]{2,3})|"
                             "([gm][0-9][a-z]{3})|((ua|rv|rw|r)[0-9][a-z]{2,3})|((i|ik|iz)[0-9]"
                             "[a-z]{2,3})|(f[0-9][a-z]{3})|(vk[0-9][a-z]{2,3})|(v[ea][0-9][a-z]"
                             "{2,3})|((hl|ds)[0-9][a-z]{2,3})|(p[yu][0-9][a-z]{2,3})|(ea[0-9]"
                             "[a-z]{2,3})");
    Pcg32 random(25);
    int chineseCount = 0;
    std::set<std::size_t> chineseLengths;
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) {
        const std::string call = narrow(drawCallsign(random));
        if (std::regex_match(call, chinese)) {
            ++chineseCount;
            chineseLengths.insert(call.size());
        } else {
            EXPECT_TRUE(std::regex_match(call, foreign)) << call;
        }
    }
    // Half of them Chinese, with two- and three-letter suffixes (BA7AA, BG1ABC).
    EXPECT_NEAR(chineseCount, kDraws / 2, kDraws / 20);
    EXPECT_EQ(chineseLengths, (std::set<std::size_t>{5, 6}));
}

TEST(Callsigns, SameSeedSameCallsigns)
{
    const auto run = [](std::uint64_t seed) {
        Pcg32 random(seed);
        std::u32string calls;
        for (int i = 0; i < kCallsignsPerRun; ++i) {
            calls += drawCallsign(random) + U" ";
        }
        return calls;
    };
    EXPECT_EQ(run(9), run(9));
    EXPECT_NE(run(9), run(10));
}

TEST(Callsigns, SpeedStepsAndPoints)
{
    struct Case {
        int wpm;
        bool right;
        bool fixed;
        int next;
    };
    for (const Case& c :
         {Case{20, true, false, 21}, Case{20, false, false, 19}, Case{5, false, false, 5},
          Case{6, false, false, 5}, Case{60, true, false, 60}, Case{20, true, true, 20},
          Case{20, false, true, 20}}) {
        EXPECT_EQ(nextCallsignSpeed(c.wpm, c.right, c.fixed), c.next)
            << c.wpm << (c.right ? " right" : " wrong") << (c.fixed ? " fixed" : "");
    }
    EXPECT_EQ(callsignPoints(20, U"bg1abc"), 120);
    EXPECT_EQ(callsignPoints(31, U"ba7aa"), 155);
}

TEST(Callsigns, WhatCountsAsARightCopy)
{
    struct Case {
        std::u16string typed;
        bool right;
    };
    for (const Case& c :
         {Case{u"BG1ABC", true}, Case{u" bg1abc\n", true}, Case{u"ＢＧ１ＡＢＣ", true},
          Case{u"BG1AB", false}, Case{u"BG1ABCD", false}, Case{u"BG1 ABC", false}, Case{u"", false},
          Case{u"BG1ABC BG1ABC", false}}) {
        EXPECT_EQ(isCallsignCopied(c.typed, U"bg1abc"), c.right)
            << std::string(c.typed.begin(), c.typed.end());
    }
    EXPECT_EQ(shownCallsign(U"bh4xyz"), U"BH4XYZ");
}

} // namespace
