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

// The plain encoder's walk; nullptr when the result would be longer than `maxUnits`.
// The symbols must be usable and the text not empty.
[[nodiscard]] std::unique_ptr<ConversionSteps::Walk>
encoderWalk(TextView plain, const SymbolSet& symbols, std::size_t maxUnits);

// The one-pass decoder's walk; nullptr when these symbols need the general
// decoder or the result might be longer than `maxUnits`. The symbols must be
// usable and the text not empty.
[[nodiscard]] std::unique_ptr<ConversionSteps::Walk>
decoderWalk(TextView morse, const SymbolSet& symbols, std::size_t maxUnits);

// The encoder's walk with the options on; nullptr when the result would be
// longer than `maxUnits` or the dot or dash string is too long to be rendered
// before the text is counted. The symbols must be usable and the text not empty.
[[nodiscard]] std::unique_ptr<ConversionSteps::Walk>
extendedEncoderWalk(TextView plain, const SymbolSet& symbols, const CodecOptions& options,
                    std::size_t maxUnits);

// The decoder's walk with the telegraph code on and no other option; nullptr
// where decoderWalk() gives none.
[[nodiscard]] std::unique_ptr<ConversionSteps::Walk>
telegraphDecoderWalk(TextView morse, const SymbolSet& symbols, std::size_t maxUnits);

} // namespace detail

} // namespace tinkvell::codec
