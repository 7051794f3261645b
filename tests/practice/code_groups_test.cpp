// Four-digit code groups: telegraph codes of common characters, random
// groups filling the session, the short digit forms and groups per minute.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "practice/code_groups.h"
#include "practice/koch.h"
#include "practice/score_report.h"
#include "practice/scoring.h"

namespace {

using namespace tinkvell::practice;

TEST(CodeGroups, TelegraphDigitsAreFourWithLeadingZeros)
{
    struct Case {
        char32_t character;
        std::u32string digits;
    };
    for (const Case& c : {Case{U'一', U"0001"}, Case{U'中', U"0022"}, Case{U'国', U"0948"},
                          Case{U'的', U"4104"}, Case{U'a', U""}}) {
        EXPECT_EQ(telegraphDigits(c.character), c.digits) << static_cast<int>(c.character);
    }
    // Every common character has a code, and none comes twice.
    EXPECT_EQ(commonCharacters().size(), 225U);
}

TEST(CodeGroups, SessionsFillTheirLength)
{
    for (const CodeGroupKind kind : {CodeGroupKind::Random, CodeGroupKind::CommonCharacters}) {
        for (const Speeds speeds : {Speeds{20, 10}, Speeds{20, 20, true}, Speeds{5, 5}}) {
            Pcg32 random(12);
            const std::vector<CodeGroup> groups = drawCodeGroups(random, kind, speeds, 2);
            const std::vector<std::u32string> digits = digitsOf(groups);
            const double seconds = sessionSeconds(digits, speeds);
            EXPECT_LE(seconds, 120.0 + 1e-9);
            // One more group would not have fitted (the longest group is four 0s, or in short
            // forms four 4s).
            EXPECT_GT(seconds +
                          std::max(groupSeconds(U"0000", speeds), groupSeconds(U"4444", speeds)),
                      120.0);
            for (const CodeGroup& group : groups) {
                ASSERT_EQ(group.digits.size(), 4U);
                EXPECT_EQ(group.digits.find_first_not_of(kDigits), std::u32string::npos);
                if (kind == CodeGroupKind::CommonCharacters) {
                    EXPECT_EQ(group.digits, telegraphDigits(group.character));
                } else {
                    EXPECT_EQ(group.character, 0U);
                }
            }
        }
    }
    Pcg32 a(3);
    Pcg32 b(3);
    EXPECT_EQ(drawCodeGroups(a, CodeGroupKind::Random, {20, 10}, 1),
              drawCodeGroups(b, CodeGroupKind::Random, {20, 10}, 1));
}

TEST(CodeGroups, ShortDigitForms)
{
    const char* const expected[] = {"-",     ".-",    "..-",  "...-", "....-",
                                    ".....", "-....", "-...", "-..",  "-."};
    for (char32_t digit = U'0'; digit <= U'9'; ++digit) {
        EXPECT_EQ(shortDigitPattern(digit), expected[digit - U'0']);
        EXPECT_EQ(morsePattern(digit, true), expected[digit - U'0']);
        EXPECT_EQ(morsePattern(digit, false), morsePattern(digit));
    }
    EXPECT_EQ(shortDigitPattern(U'a'), "");
    EXPECT_EQ(morsePattern(U'a', true), ".-");
}

TEST(CodeGroups, GroupsPerMinute)
{
    // "0000" at 20/20: four 0s of 19 units, three letter gaps of 3 and a word gap of 7: 92 units
    // of 0.06 s; in short forms each 0 is one dash: 28 units.
    const std::vector<std::u32string> zeros(3, U"0000");
    EXPECT_NEAR(groupsPerMinute(zeros, {20, 20}), 60.0 / (92 * 0.06), 1e-9);
    EXPECT_NEAR(groupsPerMinute(zeros, {20, 20, true}), 60.0 / (28 * 0.06), 1e-9);
    EXPECT_EQ(groupsPerMinute({}, {20, 20}), 0.0);
}

TEST(CodeGroups, ReportShowsTheCharactersBesideTheGroups)
{
    const std::vector<std::u32string> sent = {U"0022", U"0948"};
    const SessionScore score = scoreSession(sent, u"0022 0949", kDigits);
    const std::vector<std::u32string> notes = {U"中", U"国"};
    const std::u16string report = scoreReport(score, U"", notes);
    EXPECT_NE(report.find(u"  1  0022   0022   中\n"), std::u16string::npos);
    EXPECT_NE(report.find(u"  2  0948   0949   国\n               ^\n"), std::u16string::npos)
        << std::string(report.begin(), report.end());
}

} // namespace
