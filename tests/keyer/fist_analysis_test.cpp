// The analysis of a fist against figures worked out by hand, its report
// lines and verdicts, and the histogram of lengths in units.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keyer/fist_analysis.h"
#include "tests/keyer/timeline_maker.h"

namespace {

using tinkvell::keyer::analyseFist;
using tinkvell::keyer::ElementKind;
using tinkvell::keyer::FistAnalysis;
using tinkvell::keyer::fistReport;
using tinkvell::keyer::histogramOf;
using tinkvell::keyer::KeyElement;
using tinkvell::keyer::Lengths;
using tinkvell::keyer::readKeying;

constexpr ElementKind kDit = ElementKind::Dit;
constexpr ElementKind kDah = ElementKind::Dah;
constexpr ElementKind kInside = ElementKind::ElementGap;
constexpr ElementKind kLetter = ElementKind::LetterGap;
constexpr ElementKind kWord = ElementKind::WordGap;
constexpr ElementKind kPause = ElementKind::Pause;

// ".-" twice with short dahs, a long word gap and a pause, worked out by hand:
// dits 50 and 70 (mean 60, spread 10), dahs 140 and 148 (mean 144 = 2.4
// units, spread 4), gaps inside letters 60 and 40 (mean 50, spread 10).
const std::vector<KeyElement> kShortDahs = {
    {kDit, 50},    {kInside, 60}, {kDah, 140},  {kLetter, 200}, {kDit, 70},
    {kInside, 40}, {kDah, 148},   {kWord, 500}, {kPause, 3000},
};

void expectLengths(const Lengths& actual, const Lengths& expected, const char* what)
{
    EXPECT_EQ(actual.count, expected.count) << what;
    EXPECT_NEAR(actual.meanMs, expected.meanMs, 1e-9) << what;
    EXPECT_NEAR(actual.spreadMs, expected.spreadMs, 1e-9) << what;
    EXPECT_NEAR(actual.meanUnits, expected.meanUnits, 1e-9) << what;
    EXPECT_NEAR(actual.spreadUnits, expected.spreadUnits, 1e-9) << what;
}

TEST(FistAnalysis, FiguresEqualTheHandComputedOnes)
{
    const FistAnalysis a = analyseFist(kShortDahs);
    EXPECT_DOUBLE_EQ(a.unit, 60);
    EXPECT_DOUBLE_EQ(a.wpm, 20);
    EXPECT_DOUBLE_EQ(a.dahDitRatio, 2.4);
    expectLengths(a.dits, {2, 60, 10, 1, 10.0 / 60}, "dits");
    expectLengths(a.dahs, {2, 144, 4, 2.4, 4.0 / 60}, "dahs");
    expectLengths(a.elementGaps, {2, 50, 10, 50.0 / 60, 10.0 / 60}, "gaps inside letters");
    expectLengths(a.letterGaps, {1, 200, 0, 200.0 / 60, 0}, "letter gaps");
    expectLengths(a.wordGaps, {1, 500, 0, 500.0 / 60, 0}, "word gaps (the pause left out)");

    EXPECT_EQ(fistReport(a), u"速度：20.0 字/分（点长 60 ms）\n"
                             u"划点比：2.40（理想 3）\n"
                             u"点：平均 60 ms（1.00 点），波动 ±10 ms（±0.17 点），共 2 个\n"
                             u"划：平均 144 ms（2.40 点），波动 ±4 ms（±0.07 点），共 2 个。"
                             u"划太短（2.4 点）\n"
                             u"码内间隔：平均 50 ms（0.83 点），波动 ±10 ms（±0.17 点），共 2 个\n"
                             u"字间隔：平均 200 ms（3.33 点），波动 ±0 ms（±0.00 点），共 1 个\n"
                             u"词间隔：平均 500 ms（8.33 点），波动 ±0 ms（±0.00 点），共 1 个");
}

// A minute's hold before the words is a pause: the dahs and the word gaps
// are those of the words alone.
TEST(FistAnalysis, AKeyHeldLongIsLeftOut)
{
    tinkvell::keyer::test::TimelineMaker maker;
    maker.hold(60000).wait(12).key(U"paris paris paris paris", 15).wait(30);
    const FistAnalysis a = analyseFist(readKeying(maker.edges(), maker.now()).elements);
    EXPECT_DOUBLE_EQ(a.unit, 80);
    EXPECT_DOUBLE_EQ(a.wpm, 15);
    expectLengths(a.dits, {40, 80, 0, 1, 0}, "dits");
    expectLengths(a.dahs, {16, 240, 0, 3, 0}, "dahs");
    expectLengths(a.wordGaps, {3, 560, 0, 7, 0}, "word gaps");
    EXPECT_EQ(fistReport(a).find(u"太长"), std::u16string::npos);
}

TEST(FistAnalysis, VerdictsNameWhatIsOff)
{
    // Dits of 40 and 80 ms (unsteady), a long dah, long gaps inside letters,
    // letter gaps run together, word gaps too short.
    const std::vector<KeyElement> elements = {
        {kDit, 40}, {kInside, 100}, {kDah, 240},  {kLetter, 120},
        {kDit, 80}, {kInside, 100}, {kWord, 300},
    };
    const std::u16string report = fistReport(analyseFist(elements));
    for (const std::u16string_view verdict :
         {u"点长短不稳（波动 ±0.3 点）", u"划太长（4.0 点）", u"码内间隔太长（1.7 点）",
          u"字间隔太短（2.0 点）", u"词间隔太短（5.0 点）"}) {
        EXPECT_NE(report.find(verdict), std::u16string::npos)
            << std::string(verdict.begin(), verdict.end()).size();
    }

    // Nothing keyed: no report. Dahs only: the unit is a third of the dah.
    EXPECT_EQ(fistReport(analyseFist({})), u"");
    const FistAnalysis dahs = analyseFist(std::vector<KeyElement>{{kDah, 180}, {kInside, 60}});
    EXPECT_DOUBLE_EQ(dahs.wpm, 20);
    EXPECT_EQ(dahs.dahDitRatio, 0);
    EXPECT_NE(fistReport(dahs).find(u"划点比：—"), std::u16string::npos);
}

TEST(FistAnalysis, PerfectKeyingReadsAsItsSpeedWithRatioThree)
{
    tinkvell::keyer::test::TimelineMaker maker;
    maker.key(U"paris paris", 20).wait(8);
    const FistAnalysis a = analyseFist(readKeying(maker.edges(), maker.now()).elements);
    EXPECT_NEAR(a.wpm, 20, 1e-9);
    EXPECT_NEAR(a.dahDitRatio, 3, 1e-9);
    EXPECT_NEAR(a.elementGaps.meanUnits, 1, 1e-9);
    EXPECT_NEAR(a.letterGaps.meanUnits, 3, 1e-9);
    EXPECT_NEAR(a.wordGaps.meanUnits, 7, 1e-9);
    EXPECT_EQ(fistReport(a).find(u"太"), std::u16string::npos);
}

TEST(FistAnalysis, HistogramCountsLengthsInQuarterUnits)
{
    const auto h = histogramOf(kShortDahs, 60);
    std::vector<int> marks(h.marks.size());
    std::vector<int> gaps(h.gaps.size());
    marks[3] = 1; // 50 ms = 0.83 units
    marks[4] = 1; // 70 ms = 1.17
    marks[9] = 2; // 140 and 148 ms = 2.33 and 2.47
    gaps[2] = 1;  // 40 ms = 0.67
    gaps[4] = 1;  // 60 ms = 1.0
    gaps[13] = 1; // 200 ms = 3.33
    gaps[33] = 1; // 500 ms = 8.33; the pause is left out
    EXPECT_EQ(std::vector<int>(h.marks.begin(), h.marks.end()), marks);
    EXPECT_EQ(std::vector<int>(h.gaps.begin(), h.gaps.end()), gaps);

    const auto longGap = histogramOf(std::vector<KeyElement>{{kWord, 1200}}, 60);
    EXPECT_EQ(longGap.gaps.back(), 1); // 20 units count in the last bin
}

} // namespace
