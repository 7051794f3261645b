// The score as text: accuracy, the table of characters, the characters to
// practise more, and the groups side by side with the errors marked.

#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "practice/drawing.h"
#include "practice/score_report.h"
#include "practice/scoring.h"

namespace {

using namespace tinkvell::practice;

std::string utf8(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text) { // the report holds no surrogates here
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6U));
            out += static_cast<char>(0x80 | (c & 0x3FU));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12U));
            out += static_cast<char>(0x80 | ((c >> 6U) & 0x3FU));
            out += static_cast<char>(0x80 | (c & 0x3FU));
        }
    }
    return out;
}

TEST(ScoreReport, ShowsAccuracyTableAndMarkedGroups)
{
    const std::vector<std::u32string> sent = {U"kmkmm", U"mkmkm", U"kkmmk"};
    const SessionScore score = scoreSession(sent, u"kmkmm mkkk kkmmkk", U"kmu");
    const std::string expected = "正确率：81 %（抄对 13 / 16）\n"
                                 "\n"
                                 "字符  发送  抄对  正确率\n"
                                 "k       7     7   100 %\n"
                                 "m       8     6    75 %\n"
                                 "u       0     0     —\n"
                                 "\n"
                                 "下次多练：m\n"
                                 "\n"
                                 "组  发送   抄收\n"
                                 "  1  kmkmm  kmkmm\n"
                                 "  2  mkmkm  mkkk_\n"
                                 "              ^ ^\n"
                                 "  3  kkmmk_  kkmmkk\n"
                                 "                  ^\n";
    EXPECT_EQ(utf8(scoreReport(score, U"m")), expected);
}

TEST(ScoreReport, SaysWhenTheAnswerWasCut)
{
    const std::vector<std::u32string> sent = {U"kmkmm"};
    const SessionScore score = scoreSession(sent, u"kmkmm " + std::u16string(30, u'k'), U"km");
    const std::string report = utf8(scoreReport(score, U""));
    EXPECT_EQ(report.substr(0, report.find("\n\n字符")),
              "正确率：17 %（抄对 5 / 29）\n"
              "抄收内容过长，已截断：只评前 8192 个字符，每组只评前 24 个字符。");
    EXPECT_NE(report.find("  2  ________________________  kkkkkkkkkkkkkkkkkkkkkkkk\n"),
              std::string::npos)
        << report;
}

TEST(ScoreReport, SessionFromASeed)
{
    // One lesson-2 session at 20/10 for one minute, with a few slips typed in.
    Pcg32 random(7);
    const std::vector<std::u32string> sent =
        drawSession(random, {.lesson = 2, .speeds = {20, 10}, .minutes = 1}, RunStatistics{});
    std::u16string answer;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        std::u16string group(sent[i].begin(), sent[i].end());
        if (i == 1) {
            group.erase(2, 1); // a missed character
        } else if (i == 3) {
            group[0] = group[0] == u'k' ? u'm' : u'k'; // a wrong one
        } else if (i == 5) {
            group.insert(1, 1, u'u'); // an extra one
        } else if (i == sent.size() - 1) {
            continue; // the last group not typed
        }
        answer += group + u" ";
    }
    const SessionScore score = scoreSession(sent, answer, U"kmu");
    RunStatistics statistics;
    statistics.add(score);
    const std::u16string report = scoreReport(score, statistics.weakAmong(U"kmu"));
    std::cout << utf8(report);
    EXPECT_EQ(score.columns - score.right, 3 + static_cast<int>(sent.back().size()));
}

} // namespace
