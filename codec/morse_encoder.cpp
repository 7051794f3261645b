#include <algorithm>
#include <limits>
#include <new>

#include "codec/morse_codec.h"
#include "codec/piece_writer.h"
#include "codec/renderings.h"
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

    // The piece of an ASCII unit that has one, or nullptr.
    const Piece* of(char16_t unit) const noexcept
    {
        return unit < m_byUnit.size() && m_byUnit[unit].data != nullptr ? &m_byUnit[unit] : nullptr;
    }
    const Piece& separator() const noexcept { return m_byUnit[u' ']; }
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

// One walk over the plain text; returns whether a character had no entry.
template <class Sink>
bool encodeInto(TextView plain, const Pieces& pieces, Sink& sink)
{
    static constexpr TextView kJoiner = u" ";
    bool hadError = false;
    const std::size_t n = plain.size();
    for (std::size_t i = 0; i < n;) {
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
    if (plain.back() != u' ') {
        sink.unput(true);
        sink.put(pieces.separator());
    }
    return hadError;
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

} // namespace tinkvell::codec
