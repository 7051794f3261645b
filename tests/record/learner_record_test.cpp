// The learner's record: what a file written and read back keeps, how the
// course follows the practices added, and every kind of file refused.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "record/learner_record.h"

namespace tinkvell::record {
namespace {

CharacterResult counts(char32_t character, long long sent, long long right, long long reactions = 0,
                       double seconds = 0)
{
    return {.character = character,
            .sent = sent,
            .right = right,
            .reactions = reactions,
            .reactionSeconds = seconds};
}

Practice practiceAt(std::string time, Mode mode)
{
    Practice practice;
    practice.time = std::move(time);
    practice.mode = mode;
    return practice;
}

// One practice of every mode, with every field used somewhere.
Record fullRecord()
{
    Record record;
    Practice koch = practiceAt("2026-03-01T20:15:03+08:00", Mode::Koch);
    koch.lesson = 3;
    koch.characterWpm = 20;
    koch.effectiveWpm = 10;
    koch.right = 45;
    koch.total = 50;
    koch.passed = true;
    koch.characters = {counts(U'k', 12, 11), counts(U'm', 13, 12), counts(U'u', 12, 10)};
    record.addPractice(koch);
    Practice recognition = practiceAt("2026-03-01T20:30:00+08:00", Mode::Recognition);
    recognition.lesson = 4;
    recognition.characterWpm = 25;
    recognition.effectiveWpm = 25;
    recognition.right = 3;
    recognition.total = 5;
    recognition.characters = {counts(U'k', 2, 2, 2, 0.375), counts(U'r', 3, 1, 1, 1.25)};
    record.addPractice(recognition);
    Practice calls = practiceAt("2026-03-02T08:00:00Z", Mode::Callsigns);
    calls.characterWpm = 22;
    calls.effectiveWpm = 22;
    calls.right = 20;
    calls.total = 25;
    calls.callsignBestWpm = 31;
    calls.characters = {counts(U'b', 25, 24), counts(U'中', 1, 0)};
    record.addPractice(calls);
    Practice groups = practiceAt("2026-03-02T08:10:00Z", Mode::CodeGroups);
    groups.characterWpm = 18;
    groups.effectiveWpm = 12;
    groups.right = 39;
    groups.total = 40;
    groups.characters = {counts(U'0', 4, 4), counts(U'𝄞', 1, 1)};
    record.addPractice(groups);
    Practice echo = practiceAt("2026-03-02T09:00:00Z", Mode::EchoDrill);
    echo.right = 9;
    echo.total = 10;
    // Values no practice of the program makes, but a file may hold: read back as they were.
    echo.passed = true;
    echo.characters = {counts(U'a', 10, 9, 0, 0.5)};
    record.addPractice(echo);
    Practice fist = practiceAt("2026-03-02T09:05:00.250+01:00", Mode::FistAnalysis);
    fist.fist = FistFigures{.wpm = 17.5,
                            .dahDitRatio = 2.8125,
                            .ditSpread = 0.1,
                            .dahSpread = 0.25,
                            .elementGapSpread = 0.3,
                            .letterGapSpread = 0.7,
                            .wordGapSpread = 1.5};
    record.addPractice(fist);
    Practice contest = practiceAt("2026-03-02T10:00:00Z", Mode::Contest);
    contest.characterWpm = 28;
    contest.right = 17;
    contest.total = 19;
    record.addPractice(contest);
    return record;
}

std::string withPractice(const std::string& practice)
{
    return R"({"format":"tinkvell-record","version":1,"course":{"name":"koch","lesson":1},)"
           R"("practices":[)" +
           practice + "]}";
}

TEST(LearnerRecordTest, WrittenRecordReadsBackTheSame)
{
    const Record record = fullRecord();
    const std::string text = record.toText();
    const ReadResult read = readRecord(text);
    ASSERT_TRUE(read.record.has_value()) << text;
    EXPECT_EQ(*read.record, record) << text;
    EXPECT_EQ(read.record->toText(), text);

    // Written once more after a further practice, the earlier ones are kept as they were.
    Record more = *read.record;
    more.addPractice(practiceAt("2026-03-03T10:00:00Z", Mode::EchoDrill));
    const ReadResult again = readRecord(more.toText());
    ASSERT_TRUE(again.record.has_value());
    EXPECT_EQ(*again.record, more);
    EXPECT_EQ(again.record->practices().size(), 8U);
}

TEST(LearnerRecordTest, CourseFollowsTheListeningPractices)
{
    const Record record = fullRecord();
    // Lesson 3 passed opens lesson 4; the sending window's practices leave the counts alone.
    EXPECT_EQ(record.course.lesson, 4);
    EXPECT_EQ(record.course.characters.at(U'k'), counts(U'k', 14, 13, 2, 0.375));
    EXPECT_EQ(record.course.characters.at(U'r'), counts(U'r', 3, 1, 1, 1.25));
    EXPECT_FALSE(record.course.characters.contains(U'a'));

    Record more = record;
    Practice recognition = practiceAt("2026-03-04T10:00:00Z", Mode::Recognition);
    recognition.characters = {counts(U'k', 2, 1, 2, 0.75)};
    more.addPractice(recognition);
    EXPECT_EQ(more.course.characters.at(U'k'), counts(U'k', 16, 14, 4, 0.5625));

    // A lesson failed, or one below the lesson reached, never takes the course back.
    Practice failed = practiceAt("2026-03-04T11:00:00Z", Mode::Koch);
    failed.lesson = 2;
    more.addPractice(failed);
    EXPECT_EQ(more.course.lesson, 4);
    Practice last = practiceAt("2026-03-04T12:00:00Z", Mode::Koch);
    last.lesson = kLessonCount;
    last.passed = true;
    more.addPractice(last);
    EXPECT_EQ(more.course.lesson, kLessonCount);
}

// Each course is kept with its lesson; the course left keeps its lesson for when the learner
// comes back to it, and an own order, once changed, starts again from lesson 1.
TEST(LearnerRecordTest, TheCoursePractisedIsKeptWithTheLessonOfEach)
{
    struct Step {
        const char* course; // of the practice; "" for Koch's
        const char* order;
        Mode mode;
        int lesson;
        bool passed;
        // The record's course afterwards.
        const char* name;
        int reached;
        std::map<std::string, int> others;
    };
    const Step steps[] = {
        {"", "", Mode::Koch, 3, true, "koch", 4, {}},
        {"licw", "", Mode::Koch, 1, true, "licw", 2, {{"koch", 4}}},
        {"licw", "", Mode::Koch, 41, true, "licw", 41, {{"koch", 4}}},
        {"own", "ab<SK>=", Mode::Koch, 2, true, "own", 3, {{"koch", 4}, {"licw", 41}}},
        {"own", "ab<SK>=", Mode::Koch, 3, true, "own", 3, {{"koch", 4}, {"licw", 41}}},
        {"cwacademy",
         "",
         Mode::Recognition,
         5,
         false,
         "cwacademy",
         1,
         {{"koch", 4}, {"licw", 41}, {"own", 3}}},
        {"", "", Mode::Koch, 4, false, "koch", 4, {{"cwacademy", 1}, {"licw", 41}, {"own", 3}}},
        {"own",
         "ab<SK>=",
         Mode::Recognition,
         1,
         false,
         "own",
         3,
         {{"cwacademy", 1}, {"koch", 4}, {"licw", 41}}},
        {"own",
         "xyz",
         Mode::Koch,
         1,
         false,
         "own",
         1,
         {{"cwacademy", 1}, {"koch", 4}, {"licw", 41}}},
    };
    Record record;
    int minute = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.course) + " " + step.order + " " +
                     std::to_string(step.lesson));
        Practice practice =
            practiceAt("2026-03-01T20:" + std::to_string(10 + minute++) + ":00Z", step.mode);
        practice.course = step.course;
        practice.order = step.order;
        practice.lesson = step.lesson;
        practice.passed = step.passed;
        record.addPractice(practice);
        EXPECT_EQ(record.course.name, step.name);
        EXPECT_EQ(record.course.lesson, step.reached);
        EXPECT_EQ(record.course.lessons, step.others);
        const ReadResult read = readRecord(record.toText());
        ASSERT_TRUE(read.record.has_value()) << read.field << "\n" << record.toText();
        EXPECT_EQ(*read.record, record);
        EXPECT_EQ(lessonReached(record.course, record.course.name, record.course.order),
                  step.reached);
    }
    EXPECT_EQ(record.course.order, "xyz");
    EXPECT_EQ(courseCharacters(record.course), U"xyz");
    EXPECT_EQ(lessonReached(record.course, "licw", ""), 41);
    EXPECT_EQ(lessonReached(record.course, "own", "ab<SK>="), 1);
    const Json written = Json::parse(record.toText());
    EXPECT_EQ(written["course"]["lessons"], Json::parse(R"({"cwacademy":1,"koch":4,"licw":41})"));
    EXPECT_EQ(written["practices"][1]["course"], "licw");
    EXPECT_FALSE(written["practices"][1].contains("order"));
    EXPECT_EQ(written["practices"][3]["order"], "ab<SK>=");
    EXPECT_FALSE(written["practices"][0].contains("course"));
}

