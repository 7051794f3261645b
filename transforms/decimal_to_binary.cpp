// Decimal to binary for whole numbers of any size, with GMP: its conversions
// between decimal and binary are subquadratic, so a number of a million
// digits converts in a fraction of a second, where schoolbook conversion
// takes minutes.

#include <memory>
#include <stdexcept>
#include <string>

#include <gmp.h>

#include "transforms/text_transforms.h"

namespace tinkvell::transforms {

namespace {

// An mpz_t that clears itself.
class BigInteger final {
public:
    BigInteger() { mpz_init(m_value); }
    ~BigInteger() { mpz_clear(m_value); }
    BigInteger(const BigInteger&) = delete;
    BigInteger& operator=(const BigInteger&) = delete;

    mpz_ptr get() noexcept { return m_value; }

private:
    mpz_t m_value;
};

} // namespace

std::size_t binaryLength(const DecimalNumber& number) noexcept
{
    // A number of d decimal digits is below 10^d = 2^(d log2 10), so it has at
    // most ceil(d * 3.3219281) binary digits; 3.322 over-counts safely.
    const std::size_t digits = number.digits.size();
    return digits / 1000 * 3322 + (digits % 1000 * 3322 + 999) / 1000 + 1 +
           (number.negative ? 1 : 0);
}

Text decimalToBinary(const DecimalNumber& number)
{
    // GMP would skip white space inside the digits, so the contract is checked here.
    if (number.digits.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("decimalToBinary: the digits must be ASCII digits only");
    if (number.digits.find_first_not_of('0') == std::string::npos)
        return u"0";
    BigInteger value;
    if (mpz_set_str(value.get(), number.digits.c_str(), 10) != 0)
        throw std::invalid_argument("decimalToBinary: GMP refused the digits");

    // mpz_sizeinbase may count one digit too many; the terminating NUL tells.
    const std::size_t room = mpz_sizeinbase(value.get(), 2) + 2;
    const auto bits = std::make_unique<char[]>(room);
    mpz_get_str(bits.get(), 2, value.get());
    const std::string_view digits(bits.get());

    Text out;
    out.reserve(digits.size() + 1);
    if (number.negative)
        out.push_back(u'-');
    out.append(digits.begin(), digits.end());
    return out;
}

} // namespace tinkvell::transforms
