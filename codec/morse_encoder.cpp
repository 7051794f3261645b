// The one encoder: plain text to Morse text with the pieces of a code book,
// in one call or a part at a time.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "codec/extended_alphabet.h"
#include "codec/internal/code_book.h"
#include "codec/internal/conversion_walk.h"
#include "codec/internal/piece_writer.h"
#include "codec/internal/renderings.h"
#include "codec/morse_codec.h"
#include "codec/telegraph_code.h"
#include "text/large_text.h"
#include "text/utf16.h"

namespace tinkvell::codec {

namespace {

using detail::CodeBook;
using detail::kShortPiece;
using detail::WriteSink;

// A run of units to write, with at least kShortPiece readable units once
// rendered; `used` is set by the counting pass when the pieces are rendered late.
struct Piece final {
    const char16_t* data = nullptr;
    std::size_t size = 0;
    mutable bool used = false;
};

// What the encoder writes, computed once per conversion from the symbol set
// and the code book: for each ASCII unit that can be sent its rendering and
// the space that joins it to the next code (the separator for the space),
// and the renderings of the signals. With long dot or dash strings the
// renderings are only measured until renderUsed() writes the ones the
// counting pass marked.
class Renderings final {
public:
    Renderings(const SymbolSet& symbols, const CodeBook& book)
        : m_symbols(symbols), m_book(book), m_late(detail::hasLongSymbol(symbols))
    {
        for (std::size_t unit = 0; unit < m_ascii.size(); ++unit) {
            const std::string_view pattern = book.patternOfAscii(static_cast<char16_t>(unit));
            if (!pattern.empty())
                setPiece(m_ascii[unit], pattern, true);
        }
        m_signals.reserve(book.signals().size());
        for (const detail::SignalCode& signal : book.signals()) {
            m_signals.emplace_back(signal.name, Piece{});
            setPiece(m_signals.back().second, signal.pattern, false);
        }
        m_ascii[u' '] = store(symbols.separator);
        m_marker = store(Text(ErrorMarker));
    }
    // The pieces point into their own storage, so they stay where they are made.
    Renderings(const Renderings&) = delete;
    Renderings& operator=(const Renderings&) = delete;
    ~Renderings() = default;

    const CodeBook& book() const noexcept { return m_book; }

    // Whether pieces are written only by renderUsed().
    bool late() const noexcept { return m_late; }

    // Writes the pieces that were used and not written yet.
    void renderUsed()
    {
        for (const Recipe& recipe : m_recipes) {
            if (recipe.piece->used && recipe.piece->data == nullptr)
                *recipe.piece = store(rendered(recipe.pattern, recipe.joined));
        }
    }

    // The piece of an ASCII unit that has one, or nullptr.
    const Piece* ofAscii(char16_t unit) const noexcept
    {
        return unit < m_ascii.size() && m_ascii[unit].size != 0 ? &m_ascii[unit] : nullptr;
    }
    const Piece& separator() const noexcept { return m_ascii[u' ']; }
    // The piece of a digit (0 to 9), with its joining space.
    const Piece& digit(std::int32_t d) const noexcept { return m_ascii[u'0' + d]; }
    const Piece& marker() const noexcept { return m_marker; }

    // The length of the longest piece of a unit; with late pieces, of those used.
    std::size_t longest() const noexcept
    {
        std::size_t longest = 0;
        for (const Piece& piece : m_ascii) {
            if (!m_late || piece.used || piece.data != nullptr)
                longest = std::max(longest, piece.size);
        }
        return longest;
    }

    // The name and rendering of the signal written at the front of the text, or nullptr.
    const std::pair<TextView, Piece>* signalAt(TextView text) const noexcept
    {
        static constexpr std::size_t kLongestSignalName = 5; // "<SOS>"
        const std::size_t close = text.substr(0, kLongestSignalName).find(u'>');
        if (close == TextView::npos)
            return nullptr;
        const TextView name = text.substr(0, close + 1);
        for (const auto& signal : m_signals) {
            if (signal.first == name)
                return &signal;
        }
        return nullptr;
    }

private:
    // A piece rendered late: its pattern and whether the joining space follows.
    struct Recipe final {
        Piece* piece;
        std::string_view pattern;
        bool joined;
    };

