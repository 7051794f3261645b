/*
 * Draws a practice session's groups of characters. drawWeights gives each lesson character a
 * weight from the newest-character and weak-character bonuses. drawGroup draws one Pcg32::below
 * ticket per character and maps it to a character through pickWeighted. drawSession repeats
 * drawGroup until the summed groupSeconds would pass the session length. Characters and weights
 * are computed once per session and shared by every group, so a character's chance stays the same
 * throughout a session.
 */
#include "practice/drawing.h"

#include <algorithm>
#include <numeric>

#include "practice/koch.h"

namespace tinkvell::practice {

namespace {

// Sums of seconds that differ by rounding alone still fit exactly.
constexpr double kSecondsTolerance = 1e-9;

} // namespace

std::vector<int> drawWeights(int lesson, const RunStatistics& statistics, std::u32string_view order)
{
    const std::u32string_view characters = lessonCharacters(order, lesson);
    const char32_t newest = newestCharacter(order, lesson);
    std::vector<int> weights;
    weights.reserve(characters.size());
    for (const char32_t character : characters) {
        // Each weight is 2, 4 or 6; a weak character that is also the newest gets both bonuses.
        weights.push_back(kOrdinaryWeight + (character == newest ? kNewestBonus : 0) +
                          (statistics.isWeak(character) ? kWeakBonus : 0));
    }
    return weights;
}

std::size_t pickWeighted(std::span<const int> weights, std::uint32_t ticket) noexcept
{
    std::uint32_t below = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // Tickets are laid out cumulatively: with weights 2 2 4, tickets 0–1 pick index 0, 2–3
        // pick 1 and 4–7 pick 2.
        below += static_cast<std::uint32_t>(weights[i]);
        if (ticket < below) {
            return i;
        }
    }
    // Reached only when the ticket is at or past the total; an empty span gives 0.
    return weights.empty() ? 0 : weights.size() - 1;
}

std::u32string drawGroup(Pcg32& random, std::u32string_view characters,
                         std::span<const int> weights)
{
    // random.below needs a total above 0, so characters must not be empty and their weights must
    // be positive.
    const auto total =
        static_cast<std::uint32_t>(std::accumulate(weights.begin(), weights.end(), 0));
    std::u32string group;
    group.reserve(kGroupSize);
    for (std::size_t i = 0; i < kGroupSize; ++i) {
        group += characters[pickWeighted(weights, random.below(total))];
    }
    return group;
}

std::vector<std::u32string> drawSession(Pcg32& random, const SessionPlan& plan,
                                        const RunStatistics& statistics)
{
    const std::u32string_view characters = lessonCharacters(plan.order, plan.lesson);
    const std::vector<int> weights = drawWeights(plan.lesson, statistics, plan.order);
    // Minutes are clamped to 1..5, so a 3-minute plan gives 180 seconds and a 9-minute plan 300.
    const double length = 60.0 * std::clamp(plan.minutes, kMinimumMinutes, kMaximumMinutes);

    std::vector<std::u32string> groups;
    double used = 0.0;
    for (;;) {
        std::u32string group = drawGroup(random, characters, weights);
        const double seconds = groupSeconds(group, plan.speeds);
        // The first group is kept even when it alone overruns, so a session never comes back
        // empty; the tolerance keeps a group whose sum passes the length only by rounding.
        if (!groups.empty() && used + seconds > length + kSecondsTolerance) {
            return groups;
        }
        used += seconds;
        groups.push_back(std::move(group));
    }
}

} // namespace tinkvell::practice
