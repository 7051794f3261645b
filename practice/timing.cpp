#include "practice/timing.h"

#include <algorithm>

#include "codec/morse_timing.h"
#include "practice/koch.h"
#include "sound/timeline.h"

namespace tinkvell::practice {

namespace {

// Units of a dot, a dash and the gap between elements.
constexpr int kDotUnits = 1;
constexpr int kDashUnits = 3;
constexpr int kElementGapUnits = 1;

// The sound library's timing at the speeds: the one place that applies the
// Farnsworth rule, so that what is timed here is what is heard.
sound::Timing soundTiming(Speeds speeds)
{
    speeds = normalized(speeds);
    return sound::timingOf(
        {static_cast<double>(speeds.characterWpm), static_cast<double>(speeds.effectiveWpm)});
}

} // namespace

Speeds normalized(Speeds speeds) noexcept
{
    const int character = std::clamp(speeds.characterWpm, codec::kMinimumWpm, codec::kMaximumWpm);
    return {character, std::clamp(speeds.effectiveWpm, codec::kMinimumWpm, character),
            speeds.shortDigits};
}

double unitSeconds(Speeds speeds) noexcept { return soundTiming(speeds).dot; }

double characterGapSeconds(Speeds speeds) noexcept { return soundTiming(speeds).letterGap; }

double wordGapSeconds(Speeds speeds) noexcept { return soundTiming(speeds).wordGap; }

double characterSeconds(char32_t character, Speeds speeds) noexcept
{
    const std::string_view pattern = morsePattern(character, speeds.shortDigits);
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

} // namespace tinkvell::practice