    void setPiece(Piece& piece, std::string_view pattern, bool joined)
    {
        if (m_late) {
            piece = Piece{nullptr, detail::renderedLength(pattern, m_symbols) + (joined ? 1 : 0)};
            m_recipes.push_back({&piece, pattern, joined});
            return;
        }
        piece = store(rendered(pattern, joined));
    }

    // The pattern's rendering, and the joining space when `joined` is set,
    // in storage that store() keeps as it is: a long piece is written once.
    Text rendered(std::string_view pattern, bool joined) const
    {
        Text text;
        text.reserve(std::max(detail::renderedLength(pattern, m_symbols) + 1, kShortPiece));
        detail::appendRendering(text, pattern, m_symbols);
        if (joined)
            text.push_back(u' ');
        return text;
    }

    // Keeps the text as a piece, padded to kShortPiece units.
    Piece store(Text text)
    {
        const std::size_t size = text.size();
        if (size < kShortPiece)
            text.resize(kShortPiece, u'\0');
        m_storage.push_back(std::move(text));
        return Piece{m_storage.back().data(), size};
    }

    const SymbolSet& m_symbols;
    const CodeBook& m_book;
    bool m_late;
    // Stable addresses for the pieces: a list never moves its elements.
    std::list<Text> m_storage;
    std::array<Piece, 128> m_ascii{};
    std::vector<std::pair<TextView, Piece>> m_signals;
    Piece m_marker;
    std::vector<Recipe> m_recipes;
};

// Counts the units the encoder will write, starting from `start` units
// written before, and with `Marks` marks the pieces it uses. The count stops
// growing far beyond any result that can be built, so that it never wraps.
template <bool Marks>
class CountSink final {
public:
    static constexpr std::size_t kSaturated = std::numeric_limits<std::size_t>::max() / 4;

