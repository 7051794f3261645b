#pragma once

// A slow, independent decimal-to-binary conversion on ASCII digits. The tests
// and the fuzz target compare the fast conversion against it.

#include <string>

namespace tinkvell::transforms::reference {

// The binary digits of a decimal magnitude by repeated halving of the decimal
// text: x mod 2 is the next digit from the right, then x := x div 2.
inline std::string binaryByHalving(std::string decimal)
{
    std::string bits;
    while (decimal.find_first_not_of('0') != std::string::npos) {
        bits.insert(bits.begin(), (decimal.back() - '0') % 2 == 0 ? '0' : '1');
        int carry = 0;
        for (char& digit : decimal) {
            const int value = carry * 10 + (digit - '0');
            digit = static_cast<char>('0' + value / 2);
            carry = value % 2;
        }
    }
    return bits.empty() ? "0" : bits;
}

} // namespace tinkvell::transforms::reference
