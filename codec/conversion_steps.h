#pragma once

// Conversions run a part at a time, so that a window can show the start of a
// long result before the rest is made. The parts joined are exactly the text
// that encode() or decode() gives for the same text and symbols, and the error
// flag is theirs too.

#include <cstddef>
#include <memory>
#include <optional>

#include "codec/extended_codec.h"
#include "codec/morse_codec.h"

namespace tinkvell::codec {

class ConversionSteps final {
public:
    // How a conversion walks its input; defined where the conversions are.
    class Walk;

    explicit ConversionSteps(std::unique_ptr<Walk> walk);
    ConversionSteps(ConversionSteps&&) noexcept;
    ConversionSteps& operator=(ConversionSteps&&) noexcept;
    ~ConversionSteps();

    // Converts about `units` more units of the input and appends what they
    // give to `out`; the last step also writes the end of the result.
    void next(Text& out, std::size_t units);
    // Whether the whole input has been converted.
    [[nodiscard]] bool finished() const noexcept;
    // Whether anything could not be converted: for the whole text once the
    // conversion is finished, before that for what was read so far or more.
    [[nodiscard]] bool hadError() const noexcept;
    // The length of the whole result when it is known before it is made.
    [[nodiscard]] std::optional<std::size_t> resultLength() const noexcept;

private:
    std::unique_ptr<Walk> m_walk;
};

// Plain text to Morse text in steps; std::nullopt when the text is to be
// converted with encode() instead: a refusal (no symbols, empty text, a
// result longer than `maxUnits`), or an option on with dot or dash strings
// longer than a code's usual rendering.
[[nodiscard]] std::optional<ConversionSteps> encodeInSteps(TextView plain, const SymbolSet& symbols,
                                                           const CodecOptions& options,
                                                           std::size_t maxUnits = kMaxResultUnits);

// Morse text to plain text in steps; std::nullopt when the text is to be
// converted with decode() instead: a refusal, the extended characters on, a result that
// might grow beyond `maxUnits`, or symbol strings that only the general
// decoder reads (a separator of more than one unit, long dot or dash strings).
[[nodiscard]] std::optional<ConversionSteps> decodeInSteps(TextView morse, const SymbolSet& symbols,
                                                           const CodecOptions& options,
                                                           std::size_t maxUnits = kMaxResultUnits);

} // namespace tinkvell::codec
