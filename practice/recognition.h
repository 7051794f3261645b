#pragma once

// Instant character recognition: one character at a time, drawn by how hard
// it still is. Every character starts hard (100); a right first answer within
// the time allowed makes it easier (difficulty × 0.9), a wrong, skipped or
// late one harder (+ 5), and the next character is drawn with probability
// proportional to the square of its difficulty, so the characters not yet
// known come back far more often than the ones already known.
//
// The reaction time counts from the end of the character's sound to the key
// press, less the user's own typing time (measured beforehand on characters
// shown on screen), so a slow typist is not taken for a slow listener.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "practice/random.h"

namespace tinkvell::practice {

inline constexpr double kStartDifficulty = 100.0;
inline constexpr double kEasierFactor = 0.9;
inline constexpr double kHarderStep = 5.0;
// The reaction time (typing time taken off) within which a right answer counts as instant.
inline constexpr double kAllowedReactionSeconds = 1.5;
// How many characters are shown on screen to measure the typing time.
inline constexpr int kTypingSamples = 5;

// What became of one character played.
enum class Recognition {
    RightInTime, // typed right at the first try within the time allowed
    RightLate,   // typed right at the first try, but after the time allowed
    Wrong,       // first typed wrong (it is then replayed until typed right)
    Skipped,     // passed over without an answer
};

// How one answer counts: right first time within the allowed reaction time, late, or wrong.
[[nodiscard]] Recognition judgeAnswer(bool right, double reactionSeconds) noexcept;

// The reaction time: seconds from the end of the sound to the key press, less the typing time,
// never below 0.
[[nodiscard]] double reactionSeconds(double afterSoundEnd, double typingSeconds) noexcept;

// The typing time from the measured times between a character shown and its key press: their
// median (0 without any), so one slip of attention does not count.
[[nodiscard]] double typingSeconds(std::vector<double> samples);

// One character's difficulty and what the run has seen of it.
struct RecognitionCount final {
    char32_t character = 0;
    double difficulty = kStartDifficulty;
    int played = 0;          // characters drawn and played
    int rightInTime = 0;     // right first answers within the time allowed
    int answered = 0;        // right answers whose reaction time was measured
    double totalSeconds = 0; // their reaction times added up

    // Played, and recognised in time less than 90 % of the times played.
    [[nodiscard]] bool isWeak() const noexcept;

    // The mean reaction time of the right answers, or a negative number without any.
    [[nodiscard]] double meanSeconds() const noexcept
    {
        return answered > 0 ? totalSeconds / answered : -1.0;
    }
};

// The characters of a run with their difficulties.
class RecognitionRun final {
public:
    // Every character (of the lesson) at the start difficulty.
    explicit RecognitionRun(std::u32string_view characters);

    // Every character at its own difficulty to start with (a learner's earlier runs); without
    // one per character, at the start difficulty.
    RecognitionRun(std::u32string_view characters, std::span<const double> difficulties);

    // The index of the next character, drawn with probability proportional to difficulty².
    [[nodiscard]] std::size_t draw(Pcg32& random);

    // Records what became of character `index`, with its reaction time when it was typed right.
    void record(std::size_t index, Recognition outcome, double reactionSeconds);

    [[nodiscard]] std::span<const RecognitionCount> counts() const noexcept { return m_counts; }

private:
    std::vector<RecognitionCount> m_counts;
};

// The difficulty after one outcome: × 0.9 when right in time, + 5 otherwise.
[[nodiscard]] double nextDifficulty(double difficulty, Recognition outcome) noexcept;

// The index that a number in [0, 1) stands for when each entry weighs its difficulty squared.
[[nodiscard]] std::size_t pickBySquares(std::span<const double> difficulties,
                                        double uniform) noexcept;

// The run as text: per character the times played, right in time, mean reaction time and
// current difficulty, then the weak characters.
[[nodiscard]] std::u16string recognitionReport(std::span<const RecognitionCount> counts,
                                               double typingSeconds);

} // namespace tinkvell::practice
