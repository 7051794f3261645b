#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/transforms/test_text.h"
#include "transforms/text_transforms.h"

namespace tinkvell::transforms {
namespace {

using test::printable;

const char* refusalName(CountRefusal refusal)
{
    switch (refusal) {
    case CountRefusal::Empty:
        return "Empty";
    case CountRefusal::NotWholeNumber:
        return "NotWholeNumber";
    case CountRefusal::OutOfRange:
        return "OutOfRange";
    }
    return "?";
}

// A reading as one comparable line: the count, or the reason it was refused.
std::string describe(const CountReading& reading)
{
    return reading.count ? "count " + std::to_string(*reading.count) : refusalName(reading.refusal);
}

struct CountCase final {
    Text box;
    TextView text;
    std::string expected;
};

TEST(ReadRotationCountTest, AcceptsAndRefuses)
{
    const Text thousandNines(1000, u'9');
    const Text sixAfterZeros = Text(999, u'0') + u"6";
    const Text tenToTheThousand = u"1" + Text(1000, u'0');
    const CountCase cases[] = {
        {u"0", u"abcdef", "count 0"},
        {u"6", u"abcdef", "count 6"},
        {u"2", u"abcdef", "count 2"},
        {u"  3\t", u"abcdef", "count 3"},
        {u"3\r\n", u"abcdef", "count 3"},              // Enter after the number
        {u"\u3000\uFF13\u3000", u"abcdef", "count 3"}, // full-width 3 in ideographic spaces
        {u"\uFF10\uFF10\uFF16", u"abcdef", "count 6"},
        {u"0\uFF15", u"abcdef", "count 5"}, // ASCII and full-width mixed
        {u"007", u"abcdefg", "count 7"},
        {u"9", u"abcdefghij", "count 9"},
        {u"\uFF19", u"abcdefghij", "count 9"}, // the last full-width digit
        {sixAfterZeros, u"abcdef", "count 6"}, // 1000 digits, no overflow
        {u"3", u"a😀b", "count 3"},             // three characters in four units
        {u"0", u"", "count 0"},

        {u"", u"abcdef", "Empty"},
        {u" \t\u3000 ", u"abcdef", "Empty"},

        {u"-1", u"abcdef", "NotWholeNumber"},
        {u"+1", u"abcdef", "NotWholeNumber"},
        {u"\uFF0D1", u"abcdef", "NotWholeNumber"},
        {u"1.0", u"abcdef", "NotWholeNumber"},
        {u"1e1", u"abcdef", "NotWholeNumber"},
        {u"abc", u"abcdef", "NotWholeNumber"},
        {u"1 2", u"abcdef", "NotWholeNumber"},
        {u"3\n4", u"abcdef", "NotWholeNumber"},    // a line break inside the number
        {u"\u00A03", u"abcdef", "NotWholeNumber"}, // nor is a no-break space
        {u"\u0663", u"abcdef", "NotWholeNumber"},  // Arabic-Indic three
        {u"\u00B2", u"abcdef", "NotWholeNumber"},  // superscript two
        {u"/", u"abcdef", "NotWholeNumber"},       // the units just outside the digits
        {u":", u"abcdef", "NotWholeNumber"},
        {u"\uFF0F", u"abcdef", "NotWholeNumber"},
        {u"\uFF1A", u"abcdef", "NotWholeNumber"},
        {thousandNines + u"x", u"abcdef", "NotWholeNumber"},

        {u"7", u"abcdef", "OutOfRange"},
        {u"\uFF11\uFF10", u"abcdef", "OutOfRange"},
        {u"4", u"a😀b", "OutOfRange"},
        {u"1", u"", "OutOfRange"},
        {u"18446744073709551616", u"abcdef", "OutOfRange"}, // 2^64
        {u"18446744073709551615", u"abcdef", "OutOfRange"}, // 2^64 - 1
        {thousandNines, u"abcdef", "OutOfRange"},
        {tenToTheThousand, u"abcdef", "OutOfRange"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE("box \"" + printable(c.box) + "\", text \"" + printable(c.text) + "\"");
        EXPECT_EQ(describe(readRotationCount(c.box, c.text)), c.expected);
    }
}

// A reading as one comparable line: the signed digits, or "refused".
std::string describe(const std::optional<DecimalNumber>& number)
{
    return number ? (number->negative ? "-" : "") + number->digits : "refused";
}

TEST(ReadDecimalNumberTest, AcceptsAndRefuses)
{
    const std::string fiftyDigits = "12345678901234567890123456789012345678901234567890";
    const std::pair<Text, std::string> cases[] = {
        {u"25", "25"},
        {u"0", "0"},
        {u"-0", "0"}, // zero is never negative
        {u"+0", "0"},
        {u"000", "0"},
        {u"-007", "-7"},
        {u"-5", "-5"},
        {u"+5", "5"},
        {u"\uFF0B\uFF11\uFF12", "12"}, // full-width plus and digits
        {u"\uFF0D\uFF13", "-3"},       // full-width minus
        {u" \t\u3000-42\u3000 ", "-42"},
        {u"25\n", "25"}, // Enter pressed after the number
        {u"\r\n25\r\n", "25"},
        {u"1\uFF10", "10"},
        {u"\uFF19\uFF10\uFF11", "901"},
        {Text(fiftyDigits.begin(), fiftyDigits.end()), fiftyDigits},

        {u"", "refused"},
        {u" \u3000", "refused"},
        {u"+", "refused"},
        {u"-", "refused"},
        {u"\uFF0D", "refused"},
        {u"2.5", "refused"},
        {u"1e3", "refused"},
        {u"abc", "refused"},
        {u"1 2", "refused"},
        {u"- 5", "refused"},
        {u"+-5", "refused"},
        {u"--5", "refused"},
        {u"5-", "refused"},
        {u"0x10", "refused"},
        {u"2\n5", "refused"},
        {u"\u22125", "refused"}, // the mathematical minus sign is not one of the signs
        {u"\u0663", "refused"},
    };
    for (const auto& [box, expected] : cases) {
        SCOPED_TRACE("box \"" + printable(box) + "\"");
        EXPECT_EQ(describe(readDecimalNumber(box)), expected);
    }
}

} // namespace
} // namespace tinkvell::transforms
