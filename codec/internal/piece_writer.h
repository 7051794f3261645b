#pragma once

// The encoders' output writer: a result is built from a few precomputed
// pieces (renderings, separators, the error marker), copied into storage
// sized exactly beforehand.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tinkvell::codec::detail {

// Pieces up to this many units are copied with one fixed-size move, which
// is what keeps the common case fast: their storage is padded to this size,
// and the output has this many units of slack at its end.
inline constexpr std::size_t kShortPiece = 8;

// Writes pieces (anything with `data` and `size`, padded to kShortPiece units
// when shorter) and plain units into storage sized by a length pass plus
// kShortPiece units of slack.
class WriteSink final {
public:
    explicit WriteSink(char16_t* cursor) noexcept : m_cursor(cursor) {}

    template <class Piece>
    void put(const Piece& piece) noexcept
    {
        if (piece.size <= kShortPiece)
            std::memcpy(m_cursor, piece.data, kShortPiece * sizeof(char16_t));
        else
            std::memcpy(m_cursor, piece.data, piece.size * sizeof(char16_t));
        m_cursor += piece.size;
    }
    void put(std::u16string_view units) noexcept
    {
        std::memcpy(m_cursor, units.data(), units.size() * sizeof(char16_t));
        m_cursor += units.size();
    }
    // Takes back the last unit written when `drop` is set.
    void unput(bool drop) noexcept { m_cursor -= drop; }

private:
    char16_t* m_cursor;
};

} // namespace tinkvell::codec::detail
