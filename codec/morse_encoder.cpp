#include <algorithm>
#include <cstring>

#include "codec/morse_codec.h"
#include "text/large_text.h"
#include "text/utf16.h"

namespace tinkvell::codec {

namespace {

// Pieces up to this many units are copied with one fixed-size move, which
// is what keeps the common case fast; their storage is padded to this size.
constexpr std::size_t kShortPiece = 8;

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
    explicit Pieces(const SymbolSet& symbols)
    {
        const auto& entries = MorseAlphabet::entries();
        for (const MorseEntry& entry : entries)
            set(entry.symbol, render(entry, symbols) + u' ');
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

// Counts the units the encoder will write.
class LengthSink final {
public:
    void put(const Piece& piece) noexcept { m_length += piece.size; }
    void put(TextView units) noexcept { m_length += units.size(); }
    void unput(bool drop) noexcept { m_length -= drop; }
    std::size_t length() const noexcept { return m_length; }

private:
    std::size_t m_length = 0;
};

// Writes into storage sized by LengthSink plus kShortPiece units of slack.
class WriteSink final {
public:
    explicit WriteSink(char16_t* cursor) noexcept : m_cursor(cursor) {}
    void put(const Piece& piece) noexcept
    {
        if (piece.size <= kShortPiece)
            std::memcpy(m_cursor, piece.data, kShortPiece * sizeof(char16_t));
        else
            std::memcpy(m_cursor, piece.data, piece.size * sizeof(char16_t));
        m_cursor += piece.size;
    }
    void put(TextView units) noexcept
    {
        std::memcpy(m_cursor, units.data(), units.size() * sizeof(char16_t));
        m_cursor += units.size();
    }
    void unput(bool drop) noexcept { m_cursor -= drop; }

private:
    char16_t* m_cursor;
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

} // namespace

Outcome encode(TextView plain, const SymbolSet& symbols)
{
    if (!symbols.usable())
        return SymbolsMissing{};
    if (plain.empty())
        return InputEmpty{};

    const Pieces pieces(symbols);
    LengthSink length;
    encodeInto(plain, pieces, length);

    ConversionResult result;
    text::reserveLarge(result.text, length.length() + kShortPiece);
    result.text.resize(length.length() + kShortPiece);
    WriteSink writer(result.text.data());
    result.hadError = encodeInto(plain, pieces, writer);
    result.text.resize(length.length());
    return Done{std::move(result)};
}

} // namespace tinkvell::codec
