#include "practice/code_groups.h"

#include <algorithm>

#include "codec/telegraph_code.h"
#include "practice/drawing.h"

namespace tinkvell::practice {

namespace {

// About the two hundred most frequent characters of modern written Chinese.
constexpr std::u32string_view kCommon =
    U"的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学"
    U"对可她里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头"
    U"面公同三已老从动两长知民样现分将外但身些与高意进把法此实回二理美点月明其种声全工己话儿者向"
    U"情部正名定女问力机给等几很业最间新什打便位因重被走电四第门相次东政海口使教西再平真听世气信"
    U"北少关并内加化由却代军产入先山五太水万市眼体别处总才场师书比住员九笑性通目华报立马命张活难";

constexpr double kSecondsTolerance = 1e-9;

} // namespace

std::span<const char32_t> commonCharacters()
{
    // Only those the table has a code for (all of them, as a test checks).
    static const std::vector<char32_t> characters = [] {
        std::vector<char32_t> found;
        for (const char32_t c : kCommon) {
            if (codec::telegraphCodeOf(c) != codec::kNoTelegraphCode &&
                std::find(found.begin(), found.end(), c) == found.end()) {
                found.push_back(c);
            }
        }
        return found;
    }();
    return characters;
}

std::u32string telegraphDigits(char32_t character)
{
    std::int32_t code = codec::telegraphCodeOf(character);
    if (code == codec::kNoTelegraphCode) {
        return {};
    }
    std::u32string digits(kCodeGroupSize, U'0');
    for (std::size_t i = kCodeGroupSize; i-- > 0;) {
        digits[i] = static_cast<char32_t>(U'0' + code % 10);
        code /= 10;
    }
    return digits;
}

CodeGroup drawCodeGroup(Pcg32& random, CodeGroupKind kind)
{
    if (kind == CodeGroupKind::CommonCharacters) {
        const std::span<const char32_t> characters = commonCharacters();
        const char32_t character =
            characters[random.below(static_cast<std::uint32_t>(characters.size()))];
        return {telegraphDigits(character), character};
    }
    CodeGroup group;
    for (std::size_t i = 0; i < kCodeGroupSize; ++i) {
        group.digits += kDigits[random.below(static_cast<std::uint32_t>(kDigits.size()))];
    }
    return group;
}

std::vector<CodeGroup> drawCodeGroups(Pcg32& random, CodeGroupKind kind, Speeds speeds, int minutes)
{
    const double length = 60.0 * std::clamp(minutes, kMinimumMinutes, kMaximumMinutes);
    std::vector<CodeGroup> groups;
    double used = 0.0;
    for (;;) {
        CodeGroup group = drawCodeGroup(random, kind);
        const double seconds = groupSeconds(group.digits, speeds);
        if (!groups.empty() && used + seconds > length + kSecondsTolerance) {
            return groups;
        }
        used += seconds;
        groups.push_back(std::move(group));
    }
}

std::vector<std::u32string> digitsOf(std::span<const CodeGroup> groups)
{
    std::vector<std::u32string> digits;
    digits.reserve(groups.size());
    for (const CodeGroup& group : groups) {
        digits.push_back(group.digits);
    }
    return digits;
}

double groupsPerMinute(std::span<const std::u32string> groups, Speeds speeds) noexcept
{
    const double seconds = sessionSeconds(groups, speeds);
    return seconds > 0.0 ? 60.0 * static_cast<double>(groups.size()) / seconds : 0.0;
}

} // namespace tinkvell::practice