    explicit CountSink(std::size_t start = 0) noexcept : m_length(start) {}
    void put(const Piece& piece) noexcept
    {
        m_length = std::min(m_length + piece.size, kSaturated);
        if constexpr (Marks)
            piece.used = true;
    }
    void put(TextView units) noexcept { m_length = std::min(m_length + units.size(), kSaturated); }
    void unput(bool drop) noexcept { m_length -= drop; }
    std::size_t length() const noexcept { return m_length; }

private:
    std::size_t m_length = 0;
};
using LengthSink = CountSink<false>;
using UsageSink = CountSink<true>;

// Writes the code of the character (or signal) at i that has no ASCII piece,
// or the character with the error marker, and the joining space; returns its
// width in units and sets hadError when it cannot be sent. A Chinese
// character is a word of its own: its four digits are ended by the word
// separator, which also takes the place of one space after it, and
// `groupEnd` is set to where the units it covers end.
template <class Sink>
std::size_t encodeOther(TextView plain, std::size_t i, const Renderings& renderings, Sink& sink,
                        bool& hadError, std::size_t& groupEnd)
{
    static constexpr TextView kJoiner = u" ";
    const CodeBook& book = renderings.book();
    const char16_t unit = plain[i];
    const std::size_t width = text::characterWidthAt(plain, i);
    if (book.extended()) {
        if (unit == u'<') {
            if (const auto* signal = renderings.signalAt(plain.substr(i))) {
                sink.put(signal->second);
                sink.put(kJoiner);
                return signal->first.size();
            }
        }
        if (detail::mayBeFullWidthMark(unit)) {
            if (const char16_t mark = plainMarkOf(unit)) {
                sink.put(*renderings.ofAscii(mark));
                return width;
            }
        }
        if (const char16_t ascii = detail::asciiOfFullWidth(unit)) {
            sink.put(*renderings.ofAscii(ascii));
            return width;
        }
    }
    if (book.telegraph() && unit >= 0x80) {
        const std::int32_t code = telegraphCodeOf(text::codePointAt(plain, i, width));
        if (code != kNoTelegraphCode) {
            const Piece& separator = renderings.separator();
            // A code of the word before gives its joining space to the separator.
            if (i != 0 && groupEnd != i && plain[i - 1] != u' ') {
                sink.unput(true);
                sink.put(separator);
            }
            for (std::int32_t scale = 1000; scale > 0; scale /= 10)
                sink.put(renderings.digit(code / scale % 10));
            sink.unput(true);
            sink.put(separator);
            const std::size_t covered =
                width + (i + width < plain.size() && plain[i + width] == u' ');
            groupEnd = i + covered;
            return covered;
        }
    }
    sink.put(plain.substr(i, width));
    sink.put(renderings.marker());
    sink.put(kJoiner);
    hadError = true;
    return width;
}

// Where a walk over part of the plain text ended, and whether a character in
// that part could not be sent.
struct RangeEnd final {
    std::size_t end = 0;
    bool hadError = false;
};

// Walks the plain text from `from` to at least `to` (a character, a signal or
// a Chinese character with the space it takes is never cut), writing what
// each gives; at the end of the text it also writes the closing separator.
// `groupEnd` is where the last Chinese character ended, kept between the
// walks over consecutive parts, whose parts joined are the walk over the
// whole text. A part may begin by taking back the last unit of the one before.
template <class Sink>
RangeEnd encodeRange(TextView plain, std::size_t from, std::size_t to, const Renderings& renderings,
                     Sink& sink, std::size_t& groupEnd)
{
    bool hadError = false;
    const std::size_t n = plain.size();
    std::size_t i = from;
    while (i < to) {
        const char16_t unit = plain[i];
        if (const Piece* piece = renderings.ofAscii(unit)) {
            sink.put(*piece);
            ++i;
        } else {
            i += encodeOther(plain, i, renderings, sink, hadError, groupEnd);
            if (groupEnd == i)
                continue; // a Chinese character ends with its own separator
        }
        // Codes of one word are joined by a space, which a following space
        // makes unnecessary; a space's own piece (the separator) has none.
        const char16_t next = i < n ? plain[i] : u'\0';
        sink.unput((unit != u' ') & (next == u' '));
    }
    // The space after the last code gives way to the closing separator.
    if (i == n && plain.back() != u' ' && groupEnd != n) {
        sink.unput(true);
        sink.put(renderings.separator());
    }
    return {i, hadError};
}

// One walk over the plain text; returns whether a character could not be sent.
template <class Sink>
bool encodeInto(TextView plain, const Renderings& renderings, Sink& sink)
{
    std::size_t groupEnd = TextView::npos;
    return encodeRange(plain, 0, plain.size(), renderings, sink, groupEnd).hadError;
}

// The result, sized exactly before it is built and before long pieces are rendered.
Outcome encodeWithin(TextView plain, const SymbolSet& symbols, const CodeBook& book,
                     std::size_t maxUnits)
{
    Renderings renderings(symbols, book);
    std::size_t length = 0;
    if (renderings.late()) {
        UsageSink usage;
        encodeInto(plain, renderings, usage);
        length = usage.length();
    } else {
        LengthSink sizes;
        encodeInto(plain, renderings, sizes);
        length = sizes.length();
    }
    if (length > maxUnits)
        return TooLarge{};
    // Every used piece is written at least once, so they fit with the result.
    renderings.renderUsed();

    ConversionResult result;
    text::reserveLarge(result.text, length + kShortPiece);
    result.text.resize(length + kShortPiece);
    WriteSink writer(result.text.data());
    result.hadError = encodeInto(plain, renderings, writer);
    result.text.resize(length);
    return Done{std::move(result)};
}

// The encoder a part at a time. Each step counts its own part and then
// writes it. With the telegraph code a step may take back the last unit of
// the step before (the space that joins a code to a Chinese character's
// word turns into the separator), so the last unit of each step is held
// back until the next one. The whole result is counted at the start only
// when a bound on its length does not already show that it fits, or when
// long pieces are rendered for the units that use them.
class EncoderWalk final : public ConversionSteps::Walk {
public:
    EncoderWalk(TextView plain, const SymbolSet& symbols, const CodeBook& book,
                std::size_t maxUnits)
        : m_plain(plain), m_symbols(symbols), m_renderings(m_symbols, book)
    {
        std::optional<std::size_t> counted;
        bool hadError = false;
        if (m_renderings.late()) {
            UsageSink usage;
            hadError = encodeInto(plain, m_renderings, usage);
            counted = usage.length();
        }
        // No unit gives more than the longest piece of a code, an unknown
        // character with the marker and the joining space, or a Chinese
        // character's four digits and separator; the closing separator
        // comes on top.
        std::size_t perUnit = std::max(m_renderings.longest(), ErrorMarker.size() + 2);
        if (book.telegraph())
            perUnit *= detail::kTelegraphDigits + 1;
        const std::size_t closing = m_renderings.separator().size;
        if (maxUnits >= closing && plain.size() <= (maxUnits - closing) / perUnit) {
            m_fits = true;
        } else {
            if (!counted) {
                LengthSink length;
                hadError = encodeInto(plain, m_renderings, length);
                counted = length.length();
            }
            m_hadError = hadError;
            m_length = counted;
            m_fits = *counted <= maxUnits;
        }
        if (m_fits)
            m_renderings.renderUsed();
    }

