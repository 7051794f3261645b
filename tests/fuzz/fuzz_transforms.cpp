// Random texts, counts, directions and number boxes for the text transforms.
// Checks that nothing crashes, that every transform agrees with its definition
// over characters, that the transforms undo each other and keep every
// character, that no surrogate pair is split, and that the readers and the
// binary conversion agree with slow independent computations.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

#include "tests/transforms/reference_binary.h"
#include "transforms/text_transforms.h"

namespace {

using namespace tinkvell::transforms;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Units a random text is mostly made of: letters, digits, spaces, NUL, a CJK
// character, full-width forms, the two halves of 😀 and the outermost
// surrogates, so that pairs, lone surrogates and halves in the wrong order
// all turn up often.
constexpr char16_t Pieces[] = {
    u'a',      u'b',      u'z',   u'0',   u'9',   u' ',   u'\t',  u'\0',  u'中',
    u'\uFF10', u'\u3000', 0xD83D, 0xDE00, 0xD800, 0xDBFF, 0xDC00, 0xDFFF,
};

Text randomText(FuzzedDataProvider& data)
{
    Text text;
    const std::size_t pieces = data.ConsumeIntegralInRange<std::size_t>(0, 300);
    for (std::size_t i = 0; i < pieces && data.remaining_bytes() > 0; ++i) {
        const auto kind = data.ConsumeIntegral<std::uint8_t>();
        if (kind < 200) {
            text.push_back(Pieces[kind % std::size(Pieces)]);
        } else if (kind < 225) {
            text += u"😀";
        } else if (kind < 230) {
            // A long run, so that texts cross the block sizes of the fast paths.
            text.append(data.ConsumeIntegralInRange<std::size_t>(1, 2100), u'x');
        } else {
            text.push_back(data.ConsumeIntegral<char16_t>());
        }
    }
    return text;
}

bool isHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The text cut into characters: a high surrogate with the low surrogate right
// after it, or a single unit.
std::vector<TextView> characters(TextView text)
{
    std::vector<TextView> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t units =
            isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1]) ? 2 : 1;
        out.push_back(text.substr(i, units));
        i += units;
    }
    return out;
}

Text joined(const std::vector<TextView>& parts)
{
    Text out;
    for (const TextView part : parts)
        out += part;
    return out;
}

// Surrogates that are not part of a pair.
std::size_t loneSurrogates(TextView text)
{
    std::size_t lone = 0;
    for (const TextView character : characters(text))
        lone += character.size() == 1 && (isHigh(character[0]) || isLow(character[0])) ? 1 : 0;
    return lone;
}

Text sortedUnits(TextView text)
{
    Text units(text);
    std::sort(units.begin(), units.end());
    return units;
}

std::vector<TextView> sortedCharacters(TextView text)
{
    std::vector<TextView> out = characters(text);
    std::sort(out.begin(), out.end());
    return out;
}

// What a transform must keep of a text: its units and its characters, each
// as a sorted list, and how many lone surrogates it holds.
struct Contents final {
    explicit Contents(TextView text)
        : units(sortedUnits(text)), characters(sortedCharacters(text)), lone(loneSurrogates(text))
    {
    }

    Text units;
    std::vector<TextView> characters;
    std::size_t lone;
};

// A transform moved whole characters of `before` into `after`: the same units,
// no pair split; and when no two lone surrogates met to form a new pair, the
// same characters.
void requireSameCharacters(const Contents& before, TextView after)
{
    require(before.units == sortedUnits(after));
    require(loneSurrogates(after) <= before.lone);
    if (characterCount(after) == before.characters.size())
        require(before.characters == sortedCharacters(after));
}

