// Reversal, rotation and the two rail fences. Each transform first tries a
// fast path that treats every unit as a character, handling a block of units
// at a time in a small buffer while watching for surrogates, and otherwise
// walks the text character by character so that no surrogate pair is split.
// The result is reserved once and filled by appending whole blocks.

#include "transforms/text_transforms.h"

#include <algorithm>

#include "text/large_text.h"
#include "text/utf16.h"

namespace tinkvell::transforms {

namespace {

// Units handled at once by the fast paths; a multiple of every vector width.
constexpr std::size_t kBlockUnits = 2048;

// Units checked at once when skipping characters.
constexpr std::size_t kSkipUnits = 64;

using text::characterWidthAt;
using text::characterWidthBefore;
using text::isHighSurrogate;
using text::isLowSurrogate;
using text::isSurrogate;

// Units (1 or 2) of the character that starts at unit `at` < text.size().
constexpr std::size_t unitsAt(TextView text, std::size_t at) noexcept
{
    return characterWidthAt(text, at);
}

// Units (1 or 2) of the character that ends just before unit `end` > 0.
constexpr std::size_t unitsBefore(TextView text, std::size_t end) noexcept
{
    return characterWidthBefore(text, end);
}

// Whether any unit of the text is a surrogate.
bool anySurrogate(TextView text) noexcept
{
    char16_t found = 0;
    for (const char16_t unit : text)
        found |= static_cast<char16_t>(isSurrogate(unit));
    return found != 0;
}

// The unit index `count` characters after the character boundary `from`,
// or the end of the text if it has fewer.
std::size_t advanceCharacters(TextView text, std::size_t from, std::size_t count) noexcept
{
    std::size_t at = from;
    while (count > 0 && at < text.size()) {
        // A run of kSkipUnits units without surrogates is kSkipUnits characters.
        const std::size_t stop = std::min(text.size(), at + kSkipUnits);
        if (count >= kSkipUnits && stop - at == kSkipUnits &&
            !anySurrogate(text.substr(at, kSkipUnits))) {
            at = stop;
            count -= kSkipUnits;
            continue;
        }
        for (; count > 0 && at < stop; --count)
            at += unitsAt(text, at);
    }
    return at;
}

// The unit index `count` characters before the character boundary `from`,
// or 0 if the text before it has fewer.
std::size_t retreatCharacters(TextView text, std::size_t from, std::size_t count) noexcept
{
    std::size_t at = from;
    while (count > 0 && at > 0) {
        const std::size_t stop = at > kSkipUnits ? at - kSkipUnits : 0;
        if (count >= kSkipUnits && at - stop == kSkipUnits &&
            !anySurrogate(text.substr(stop, kSkipUnits))) {
            at = stop;
            count -= kSkipUnits;
            continue;
        }
        for (; count > 0 && at > stop; --count)
            at -= unitsBefore(text, at);
    }
    return at;
}

// Appends the character that starts at unit `at`; returns the unit after it.
std::size_t appendCharacterAt(Text& out, TextView text, std::size_t at)
{
    const std::size_t units = unitsAt(text, at);
    out.append(text.data() + at, units);
    return at + units;
}

// Appends the part block by block.
void appendInBlocks(Text& out, TextView part)
{
    for (std::size_t at = 0; at < part.size(); at += kBlockUnits)
        out.append(part.substr(at, kBlockUnits));
}

// Appends the part block by block; false (with `out` partly written) as soon
// as a block holds a surrogate.
bool appendUnlessSurrogate(Text& out, TextView part)
{
    for (std::size_t at = 0; at < part.size(); at += kBlockUnits) {
        const TextView block = part.substr(at, kBlockUnits);
        if (anySurrogate(block))
            return false;
        out.append(block);
    }
    return true;
}

// Rail-fence merge when every unit is a character; false (with `out` partly
// written) as soon as a surrogate turns up.
bool interleaveUnits(TextView text, Text& out)
{
    const std::size_t pairs = text.size() / 2;
    const char16_t* first = text.data();
    const char16_t* second = text.data() + (text.size() - pairs);
    char16_t block[kBlockUnits];
    for (std::size_t i = 0; i < pairs;) {
        const std::size_t count = std::min(kBlockUnits / 2, pairs - i);
        char16_t surrogates = 0;
        for (std::size_t j = 0; j < count; ++j) {
            const char16_t a = first[i + j];
            const char16_t b = second[i + j];
            block[2 * j] = a;
            block[2 * j + 1] = b;
            surrogates |= static_cast<char16_t>(isSurrogate(a));
            surrogates |= static_cast<char16_t>(isSurrogate(b));
        }
        if (surrogates != 0)
            return false;
        out.append(block, 2 * count);
        i += count;
    }
    if (text.size() % 2 != 0) {
        // The first row holds one character more; it ends the result.
        if (isSurrogate(first[pairs]))
            return false;
        out.push_back(first[pairs]);
    }
    return true;
}

// Rail-fence split when every unit is a character; false (with `out` partly
// written) as soon as a surrogate turns up.
bool splitUnits(TextView text, Text& out)
{
    // One pass: unit 2k goes to the first row, unit 2k+1 to the second.
    const std::size_t pairs = text.size() / 2;
    const std::size_t firstRow = text.size() - pairs;
    out.resize(text.size());
    char16_t* first = out.data();
    char16_t* second = out.data() + firstRow;
    const char16_t* source = text.data();
    char16_t surrogates = 0;
    for (std::size_t k = 0; k < pairs; ++k) {
        const char16_t even = source[2 * k];
        const char16_t odd = source[2 * k + 1];
        first[k] = even;
        second[k] = odd;
        // `|` on whole numbers rather than `||`: no branch that the text decides.
        surrogates |= static_cast<char16_t>(static_cast<unsigned>(isSurrogate(even)) |
                                            static_cast<unsigned>(isSurrogate(odd)));
    }
    if (firstRow > pairs) {
        first[pairs] = source[2 * pairs];
        surrogates |= static_cast<char16_t>(isSurrogate(source[2 * pairs]));
    }
    return surrogates == 0;
}

} // namespace

std::size_t characterCount(TextView text) noexcept
{
    std::size_t pairs = 0;
    for (std::size_t i = 1; i < text.size(); ++i)
        pairs += isHighSurrogate(text[i - 1]) && isLowSurrogate(text[i]) ? 1 : 0;
    return text.size() - pairs;
}

Text reverseText(TextView text)
{
    Text out;
    text::reserveLarge(out, text.size());
    char16_t block[kBlockUnits];
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t count = std::min(end, kBlockUnits);
        const char16_t* source = text.data() + (end - count);
        char16_t surrogates = 0;
        for (std::size_t j = 0; j < count; ++j) {
            const char16_t unit = source[count - 1 - j];
            block[j] = unit;
            surrogates |= static_cast<char16_t>(isSurrogate(unit));
        }
        if (surrogates == 0) {
            out.append(block, count);
            end -= count;
            continue;
        }
        // Through this block character by character, keeping pairs whole.
        const std::size_t stop = end - count;
        while (end > stop) {
            const std::size_t units = unitsBefore(text, end);
            end -= units;
            out.append(text.data() + end, units);
        }
    }
    return out;
}

