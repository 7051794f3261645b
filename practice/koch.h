#pragma once

// The lessons of the listening practice: a course's order of characters,
// lesson n using the first n + 1 of them. The Koch order of 41 characters
// (40 lessons) is the default; the LICW and CW Academy courses and the
// learner's own order are the others. Also the Morse pattern of every
// character a practice sends, for timing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tinkvell::practice {

// Lesson characters, newest last; letters are lower case.
inline constexpr std::u32string_view kKochOrder = U"kmuresnaptlwi.jz=foy,vg5/q92h38b?47c1d60x";

inline constexpr int kFirstLesson = 1;
inline constexpr int kLessonCount = 40;

static_assert(kKochOrder.size() == kLessonCount + 1);

// The lesson number brought into 1..40.
[[nodiscard]] constexpr int clampLesson(int lesson) noexcept
{
    return lesson < kFirstLesson ? kFirstLesson : (lesson > kLessonCount ? kLessonCount : lesson);
}

// The characters of a lesson (clamped into 1..40), in Koch order.
[[nodiscard]] constexpr std::u32string_view lessonCharacters(int lesson) noexcept
{
    return kKochOrder.substr(0, static_cast<std::size_t>(clampLesson(lesson)) + 1);
}

// The character a lesson adds to the one before it (lesson 1: "m").
[[nodiscard]] constexpr char32_t newestCharacter(int lesson) noexcept
{
    return kKochOrder[static_cast<std::size_t>(clampLesson(lesson))];
}

// The courses of 科赫练习, in the order of its 课程 choice.
enum class Course : std::uint8_t {
    Koch,      // Koch（默认）
    Licw,      // LICW
    CwAcademy, // CW Academy
    Own,       // 自定顺序
};

// The courses' published orders as commonly listed (no course page was at hand to confirm them).
// AR is sent as "+" and BT as "=", the marks with the same codes. LICW lists BK after "8"; the
// codec has no BK, so it is left out. CW Academy's list is sent whole.
inline constexpr std::u32string_view kLicwOrder = U"reatinpgslcdhofuwbkmy59,qxv73?+=16.zj/2840";
inline constexpr std::u32string_view kCwAcademyOrder =
    U"teanois14rhdl25ucmw36?fy,pgq79/bv+kj80=xz.";

// The most lessons any order has: every character a practice can send, less one.
inline constexpr int kMaximumLessonCount = 65;

// The order of a course other than the learner's own (empty for Course::Own).
[[nodiscard]] std::u32string_view courseOrder(Course course) noexcept;

// The course's name in the learner's record: "koch", "licw", "cwacademy", "own".
[[nodiscard]] std::string_view courseName(Course course) noexcept;

// The course of a name in the record, or nothing for an unknown name.
[[nodiscard]] std::optional<Course> courseNamed(std::string_view name) noexcept;

// The number of lessons of an order of at least two characters.
[[nodiscard]] constexpr int lessonCount(std::u32string_view order) noexcept
{
    return order.size() < 2 ? 1 : static_cast<int>(order.size()) - 1;
}

// The lesson number brought into 1..the order's lesson count.
[[nodiscard]] constexpr int clampLesson(std::u32string_view order, int lesson) noexcept
{
    return lesson < kFirstLesson ? kFirstLesson
                                 : (lesson > lessonCount(order) ? lessonCount(order) : lesson);
}

// The characters of a lesson (clamped) of the order, newest last.
[[nodiscard]] constexpr std::u32string_view lessonCharacters(std::u32string_view order,
                                                             int lesson) noexcept
{
    return order.substr(0, static_cast<std::size_t>(clampLesson(order, lesson)) + 1);
}

// The character a lesson (clamped) of the order adds to the one before it.
[[nodiscard]] constexpr char32_t newestCharacter(std::u32string_view order, int lesson) noexcept
{
    return order.size() < 2 ? char32_t{0}
                            : order[static_cast<std::size_t>(clampLesson(order, lesson))];
}

// Why an order the learner typed cannot be a course.
enum class OrderProblem : std::uint8_t {
    None,
    NotSendable, // a character the codec cannot send (`character`)
    Repeated,    // a character (`character`) sounding as one before it (`earlier`)
    TooShort,    // fewer than two characters
};

struct OwnOrder final {
    OrderProblem problem = OrderProblem::None;
    std::u32string characters; // in the form sent; empty unless the order can be a course
    char32_t character = 0;    // the offending character, as typed
    char32_t earlier = 0;      // Repeated: the character before it with the same code
};

// The learner's own order as typed: letters of either case, digits, the marks the codec sends
// (full-width ones too) and signals written as "<SK>", white space between them ignored; each
// code at most once, at least two characters.
[[nodiscard]] OwnOrder readOwnOrder(std::u16string_view typed);

// What is wrong with an own order, in Chinese, naming the offending character; empty when
// nothing is.
[[nodiscard]] std::u16string ownOrderMessage(const OwnOrder& order);

// The pattern, written with '.' and '-', of a character as a practice sends it: a lower-case
// letter, a digit, a mark the codec sends (in its plain form) or a signal's character
// (prosigns.h); an empty view for any other character.
[[nodiscard]] std::string_view morsePattern(char32_t character) noexcept;

// The short form of a digit as Chinese operators send code groups: 1 ".-", 2 "..-", 3 "...-",
// 4 "....-", 5 ".....", 6 "-....", 7 "-...", 8 "-..", 9 "-.", 0 "-"; empty for a non-digit.
[[nodiscard]] std::string_view shortDigitPattern(char32_t digit) noexcept;

// The pattern of a Koch character, digits in their short forms when `shortDigits` is set.
[[nodiscard]] std::string_view morsePattern(char32_t character, bool shortDigits) noexcept;

} // namespace tinkvell::practice
