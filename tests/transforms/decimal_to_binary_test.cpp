#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/transforms/reference_binary.h"
#include "transforms/text_transforms.h"

namespace tinkvell::transforms {
namespace {

std::string narrow(TextView text) { return std::string(text.begin(), text.end()); }

using reference::binaryByHalving;

DecimalNumber number(std::string digits, bool negative = false)
{
    return DecimalNumber{negative, std::move(digits)};
}

TEST(DecimalToBinaryTest, KnownValues)
{
    const std::pair<DecimalNumber, std::string> cases[] = {
        {number("6"), "110"},
        {number("18"), "10010"},
        {number("26"), "11010"},
        {number("25"), "11001"},
        {number("1"), "1"},
        {number("0"), "0"},
        {number("5", true), "-101"},
        {number("1", true), "-1"},
        {number("2147483647"), std::string(31, '1')},
        {number("2147483648"), "1" + std::string(31, '0')}, // 2^31
        {number("4294967295"), std::string(32, '1')},
        {number("4294967296"), "1" + std::string(32, '0')},       // 2^32
        {number("1000000000"), "111011100110101100101000000000"}, // one whole chunk of nine digits
        {number("9223372036854775808"), "1" + std::string(63, '0')}, // 2^63
        {number("18446744073709551615"), std::string(64, '1')},
        {number("18446744073709551616"), "1" + std::string(64, '0')}, // 2^64
        {number("18446744073709551616", true), "-1" + std::string(64, '0')},
        {number("340282366920938463463374607431768211456"), "1" + std::string(128, '0')}, // 2^128
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE((input.negative ? "-" : "") + input.digits);
        EXPECT_EQ(narrow(decimalToBinary(input)), expected);
    }
}

// Random magnitudes of every length from 1 to 120 digits, and numbers made of
// nines or of a one and zeros, which carry across every chunk of nine digits.
TEST(DecimalToBinaryTest, AgreesWithRepeatedHalving)
{
    std::mt19937 random(20240611);
    std::vector<std::string> inputs;
    for (std::size_t length = 1; length <= 120; ++length) {
        std::string digits(1, static_cast<char>('1' + random() % 9));
        while (digits.size() < length) {
            digits.push_back(static_cast<char>('0' + random() % 10));
        }
        inputs.push_back(digits);
        inputs.push_back(std::string(length, '9'));
        inputs.push_back("1" + std::string(length - 1, '0'));
    }
    for (const std::string& digits : inputs) {
        SCOPED_TRACE(digits);
        const std::string expected = binaryByHalving(digits);
        EXPECT_EQ(narrow(decimalToBinary(number(digits))), expected);
        EXPECT_EQ(narrow(decimalToBinary(number(digits, true))), "-" + expected);
    }
}

// The number a decimal text of binary digits stands for, by doubling a
// decimal text: the direction opposite to the conversion under test.
std::string decimalOfBinary(const std::string& bits)
{
    std::string decimal = "0";
    for (const char bit : bits) {
        int carry = bit - '0';
        for (auto digit = decimal.rbegin(); digit != decimal.rend(); ++digit) {
            const int value = (*digit - '0') * 2 + carry;
            *digit = static_cast<char>('0' + value % 10);
            carry = value / 10;
        }
        if (carry != 0) {
            decimal.insert(decimal.begin(), '1');
        }
    }
    return decimal;
}

TEST(DecimalToBinaryTest, ThousandDigitNumberRoundTrips)
{
    std::mt19937 random(7);
    std::string digits = "8";
    while (digits.size() < 1000) {
        digits.push_back(static_cast<char>('0' + random() % 10));
    }
    const std::string bits = narrow(decimalToBinary(number(digits)));
    ASSERT_EQ(bits.front(), '1');
    EXPECT_EQ(decimalOfBinary(bits), digits);
}

// The length that sizes the window's check before any digit is converted:
// never shorter than the result, and close to it, at the smallest and the
// largest numbers of each digit count.
TEST(DecimalToBinaryTest, BinaryLengthBoundsTheResult)
{
    std::mt19937 random(31);
    for (std::size_t digits = 1; digits <= 400; digits += 1 + digits / 20) {
        for (const bool negative : {false, true}) {
            std::string smallest = "1" + std::string(digits - 1, '0');
            std::string largest(digits, '9');
            std::string any(digits, '0');
            any[0] = static_cast<char>('1' + random() % 9);
            for (std::size_t i = 1; i < digits; ++i) {
                any[i] = static_cast<char>('0' + random() % 10);
            }
            for (const std::string& value : {smallest, largest, any}) {
                const DecimalNumber n = number(value, negative);
                const std::size_t actual = decimalToBinary(n).size();
                EXPECT_GE(binaryLength(n), actual) << (negative ? "-" : "") << value;
                EXPECT_LE(binaryLength(n), actual + 5) << (negative ? "-" : "") << value;
            }
        }
    }
    EXPECT_GE(binaryLength(number("0")), 1U);
}

// GMP would read these as numbers (it skips white space); the contract refuses them.
TEST(DecimalToBinaryTest, RefusesAnythingButAsciiDigits)
{
    const std::string cases[] = {" 12", "1 2", "12\n", "1a", "-5", "+5", "\xEF\xBC\x91", "0x1F"};
    for (const std::string& digits : cases) {
        SCOPED_TRACE(digits);
        EXPECT_THROW((void)decimalToBinary(number(digits)), std::invalid_argument);
    }
}

} // namespace
} // namespace tinkvell::transforms
