#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "codec/internal/conversion_walk.h"
#include "codec/internal/piece_writer.h"
#include "codec/internal/renderings.h"
#include "codec/morse_codec.h"
#include "text/large_text.h"
#include "text/utf16.h"

namespace tinkvell::codec {

namespace {

// Symbol strings longer than this are rendered only for the entries a text uses.
constexpr std::size_t kLongSymbol = 64;

// Which ASCII units occur in a text.
using UsedUnits = std::array<bool, 128>;

// The ASCII units whose pieces the encoder needs for this text: all of them
// while the symbol strings are short, else only those that occur.
UsedUnits usedUnits(TextView plain, const SymbolSet& symbols) noexcept
{
    UsedUnits used{};
    if (std::max(symbols.dot.size(), symbols.dash.size()) <= kLongSymbol) {
        used.fill(true);
        return used;
    }
    for (char16_t unit : plain)
        used[unit & 0x7F] |= unit < 0x80;
    return used;
}

// Whether the renderings the text needs fit in `maxUnits` together: each of
// them is written at least once, so a result that holds them could not fit
// otherwise, and the pieces are never rendered then.
bool renderingsFit(const UsedUnits& used, const SymbolSet& symbols, std::size_t maxUnits) noexcept
{
    if (std::max(symbols.dot.size(), symbols.dash.size()) <= kLongSymbol)
        return true; // short renderings, all of them rendered whatever the text needs
    std::size_t total = 0;
    for (const MorseEntry& entry : MorseAlphabet::entries()) {
        if (used[entry.symbol])
            total += detail::renderedLength(entry, symbols);
        if (total > maxUnits)
            return false;
    }
    return true;
}

using detail::kShortPiece;
using detail::WriteSink;

// A run of units to write, with at least kShortPiece readable units when short.
struct Piece final {
    const char16_t* data = nullptr;
    std::size_t size = 0;
};

// What the encoder writes for each ASCII unit that has a code (its rendering
// and the space that joins it to the next code) and for the space (the
// separator), plus the error marker; all computed once per conversion.
class Pieces final {
public:
    // Renders every entry when the renderings are short; with long symbol
    // strings only the entries the text uses, so that the pieces never take
    // more room than the result itself.
    Pieces(const SymbolSet& symbols, const UsedUnits& used)
    {
        for (const MorseEntry& entry : MorseAlphabet::entries()) {
            if (used[entry.symbol])
                set(entry.symbol, render(entry, symbols) + u' ');
        }
        set(u' ', symbols.separator);
        m_marker = store(ErrorMarker);
    }
    // The pieces point into their own storage, so they stay where they are made.
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;

    // The piece of an ASCII unit that has one, or nullptr.
    const Piece* of(char16_t unit) const noexcept
    {
        return unit < m_byUnit.size() && m_byUnit[unit].data != nullptr ? &m_byUnit[unit] : nullptr;
    }
    const Piece& separator() const noexcept { return m_byUnit[u' ']; }
    // The length of the longest piece of a unit.
    std::size_t longest() const noexcept
    {
        std::size_t longest = 0;
        for (const Piece& piece : m_byUnit)
            longest = std::max(longest, piece.size);
        return longest;
    }
    const Piece& marker() const noexcept { return m_marker; }

private:
    void set(char16_t unit, TextView text) { m_byUnit[unit] = store(text); }

    // Copies the text into its slot: moving a short string in instead makes
    // GCC 12 warn, wrongly, that the string may be read uninitialised.
    Piece store(TextView text)
    {
        Text& slot = m_storage[m_stored++];
        slot.reserve(std::max(text.size(), kShortPiece));
        slot.assign(text);
        if (text.size() < kShortPiece)
            slot.resize(kShortPiece, u'\0');
        return Piece{slot.data(), text.size()};
    }

    std::array<Text, MorseAlphabet::size + 2> m_storage;
    std::size_t m_stored = 0;
    std::array<Piece, 128> m_byUnit{};
    Piece m_marker;
};

// Counts the units the encoder will write. The count stops growing far
// beyond any result that can be built, so that it never wraps around.
class LengthSink final {
public:
    static constexpr std::size_t kSaturated = std::numeric_limits<std::size_t>::max() / 4;

