#include "practice/timing.h"

#include <algorithm>

#include "practice/koch.h"

namespace tinkvell::practice {

namespace {

// Units of a dot, a dash and the gap between elements.
constexpr int kDotUnits = 1;
constexpr int kDashUnits = 3;
constexpr int kElementGapUnits = 1;

// The Farnsworth spacing time per word, ta = (60c - 37.2s) / (c s): the time
// "PARIS " takes at the effective speed minus its 31 units of elements and
// in-character gaps at the character speed, spread over its 19 units of
// character and word gaps.
double spacingTime(Speeds speeds) noexcept
{
    const double c = speeds.characterWpm;
    const double s = speeds.effectiveWpm;
    return (60.0 * c - 37.2 * s) / (c * s);
}

} // namespace

Speeds normalized(Speeds speeds) noexcept
{
    const int character = std::clamp(speeds.characterWpm, kMinimumWpm, kMaximumWpm);
    return {character, std::clamp(speeds.effectiveWpm, kMinimumWpm, character)};
}

double unitSeconds(Speeds speeds) noexcept { return 1.2 / normalized(speeds).characterWpm; }

double characterGapSeconds(Speeds speeds) noexcept
{
    speeds = normalized(speeds);
    return speeds.effectiveWpm < speeds.characterWpm ? 3.0 * spacingTime(speeds) / 19.0
                                                     : 3.0 * unitSeconds(speeds);
}

double wordGapSeconds(Speeds speeds) noexcept
{
    speeds = normalized(speeds);
    return speeds.effectiveWpm < speeds.characterWpm ? 7.0 * spacingTime(speeds) / 19.0
                                                     : 7.0 * unitSeconds(speeds);
}

double characterSeconds(char32_t character, Speeds speeds) noexcept
{
    const std::string_view pattern = morsePattern(character);
    if (pattern.empty()) {
        return 0.0;
    }
    int units = static_cast<int>(pattern.size() - 1) * kElementGapUnits;
    for (const char element : pattern) {
        units += element == '-' ? kDashUnits : kDotUnits;
    }
    return units * unitSeconds(speeds);
}

double groupSeconds(std::u32string_view group, Speeds speeds) noexcept
{
    double seconds = wordGapSeconds(speeds);
    for (std::size_t i = 0; i < group.size(); ++i) {
        seconds += characterSeconds(group[i], speeds);
        if (i + 1 < group.size()) {
            seconds += characterGapSeconds(speeds);
        }
    }
    return seconds;
}

double sessionSeconds(std::span<const std::u32string> groups, Speeds speeds) noexcept
{
    double seconds = 0.0;
    for (const std::u32string& group : groups) {
        seconds += groupSeconds(group, speeds);
    }
    return seconds;
}

std::size_t groupsBegun(std::span<const std::u32string> groups, Speeds speeds,
                        double seconds) noexcept
{
    std::size_t begun = 0;
    double start = 0.0;
    while (begun < groups.size() && start < seconds) {
        start += groupSeconds(groups[begun], speeds);
        ++begun;
    }
    return begun;
}

} // namespace tinkvell::practice
