// The Koch lessons and the patterns of the characters a practice sends.

#include <array>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "practice/koch.h"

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
