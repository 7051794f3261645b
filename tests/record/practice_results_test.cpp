// The practices of the windows as record entries: what each mode keeps.

#include <gtest/gtest.h>

#include "practice/koch.h"
#include "record/practice_results.h"

namespace tinkvell::record {
namespace {

TEST(PracticeResultsTest, KochSessionKeepsItsScoreAndTheCharactersSent)
{
    const std::vector<std::u32string> sent(10, U"kmkmk");
    const practice::SessionScore score =
        practice::scoreSession(sent, u"kmkmk kmkmk kmkmk kmkmk kmkmk kmkmk kmkmk kmkmk kmkmk kmkmm",
                               practice::lessonCharacters(1));
    const Practice practice = kochPractice(score, 1, {20, 12});
    EXPECT_EQ(practice.mode, Mode::Koch);
    EXPECT_EQ(practice.lesson, 1);
    EXPECT_EQ(practice.characterWpm, 20);
    EXPECT_EQ(practice.effectiveWpm, 12);
    EXPECT_EQ(practice.right, 49);
    EXPECT_EQ(practice.total, 50);
    EXPECT_TRUE(practice.passed);
    ASSERT_EQ(practice.characters.size(), 2U);
    EXPECT_EQ(practice.characters[0].character, U'k');
    EXPECT_EQ(practice.characters[0].sent, 30);
    EXPECT_EQ(practice.characters[0].right, 29);
    EXPECT_EQ(practice.characters[1].sent, 20);
}

TEST(PracticeResultsTest, RecognitionKeepsReactionTimesOfThePlayedCharacters)
{
    // "k" right in time (0.5 s) and late (2.5 s), "m" never played, "r" wrong.
    const std::vector<practice::RecognitionCount> counts = {
        {.character = U'k', .played = 2, .rightInTime = 1, .answered = 2, .totalSeconds = 3.0},
        {.character = U'm'},
        {.character = U'r', .played = 1},
    };
    const Practice practice = recognitionPractice(counts, 2, 25);
    EXPECT_EQ(practice.mode, Mode::Recognition);
    EXPECT_EQ(practice.right, 1);
    EXPECT_EQ(practice.total, 3);
    ASSERT_EQ(practice.characters.size(), 2U); // "m" was never played
    EXPECT_EQ(practice.characters[0].sent, 2);
    EXPECT_EQ(practice.characters[0].right, 1);
    EXPECT_EQ(practice.characters[0].reactions, 2);
    EXPECT_DOUBLE_EQ(practice.characters[0].reactionSeconds, 1.5);
    EXPECT_EQ(practice.characters[1].character, U'r');
    EXPECT_EQ(practice.characters[1].reactions, 0);
}

TEST(PracticeResultsTest, CallsignRunKeepsTheFastestRightCopy)
{
    const std::vector<practice::CallsignCopy> copies = {
        {U"bg1abc", u"bg1abc", 20, true},
        {U"ba7aa", u"ba7a", 35, false},
        {U"dl1xyz", u"dl1xyz", 24, true},
    };
    const Practice practice = callsignPractice(copies, 20);
    EXPECT_EQ(practice.right, 2);
    EXPECT_EQ(practice.total, 3);
    EXPECT_EQ(practice.callsignBestWpm, 24);
    EXPECT_FALSE(practice.characters.empty());
}

TEST(PracticeResultsTest, EchoDrillCountsEachPromptedCharacter)
{
    keyer::EchoDrill drill(keyer::PromptKind::Lesson, 1, 2, 7);
    const std::u16string first = drill.prompt();
    (void)drill.submit(first);
    (void)drill.submit(u"");
    const Practice practice = echoPractice(drill);
    EXPECT_EQ(practice.mode, Mode::EchoDrill);
    EXPECT_EQ(practice.right, static_cast<long long>(first.size()));
    EXPECT_EQ(practice.total, drill.promptedCharacters());
    long long sent = 0;
    long long right = 0;
    for (const CharacterResult& count : practice.characters) {
        sent += count.sent;
        right += count.right;
    }
    EXPECT_EQ(sent, practice.total);
    EXPECT_EQ(right, practice.right);
}

} // namespace
} // namespace tinkvell::record

namespace tinkvell::record {
namespace {

TEST(PracticeResultsTest, CourseCountsMakeTheWeakCharacters)
{
    Course course;
    course.characters[U'k'] = {.character = U'k', .sent = 10, .right = 9};
    course.characters[U'm'] = {.character = U'm', .sent = 10, .right = 8};
    course.characters[U'u'] = {
        .character = U'u', .sent = 3'000'000'000LL, .right = 2'000'000'000LL};
    const practice::RunStatistics statistics = courseStatistics(course);
    EXPECT_FALSE(statistics.isWeak(U'k'));
    EXPECT_TRUE(statistics.isWeak(U'm'));
    EXPECT_TRUE(statistics.isWeak(U'u'));
    EXPECT_EQ(statistics.count(U'm').sent, 10);
    EXPECT_EQ(statistics.weakAmong(U"kmur"), U"mu");
}

} // namespace
} // namespace tinkvell::record

namespace tinkvell::record {
namespace {

TEST(PracticeResultsTest, RecognitionStartsFromTheRecordedReactionTimes)
{
    Course course;
    // Mean reaction 0.3 s of 1.5 s allowed: a fifth of the start difficulty.
    course.characters[U'k'] = {
        .character = U'k', .sent = 5, .right = 5, .reactions = 5, .reactionSeconds = 0.3};
    course.characters[U'm'] = {
        .character = U'm', .sent = 5, .right = 1, .reactions = 1, .reactionSeconds = 6.0};
    course.characters[U'u'] = {
        .character = U'u', .sent = 5, .right = 5, .reactions = 2, .reactionSeconds = 0.0};
    course.characters[U'r'] = {.character = U'r', .sent = 5, .right = 5}; // heard, never timed
    const std::vector<double> difficulties = startingDifficulties(course, U"kmure");
    const std::vector<double> expected = {20.0, kHardestFromRecord, kEasiestFromRecord,
                                          practice::kStartDifficulty, practice::kStartDifficulty};
    EXPECT_EQ(difficulties, expected);

    const practice::RecognitionRun run(U"kmure", difficulties);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(run.counts()[i].difficulty, expected[i]) << i;
    }
    // Without one difficulty per character the run starts as it always has.
    const practice::RecognitionRun plain(U"kmure", std::span(difficulties).first(2));
    EXPECT_EQ(plain.counts()[0].difficulty, practice::kStartDifficulty);
}

} // namespace
} // namespace tinkvell::record
