#pragma once

// The codec's side of ConversionSteps: how a conversion walks its input a
// part at a time. Only the codec's own files include this.

#include <cstddef>
#include <memory>
#include <optional>

#include "codec/conversion_steps.h"

namespace tinkvell::codec {

class ConversionSteps::Walk {
public:
    Walk() = default;
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    virtual ~Walk() = default;

    virtual void next(Text& out, std::size_t units) = 0;
    [[nodiscard]] virtual bool finished() const noexcept = 0;
    [[nodiscard]] virtual bool hadError() const noexcept = 0;
    [[nodiscard]] virtual std::optional<std::size_t> resultLength() const noexcept = 0;
};

namespace detail {

class CodeBook;

// The encoder with the pieces of a code book, in one call.
[[nodiscard]] Outcome encodeWith(TextView plain, const SymbolSet& symbols, const CodeBook& book,
                                 std::size_t maxUnits);

// The encoder's walk; nullptr when the result would be longer than `maxUnits`.
// The symbols must be usable and the text not empty.
[[nodiscard]] std::unique_ptr<ConversionSteps::Walk>
encoderWalk(TextView plain, const SymbolSet& symbols, const CodeBook& book, std::size_t maxUnits);

// The decoder reading the codes of a code book, in one call.
[[nodiscard]] Outcome decodeWith(TextView morse, const SymbolSet& symbols, const CodeBook& book,
                                 std::size_t maxUnits);

// The decoder's walk; nullptr when these symbols need the general reader
// (a separator of more than one unit, codes too long for the one-pass
// table) or the result might be longer than `maxUnits`. The symbols must be
// usable and the text not empty.
[[nodiscard]] std::unique_ptr<ConversionSteps::Walk>
decoderWalk(TextView morse, const SymbolSet& symbols, const CodeBook& book, std::size_t maxUnits);

} // namespace detail

} // namespace tinkvell::codec
