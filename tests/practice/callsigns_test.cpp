// Callsigns: their shapes, the speed steps, the points and what counts as a right copy.

#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

namespace {

using namespace tinkvell::practice;

TEST(Callsigns, ScoreCountsAndReport)
{
    const std::vector<CallsignCopy> copies = {
        {U"bg1abc", u"BG1ABC", 20, true},
        {U"ba7aa", u"ba7ab", 21, false},
        {U"k1xy", u"", 20, false},
        {U"jh2qrs", u"jh2qrs", 19, true},
    };
    EXPECT_EQ(callsignScore(copies), 20 * 6 + 19 * 6);
    // a: sent 4 times (once typed as b), 1: twice, k, x, y: once with nothing typed.
    const std::vector<CharacterCount> counts = callsignCounts(copies);
    const auto find = [&](char32_t c) {
        for (const CharacterCount& count : counts) {
            if (count.character == c) {
                return count;
            }
        }
        return CharacterCount{c, -1, -1};
    };
    EXPECT_EQ(find(U'a'), (CharacterCount{U'a', 4, 3}));
    EXPECT_EQ(find(U'1'), (CharacterCount{U'1', 2, 1}));
    EXPECT_EQ(find(U'z'), (CharacterCount{U'z', -1, -1})); // never sent: not listed
    EXPECT_EQ(counts.front().character, U'1');             // digits first

    EXPECT_EQ(callsignReport(copies),
              u"得分：234（抄对 2 / 4 个呼号；每抄对一个得 速度 × 长度 分）\n"
              u"\n"
              u" 号  速度  发送      抄收      得分\n"
              u"  1    20  BG1ABC    BG1ABC     120\n"
              u"  2    21  BA7AA     BA7AB        ×\n"
              u"  3    20  K1XY      —            ×\n"
              u"  4    19  JH2QRS    JH2QRS     114\n"
              u"\n"
              u"下次多练：1 A K X Y\n");
}

} // namespace

// Callsigns found in text read off the air, and the words that only look a little like them.
TEST(Callsigns, FoundInTextOffTheAir)
{
    struct Case {
        std::u16string_view text;
        std::vector<std::u16string> callsigns;
    };
    const Case cases[] = {
        {u"cq de bg1abc k", {u"BG1ABC"}},
        {u"bv2ab de k1abc ur 5nn 599 tu 73", {u"BV2AB", u"K1ABC"}},
        {u"w5xy w5xy de ja1abc/p", {u"W5XY", u"JA1ABC/P"}},
        {u"9a1a 2e0abc ua3abc g4abc", {u"9A1A", u"2E0ABC", u"UA3ABC", u"G4ABC"}},
        {u"5nn 599 73 qrz? tu ee abc 1abc k1 k1abcde k1abc/ k1abc/toolong", {}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(callsignsIn(c.text), c.callsigns) << std::string(c.text.begin(), c.text.end());
    }
}
