#pragma once

// Scoring a copy of real traffic: the typed answer, split into words at white
// space (a procedure signal typed as "<SK>", or as its letters alone where it
// was sent as a word of its own, is its one character), is aligned with the sent words (a missing
// or extra word costs its length, a typed word set against a sent one their edit distance), and the
// characters of each pair are aligned by edit distance. The word alignment
// keeps to a band around the diagonal and aligns at most 64 typed words more
// than were sent (each typed word at most 48 characters); everything typed
// beyond that is counted as extra without being aligned, so a pasted book
// costs no more than reading it once.
//
// The report shows the accuracy by character and by word, the copying speed,
// the missed, extra and wrong characters as a plain line each (for screen
// readers), and the words side by side with every character that is not
// right marked, as spans for the window to colour.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "practice/scoring.h"

namespace tinkvell::practice {

inline constexpr std::size_t kCopySpareWords = 64;
inline constexpr std::size_t kCopyWordCharacters = 48;

struct CopyScore final {
    std::vector<GroupPair> words; // the alignment, in the order sent and typed
    int wordsSent = 0;
    int wordsRight = 0; // sent words copied exactly
    int right = 0;      // right characters
    int wrong = 0;      // sent characters copied as another
    int missed = 0;     // sent characters with nothing typed for them
    int extra = 0;      // typed characters with nothing sent for them, the unaligned ones too
    int unaligned = 0;  // of them: those typed beyond what was aligned
    int charactersSent = 0;

    // Right characters over all columns (sent plus extra), in whole percent rounded down.
    [[nodiscard]] int percent() const noexcept;
    // Right words over sent words, in whole percent rounded down.
    [[nodiscard]] int wordPercent() const noexcept;
};

// The score of an answer against the words sent.
[[nodiscard]] CopyScore scoreCopy(std::span<const std::u32string> sent, std::u16string_view answer);

// Copying speed in 字/分 (a word being five characters): right characters over the minutes.
[[nodiscard]] double copyingWpm(const CopyScore& score, double seconds) noexcept;

// A stretch of the report's text, in UTF-16 units, marked as not right.
struct MarkedSpan final {
    std::size_t from = 0;
    std::size_t to = 0;
    Mark mark = Mark::Wrong;

    friend bool operator==(const MarkedSpan&, const MarkedSpan&) = default;
};

struct CopyReport final {
    std::u16string text;
    std::vector<MarkedSpan> spans;
};

// The plain lines naming what was missed, extra and wrong, by the number of the aligned word:
// "漏抄：第 2 词 e、第 5 词 k" / "多抄：无" / "抄错：第 1 词 b 抄成 a" (at most 30 of each,
// then "等 N 处").
[[nodiscard]] std::u16string alignmentSummary(const CopyScore& score);

// The report: the accuracies and speed, the summary lines, the aligned words (at most 400,
// the sent word above the typed one, "_" where nothing was sent or typed), and then the
// notes (a meaning or the Chinese of a phrase), one a line.
[[nodiscard]] CopyReport copyReport(const CopyScore& score, double wpm,
                                    std::span<const std::u16string> notes);

} // namespace tinkvell::practice