void checkTransforms(TextView text, std::size_t n, RotateDirection direction)
{
    const std::vector<TextView> t = characters(text);
    const std::size_t length = t.size();
    require(characterCount(text) == length);
    const Contents contents(text);

    // Reversal.
    const Text reversed = reverseText(text);
    require(reversed == joined(std::vector<TextView>(t.rbegin(), t.rend())));
    requireSameCharacters(contents, reversed);
    if (characterCount(reversed) == length)
        require(reverseText(reversed) == text);

    // Rotation: the first n (Forward) or the first length - n (Backward)
    // characters move behind the rest.
    const std::size_t clamped = std::min(n, length);
    const std::size_t head = direction == RotateDirection::Forward ? clamped : length - clamped;
    std::vector<TextView> rotatedModel(t.begin() + static_cast<std::ptrdiff_t>(head), t.end());
    rotatedModel.insert(rotatedModel.end(), t.begin(),
                        t.begin() + static_cast<std::ptrdiff_t>(head));
    const Text rotated = rotateText(text, n, direction);
    require(rotated == joined(rotatedModel));
    requireSameCharacters(contents, rotated);
    if (characterCount(rotated) == length) {
        const auto back = direction == RotateDirection::Forward ? RotateDirection::Backward
                                                                : RotateDirection::Forward;
        require(rotateText(rotated, clamped, back) == text);
    }

    // Rail fences: rows of ceil(L/2) and floor(L/2) characters.
    const std::size_t firstRow = length - length / 2;
    std::vector<TextView> merged;
    std::vector<TextView> split;
    for (std::size_t i = 0; i < firstRow; ++i) {
        merged.push_back(t[i]);
        if (firstRow + i < length)
            merged.push_back(t[firstRow + i]);
    }
    for (std::size_t row = 0; row < 2; ++row) {
        for (std::size_t i = row; i < length; i += 2)
            split.push_back(t[i]);
    }
    const Text interleaved = railFenceInterleave(text);
    const Text divided = railFenceSplit(text);
    require(interleaved == joined(merged));
    require(divided == joined(split));
    requireSameCharacters(contents, interleaved);
    requireSameCharacters(contents, divided);
    if (characterCount(interleaved) == length)
        require(railFenceSplit(interleaved) == text);
    if (characterCount(divided) == length)
        require(railFenceInterleave(divided) == text);
}

// Units a random number box is made of.
constexpr char16_t BoxPieces[] = {
    u' ', u'\t', u'\u3000', u'+', u'-', u'\uFF0B', u'\uFF0D', u'.',      u'e', u'\n',
    u'0', u'0',  u'1',      u'5', u'9', u'\uFF10', u'\uFF11', u'\uFF19', u'7', u'3',
};

Text randomBox(FuzzedDataProvider& data)
{
    Text box;
    const std::size_t units = data.ConsumeIntegralInRange<std::size_t>(0, 120);
    for (std::size_t i = 0; i < units && data.remaining_bytes() > 0; ++i)
        box.push_back(BoxPieces[data.ConsumeIntegral<std::uint8_t>() % std::size(BoxPieces)]);
    return box;
}

// The value of an ASCII or full-width digit, or -1.
int digitOf(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= 0xFF10 && unit <= 0xFF19)
        return unit - 0xFF10;
    return -1;
}

// The box without surrounding spaces, tabs and ideographic spaces.
TextView trimmed(TextView box)
{
    const TextView spaces = u" \t\u3000\r\n";
    const std::size_t first = box.find_first_not_of(spaces);
    if (first == TextView::npos)
        return {};
    return box.substr(first, box.find_last_not_of(spaces) - first + 1);
}

// ASCII digits of a run of digits without leading zeros, or "" if the run has
// anything but digits (or nothing).
std::string plainDigits(TextView run)
{
    std::string digits;
    for (const char16_t unit : run) {
        if (digitOf(unit) < 0)
            return {};
        if (!digits.empty() || digitOf(unit) != 0)
            digits.push_back(static_cast<char>('0' + digitOf(unit)));
    }
    return run.empty() ? "" : digits.empty() ? "0" : digits;
}

void checkDecimal(TextView box)
{
    const std::optional<DecimalNumber> number = readDecimalNumber(box);
    TextView rest = trimmed(box);
    bool negative = false;
    if (!rest.empty() && TextView(u"+-\uFF0B\uFF0D").find(rest[0]) != TextView::npos) {
        negative = rest[0] == u'-' || rest[0] == u'\uFF0D';
        rest.remove_prefix(1);
    }
    const std::string digits = plainDigits(rest);
    if (digits.empty()) {
        require(!number);
        return;
    }
    require(number && number->digits == digits && number->negative == (negative && digits != "0"));

    // Boxes hold at most 120 units, so slow halving stays cheap.
    const std::string expected = (number->negative ? "-" : "") + reference::binaryByHalving(digits);
    require(decimalToBinary(*number) == Text(expected.begin(), expected.end()));
}

void checkCount(TextView box, TextView text)
{
    const CountReading reading = readRotationCount(box, text);
    const TextView run = trimmed(box);
    const std::string digits = plainDigits(run);
    const std::string limit = std::to_string(characterCount(text));
    if (run.empty()) {
        require(!reading.count && reading.refusal == CountRefusal::Empty);
    } else if (digits.empty()) {
        require(!reading.count && reading.refusal == CountRefusal::NotWholeNumber);
    } else if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) {
        require(!reading.count && reading.refusal == CountRefusal::OutOfRange);
    } else {
        require(reading.count && std::to_string(*reading.count) == digits);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const auto direction =
        data.ConsumeBool() ? RotateDirection::Forward : RotateDirection::Backward;
    const std::size_t n = data.ConsumeIntegralInRange<std::size_t>(0, 5000);
    const Text box = randomBox(data);
    const Text text = randomText(data);
    checkTransforms(text, n, direction);
    checkDecimal(box);
    checkCount(box, text);
    return 0;
}