// An own order written by hand in another case reads as the program writes it, in the course and
// in a practice, so that the window finds the course and its lesson again.
TEST(LearnerRecordTest, OwnOrderReadsAsTheProgramWritesIt)
{
    const std::string text =
        "{\"format\":\"tinkvell-record\",\"version\":1,\"course\":{\"name\":\"own\","
        "\"order\":\"KM<sk>\",\"lesson\":2},\"practices\":[{\"time\":\"2026-03-01T20:15:03Z\","
        "\"mode\":\"koch\",\"course\":\"own\",\"order\":\"Km<Sk>\",\"lesson\":2}]}";
    const ReadResult read = readRecord(text);
    ASSERT_TRUE(read.record.has_value()) << read.field;
    EXPECT_EQ(read.record->course.order, "km<SK>");
    EXPECT_EQ(read.record->practices().at(0).order, "km<SK>");
    EXPECT_EQ(lessonReached(read.record->course, "own", "km<SK>"), 2);
}

// A record of the Koch course only, as written before there were others, reads and writes the same.
TEST(LearnerRecordTest, OldKochRecordsStayAsTheyWere)
{
    const std::string text =
        "{\"format\":\"tinkvell-record\",\"version\":1,\"course\":{\"name\":\"koch\",\"lesson\":5,"
        "\"characters\":[{\"character\":\"k\",\"sent\":3,\"right\":2}]},\n\"practices\":[\n"
        "{\"time\":\"2026-03-01T20:15:03Z\",\"mode\":\"koch\",\"lesson\":5,\"passed\":false}\n]}\n";
    const ReadResult read = readRecord(text);
    ASSERT_TRUE(read.record.has_value()) << read.field;
    EXPECT_EQ(read.record->course.name, "koch");
    EXPECT_EQ(read.record->course.lesson, 5);
    EXPECT_TRUE(read.record->course.order.empty());
    EXPECT_TRUE(read.record->course.lessons.empty());
    EXPECT_EQ(courseCharacters(read.record->course).substr(0, 6), U"kmures");
    EXPECT_EQ(read.record->toText(), text);
}