    // Whether the whole result fits in the limit the walk was made for.
    bool fits() const noexcept { return m_fits; }

    void next(Text& out, std::size_t units) override
    {
        const std::size_t to = m_at + std::min(units, m_plain.size() - m_at);
        std::size_t groupEnd = m_groupEnd;
        LengthSink length(m_held.size());
        encodeRange(m_plain, m_at, to, m_renderings, length, groupEnd);
        const std::size_t start = out.size();
        out.resize(start + length.length() + kShortPiece);
        std::copy(m_held.begin(), m_held.end(), out.begin() + static_cast<std::ptrdiff_t>(start));
        WriteSink writer(out.data() + start + m_held.size());
        const RangeEnd end = encodeRange(m_plain, m_at, to, m_renderings, writer, m_groupEnd);
        std::size_t written = start + length.length();
        m_at = end.end;
        m_hadError = m_hadError || end.hadError;
        m_held.clear();
        if (m_renderings.book().telegraph() && m_at != m_plain.size() && written > start) {
            m_held.push_back(out[written - 1]);
            --written;
        }
        out.resize(written);
    }
    bool finished() const noexcept override { return m_at == m_plain.size() && m_held.empty(); }
    bool hadError() const noexcept override { return m_hadError; }
    std::optional<std::size_t> resultLength() const noexcept override { return m_length; }

private:
    TextView m_plain;
    SymbolSet m_symbols;
    Renderings m_renderings;
    std::optional<std::size_t> m_length;
    bool m_fits = false;
    bool m_hadError = false;
    std::size_t m_at = 0;
    std::size_t m_groupEnd = TextView::npos;
    Text m_held; // the last unit written and not yet given out
};

} // namespace

namespace detail {

Outcome encodeWith(TextView plain, const SymbolSet& symbols, const CodeBook& book,
                   std::size_t maxUnits)
{
    if (!symbols.usable())
        return SymbolsMissing{};
    if (plain.empty())
        return InputEmpty{};
    try {
        return encodeWithin(plain, symbols, book, maxUnits);
    } catch (const std::bad_alloc&) {
        return TooLarge{};
    }
}

std::unique_ptr<ConversionSteps::Walk> encoderWalk(TextView plain, const SymbolSet& symbols,
                                                   const CodeBook& book, std::size_t maxUnits)
{
    auto walk = std::make_unique<EncoderWalk>(plain, symbols, book, maxUnits);
    if (!walk->fits())
        return nullptr;
    return walk;
}

} // namespace detail

Outcome encode(TextView plain, const SymbolSet& symbols)
{
    return encode(plain, symbols, kMaxResultUnits);
}

Outcome encode(TextView plain, const SymbolSet& symbols, std::size_t maxUnits)
{
    return detail::encodeWith(plain, symbols, CodeBook::of({}), maxUnits);
}

} // namespace tinkvell::codec
