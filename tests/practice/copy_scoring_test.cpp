// Scoring a copy: the alignment of sent and typed words and characters (a
// table of cases), the counts, the summary for screen readers, the marked
// spans of the report, and answers far longer than what was sent.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "practice/copy_scoring.h"
#include "practice/prosigns.h"
#include "practice/score_report.h"

namespace {

using namespace tinkvell::practice;

std::vector<std::u32string> words(std::u32string_view text)
{
    std::vector<std::u32string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(U' ', start);
        end = end == std::u32string_view::npos ? text.size() : end;
        out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The alignment written out: each pair as "sent/typed", the typed side with its marks:
// "=" right, "x" wrong, "-" missed, "+" extra.
std::string picture(const CopyScore& score)
{
    std::string out;
    for (const GroupPair& pair : score.words) {
        out += out.empty() ? "" : " ";
        for (const AlignedCharacter& column : pair.columns) {
            out += "=x-+"[static_cast<int>(column.mark)];
        }
    }
    return out;
}

TEST(CopyScoring, AlignsWordsAndCharacters)
{
    struct Case {
        const char32_t* sent;
        const char16_t* typed;
        std::string picture;
        int right, wrong, missed, extra, wordsRight;
    };
    const Case cases[] = {
        {U"cq de bg1abc", u"cq de bg1abc", "== == ======", 10, 0, 0, 0, 3},
        {U"cq de bg1abc", u"CQ  DE\tBG1ABC\n", "== == ======", 10, 0, 0, 0, 3},
        {U"cq de bg1abc", u"cq de bg1abd", "== == =====x", 9, 1, 0, 0, 2},
        {U"cq de bg1abc", u"cq bg1abc", "== -- ======", 8, 0, 2, 0, 2},
        {U"cq de bg1abc", u"cq de de bg1abc", "== == ++ ======", 10, 0, 0, 2, 3},
        {U"cq de bg1abc", u"cq de bg1ac", "== == ====-=", 9, 0, 1, 0, 2},
        {U"cq de bg1abc", u"cq de bg1aabc", "== == ====+==", 10, 0, 0, 1, 2},
        {U"cq de bg1abc", u"", "-- -- ------", 0, 0, 10, 0, 0},
        // Words run together: one word set against the typed run, the other missed.
        {U"the end", u"theend", "===+++ ---", 3, 0, 3, 3, 0},
        {U"0022 0948", u"0022 0984", "==== ==xx", 6, 2, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const CopyScore score = scoreCopy(words(c.sent), c.typed);
        const std::string typed(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
        EXPECT_EQ(picture(score), c.picture) << typed;
        EXPECT_EQ(score.right, c.right) << typed;
        EXPECT_EQ(score.wrong, c.wrong) << typed;
        EXPECT_EQ(score.missed, c.missed) << typed;
        EXPECT_EQ(score.extra, c.extra) << typed;
        EXPECT_EQ(score.wordsRight, c.wordsRight) << typed;
        EXPECT_EQ(score.charactersSent, c.right + c.wrong + c.missed) << typed;
    }
}

TEST(CopyScoring, SummaryNamesEveryMarkAsText)
{
    const CopyScore score = scoreCopy(words(U"cq de bg1abc k"), u"cq dx bg1ab k kn");
    EXPECT_EQ(alignmentSummary(score),
              u"漏抄：第 3 词 c\n多抄：第 5 词 k、第 5 词 n\n抄错：第 2 词 e 抄成 x\n");
    const CopyScore clean = scoreCopy(words(U"tu"), u"tu");
    EXPECT_EQ(alignmentSummary(clean), u"漏抄：无\n多抄：无\n抄错：无\n");
}

TEST(CopyScoring, ReportMarksTheTypedCharactersAndAddsTheNotes)
{
    const CopyScore score = scoreCopy(words(U"qrm qth"), u"qrn qth x");
    const std::u16string notes[] = {u"qrm：人为干扰", u"qth：电台所在地", u"qrm：人为干扰"};
    const CopyReport report = copyReport(score, 12.34, notes);
    EXPECT_NE(report.text.find(u"抄收速度：12.3 字/分"), std::u16string::npos);
    EXPECT_NE(report.text.find(u"词正确率：50 %（1 / 2 词）"), std::u16string::npos);
    ASSERT_EQ(report.spans.size(), 2U);
    EXPECT_EQ(report.text.substr(report.spans[0].from, 1), u"n");
    EXPECT_EQ(report.spans[0].mark, Mark::Wrong);
    EXPECT_EQ(report.text.substr(report.spans[1].from, 1), u"x");
    EXPECT_EQ(report.spans[1].mark, Mark::Extra);
    // Each note once, after the alignment.
    const std::size_t note = report.text.find(u"qrm：人为干扰");
    ASSERT_NE(note, std::u16string::npos);
    EXPECT_GT(note, report.spans[1].from);
    EXPECT_EQ(report.text.find(u"qrm：人为干扰", note + 1), std::u16string::npos);
}

// A procedure signal is one sent character: typed as written in either case, or as its letters
// alone where the signal was sent as a word of its own; the letters sent as letters stay letters.
TEST(CopyScoring, SignalsAreOneCharacterTypedAsWrittenOrAsTheirLetters)
{
    const std::u32string sk(1, signalCharacter(u"<SK>"));
    const std::u32string kn(1, signalCharacter(u"<KN>"));
    const std::u32string sentWithSignals = U"73 " + sk + U" ee " + kn;
    struct Case {
        std::u32string sent;
        const char16_t* typed;
        std::string picture;
        int right;
    };
    const Case cases[] = {
        {sentWithSignals, u"73 <SK> ee <KN>", "== = == =", 6},
        {sentWithSignals, u"73 <sk> ee <kn>", "== = == =", 6},
        {sentWithSignals, u"73 sk ee kn", "== = == =", 6},
        {sentWithSignals, u"73 SK ee Kn", "== = == =", 6},
        // Letters run into another word are no signal.
        {sentWithSignals, u"73 skee kn", "== - ++== =", 5},
        {sentWithSignals, u"73 <AR> ee <KN>", "== x == =", 5},
        // "kn" sent as letters (the abbreviation) is scored as letters.
        {U"kn " + sk, u"kn sk", "== =", 3},
        {U"kn " + sk, u"<KN> sk", "x- =", 1},
    };
    for (const Case& c : cases) {
        const CopyScore score = scoreCopy(words(c.sent), c.typed);
        const std::string typed(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
        EXPECT_EQ(picture(score), c.picture) << typed;
        EXPECT_EQ(score.right, c.right) << typed;
    }
    // The report and the summary show the signal as it is written, the columns in step.
    const CopyScore score = scoreCopy(words(sentWithSignals), u"73 <AR> ee kn");
    EXPECT_EQ(alignmentSummary(score), u"漏抄：无\n多抄：无\n抄错：第 2 词 <SK> 抄成 <AR>\n");
    const CopyReport report = copyReport(score, 10, {});
    EXPECT_NE(report.text.find(u"  2  <SK>\n     <AR>\n"), std::u16string::npos);
    ASSERT_EQ(report.spans.size(), 1U);
    EXPECT_EQ(report.text.substr(report.spans[0].from, report.spans[0].to - report.spans[0].from),
              u"<AR>");
}

TEST(CopyScoring, HugeAnswersAreCountedNotAligned)
{
    const std::vector<std::u32string> sent = words(U"cq cq de bg1abc k");
    // Many words: those past the spare ones are extra without being aligned.
    std::u16string many = u"cq cq de bg1abc k";
    for (int i = 0; i < 100000; ++i) {
        many += u" ab";
    }
    const CopyScore manyWords = scoreCopy(sent, many);
    EXPECT_EQ(manyWords.right, 13);
    EXPECT_EQ(manyWords.wordsRight, 5);
    EXPECT_EQ(manyWords.extra, 200000);
    EXPECT_EQ(manyWords.unaligned, static_cast<int>(200000 - kCopySpareWords * 2));
    EXPECT_EQ(manyWords.words.size(), sent.size() + kCopySpareWords);
    // One endless word: its first 48 characters are aligned.
    const std::u16string endless = u"cq " + std::u16string(1000000, u'e');
    const CopyScore oneWord = scoreCopy(sent, endless);
    EXPECT_EQ(oneWord.extra + oneWord.right + oneWord.wrong, 1000002);
    EXPECT_EQ(oneWord.unaligned, 1000000 - static_cast<int>(kCopyWordCharacters));
    EXPECT_EQ(oneWord.percent(), 0);
}

TEST(CopyScoring, SpeedIsRightCharactersPerMinuteOverFive)
{
    const CopyScore score = scoreCopy(words(U"paris paris"), u"paris paris");
    EXPECT_DOUBLE_EQ(copyingWpm(score, 6.0), 20.0);
    EXPECT_DOUBLE_EQ(copyingWpm(score, 0.0), 0.0);
}

} // namespace
