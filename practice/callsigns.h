#pragma once

// Callsign practice: 25 callsigns a run, in the shapes heard on the air, one
// at a time. A right copy raises the speed by 1 字/分 and a wrong one lowers
// it by 1 (never below 5); the score adds speed × length over the right
// copies, so a longer callsign copied at a higher speed counts for more.
//
// Shapes: Chinese stations (B, then A, D, G, H or I, a region digit and two
// or three letters: BG1ABC, BH4XYZ, BA7AA) half of the time, otherwise a
// common foreign shape (K1ABC, W5XY, JA1ABC, DL2AB, G4ABC, UA3ABC, VK2ABC, …).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "practice/random.h"
#include "practice/scoring.h"

namespace tinkvell::practice {

inline constexpr int kCallsignsPerRun = 25;
inline constexpr int kCallsignSpeedStep = 1;

// A callsign in lower case (as the groups are sent).
[[nodiscard]] std::u32string drawCallsign(Pcg32& random);

// The speed after a copy: one faster after a right one, one slower after a wrong one, within
// 5..60 字/分; unchanged at a fixed speed.
[[nodiscard]] int nextCallsignSpeed(int wpm, bool right, bool fixedSpeed) noexcept;

// The points of a right copy: the speed it was sent at times its length.
[[nodiscard]] long long callsignPoints(int wpm, std::u32string_view callsign) noexcept;

// Whether the typed answer is the callsign (case, full-width forms and surrounding white space
// aside).
[[nodiscard]] bool isCallsignCopied(std::u16string_view typed, std::u32string_view callsign);

// The words of a text read off the air that have the shape of a callsign (a
// prefix of one or two letters, or a digit and a letter, or a letter and a
// digit; a region digit; one to four letters; perhaps a "/" and a portable
// mark), upper case, each once, in the order they first come. "cq de bg1abc
// k" gives "BG1ABC"; "5nn", "599" and "73" are none.
[[nodiscard]] std::vector<std::u16string> callsignsIn(std::u16string_view text);

// The callsign for the eye: upper case.
[[nodiscard]] std::u32string shownCallsign(std::u32string_view callsign);

// One callsign of a run as sent and copied.
struct CallsignCopy final {
    std::u32string callsign; // lower case, as sent
    std::u16string typed;    // the answer as typed
    int wpm = 20;            // the speed it was sent at
    bool right = false;
};

// The run's score: the sum of the points of its right copies.
[[nodiscard]] long long callsignScore(std::span<const CallsignCopy> copies) noexcept;

// How often each character was sent and copied right, over the run's callsigns, digits first
// and then letters in alphabetical order.
[[nodiscard]] std::vector<CharacterCount> callsignCounts(std::span<const CallsignCopy> copies);

// The run as text: the score, then one line per callsign (number, speed, sent, typed, points),
// then the characters copied right less than 90 % of the time.
[[nodiscard]] std::u16string callsignReport(std::span<const CallsignCopy> copies);

} // namespace tinkvell::practice
