#include "practice/callsigns.h"

#include <algorithm>
#include <array>
#include <span>

#include "practice/scoring.h"
#include "practice/timing.h"

namespace tinkvell::practice {

namespace {

struct Shape final {
    std::u32string_view prefixes; // two-letter prefixes as pairs, one-letter ones alone, "|"-split
    int shortestSuffix;
    int longestSuffix;
};

constexpr std::u32string_view kLetters = U"abcdefghijklmnopqrstuvwxyz";

// Chinese amateur prefixes: BA, BD, BG, BH and BI, with a region digit 0 to 9.
constexpr Shape kChinese{U"ba|bd|bg|bh|bi", 2, 3};

// Foreign shapes heard often on the bands: the United States, Japan,
// Germany, England, Russia, Italy, France, Australia, Canada, Korea, Brazil,
// Spain.
constexpr std::array kForeign{
    Shape{U"k|w|n", 2, 3},
    Shape{U"aa|ab|ac|ad|ae|ag|ai|kb|kc|kd|wa|wb", 1, 2},
    Shape{U"ja|jh|jr|je|jf|jg", 3, 3},
    Shape{U"dl|dk|dj|do|db|df", 2, 3},
    Shape{U"g|m", 3, 3},
    Shape{U"ua|rv|rw|r", 2, 3},
    Shape{U"i|ik|iz", 2, 3},
    Shape{U"f", 3, 3},
    Shape{U"vk", 2, 3},
    Shape{U"ve|va", 2, 3},
    Shape{U"hl|ds", 2, 3},
    Shape{U"py|pu", 2, 3},
    Shape{U"ea", 2, 3},
};

// The prefix numbered `index` of a shape.
std::u32string_view prefixAt(std::u32string_view prefixes, std::uint32_t index)
{
    for (;;) {
        const std::size_t bar = prefixes.find(U'|');
        if (index == 0 || bar == std::u32string_view::npos) {
            return prefixes.substr(0, bar);
        }
        prefixes.remove_prefix(bar + 1);
        --index;
    }
}

std::uint32_t prefixCount(std::u32string_view prefixes)
{
    return static_cast<std::uint32_t>(std::count(prefixes.begin(), prefixes.end(), U'|')) + 1;
}

std::u32string drawFrom(Pcg32& random, const Shape& shape)
{
    std::u32string call(prefixAt(shape.prefixes, random.below(prefixCount(shape.prefixes))));
    call += static_cast<char32_t>(U'0' + random.below(10));
    const auto length =
        static_cast<std::uint32_t>(shape.shortestSuffix) +
        random.below(static_cast<std::uint32_t>(shape.longestSuffix - shape.shortestSuffix + 1));
    for (std::uint32_t i = 0; i < length; ++i) {
        call += kLetters[random.below(static_cast<std::uint32_t>(kLetters.size()))];
    }
    return call;
}

} // namespace

std::u32string drawCallsign(Pcg32& random)
{
    if (random.below(2) == 0) {
        return drawFrom(random, kChinese);
    }
    return drawFrom(random, kForeign[random.below(static_cast<std::uint32_t>(kForeign.size()))]);
}

int nextCallsignSpeed(int wpm, bool right, bool fixedSpeed) noexcept
{
    if (fixedSpeed) {
        return std::clamp(wpm, kMinimumWpm, kMaximumWpm);
    }
    return std::clamp(wpm + (right ? kCallsignSpeedStep : -kCallsignSpeedStep), kMinimumWpm,
                      kMaximumWpm);
}

long long callsignPoints(int wpm, std::u32string_view callsign) noexcept
{
    return static_cast<long long>(wpm) * static_cast<long long>(callsign.size());
}

bool isCallsignCopied(std::u16string_view typed, std::u32string_view callsign)
{
    const TypedAnswer answer = readAnswer(typed);
    return !answer.cut && answer.groups.size() == 1 && answer.groups.front() == callsign;
}

std::u32string shownCallsign(std::u32string_view callsign)
{
    std::u32string shown(callsign);
    for (char32_t& c : shown) {
        if (c >= U'a' && c <= U'z') {
            c -= U'a' - U'A';
        }
    }
    return shown;
}

} // namespace tinkvell::practice
