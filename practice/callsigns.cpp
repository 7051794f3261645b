#include "practice/callsigns.h"

#include <algorithm>
#include <array>
#include <span>

#include "codec/morse_timing.h"
#include "practice/score_report.h"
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
        return std::clamp(wpm, codec::kMinimumWpm, codec::kMaximumWpm);
    }
    return std::clamp(wpm + (right ? kCallsignSpeedStep : -kCallsignSpeedStep), codec::kMinimumWpm,
                      codec::kMaximumWpm);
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

long long callsignScore(std::span<const CallsignCopy> copies) noexcept
{
    long long score = 0;
    for (const CallsignCopy& copy : copies) {
        score += copy.right ? callsignPoints(copy.wpm, copy.callsign) : 0;
    }
    return score;
}

std::vector<CharacterCount> callsignCounts(std::span<const CallsignCopy> copies)
{
    std::vector<CharacterCount> counts;
    for (const char32_t c : std::u32string_view(U"0123456789abcdefghijklmnopqrstuvwxyz")) {
        counts.push_back({c, 0, 0});
    }
    for (const CallsignCopy& copy : copies) {
        const std::u32string sent[] = {copy.callsign};
        const SessionScore score = scoreSession(sent, copy.typed, U"");
        for (const CharacterCount& count : score.characters) {
            for (CharacterCount& total : counts) {
                if (total.character == count.character) {
                    total.sent += count.sent;
                    total.right += count.right;
                }
            }
        }
    }
    std::erase_if(counts, [](const CharacterCount& count) { return count.sent == 0; });
    return counts;
}

std::u16string callsignReport(std::span<const CallsignCopy> copies)
{
    const auto number = [](long long value, std::size_t width) {
        const std::string digits = std::to_string(value);
        std::u32string text(digits.begin(), digits.end());
        if (text.size() < width) {
            text.insert(0, width - text.size(), U' ');
        }
        return text;
    };
    const auto padded = [](std::u32string text, std::size_t width) {
        text.resize(std::max(text.size(), width), U' ');
        return text;
    };
    int right = 0;
    for (const CallsignCopy& copy : copies) {
        right += copy.right ? 1 : 0;
    }
    std::u32string text =
        U"得分：" + number(callsignScore(copies), 0) + U"（抄对 " + number(right, 0) + U" / " +
        number(static_cast<long long>(copies.size()), 0) +
        U" 个呼号；每抄对一个得 速度 × 长度 分）\n\n 号  速度  发送      抄收      得分\n";
    std::size_t index = 0;
    for (const CallsignCopy& copy : copies) {
        const TypedAnswer typed = readAnswer(copy.typed);
        std::u32string typedText;
        for (const std::u32string& group : typed.groups) {
            if (!typedText.empty()) {
                typedText += U' ';
            }
            typedText += shownCallsign(group);
        }
        text += number(static_cast<long long>(++index), 3) + U"  " + number(copy.wpm, 4) + U"  " +
                padded(shownCallsign(copy.callsign), 8) + U"  " +
                padded(typedText.empty() ? std::u32string(U"—") : typedText, 8) + U"  " +
                (copy.right ? number(callsignPoints(copy.wpm, copy.callsign), 4)
                            : std::u32string(U"   ×")) +
                U"\n";
    }
    std::u32string weak;
    for (const CharacterCount& count : callsignCounts(copies)) {
        if (!reachesPassMark(count.right, count.sent)) {
            if (!weak.empty()) {
                weak += U' ';
            }
            weak += shownCallsign(std::u32string(1, count.character));
        }
    }
    if (!weak.empty()) {
        text += U"\n下次多练：" + weak + U"\n";
    }
    return toUtf16(text);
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

namespace {

bool isLetter(char16_t c) noexcept { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// Whether `word` (without a portable mark) is prefix, region digit and suffix.
bool hasCallsignShape(std::u16string_view word) noexcept
{
    constexpr std::size_t kLongestSuffix = 4;
    if (word.size() < 3 || !isLetter(word.back())) {
        return false;
    }
    // The region digit is the last digit; letters only after it.
    const std::size_t digit = word.find_last_of(u"0123456789");
    if (digit == std::u16string_view::npos || digit == 0 ||
        word.size() - digit - 1 > kLongestSuffix) {
        return false;
    }
    const std::u16string_view prefix = word.substr(0, digit);
    const bool prefixOk = (prefix.size() == 1 && isLetter(prefix[0])) ||
                          (prefix.size() == 2 && (isLetter(prefix[0]) || isLetter(prefix[1])) &&
                           (isLetter(prefix[0]) || isDigit(prefix[0])) &&
                           (isLetter(prefix[1]) || isDigit(prefix[1])));
    return prefixOk &&
           std::all_of(word.begin() + static_cast<std::ptrdiff_t>(digit) + 1, word.end(), isLetter);
}

} // namespace

std::vector<std::u16string> callsignsIn(std::u16string_view text)
{
    constexpr std::size_t kLongestMark = 3;
    std::vector<std::u16string> found;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find(u' ', from);
        if (end == std::u16string_view::npos) {
            end = text.size();
        }
        const std::u16string_view word = text.substr(from, end - from);
        from = end + 1;
        const std::size_t slash = word.find(u'/');
        const std::u16string_view base = word.substr(0, slash);
        bool markOk = true;
        if (slash != std::u16string_view::npos) {
            const std::u16string_view mark = word.substr(slash + 1);
            markOk = !mark.empty() && mark.size() <= kLongestMark &&
                     std::all_of(mark.begin(), mark.end(),
                                 [](char16_t c) { return isLetter(c) || isDigit(c); });
        }
        if (!markOk || !hasCallsignShape(base)) {
            continue;
        }
        std::u16string upper(word);
        for (char16_t& c : upper) {
            if (c >= u'a' && c <= u'z') {
                c = static_cast<char16_t>(c - u'a' + u'A');
            }
        }
        if (std::find(found.begin(), found.end(), upper) == found.end()) {
            found.push_back(std::move(upper));
        }
    }
    return found;
}

} // namespace tinkvell::practice
