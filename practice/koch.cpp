#include "practice/koch.h"

#include "codec/extended_alphabet.h"
#include "practice/prosigns.h"

namespace tinkvell::practice {

std::string_view morsePattern(char32_t character) noexcept
{
    if (const std::string_view signal = signalPattern(character); !signal.empty()) {
        return signal;
    }
    // The codec knows upper-case letters and full-width marks too; a practice sends neither, but
    // their sent forms (lower case, the plain mark).
    if ((character >= U'A' && character <= U'Z') || codec::plainMarkOf(character) != 0) {
        return {};
    }
    return codec::morsePatternOf(character);
}

std::string_view shortDigitPattern(char32_t digit) noexcept
{
    static constexpr std::string_view kShortDigits[] = {"-",     ".-",    "..-",  "...-", "....-",
                                                        ".....", "-....", "-...", "-..",  "-."};
    if (digit < U'0' || digit > U'9') {
        return {};
    }
    return kShortDigits[digit - U'0'];
}

std::string_view morsePattern(char32_t character, bool shortDigits) noexcept
{
    return shortDigits && character >= U'0' && character <= U'9' ? shortDigitPattern(character)
                                                                 : morsePattern(character);
}

} // namespace tinkvell::practice
