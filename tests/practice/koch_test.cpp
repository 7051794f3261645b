// The lessons of each course, the learner's own order read or refused, and the
// patterns of the characters a practice sends.

#include <array>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "practice/koch.h"
#include "practice/prosigns.h"

namespace {

using tinkvell::practice::kKochOrder;
using tinkvell::practice::lessonCharacters;
using tinkvell::practice::morsePattern;
using tinkvell::practice::newestCharacter;

struct LessonCase {
    int lesson;
    std::u32string_view characters;
    char32_t newest;
};

constexpr std::array kLessons = {
    LessonCase{1, U"km", U'm'},
    LessonCase{2, U"kmu", U'u'},
    LessonCase{13, U"kmuresnaptlwi.", U'.'},
    LessonCase{17, U"kmuresnaptlwi.jz=f", U'f'},
    LessonCase{39, U"kmuresnaptlwi.jz=foy,vg5/q92h38b?47c1d60", U'0'},
    LessonCase{40, U"kmuresnaptlwi.jz=foy,vg5/q92h38b?47c1d60x", U'x'},
    LessonCase{0, U"km", U'm'},                                         // clamped up
    LessonCase{41, U"kmuresnaptlwi.jz=foy,vg5/q92h38b?47c1d60x", U'x'}, // clamped down
};

TEST(KochLessons, CharactersAndNewest)
{
    for (const LessonCase& lesson : kLessons) {
        SCOPED_TRACE(lesson.lesson);
        EXPECT_TRUE(lessonCharacters(lesson.lesson) == lesson.characters);
        EXPECT_EQ(newestCharacter(lesson.lesson), lesson.newest);
    }
}

TEST(KochLessons, EveryLessonAddsOneNewCharacter)
{
    for (int lesson = 2; lesson <= 40; ++lesson) {
        const std::u32string_view now = lessonCharacters(lesson);
        const std::u32string_view before = lessonCharacters(lesson - 1);
        ASSERT_EQ(now.size(), before.size() + 1) << lesson;
        EXPECT_TRUE(now.substr(0, before.size()) == before) << lesson;
        EXPECT_EQ(now.find(now.back()), now.size() - 1) << "repeated character in " << lesson;
    }
}

// Each course's first and last lesson, and its lesson count (the order's length less one).
TEST(Courses, FirstAndLastLessonOfEachCourse)
{
    using namespace tinkvell::practice;
    struct Case {
        Course course;
        std::string_view name;
        int lessons;
        std::u32string_view first;
        std::u32string_view lastAdds; // the last two characters of the last lesson
    };
    const Case cases[] = {
        {Course::Koch, "koch", 40, U"km", U"0x"},
        {Course::Licw, "licw", 41, U"re", U"40"},
        {Course::CwAcademy, "cwacademy", 41, U"te", U"z."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const std::u32string_view order = courseOrder(c.course);
        EXPECT_EQ(courseName(c.course), c.name);
        EXPECT_EQ(courseNamed(c.name), c.course);
        EXPECT_EQ(lessonCount(order), c.lessons);
        EXPECT_TRUE(lessonCharacters(order, 1) == c.first);
        EXPECT_EQ(newestCharacter(order, 1), c.first[1]);
        const std::u32string_view last = lessonCharacters(order, c.lessons);
        EXPECT_EQ(last.size(), order.size());
        EXPECT_TRUE(last.substr(last.size() - 2) == c.lastAdds);
        EXPECT_TRUE(lessonCharacters(order, c.lessons + 5) == last);
        // Every character once, each with its own code, and the course page's AR and BT as the
        // marks with their codes.
        for (std::size_t i = 0; i < order.size(); ++i) {
            EXPECT_FALSE(morsePattern(order[i]).empty()) << i;
            for (std::size_t j = 0; j < i; ++j) {
                EXPECT_NE(morsePattern(order[i]), morsePattern(order[j])) << i << " " << j;
            }
        }
        if (c.course != Course::Koch) {
            EXPECT_NE(order.find(U'+'), std::u32string_view::npos);
            EXPECT_NE(order.find(U'='), std::u32string_view::npos);
            EXPECT_EQ(order.size(), 42U); // 26 letters, 10 digits, . , ? / AR BT
        }
    }
    // The LICW order brings AR and BT in after "?", CW Academy AR after "v" and BT after "0".
    EXPECT_EQ(kLicwOrder.substr(29, 3), U"?+=");
    EXPECT_EQ(kCwAcademyOrder.substr(32, 2), U"v+");
    EXPECT_EQ(kCwAcademyOrder.substr(37, 2), U"0=");
    EXPECT_EQ(courseNamed("own"), Course::Own);
    EXPECT_TRUE(courseOrder(Course::Own).empty());
    for (const char* unknown : {"", "Koch", "cwa", "own "}) {
        EXPECT_FALSE(courseNamed(unknown).has_value()) << unknown;
    }
}

TEST(Courses, OwnOrderIsReadOrRefusedWithTheReason)
{
    using namespace tinkvell::practice;
    const std::u32string sk(1, signalCharacter(u"<SK>"));
    struct Case {
        std::u16string_view typed;
        OrderProblem problem;
        std::u32string characters;
        std::u16string_view message;
    };
    const Case cases[] = {
        {u"kmrsu", OrderProblem::None, U"kmrsu", u""},
        {u"K M r ，?", OrderProblem::None, U"kmr,?", u""},
        {u"ab<sk>=", OrderProblem::None, U"ab" + sk + U"=", u""},
        {u"ab<SK>", OrderProblem::None, U"ab" + sk, u""},
        {u"kmk", OrderProblem::Repeated, U"", u"自定顺序里的“k”重复了：每个字符只能出现一次。"},
        {u"kmK", OrderProblem::Repeated, U"", u"自定顺序里的“K”重复了：每个字符只能出现一次。"},
        {u"a<SK><sk>", OrderProblem::Repeated, U"",
         u"自定顺序里的“<SK>”重复了：每个字符只能出现一次。"},
        {u"ab+<AR>", OrderProblem::Repeated, U"",
         u"自定顺序里的“<AR>”和前面的“+”电码相同，听不出区别：只能留一个。"},
        {u"km#", OrderProblem::NotSendable, U"",
         u"自定顺序里的“#”不能发送：只能用字母、数字、电码能发的标点和 <SK> 这样的特殊符号。"},
        {u"km<XY>", OrderProblem::NotSendable, U"",
         u"自定顺序里的“<”不能发送：只能用字母、数字、电码能发的标点和 <SK> 这样的特殊符号。"},
        {u"你好", OrderProblem::NotSendable, U"",
         u"自定顺序里的“你”不能发送：只能用字母、数字、电码能发的标点和 <SK> 这样的特殊符号。"},
        {u"k", OrderProblem::TooShort, U"", u"自定顺序至少要有 2 个字符。"},
        {u"  ", OrderProblem::TooShort, U"", u"自定顺序至少要有 2 个字符。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        const OwnOrder order = readOwnOrder(c.typed);
        EXPECT_EQ(order.problem, c.problem);
        EXPECT_EQ(order.characters, c.characters);
        EXPECT_EQ(ownOrderMessage(order), c.message);
    }
    // An own order is a course like the others: lesson 1 has its first two characters.
    const OwnOrder own = readOwnOrder(u"ab<sk>=");
    EXPECT_EQ(lessonCount(own.characters), 3);
    EXPECT_EQ(lessonCharacters(own.characters, 1), U"ab");
    EXPECT_EQ(newestCharacter(own.characters, 2), sk[0]);
}

// International Morse Code patterns of the 41 characters, written out by hand.
struct PatternCase {
    char32_t character;
    std::string_view pattern;
};

constexpr std::array<PatternCase, 41> kPatterns = {{
    {U'k', "-.-"},    {U'm', "--"},    {U'u', "..-"},    {U'r', ".-."},    {U'e', "."},
    {U's', "..."},    {U'n', "-."},    {U'a', ".-"},     {U'p', ".--."},   {U't', "-"},
    {U'l', ".-.."},   {U'w', ".--"},   {U'i', ".."},     {U'.', ".-.-.-"}, {U'j', ".---"},
    {U'z', "--.."},   {U'=', "-...-"}, {U'f', "..-."},   {U'o', "---"},    {U'y', "-.--"},
    {U',', "--..--"}, {U'v', "...-"},  {U'g', "--."},    {U'5', "....."},  {U'/', "-..-."},
    {U'q', "--.-"},   {U'9', "----."}, {U'2', "..---"},  {U'h', "...."},   {U'3', "...--"},
    {U'8', "---.."},  {U'b', "-..."},  {U'?', "..--.."}, {U'4', "....-"},  {U'7', "--..."},
    {U'c', "-.-."},   {U'1', ".----"}, {U'd', "-.."},    {U'6', "-...."},  {U'0', "-----"},
    {U'x', "-..-"},
}};

TEST(KochPatterns, EveryKochCharacterHasItsPattern)
{
    for (const PatternCase& entry : kPatterns) {
        EXPECT_EQ(morsePattern(entry.character), entry.pattern)
            << "character U+" << std::hex << static_cast<unsigned>(entry.character);
    }
    std::u32string covered;
    for (const PatternCase& entry : kPatterns) {
        covered += entry.character;
    }
    EXPECT_TRUE(covered == kKochOrder);
}

// A practice may send any mark the codec sends, in its plain form (a course or a text file).
TEST(KochPatterns, TheCodecsMarksHaveTheirPatterns)
{
    const PatternCase marks[] = {{U'!', "-.-.--"}, {U'-', "-....-"}, {U'(', "-.--."},
                                 {U'+', ".-.-."},  {U'@', ".--.-."}, {U'"', ".-..-."}};
    for (const PatternCase& entry : marks) {
        EXPECT_EQ(morsePattern(entry.character), entry.pattern)
            << "character U+" << std::hex << static_cast<unsigned>(entry.character);
    }
}

TEST(KochPatterns, OtherCharactersHaveNone)
{
    // Upper case and the full-width forms are not what a practice sends, but their sent forms.
    for (const char32_t other :
         {U'K', U' ', U'！', U'（', U'<', U'\0', U'。', U'“', char32_t{0x1F600}}) {
        EXPECT_TRUE(morsePattern(other).empty())
            << "character U+" << std::hex << static_cast<unsigned>(other);
    }
}

} // namespace
