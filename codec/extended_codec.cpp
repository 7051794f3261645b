// The translation window's options as code books for the one encoder and
// the one decoder.

#include "codec/extended_codec.h"

#include "codec/extended_alphabet.h"
#include "codec/internal/code_book.h"
#include "codec/internal/conversion_walk.h"
#include "codec/telegraph_code.h"
#include "text/utf16.h"

namespace tinkvell::codec {

Outcome encode(TextView plain, const SymbolSet& symbols, const CodecOptions& options)
{
    return encode(plain, symbols, options, kMaxResultUnits);
}

Outcome encode(TextView plain, const SymbolSet& symbols, const CodecOptions& options,
               std::size_t maxUnits)
{
    return detail::encodeWith(plain, symbols, detail::CodeBook::of(options), maxUnits);
}

Outcome decode(TextView morse, const SymbolSet& symbols, const CodecOptions& options)
{
    return decode(morse, symbols, options, kMaxResultUnits);
}

Outcome decode(TextView morse, const SymbolSet& symbols, const CodecOptions& options,
               std::size_t maxUnits)
{
    return detail::decodeWith(morse, symbols, detail::CodeBook::of(options), maxUnits);
}

NumbersLikeCharacters numbersReadAsCharacters(TextView plain, const CodecOptions& options)
{
    NumbersLikeCharacters numbers;
    if (!options.telegraphCode)
        return numbers;
    // The word being read: where it starts, its codes, and whether all are digits.
    std::size_t start = 0;
    std::size_t codes = 0;
    bool digitsOnly = true;
    auto endWord = [&](std::size_t end) {
        if (codes == detail::kTelegraphDigits && digitsOnly) {
            if (numbers.count++ == 0)
                numbers.first.assign(plain.substr(start, end - start));
        }
        codes = 0;
        digitsOnly = true;
    };
    for (std::size_t i = 0; i < plain.size();) {
        const char16_t unit = plain[i];
        const std::size_t width = text::characterWidthAt(plain, i);
        const bool fullWidth = options.extendedCharacters &&
                               (plainMarkOf(unit) != 0 || detail::asciiOfFullWidth(unit) != 0);
        if (unit == u' ' ||
            (unit >= 0x80 && !fullWidth &&
             telegraphCodeOf(text::codePointAt(plain, i, width)) != kNoTelegraphCode)) {
            endWord(i);
            start = i + width;
        } else {
            const char16_t ascii =
                options.extendedCharacters && fullWidth ? detail::asciiOfFullWidth(unit) : unit;
            digitsOnly = digitsOnly && ascii >= u'0' && ascii <= u'9';
            ++codes;
        }
        i += width;
    }
    endWord(plain.size());
    return numbers;
}

} // namespace tinkvell::codec
