// Decimal to binary for whole numbers of any size. The decimal digits are
// taken nine at a time and folded into base-2^32 words (words = words * 10^9 +
// chunk), so a number of n digits costs about n^2 / 170 word steps instead of
// the 1.7 n^2 digit steps of repeated halving of the decimal text.

#include "text_transforms.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tinkvell::transforms {

namespace {

// Decimal digits folded into one word step, and the factor they stand for.
constexpr std::size_t ChunkDigits = 9;
constexpr std::uint64_t ChunkScale = 1'000'000'000;

// The value of up to nine ASCII digits.
std::uint32_t chunkValue(std::string_view digits) noexcept
{
    std::uint32_t value = 0;
    for (const char digit : digits)
        value = value * 10 + static_cast<std::uint32_t>(digit - '0');
    return value;
}

// The magnitude in base-2^32 words, least significant first; empty for zero.
std::vector<std::uint32_t> binaryWords(std::string_view digits)
{
    std::vector<std::uint32_t> words;
    // log2(10) / 32 < 0.104 words per digit.
    words.reserve(digits.size() / 9 + 2);
    // The first chunk takes the digits left over by whole chunks of nine; it
    // starts the number, so only whole chunks of nine are ever scaled.
    std::size_t chunk = digits.size() % ChunkDigits;
    if (chunk == 0)
        chunk = ChunkDigits;
    for (std::size_t at = 0; at < digits.size(); at += chunk, chunk = ChunkDigits) {
        std::uint64_t carry = chunkValue(digits.substr(at, chunk));
        // word * 10^9 + carry < 2^32 * 10^9 < 2^64, and the new carry < 10^9.
        for (std::uint32_t& word : words) {
            const std::uint64_t step = word * ChunkScale + carry;
            word = static_cast<std::uint32_t>(step);
            carry = step >> 32;
        }
        if (carry != 0)
            words.push_back(static_cast<std::uint32_t>(carry));
    }
    return words;
}

} // namespace

Text decimalToBinary(const DecimalNumber& number)
{
    std::string_view digits = number.digits;
    while (!digits.empty() && digits.front() == '0')
        digits.remove_prefix(1);
    const std::vector<std::uint32_t> words = binaryWords(digits);
    if (words.empty())
        return u"0";

    // The top word is written from its highest set bit, the others in full.
    int topBit = 31;
    while ((words.back() >> topBit) == 0)
        --topBit;
    Text out;
    out.reserve(1 + static_cast<std::size_t>(topBit) + 1 + 32 * (words.size() - 1));
    if (number.negative)
        out.push_back(u'-');
    for (std::size_t w = words.size(); w-- > 0;) {
        for (int bit = w + 1 == words.size() ? topBit : 31; bit >= 0; --bit)
            out.push_back(((words[w] >> bit) & 1U) != 0 ? u'1' : u'0');
    }
    return out;
}

} // namespace tinkvell::transforms