TEST(LearnerRecordTest, UnknownFieldsOfTheSameVersionAreKept)
{
    const std::string text =
        R"({"format":"tinkvell-record","version":1,"goal":{"wpm":25},)"
        R"("course":{"name":"koch","lesson":2,"order":"kmr",)"
        R"("characters":[{"character":"k","sent":1,"right":1,"weight":3}]},)"
        R"("practices":[{"time":"2026-03-01T20:15:03","mode":"fist","note":"ok",)"
        R"("fist":{"wpm":20,"dahDitRatio":3,"ditSpread":0.1,"dahSpread":0.1,)"
        R"("elementGapSpread":0.1,"letterGapSpread":0.1,"wordGapSpread":0.1,"pauses":[1,2]}}]})";
    const ReadResult read = readRecord(text);
    ASSERT_TRUE(read.record.has_value());
    Record record = *read.record;
    record.addPractice(practiceAt("2026-03-05T10:00:00Z", Mode::EchoDrill));
    const Json written = Json::parse(record.toText());
    EXPECT_EQ(written["goal"], Json::parse(R"({"wpm":25})"));
    EXPECT_EQ(written["course"]["order"], "kmr");
    EXPECT_EQ(written["course"]["characters"][0]["weight"], 3);
    EXPECT_EQ(written["practices"][0]["note"], "ok");
    EXPECT_EQ(written["practices"][0]["fist"]["pauses"], Json::parse("[1,2]"));
    EXPECT_EQ(written["practices"].size(), 2U);
}

struct BadFile final {
    const char* name;
    std::string bytes;
    ReadError error;
    const char* field; // BadValue only
};

