// Readers for the numbers typed into the encryption and decryption windows:
// the rotation count and the decimal number. Both allow ASCII spaces, tabs and
// ideographic spaces around the number and take ASCII or full-width digits,
// since Chinese input methods often produce the full-width forms.

#include "transforms/text_transforms.h"

namespace tinkvell::transforms {

namespace {

// Whether the unit may surround a typed number: space, tab, ideographic space,
// or a line break (Enter pressed after the number in a multi-line box).
constexpr bool isSurroundingSpace(char16_t unit) noexcept
{
    return unit == u' ' || unit == u'\t' || unit == u'\u3000' || unit == u'\n' || unit == u'\r';
}

// The value 0..9 of an ASCII or full-width (U+FF10..U+FF19) digit, or -1.
constexpr int digitValue(char16_t unit) noexcept
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'\uFF10' && unit <= u'\uFF19')
        return unit - u'\uFF10';
    return -1;
}

// Whether the unit is a plus sign, ASCII or full-width (U+FF0B); the
// full-width signs are what Chinese input methods type.
constexpr bool isPlusSign(char16_t unit) noexcept { return unit == u'+' || unit == u'\uFF0B'; }

// Whether the unit is a minus sign: ASCII hyphen-minus or full-width (U+FF0D).
constexpr bool isMinusSign(char16_t unit) noexcept { return unit == u'-' || unit == u'\uFF0D'; }

// The box without its surrounding spaces.
TextView trimSpaces(TextView box) noexcept
{
    while (!box.empty() && isSurroundingSpace(box.front()))
        box.remove_prefix(1);
    while (!box.empty() && isSurroundingSpace(box.back()))
        box.remove_suffix(1);
    return box;
}

// Whether the text is one or more digits and nothing else.
bool isDigitRun(TextView text) noexcept
{
    if (text.empty())
        return false;
    for (const char16_t unit : text) {
        if (digitValue(unit) < 0)
            return false;
    }
    return true;
}

} // namespace

CountReading readRotationCount(TextView countBox, TextView text)
{
    const TextView digits = trimSpaces(countBox);
    if (digits.empty())
        return {std::nullopt, CountRefusal::Empty};
    if (!isDigitRun(digits))
        return {std::nullopt, CountRefusal::NotWholeNumber};

    // value * 10 + digit <= limit is checked before it is formed, so a count
    // of any number of digits is refused without overflow.
    const std::size_t limit = characterCount(text);
    std::size_t value = 0;
    for (const char16_t unit : digits) {
        const auto digit = static_cast<std::size_t>(digitValue(unit));
        if (digit > limit || value > (limit - digit) / 10)
            return {std::nullopt, CountRefusal::OutOfRange};
        value = value * 10 + digit;
    }
    return {value, CountRefusal::Empty};
}

std::optional<DecimalNumber> readDecimalNumber(TextView box)
{
    TextView rest = trimSpaces(box);
    bool negative = false;
    if (!rest.empty() && (isPlusSign(rest.front()) || isMinusSign(rest.front()))) {
        negative = isMinusSign(rest.front());
        rest.remove_prefix(1);
    }
    if (!isDigitRun(rest))
        return std::nullopt;

    while (rest.size() > 1 && digitValue(rest.front()) == 0)
        rest.remove_prefix(1);
    DecimalNumber number;
    number.digits.reserve(rest.size());
    for (const char16_t unit : rest)
        number.digits.push_back(static_cast<char>('0' + digitValue(unit)));
    number.negative = negative && number.digits != "0";
    return number;
}

} // namespace tinkvell::transforms
