#pragma once

// Scoring one session: the typed answer, split into groups at white space,
// is aligned with the sent groups (a missing or extra group costs its
// length, a typed group set against a sent group costs their edit distance),
// and the characters of each pair of groups are aligned by edit distance, so
// one missed or extra character does not shift the rest. Every column of an
// alignment is right or an error; the accuracy is right columns over all
// columns, so missed and extra characters both lower it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tinkvell::practice {

// The share of right answers that passes a lesson and that marks a character as copied well.
inline constexpr int kPassPercent = 90;

// A lesson is passed only on this many groups heard at least: one right group
// heard a moment before the end says nothing about the lesson.
inline constexpr int kMinimumGroupsToPass = 10;

// How much of a typed answer is scored: the first this many characters, and
// of each group the first this many. A pasted novel then costs no more to
// score (and its report no more to show) than a long answer; the score says
// when the answer was cut.
inline constexpr std::size_t kMaximumAnswerCharacters = 8192;
inline constexpr std::size_t kMaximumGroupCharacters = 24;

// Whether `right` of `total` reaches 90 %, counted exactly; false when total is 0.
[[nodiscard]] constexpr bool reachesPassMark(long long right, long long total) noexcept
{
    return total > 0 && right * 100 >= total * kPassPercent;
}

// One column of an alignment.
enum class Mark : std::uint8_t {
    Right,  // the sent character typed
    Wrong,  // another character typed in its place
    Missed, // a sent character with nothing typed for it
    Extra,  // a typed character with nothing sent for it
};

struct AlignedCharacter final {
    char32_t sent = 0;  // 0 for an extra character
    char32_t typed = 0; // 0 for a missed character
    Mark mark = Mark::Right;

    friend bool operator==(const AlignedCharacter&, const AlignedCharacter&) = default;
};

// A sent group with the typed group set against it; a missing group has an
// empty typed side, an extra typed group an empty sent side.
struct GroupPair final {
    std::u32string sent;
    std::u32string typed;
    std::vector<AlignedCharacter> columns;

    // Whether every column is right.
    [[nodiscard]] bool allRight() const noexcept;
};

// How often one character was sent and how often it was copied right.
struct CharacterCount final {
    char32_t character = 0;
    int sent = 0;
    int right = 0;

    friend bool operator==(const CharacterCount&, const CharacterCount&) = default;
};

struct SessionScore final {
    std::vector<GroupPair> groups;          // in the order sent and typed
    std::vector<CharacterCount> characters; // the lesson's characters in Koch order
    int right = 0;                          // right columns
    int columns = 0;                        // all columns: sent characters plus extra ones
    int groupsSent = 0;                     // the sent groups scored
    bool answerCut = false;                 // the answer was longer than what is scored

    // The accuracy in whole percent, rounded down (so 90 shows only when the mark is reached).
    [[nodiscard]] int percent() const noexcept;
    // Whether the session reaches 90 % over at least ten groups and so opens the next lesson.
    [[nodiscard]] bool passed() const noexcept
    {
        return groupsSent >= kMinimumGroupsToPass && reachesPassMark(right, columns);
    }
};

// A typed answer read into groups.
struct TypedAnswer final {
    std::vector<std::u32string> groups;
    bool cut = false; // characters beyond the answer's or a group's limit were left out
};

// Whether a typed character separates groups: white space and the invisible
// separators an input method or a copied web page may put between groups (the
// typographic spaces, the zero-width space, the byte-order mark).
[[nodiscard]] bool isAnswerSpace(char32_t c) noexcept;

// The character in the form the groups are sent in: letters in lower case,
// full-width forms of ASCII as ASCII, the ideographic full stop and comma as
// "." and ",", the typographic quotes and other Chinese marks as the plain
// mark the codec sends for them.
[[nodiscard]] char32_t sentForm(char32_t c) noexcept;

// The answer as typed, brought into the sent form: letters in lower case,
// full-width forms, the ideographic full stop and comma (from a Chinese input
// method) as their ASCII counterparts, split into groups at white space
// (zero-width and typographic spaces included), a procedure signal written
// as "<SK>" (either case) as its one character (prosigns.h), at most 8192
// characters and at most 24 of each group.
[[nodiscard]] TypedAnswer readAnswer(std::u16string_view answer);

// The groups of readAnswer(answer).
[[nodiscard]] std::vector<std::u32string> typedGroups(std::u16string_view answer);

// The character alignment of one typed group against one sent group.
[[nodiscard]] std::vector<AlignedCharacter> alignCharacters(std::u32string_view sent,
                                                            std::u32string_view typed);

// The score of a session: the groups sent, the answer typed, and the
// characters of the lesson for the table.
[[nodiscard]] SessionScore scoreSession(std::span<const std::u32string> sent,
                                        std::u16string_view answer,
                                        std::u32string_view lessonCharacters);

} // namespace tinkvell::practice