    void put(const Piece& piece) noexcept
    {
        m_length = std::min(m_length + piece.size, kSaturated);
    }
    void put(TextView units) noexcept { m_length = std::min(m_length + units.size(), kSaturated); }
    void unput(bool drop) noexcept { m_length -= drop; }
    std::size_t length() const noexcept { return m_length; }

private:
    std::size_t m_length = 0;
};

// Where a walk over part of the plain text ended, and whether a character in
// that part had no entry.
struct RangeEnd final {
    std::size_t end = 0;
    bool hadError = false;
};

// Walks the plain text from `from` to at least `to` (a character is never cut
// in two), writing what each character gives; at the end of the text it also
// writes the closing separator. The parts of consecutive walks joined are the
// walk over the whole text.
template <class Sink>
RangeEnd encodeRange(TextView plain, std::size_t from, std::size_t to, const Pieces& pieces,
                     Sink& sink)
{
    static constexpr TextView kJoiner = u" ";
    bool hadError = false;
    const std::size_t n = plain.size();
    std::size_t i = from;
    while (i < to) {
        const char16_t unit = plain[i];
        if (const Piece* piece = pieces.of(unit)) {
            sink.put(*piece);
            ++i;
        } else {
            const std::size_t width = text::characterWidthAt(plain, i);
            sink.put(plain.substr(i, width));
            sink.put(pieces.marker());
            sink.put(kJoiner);
            hadError = true;
            i += width;
        }
        // Codes of one word are joined by a space, which a following space
        // makes unnecessary; a space's own piece (the separator) has none.
        const char16_t next = i < n ? plain[i] : u'\0';
        sink.unput((unit != u' ') & (next == u' '));
    }
    // The closing separator takes the place of the space after the last code.
    if (i == n && plain.back() != u' ') {
        sink.unput(true);
        sink.put(pieces.separator());
    }
    return {i, hadError};
}

// One walk over the whole plain text; returns whether a character had no entry.
template <class Sink>
bool encodeInto(TextView plain, const Pieces& pieces, Sink& sink)
{
    return encodeRange(plain, 0, plain.size(), pieces, sink).hadError;
}

// The result, sized exactly before it is built.
Outcome encodeWithin(TextView plain, const SymbolSet& symbols, std::size_t maxUnits)
{
    const UsedUnits used = usedUnits(plain, symbols);
    if (!renderingsFit(used, symbols, maxUnits))
        return TooLarge{};
    const Pieces pieces(symbols, used);
    LengthSink length;
    encodeInto(plain, pieces, length);
    if (length.length() > maxUnits)
        return TooLarge{};

    ConversionResult result;
    text::reserveLarge(result.text, length.length() + kShortPiece);
    result.text.resize(length.length() + kShortPiece);
    WriteSink writer(result.text.data());
    result.hadError = encodeInto(plain, pieces, writer);
    result.text.resize(length.length());
    return Done{std::move(result)};
}

// The encoder a part at a time. Each step counts its own part and then
// writes it. The whole result is counted at the start only when a bound on
// its length does not already show that it fits.
class EncoderWalk final : public ConversionSteps::Walk {
public:
    EncoderWalk(TextView plain, const SymbolSet& symbols, const UsedUnits& used,
                std::size_t maxUnits)
        : m_plain(plain), m_pieces(symbols, used)
    {
        // No unit gives more than the longest piece, or an unknown unit with
        // the marker and the joining space; the closing separator comes on top.
        const std::size_t perUnit = std::max(m_pieces.longest(), ErrorMarker.size() + 2);
        const std::size_t closing = m_pieces.separator().size;
        if (maxUnits >= closing && plain.size() <= (maxUnits - closing) / perUnit) {
            m_fits = true;
            return;
        }
        LengthSink length;
        m_hadError = encodeInto(plain, m_pieces, length);
        m_length = length.length();
        m_fits = length.length() <= maxUnits;
    }

    // Whether the whole result fits in the limit the walk was made for.
    bool fits() const noexcept { return m_fits; }

    void next(Text& out, std::size_t units) override
    {
        const std::size_t to = m_at + std::min(units, m_plain.size() - m_at);
        LengthSink length;
        encodeRange(m_plain, m_at, to, m_pieces, length);
        const std::size_t start = out.size();
        out.resize(start + length.length() + kShortPiece);
        WriteSink writer(out.data() + start);
        const RangeEnd end = encodeRange(m_plain, m_at, to, m_pieces, writer);
        out.resize(start + length.length());
        m_at = end.end;
        m_hadError = m_hadError || end.hadError;
    }
    bool finished() const noexcept override { return m_at == m_plain.size(); }
    bool hadError() const noexcept override { return m_hadError; }
    std::optional<std::size_t> resultLength() const noexcept override { return m_length; }

private:
    TextView m_plain;
    Pieces m_pieces;
    std::optional<std::size_t> m_length;
    bool m_fits = false;
    bool m_hadError = false;
    std::size_t m_at = 0;
};

} // namespace

Outcome encode(TextView plain, const SymbolSet& symbols)
{
    return encode(plain, symbols, kMaxResultUnits);
}

Outcome encode(TextView plain, const SymbolSet& symbols, std::size_t maxUnits)
{
    if (!symbols.usable())
        return SymbolsMissing{};
    if (plain.empty())
        return InputEmpty{};
    try {
        return encodeWithin(plain, symbols, maxUnits);
    } catch (const std::bad_alloc&) {
        return TooLarge{};
    }
}

namespace detail {

std::unique_ptr<ConversionSteps::Walk> encoderWalk(TextView plain, const SymbolSet& symbols,
                                                   std::size_t maxUnits)
{
    const UsedUnits used = usedUnits(plain, symbols);
    if (!renderingsFit(used, symbols, maxUnits))
        return nullptr;
    auto walk = std::make_unique<EncoderWalk>(plain, symbols, used, maxUnits);
    if (!walk->fits())
        return nullptr;
    return walk;
}

} // namespace detail

} // namespace tinkvell::codec
