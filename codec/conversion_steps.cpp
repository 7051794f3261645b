#include "codec/conversion_steps.h"

#include <new>
#include <utility>

#include "codec/internal/code_book.h"
#include "codec/internal/conversion_walk.h"
#include "codec/internal/renderings.h"

namespace tinkvell::codec {

ConversionSteps::ConversionSteps(std::unique_ptr<Walk> walk) : m_walk(std::move(walk)) {}
ConversionSteps::ConversionSteps(ConversionSteps&&) noexcept = default;
ConversionSteps& ConversionSteps::operator=(ConversionSteps&&) noexcept = default;
ConversionSteps::~ConversionSteps() = default;

void ConversionSteps::next(Text& out, std::size_t units)
{
    if (!m_walk->finished())
        m_walk->next(out, units == 0 ? 1 : units);
}

bool ConversionSteps::finished() const noexcept { return m_walk->finished(); }

bool ConversionSteps::hadError() const noexcept { return m_walk->hadError(); }

std::optional<std::size_t> ConversionSteps::resultLength() const noexcept
{
    return m_walk->resultLength();
}

namespace {

// Wraps a walk, or gives nullopt for none.
std::optional<ConversionSteps> stepsOf(std::unique_ptr<ConversionSteps::Walk> walk)
{
    if (!walk)
        return std::nullopt;
    return ConversionSteps(std::move(walk));
}

} // namespace

std::optional<ConversionSteps> encodeInSteps(TextView plain, const SymbolSet& symbols,
                                             const CodecOptions& options, std::size_t maxUnits)
{
    if (!symbols.usable() || plain.empty())
        return std::nullopt;
    try {
        // With an option on, long dot or dash strings are rendered only
        // after the whole text is counted, in the one-call conversion.
        if (options.any() && detail::hasLongSymbol(symbols))
            return std::nullopt;
        return stepsOf(
            detail::encoderWalk(plain, symbols, detail::CodeBook::of(options), maxUnits));
    } catch (const std::bad_alloc&) {
        return std::nullopt; // the one-call conversion reports it
    }
}

std::optional<ConversionSteps> decodeInSteps(TextView morse, const SymbolSet& symbols,
                                             const CodecOptions& options, std::size_t maxUnits)
{
    if (!symbols.usable() || morse.empty())
        return std::nullopt;
    try {
        return stepsOf(
            detail::decoderWalk(morse, symbols, detail::CodeBook::of(options), maxUnits));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace tinkvell::codec
