#pragma once

// Drawing a session's groups: groups of five characters from the lesson's
// set, each character drawn on its own by weight, as many groups as fit in
// the session's length at its speeds.
//
// Weights: every character of the lesson has weight 2; the lesson's newest
// character gets 2 more, and so does every weak character of the run (copied
// right less than 90 % of the time). In lesson 5 (k m u r e s) with "u" weak,
// the weights are k 2, m 2, u 4, r 2, e 2, s 4: "s" and "u" each come twice
// as often as any other character.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "practice/koch.h"
#include "practice/random.h"
#include "practice/statistics.h"
#include "practice/timing.h"

namespace tinkvell::practice {

inline constexpr std::size_t kGroupSize = 5;
inline constexpr int kOrdinaryWeight = 2;
inline constexpr int kNewestBonus = 2;
inline constexpr int kWeakBonus = 2;

inline constexpr int kMinimumMinutes = 1;
inline constexpr int kMaximumMinutes = 5;

// The weights of the lesson's characters, in the order of the course (Koch's when not given).
[[nodiscard]] std::vector<int> drawWeights(int lesson, const RunStatistics& statistics,
                                           std::u32string_view order = kKochOrder);

// The index that a ticket in [0, sum of weights) stands for: the first
// weight's tickets come first, then the second's, and so on.
[[nodiscard]] std::size_t pickWeighted(std::span<const int> weights, std::uint32_t ticket) noexcept;

// One group of five characters drawn by weight; weights has one positive entry per character.
[[nodiscard]] std::u32string drawGroup(Pcg32& random, std::u32string_view characters,
                                       std::span<const int> weights);

// What a session is made of.
struct SessionPlan final {
    int lesson = 1;
    Speeds speeds;
    int minutes = 1;                        // 1 to 5
    std::u32string_view order = kKochOrder; // the course's characters, kept alive by the caller
};

// Groups drawn one after another while they fit together in the session's
// length (at least one group); the first group that does not fit is drawn
// and dropped.
[[nodiscard]] std::vector<std::u32string> drawSession(Pcg32& random, const SessionPlan& plan,
                                                      const RunStatistics& statistics);

} // namespace tinkvell::practice