Text rotateText(TextView text, std::size_t n, RotateDirection direction)
{
    Text out;
    text::reserveLarge(out, text.size());
    // The n units that move are n characters when none of them is a
    // surrogate; they are checked while they are copied.
    if (n <= text.size()) {
        if (direction == RotateDirection::Forward) {
            appendInBlocks(out, text.substr(n));
            if (appendUnlessSurrogate(out, text.substr(0, n)))
                return out;
        } else if (appendUnlessSurrogate(out, text.substr(text.size() - n))) {
            appendInBlocks(out, text.substr(0, text.size() - n));
            return out;
        }
        out.clear();
    }

    const std::size_t split = direction == RotateDirection::Forward
                                  ? advanceCharacters(text, 0, n)
                                  : retreatCharacters(text, text.size(), n);
    out.append(text.substr(split));
    out.append(text.substr(0, split));
    return out;
}

Text railFenceInterleave(TextView text)
{
    Text out;
    text::reserveLarge(out, text.size());
    if (interleaveUnits(text, out))
        return out;

    // The first row holds the first ceil(L/2) characters, the second the rest.
    out.clear();
    const std::size_t length = characterCount(text);
    const std::size_t middle = advanceCharacters(text, 0, length - length / 2);
    std::size_t second = middle;
    for (std::size_t first = 0; first < middle;) {
        first = appendCharacterAt(out, text, first);
        if (second < text.size())
            second = appendCharacterAt(out, text, second);
    }
    return out;
}

Text railFenceSplit(TextView text)
{
    Text out;
    text::reserveLarge(out, text.size());
    if (splitUnits(text, out))
        return out;

    // Characters at odd positions (1-based) in one walk, then the others.
    out.clear();
    for (std::size_t row = 0; row < 2; ++row) {
        bool take = row == 0;
        for (std::size_t at = 0; at < text.size(); take = !take) {
            const std::size_t units = unitsAt(text, at);
            if (take)
                out.append(text.data() + at, units);
            at += units;
        }
    }
    return out;
}

} // namespace tinkvell::transforms
