/*
 * Maps courses to their character orders and record names, reads and checks a learner's own order,
 * and gives the Morse pattern of each character a practice sends. readOwnOrder walks the typed
 * UTF-16 text one character or written signal at a time and turns each into its sent form. It
 * stops at the first character morsePattern cannot send, or whose pattern an earlier character
 * already has. ownOrderMessage turns the resulting problem into Chinese text.
 */
#include "practice/koch.h"

#include <algorithm>
#include <array>

#include "codec/extended_alphabet.h"
#include "practice/prosigns.h"
#include "practice/scoring.h"
#include "text/utf16.h"

namespace tinkvell::practice {

namespace {

// Indexed by Course's underlying value, so the entries must keep the enumerators' order;
// courseNamed returns the matching index cast back to Course.
constexpr std::array<std::string_view, 4> kCourseNames{"koch", "licw", "cwacademy", "own"};

// The character as the learner reads it.
std::u16string quoted(char32_t character)
{
    std::u16string text = u"“";
    // Goes through shownText so a signal character shows as its written form, not as a private-use
    // code point.
    text += shownText(std::u32string_view(&character, 1));
    text += u"”";
    return text;
}

} // namespace

std::u32string_view courseOrder(Course course) noexcept
{
    switch (course) {
    case Course::Koch:
        return kKochOrder;
    case Course::Licw:
        return kLicwOrder;
    case Course::CwAcademy:
        return kCwAcademyOrder;
    case Course::Own:
        break;
    }
    // Course::Own, and any value outside the enumerators, give an empty view.
    return {};
}

std::string_view courseName(Course course) noexcept
{
    return kCourseNames[static_cast<std::size_t>(course)];
}

std::optional<Course> courseNamed(std::string_view name) noexcept
{
    for (std::size_t i = 0; i < kCourseNames.size(); ++i) {
        if (kCourseNames[i] == name) {
            return static_cast<Course>(i);
        }
    }
    return std::nullopt;
}

OwnOrder readOwnOrder(std::u16string_view typed)
{
    OwnOrder order;
    std::u32string characters;
    for (std::size_t i = 0; i < typed.size();) {
        // A written signal overrides the code point read here: signalAt overwrites sent only when
        // it finds one. The index then advances by the longer of the two widths, so "<SK>" moves i
        // by 4 rather than by the 1 of "<".
        const std::size_t width = text::characterWidthAt(typed, i);
        const char32_t asTyped = text::codePointAt(typed, i, width);
        char32_t sent = sentForm(asTyped);
        const std::size_t signal = signalAt(typed, i, sent);
        // named is what a message shows: the character as typed, or the signal's character when a
        // signal was written.
        const char32_t named = signal > 0 ? sent : asTyped;
        i += std::max(width, signal);
        // Characters that isAnswerSpace accepts in their sent form are skipped without being
        // checked or counted toward the minimum.
        if (isAnswerSpace(sent)) {
            continue;
        }
        const std::string_view pattern = morsePattern(sent);
        if (pattern.empty()) {
            return {OrderProblem::NotSendable, {}, named, 0};
        }
        // Duplicates are found by pattern rather than by character, so "A" after "a", or two
        // different characters with one code, are both reported along with the earlier character.
        for (const char32_t before : characters) {
            if (morsePattern(before) == pattern) {
                return {OrderProblem::Repeated, {}, named, before};
            }
        }
        characters += sent;
    }
    // Checked only after the whole text is read, so an unsendable or repeated character is
    // reported ahead of a too-short order; characters stays empty in every failing result.
    if (characters.size() < 2) {
        return {OrderProblem::TooShort, {}, 0, 0};
    }
    order.characters = std::move(characters);
    return order;
}

std::u16string ownOrderMessage(const OwnOrder& order)
{
    switch (order.problem) {
    case OrderProblem::None:
        break;
    case OrderProblem::NotSendable:
        return u"自定顺序里的" + quoted(order.character) +
               u"不能发送：只能用字母、数字、电码能发的标点和 <SK> 这样的特殊符号。";
    case OrderProblem::Repeated:
        // The same sent form means one character typed twice, possibly in another case; otherwise
        // two different characters share a code.
        if (sentForm(order.character) == order.earlier) {
            return u"自定顺序里的" + quoted(order.character) + u"重复了：每个字符只能出现一次。";
        }
        return u"自定顺序里的" + quoted(order.character) + u"和前面的" + quoted(order.earlier) +
               u"电码相同，听不出区别：只能留一个。";
    case OrderProblem::TooShort:
        return u"自定顺序至少要有 2 个字符。";
    }
    return {};
}

std::string_view morsePattern(char32_t character) noexcept
{
    // Signal characters sit in the private-use area and are looked up first.
    if (const std::string_view signal = signalPattern(character); !signal.empty()) {
        return signal;
    }
    // The codec knows upper-case letters and full-width marks too; a practice sends neither, but
    // their sent forms (lower case, the plain mark).
    if ((character >= U'A' && character <= U'Z') || codec::plainMarkOf(character) != 0) {
        return {};
    }
    return codec::morsePatternOf(character);
}

std::string_view shortDigitPattern(char32_t digit) noexcept
{
    // Indexed by digit − '0', so entry 0 is the pattern for "0".
    static constexpr std::string_view kShortDigits[] = {"-",     ".-",    "..-",  "...-", "....-",
                                                        ".....", "-....", "-...", "-..",  "-."};
    if (digit < U'0' || digit > U'9') {
        return {};
    }
    return kShortDigits[digit - U'0'];
}

std::string_view morsePattern(char32_t character, bool shortDigits) noexcept
{
    // Only digits use the short table; every other character falls back to the one-argument
    // morsePattern whatever shortDigits says.
    return shortDigits && character >= U'0' && character <= U'9' ? shortDigitPattern(character)
                                                                 : morsePattern(character);
}

} // namespace tinkvell::practice