TEST(LearnerRecordTest, BadFilesAreRefusedWithTheirKind)
{
    const std::string good = fullRecord().toText();
    const std::string koch = R"({"time":"2026-03-01T20:15:03Z","mode":"koch")";
    const BadFile cases[] = {
        {"empty", "", ReadError::NotARecord, ""},
        {"spaces", " \n ", ReadError::NotARecord, ""},
        {"a JSON array", "[1,2]", ReadError::NotARecord, ""},
        {"another program's JSON", R"({"name":"x","version":1})", ReadError::NotARecord, ""},
        {"format misspelt", R"({"format":"tinkvell-records","version":1})", ReadError::NotARecord,
         ""},
        {"cut in the middle", good.substr(0, good.size() / 2), ReadError::Truncated, ""},
        {"cut before the last brace", good.substr(0, good.size() - 2), ReadError::Truncated, ""},
        {"text", "hello", ReadError::InvalidJson, ""},
        {"broken in the middle", good.substr(0, 40) + "#" + good.substr(41), ReadError::InvalidJson,
         ""},
        {"not UTF-8", "{\"format\":\"tinkvell-record\xff\"}", ReadError::InvalidJson, ""},
        {"trailing bytes", good + "x", ReadError::InvalidJson, ""},
        {"number beyond a double", "71388e8888", ReadError::InvalidJson, ""},
        {"newer version", R"({"format":"tinkvell-record","version":2,"course":{}})",
         ReadError::NewerVersion, ""},
        {"far newer version", R"({"format":"tinkvell-record","version":18446744073709551615})",
         ReadError::NewerVersion, ""},
        {"no version", R"({"format":"tinkvell-record","course":{"name":"koch"}})",
         ReadError::BadValue, "version"},
        {"version zero", R"({"format":"tinkvell-record","version":0})", ReadError::BadValue,
         "version"},
        {"version as text", R"({"format":"tinkvell-record","version":"1.0"})", ReadError::BadValue,
         "version"},
        {"no course", R"({"format":"tinkvell-record","version":1})", ReadError::BadValue, "course"},
        {"lesson 41",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"koch","lesson":41}})",
         ReadError::BadValue, "course.lesson"},
        {"unknown course",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"morse","lesson":1}})",
         ReadError::BadValue, "course.name"},
        {"own course without its order",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"own","lesson":1}})",
         ReadError::BadValue, "course.order"},
        {"own order with a repeat",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"own","order":"kmk"}})",
         ReadError::BadValue, "course.order"},
        {"own order not written in ASCII",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"own","order":"km，"}})",
         ReadError::BadValue, "course.order"},
        {"own order of one character",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"koch","order":"k"}})",
         ReadError::BadValue, "course.order"},
        {"LICW lesson 42",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"licw","lesson":42}})",
         ReadError::BadValue, "course.lesson"},
        {"own lesson past its order",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"own","order":"kmr",)"
         R"("lesson":3}})",
         ReadError::BadValue, "course.lesson"},
        {"lesson of an unknown course",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"koch","lessons":{"x":1}}})",
         ReadError::BadValue, "course.lessons.x"},
        {"lesson of an own order not kept",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"koch","lessons":)"
         R"({"own":1}}})",
         ReadError::BadValue, "course.lessons.own"},
        {"lesson 0 of a course left",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"koch","lessons":)"
         R"({"licw":0}}})",
         ReadError::BadValue, "course.lessons.licw"},
        {"lessons not an object",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"koch","lessons":[]}})",
         ReadError::BadValue, "course.lessons"},
        {"course character twice",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"koch","characters":[)"
         R"({"character":"k","sent":1,"right":1},{"character":"k","sent":1,"right":1}]}})",
         ReadError::BadValue, "course.characters[1].character"},
        {"practices not an array",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"koch"},"practices":{}})",
         ReadError::BadValue, "practices"},
        {"practice not an object", withPractice("3"), ReadError::BadValue, "practices[0]"},
        {"no time", withPractice(R"({"mode":"koch"})"), ReadError::BadValue, "practices[0].time"},
        {"time not a date", withPractice(R"({"time":"yesterday","mode":"koch"})"),
         ReadError::BadValue, "practices[0].time"},
        {"month 13", withPractice(R"({"time":"2026-13-01T20:15:03","mode":"koch"})"),
         ReadError::BadValue, "practices[0].time"},
        {"unknown mode", withPractice(R"({"time":"2026-03-01T20:15:03","mode":"sing"})"),
         ReadError::BadValue, "practices[0].mode"},
        {"negative lesson", withPractice(koch + R"(,"lesson":-1})"), ReadError::BadValue,
         "practices[0].lesson"},
        {"practice of an unknown course", withPractice(koch + R"(,"course":"morse"})"),
         ReadError::BadValue, "practices[0].course"},
        {"own practice without its order", withPractice(koch + R"(,"course":"own"})"),
         ReadError::BadValue, "practices[0].order"},
        {"own practice with a bad order", withPractice(koch + R"(,"course":"own","order":"a#"})"),
         ReadError::BadValue, "practices[0].order"},
        {"order of a course that has its own",
         withPractice(koch + R"(,"course":"licw","order":"km"})"), ReadError::BadValue,
         "practices[0].order"},
        {"CW Academy lesson 42", withPractice(koch + R"(,"course":"cwacademy","lesson":42})"),
         ReadError::BadValue, "practices[0].lesson"},
        {"speed 1000", withPractice(koch + R"(,"characterWpm":1000})"), ReadError::BadValue,
         "practices[0].characterWpm"},
        {"effective above character speed",
         withPractice(koch + R"(,"characterWpm":10,"effectiveWpm":12})"), ReadError::BadValue,
         "practices[0].effectiveWpm"},
        {"fractional count", withPractice(koch + R"(,"total":2.5})"), ReadError::BadValue,
         "practices[0].total"},
        {"more right than scored", withPractice(koch + R"(,"right":5,"total":4})"),
         ReadError::BadValue, "practices[0].right"},
        {"passed as text", withPractice(koch + R"(,"passed":"yes"})"), ReadError::BadValue,
         "practices[0].passed"},
        {"two characters in one",
         withPractice(koch + R"(,"characters":[{"character":"ab","sent":1,"right":1}]})"),
         ReadError::BadValue, "practices[0].characters[0].character"},
        {"more copied than sent",
         withPractice(koch + R"(,"characters":[{"character":"a","sent":1,"right":2}]})"),
         ReadError::BadValue, "practices[0].characters[0].right"},
        {"huge count",
         withPractice(koch + R"(,"characters":[{"character":"a","sent":99999999999999999999}]})"),
         ReadError::BadValue, "practices[0].characters[0].sent"},
        {"negative reaction",
         withPractice(koch +
                      R"(,"characters":[{"character":"a","reactions":1,"reactionSeconds":-1}]})"),
         ReadError::BadValue, "practices[0].characters[0].reactionSeconds"},
        {"fist not an object", withPractice(koch + R"(,"fist":[]})"), ReadError::BadValue,
         "practices[0].fist"},
        {"dah:dit ratio too large", withPractice(koch + R"(,"fist":{"dahDitRatio":1e9}})"),
         ReadError::BadValue, "practices[0].fist.dahDitRatio"},
        // The practices are read as they come; the file as a whole still decides first.
        {"bad practice, then cut short", withPractice("3").substr(0, withPractice("3").size() - 2),
         ReadError::Truncated, ""},
        {"bad practice, then not JSON", withPractice("3") + "#", ReadError::InvalidJson, ""},
        {"bad practice, then no format",
         R"({"practices":[3],"version":1,"course":{"name":"koch"}})", ReadError::NotARecord, ""},
        {"practices before the course",
         R"({"practices":[3],"format":"tinkvell-record","version":1,)"
         R"("course":{"name":"koch","lesson":0}})",
         ReadError::BadValue, "course.lesson"},
        {"second practice bad", withPractice(koch + "}," + koch + R"(,"lesson":99})"),
         ReadError::BadValue, "practices[1].lesson"},
        {"practices twice, the last one bad",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"koch"},"practices":[],)"
         R"("practices":[3]})",
         ReadError::BadValue, "practices[0]"},
        {"practices twice, the last not an array",
         R"({"format":"tinkvell-record","version":1,"course":{"name":"koch"},"practices":[3],)"
         R"("practices":{}})",
         ReadError::BadValue, "practices"},
    };
    for (const BadFile& bad : cases) {
        const ReadResult read = readRecord(bad.bytes);
        EXPECT_FALSE(read.record.has_value()) << bad.name;
        EXPECT_EQ(read.error, bad.error) << bad.name;
        if (bad.error == ReadError::BadValue) {
            EXPECT_EQ(read.field, bad.field) << bad.name;
        }
    }
    EXPECT_EQ(readRecord(R"({"format":"tinkvell-record","version":7})").version, 7);
    // As with any field given twice, the last "practices" stands.
    const ReadResult twice = readRecord(
        R"({"format":"tinkvell-record","version":1,"course":{"name":"koch"},"practices":[3],)"
        R"("practices":[]})");
    ASSERT_TRUE(twice.record.has_value());
    EXPECT_TRUE(twice.record->practices().empty());
}

TEST(LearnerRecordTest, FileOverTheLimitIsRefusedUnread)
{
    const std::string good = fullRecord().toText();
    std::string large = good;
    large.insert(large.size() - 2, kMaximumBytes - good.size() + 1, ' ');
    ASSERT_EQ(large.size(), kMaximumBytes + 1);
    EXPECT_EQ(readRecord(large).error, ReadError::TooLarge);
    large.erase(large.size() - 3, 1); // just at the limit it is read
    EXPECT_TRUE(readRecord(large).record.has_value());
}

} // namespace
} // namespace tinkvell::record
