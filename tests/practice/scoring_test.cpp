// Scoring typed answers against sent groups: alignment of groups and of
// characters, the counts per character, the accuracy and the 90 % rule.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "practice/random.h"
#include "practice/scoring.h"

namespace {

using namespace tinkvell::practice;

std::string narrow(std::u32string_view text)
{
    std::string out;
    for (const char32_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '#';
    }
    return out;
}

char markLetter(Mark mark)
{
    switch (mark) {
    case Mark::Right:
        return 'R';
    case Mark::Wrong:
        return 'W';
    case Mark::Missed:
        return 'M';
    case Mark::Extra:
        return 'X';
    }
    return '?';
}

// Each pair as "sent/typed:marks", pairs joined with " | ".
std::string describe(const SessionScore& score)
{
    std::string text;
    for (const GroupPair& pair : score.groups) {
        if (!text.empty()) {
            text += " | ";
        }
        text += narrow(pair.sent) + "/" + narrow(pair.typed) + ":";
        for (const AlignedCharacter& column : pair.columns) {
            text += markLetter(column.mark);
        }
    }
    return text;
}

struct ScoreCase {
    const char* name;
    std::vector<std::u32string> sent;
    std::u16string answer;
    std::string pairs;
    int right;
    int columns;
};

TEST(ScoreSession, AlignsGroupsAndCharacters)
{
    const std::vector<std::u32string> two = {U"kmkmm", U"mmkkm"};
    const std::vector<std::u32string> three = {U"kmkmm", U"mmkkm", U"kkkmm"};
    const ScoreCase cases[] = {
        {"all right", two, u"kmkmm mmkkm", "kmkmm/kmkmm:RRRRR | mmkkm/mmkkm:RRRRR", 10, 10},
        {"one missed character does not shift the rest", two, u"kmmm mmkkm",
         "kmkmm/kmmm:RRMRR | mmkkm/mmkkm:RRRRR", 9, 10},
        {"missed first character", two, u"mkmm mmkkm", "kmkmm/mkmm:MRRRR | mmkkm/mmkkm:RRRRR", 9,
         10},
        {"one extra character", two, u"kmkumm mmkkm", "kmkmm/kmkumm:RRRXRR | mmkkm/mmkkm:RRRRR", 10,
         11},
        {"a doubled character counts as extra where it first can", two, u"kmkkmm mmkkm",
         "kmkmm/kmkkmm:RRRXRR | mmkkm/mmkkm:RRRRR", 10, 11},
        {"the groups typed first are paired first",
         {U"kmkmm", U"kmkmm"},
         u"kmkmm",
         "kmkmm/kmkmm:RRRRR | kmkmm/:MMMMM",
         5,
         10},
        {"one wrong character", two, u"kmkmk mmkkm", "kmkmm/kmkmk:RRRRW | mmkkm/mmkkm:RRRRR", 9,
         10},
        {"swapped characters are two errors", two, u"mkkmm mmkkm",
         "kmkmm/mkkmm:WWRRR | mmkkm/mmkkm:RRRRR", 8, 10},
        {"missing middle group", three, u"kmkmm kkkmm",
         "kmkmm/kmkmm:RRRRR | mmkkm/:MMMMM | kkkmm/kkkmm:RRRRR", 10, 15},
        {"extra middle group", two, u"kmkmm kkk mmkkm",
         "kmkmm/kmkmm:RRRRR | /kkk:XXX | mmkkm/mmkkm:RRRRR", 10, 13},
        {"empty answer", two, u"", "kmkmm/:MMMMM | mmkkm/:MMMMM", 0, 10},
        {"white space only", two, u" \n\t　", "kmkmm/:MMMMM | mmkkm/:MMMMM", 0, 10},
        {"answer longer than the session", two, u"kmkmm mmkkm kmk mm",
         "kmkmm/kmkmm:RRRRR | mmkkm/mmkkm:RRRRR | /kmk:XXX | /mm:XX", 10, 15},
        {"nothing sent", {}, u"km", "/km:XX", 0, 2},
        {"nothing at all", {}, u"", "", 0, 0},
        {"case, full-width forms, ideographic space and full stop",
         {U"kmk.,", U"?/=mk"},
         u"KMK。，\u3000？／＝Ｍk",
         "kmk.,/kmk.,:RRRRR | ?/=mk/?/=mk:RRRRR",
         10,
         10},
        {"any white space between groups", two, u"\n  kmkmm\r\n\tmmkkm  ",
         "kmkmm/kmkmm:RRRRR | mmkkm/mmkkm:RRRRR", 10, 10},
        {"two groups typed as one", two, u"kmkmmmmkkm",
         "kmkmm/kmkmmmmkkm:RRRRRXXXXX | mmkkm/:MMMMM", 5, 15},
        {"a character outside the lesson", two, u"kmkmx mmkkm",
         "kmkmm/kmkmx:RRRRW | mmkkm/mmkkm:RRRRR", 9, 10},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionScore score = scoreSession(c.sent, c.answer, U"km");
        EXPECT_EQ(describe(score), c.pairs);
        EXPECT_EQ(score.right, c.right);
        EXPECT_EQ(score.columns, c.columns);
    }
}

TEST(ScoreSession, CountsPerCharacter)
{
    // k sent 5 times (one missed), m sent 5 times (one typed as k), u never sent.
    const std::vector<std::u32string> sent = {U"kmkmm", U"mmkkk"};
    const SessionScore score = scoreSession(sent, u"kmkmk mmkk", U"kmu");
    const std::vector<CharacterCount> expected = {{U'k', 5, 4}, {U'm', 5, 4}, {U'u', 0, 0}};
    EXPECT_EQ(score.characters, expected);
    EXPECT_EQ(score.right, 8);
    EXPECT_EQ(score.columns, 10);
    EXPECT_EQ(score.percent(), 80);
}

TEST(ScoreSession, NinetyPercentRule)
{
    struct Case {
        int right;
        int columns;
        int percent;
        bool passed;
    };
    for (const Case& c : {Case{9, 10, 90, true}, Case{8, 10, 80, false}, Case{10, 10, 100, true},
                          Case{899, 1000, 89, false}, Case{900, 1000, 90, true},
                          Case{89, 99, 89, false}, Case{27, 30, 90, true}, Case{26, 29, 89, false},
                          Case{0, 0, 0, false}, Case{0, 5, 0, false}}) {
        SessionScore score;
        score.right = c.right;
        score.columns = c.columns;
        score.groupsSent = kMinimumGroupsToPass;
        EXPECT_EQ(score.percent(), c.percent) << c.right << " of " << c.columns;
        EXPECT_EQ(score.passed(), c.passed) << c.right << " of " << c.columns;
    }
}

// The edit distance by plain recursion, for short texts.
int slowDistance(std::u32string_view a, std::u32string_view b)
{
    if (a.empty() || b.empty()) {
        return static_cast<int>(a.size() + b.size());
    }
    const int change = slowDistance(a.substr(1), b.substr(1)) + (a[0] == b[0] ? 0 : 1);
    return std::min({change, slowDistance(a.substr(1), b) + 1, slowDistance(a, b.substr(1)) + 1});
}

TEST(AlignCharacters, ErrorsEqualTheEditDistanceAndKeepBothTexts)
{
    Pcg32 random(99);
    const std::u32string alphabet = U"kmu";
    const auto randomText = [&] {
        std::u32string text(random.below(8), U' ');
        for (char32_t& c : text) {
            c = alphabet[random.below(3)];
        }
        return text;
    };
    for (int round = 0; round < 2000; ++round) {
        const std::u32string sent = randomText();
        const std::u32string typed = randomText();
        SCOPED_TRACE(narrow(sent) + " / " + narrow(typed));
        const std::vector<AlignedCharacter> columns = alignCharacters(sent, typed);
        std::u32string sentBack;
        std::u32string typedBack;
        int errors = 0;
        for (const AlignedCharacter& column : columns) {
            if (column.sent != 0) {
                sentBack += column.sent;
            }
            if (column.typed != 0) {
                typedBack += column.typed;
            }
            const Mark expected = column.sent == 0              ? Mark::Extra
                                  : column.typed == 0           ? Mark::Missed
                                  : column.sent == column.typed ? Mark::Right
                                                                : Mark::Wrong;
            ASSERT_EQ(column.mark, expected);
            errors += column.mark == Mark::Right ? 0 : 1;
        }
        ASSERT_TRUE(sentBack == sent);
        ASSERT_TRUE(typedBack == typed);
        ASSERT_EQ(errors, slowDistance(sent, typed));
    }
}

TEST(ScoreSession, HugeAnswerStaysBounded)
{
    // A pasted answer of many thousand groups is scored up to the answer's limit (all extra
    // beyond the sent ones): "kmkmm" and then 2729 groups " km" fill the 8192 characters.
    const std::vector<std::u32string> sent = {U"kmkmm"};
    std::u16string answer = u"kmkmm";
    for (int i = 0; i < 20000; ++i) {
        answer += u" km";
    }
    const SessionScore score = scoreSession(sent, answer, U"km");
    EXPECT_EQ(score.groups.size(), 2730U);
    EXPECT_EQ(score.right, 5);
    EXPECT_EQ(score.columns, 5 + 2729 * 2);
    EXPECT_EQ(score.characters.front(), (CharacterCount{U'k', 2, 2}));
    EXPECT_TRUE(score.answerCut);
}

TEST(ReadAnswer, CutsTheAnswerAndEachGroupToTheirLimits)
{
    const std::size_t limit = kMaximumAnswerCharacters;
    const std::size_t group = kMaximumGroupCharacters;
    const std::u16string filled = [&] {
        std::u16string text;
        while (text.size() < limit) {
            text += u"kmkm ";
        }
        text.resize(limit);
        return text;
    }();
    std::u16string manyGroups;
    while (manyGroups.size() < (10U << 20U)) {
        manyGroups += u"k ";
    }
    struct Case {
        const char* name;
        std::u16string answer;
        std::size_t groups;
        std::size_t longest; // characters of the longest group read
        bool cut;
    };
    const Case cases[] = {
        {"a group at the limit", std::u16string(group, u'k'), 1, group, false},
        {"a group one past the limit", std::u16string(group + 1, u'k'), 1, group, true},
        {"a long group among short ones", u"km " + std::u16string(100, u'm') + u" km", 3, group,
         true},
        {"the answer at its limit", filled, (limit + 4) / 5, 4, false},
        {"white space after the limit is no loss", filled + u"   \n\u3000", (limit + 4) / 5, 4,
         false},
        {"a character after the limit", filled + u"  k", (limit + 4) / 5, 4, true},
        {"10 MiB without a space", std::u16string(10U << 20U, u'k'), 1, group, true},
        {"10 MiB of groups", manyGroups, limit / 2, 1, true},
        {"a character beyond the basic plane counts once",
         std::u16string(limit - 1, u' ') + u"\U0001F600", 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TypedAnswer typed = readAnswer(c.answer);
        EXPECT_EQ(typed.groups.size(), c.groups);
        std::size_t longest = 0;
        for (const std::u32string& g : typed.groups) {
            longest = std::max(longest, g.size());
        }
        EXPECT_EQ(longest, c.longest);
        EXPECT_EQ(typed.cut, c.cut);
    }
}

TEST(ScoreSession, PastedAnswersAreScoredWithinTheLimits)
{
    // However large the paste, the score has at most the limit's characters typed and says
    // that the answer was cut; the sent groups are all there.
    std::vector<std::u32string> sent(200, U"kmkmm");
    std::u16string spaced;
    while (spaced.size() < (10U << 20U)) {
        spaced += u"kmkmm ";
    }
    for (const std::u16string& answer : {std::u16string(10U << 20U, u'k'), spaced}) {
        const SessionScore score = scoreSession(sent, answer, U"km");
        int typed = 0;
        int sentColumns = 0;
        for (const GroupPair& pair : score.groups) {
            typed += static_cast<int>(pair.typed.size());
            sentColumns += static_cast<int>(pair.sent.size());
        }
        EXPECT_LE(typed, static_cast<int>(kMaximumAnswerCharacters));
        EXPECT_EQ(sentColumns, 1000);
        EXPECT_TRUE(score.answerCut);
        EXPECT_EQ(score.groupsSent, 200);
    }
}

TEST(ReadAnswer, SeparatorsAndChineseMarks)
{
    struct Case {
        const char* name;
        std::u16string answer;
        std::vector<std::u32string> groups;
    };
    const Case cases[] = {
        {"ideographic comma as the comma it is sent as", u"km、k，", {U"km,k,"}},
        {"ideographic full stop", u"k。", {U"k."}},
        {"em space", u"km\u2003mk", {U"km", U"mk"}},
        {"en and thin spaces", u"k\u2002m\u2009u", {U"k", U"m", U"u"}},
        {"zero-width space", u"kmkmm\u200Bmmkkm", {U"kmkmm", U"mmkkm"}},
        {"zero-width no-break space", u"km\uFEFFmk", {U"km", U"mk"}},
        {"narrow no-break and ideographic spaces", u"k\u202Fm\u3000u", {U"k", U"m", U"u"}},
        {"next line", u"k\u0085m", {U"k", U"m"}},
        {"a joiner is not a separator", u"k\u200Dm", {U"k\u200Dm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typedGroups(c.answer), c.groups);
    }
}

TEST(ScoreSession, ALessonPassesOnlyOnTenGroupsHeard)
{
    struct Case {
        std::size_t groups; // sent and typed right
        std::size_t wrong;  // groups with one wrong character
        bool passed;
    };
    for (const Case& c : {Case{1, 0, false}, Case{9, 0, false}, Case{10, 0, true},
                          Case{10, 1, true}, Case{10, 6, false}, Case{40, 0, true}}) {
        const std::vector<std::u32string> sent(c.groups, U"kmkmm");
        std::u16string answer;
        for (std::size_t i = 0; i < c.groups; ++i) {
            answer += i < c.wrong ? u"kmkmk " : u"kmkmm ";
        }
        const SessionScore score = scoreSession(sent, answer, U"km");
        EXPECT_EQ(score.passed(), c.passed) << c.groups << " groups, " << c.wrong << " wrong";
        EXPECT_EQ(score.groupsSent, static_cast<int>(c.groups));
    }
}

} // namespace
