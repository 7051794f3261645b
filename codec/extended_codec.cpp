#include "codec/extended_codec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "codec/extended_alphabet.h"
#include "codec/internal/conversion_walk.h"
#include "codec/internal/delimiter_finder.h"
#include "codec/internal/piece_writer.h"
#include "codec/telegraph_code.h"
#include "text/large_text.h"
#include "text/utf16.h"

namespace tinkvell::codec {

namespace {

constexpr std::size_t kCodeDigits = 4;
constexpr std::size_t kLongestSignalName = 5; // "<SOS>"

using detail::kShortPiece;
using detail::WriteSink;

// Dot and dash strings longer than this are rendered only for the pieces a
// text uses, after the result's length is known to fit: rendering every
// entry of such strings could take far more memory than the result.
constexpr std::size_t kLongSymbol = 64;

// A run of units to write, with at least kShortPiece readable units once
// rendered; `used` is set by the length pass when the pieces are rendered late.
struct Piece final {
    const char16_t* data = nullptr;
    std::size_t size = 0;
    mutable bool used = false;
};

// What the encoder writes, computed once per conversion from the symbol set
// and the options: for each ASCII unit that can be sent its rendering and
// the space that joins it to the next code (the separator for the space),
// the bare renderings of the digits, and the renderings of the signals.
// With long dot or dash strings the renderings are only measured until
// renderUsed() writes the ones the length pass marked.
class Renderings final {
public:
    Renderings(const SymbolSet& symbols, const CodecOptions& options)
        : m_symbols(symbols), m_options(options),
          m_late(std::max(symbols.dot.size(), symbols.dash.size()) > kLongSymbol)
    {
        for (const MorseEntry& entry : MorseAlphabet::entries())
            setAscii(entry.symbol, entry.pattern);
        if (options.extendedCharacters) {
            for (char16_t upper = u'A'; upper <= u'Z'; ++upper)
                setAscii(upper, patternOf(upper - u'A' + u'a')->pattern);
            m_signals.reserve(extendedEntries().size());
            for (const ExtendedEntry& entry : extendedEntries()) {
                if (entry.isSignal) {
                    m_signals.emplace_back(entry.text, Piece{});
                    setPiece(m_signals.back().second, entry.pattern, false);
                } else {
                    setAscii(entry.text.front(), entry.pattern);
                }
            }
        }
        m_ascii[u' '] = store(symbols.separator);
        m_marker = store(Text(ErrorMarker));
    }

    const CodecOptions& options() const noexcept { return m_options; }

    // Whether pieces are written only by renderUsed().
    bool late() const noexcept { return m_late; }

    // Writes the pieces that were used and not written yet.
    void renderUsed()
    {
        for (const Recipe& recipe : m_recipes) {
            if (recipe.piece->used && recipe.piece->data == nullptr) {
                Text text = render(recipe.pattern, m_symbols);
                if (recipe.joined)
                    text.push_back(u' ');
                *recipe.piece = store(std::move(text));
            }
        }
    }

    // The piece of an ASCII unit that has one, or nullptr.
    const Piece* ofAscii(char16_t unit) const noexcept
    {
        return unit < m_ascii.size() && m_ascii[unit].size != 0 ? &m_ascii[unit] : nullptr;
    }
    // The piece of a digit (0 to 9), with its joining space.
    const Piece& digit(std::int32_t d) const noexcept { return m_ascii[u'0' + d]; }
    const Piece& marker() const noexcept { return m_marker; }

    // The name and rendering of the signal written at the front of the text, or nullptr.
    const std::pair<TextView, Piece>* signalAt(TextView text) const noexcept
    {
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

    void setAscii(char16_t unit, std::string_view pattern)
    {
        setPiece(m_ascii[unit], pattern, true);
    }

    void setPiece(Piece& piece, std::string_view pattern, bool joined)
    {
        if (m_late) {
            std::size_t size = joined ? 1 : 0;
            for (char element : pattern)
                size += element == '.' ? m_symbols.dot.size() : m_symbols.dash.size();
            piece = Piece{nullptr, size};
            m_recipes.push_back({&piece, pattern, joined});
            return;
        }
        Text text = render(pattern, m_symbols);
        if (joined)
            text.push_back(u' ');
        piece = store(std::move(text));
    }

    Piece store(Text text)
    {
        const std::size_t size = text.size();
        if (size < kShortPiece)
            text.resize(kShortPiece, u'\0');
        m_storage.push_back(std::move(text));
        return Piece{m_storage.back().data(), size};
    }

    const SymbolSet& m_symbols;
    CodecOptions m_options;
    bool m_late;
    // Stable addresses for the pieces: a list never moves its elements.
    std::list<Text> m_storage;
    std::array<Piece, 128> m_ascii{};
    std::vector<std::pair<TextView, Piece>> m_signals;
    Piece m_marker;
    std::vector<Recipe> m_recipes;
};

// Counts the units the encoder will write, starting from `start` units
// written before. The count stops growing far beyond any result that can be
// built, so that it never wraps around.
class LengthSink final {
public:
    static constexpr std::size_t kSaturated = SIZE_MAX / 4;

    explicit LengthSink(std::size_t start = 0) noexcept : m_length(start) {}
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

// Counts the units the encoder will write and marks the pieces it uses.
class UsageSink final {
public:
    void put(const Piece& piece) noexcept
    {
        m_length = std::min(m_length + piece.size, LengthSink::kSaturated);
        piece.used = true;
    }
    void put(TextView units) noexcept
    {
        m_length = std::min(m_length + units.size(), LengthSink::kSaturated);
    }
    void unput(bool drop) noexcept { m_length -= drop; }
    std::size_t length() const noexcept { return m_length; }

private:
    std::size_t m_length = 0;
};

// Whether the unit may be a full-width mark; a quick test before the search.
constexpr bool mayBeFullWidthMark(char16_t unit) noexcept
{
    return (unit >= 0x2018 && unit <= 0x201D) || (unit >= 0x3001 && unit <= 0x3002) ||
           (unit >= 0xFF01 && unit <= 0xFF20);
}

// The ASCII letter or digit a full-width one stands for ("Ａ" gives 'A'), or 0.
constexpr char16_t asciiOfFullWidth(char16_t unit) noexcept
{
    constexpr char16_t kOffset = 0xFF01 - u'!';
    if ((unit >= u'０' && unit <= u'９') || (unit >= u'Ａ' && unit <= u'Ｚ') ||
        (unit >= u'ａ' && unit <= u'ｚ'))
        return static_cast<char16_t>(unit - kOffset);
    return 0;
}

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
    const CodecOptions& options = renderings.options();
    const char16_t unit = plain[i];
    const std::size_t width = text::characterWidthAt(plain, i);
    if (unit == u'<' && options.extendedCharacters) {
        if (const auto* signal = renderings.signalAt(plain.substr(i))) {
            sink.put(signal->second);
            sink.put(kJoiner);
            return signal->first.size();
        }
    }
    if (options.extendedCharacters && mayBeFullWidthMark(unit)) {
        if (const char16_t mark = plainMarkOf(unit)) {
            sink.put(*renderings.ofAscii(mark));
            return width;
        }
    }
    if (options.extendedCharacters) {
        if (const char16_t ascii = asciiOfFullWidth(unit)) {
            sink.put(*renderings.ofAscii(ascii));
            return width;
        }
    }
    if (options.telegraphCode && unit >= 0x80) {
        const std::int32_t code = telegraphCodeOf(text::codePointAt(plain, i, width));
        if (code != kNoTelegraphCode) {
            const Piece& separator = *renderings.ofAscii(u' ');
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
        sink.put(*renderings.ofAscii(u' '));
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

// Units of the pattern's rendering.
std::size_t renderedLength(std::string_view pattern, const SymbolSet& symbols) noexcept
{
    std::size_t length = 0;
    for (char element : pattern)
        length += element == '.' ? symbols.dot.size() : symbols.dash.size();
    return length;
}

// Whether the pattern's rendering starts the code at `at`, compared piece by piece.
bool rendersAt(std::string_view pattern, const SymbolSet& symbols, TextView code,
               std::size_t at) noexcept
{
    for (char element : pattern) {
        const TextView piece = element == '.' ? TextView(symbols.dot) : TextView(symbols.dash);
        if (code.size() - at < piece.size() || code.compare(at, piece.size(), piece) != 0)
            return false;
        at += piece.size();
    }
    return true;
}

// Reads codes written with any symbol set: the 36 letters and digits first,
// then the marks and signals. Short dot and
// dash strings are looked up by their renderings; long ones are compared
// piece by piece, so that no rendering of them is ever written out.
class CodeReader final {
public:
    CodeReader(const SymbolSet& symbols, const CodecOptions& options)
        : m_symbols(symbols),
          m_late(std::max(symbols.dot.size(), symbols.dash.size()) > kLongSymbol)
    {
        for (const MorseEntry& entry : MorseAlphabet::entries())
            add(entry.pattern, TextView(&entry.symbol, 1));
        if (options.extendedCharacters) {
            for (const ExtendedEntry& entry : extendedEntries())
                add(entry.pattern, entry.text);
        }
    }

    // Appends what a non-empty code stands for; false when it stands for nothing.
    bool read(TextView code, Text& out) const
    {
        if (const TextView* found = find(code)) {
            out += *found;
            return true;
        }
        return false;
    }

private:
    struct Reading final {
        std::string_view pattern;
        std::size_t length;
        TextView text;
    };

    void add(std::string_view pattern, TextView text)
    {
        if (m_late)
            m_readings.push_back({pattern, renderedLength(pattern, m_symbols), text});
        else
            m_byRendering.emplace(render(pattern, m_symbols), text);
    }

    // The first reading in reading order of exactly this code, or nullptr.
    const TextView* find(TextView code) const
    {
        if (!m_late) {
            m_key.assign(code);
            const auto found = m_byRendering.find(m_key);
            return found != m_byRendering.end() ? &found->second : nullptr;
        }
        for (const Reading& reading : m_readings) {
            if (reading.length == code.size() && rendersAt(reading.pattern, m_symbols, code, 0))
                return &reading.text;
        }
        return nullptr;
    }

    const SymbolSet& m_symbols;
    bool m_late;
    // Short strings: the first entry's text for each rendering (emplace keeps the first).
    std::unordered_map<Text, TextView> m_byRendering;
    // Long strings: the entries in reading order with their rendered lengths.
    std::vector<Reading> m_readings;
    mutable Text m_key;
};

// Appends what one code stands for and the space after a word (a code that
// ends at a separator, or an empty code); returns whether it was unknown.
bool appendCode(Text& out, TextView code, bool atSeparator, const CodeReader& reader)
{
    bool unknown = false;
    if (!code.empty() && !reader.read(code, out)) {
        out.append(code).append(ErrorMarker);
        unknown = true;
    }
    if (atSeparator || code.empty())
        out.push_back(u' ');
    return unknown;
}

// Any symbol set: cuts the closed text at spaces and separators; nullopt
// once the result grows beyond `maxUnits`.
std::optional<ConversionResult> decodeGeneral(TextView morse, const SymbolSet& symbols,
                                              const CodeReader& reader, std::size_t maxUnits)
{
    const TextView separator = symbols.separator;
    Text text(morse);
    if (!text.ends_with(separator)) {
        if (text.back() == u' ')
            text.pop_back();
        text += separator;
    }
    const TextView all(text);
    ConversionResult result;
    result.text.reserve(std::min(all.size() / 4, maxUnits) + 16);
    detail::DelimiterFinder delimiters(all, separator);
    for (std::size_t at = 0; at < all.size();) {
        const detail::DelimiterFinder::Delimiter delimiter = delimiters.next(at);
        const std::size_t end =
            delimiter.position == TextView::npos ? all.size() : delimiter.position;
        const bool atSeparator = delimiter.position == TextView::npos || delimiter.isSeparator;
        result.hadError |= appendCode(result.text, all.substr(at, end - at), atSeparator, reader);
        if (result.text.size() > maxUnits)
            return std::nullopt;
        at = std::min(all.size(), end + delimiter.length);
    }
    return result;
}

// A one-unit dot, dash and separator, the common case: the code of each unit
// run is its number in binary (a dash is a one) behind a leading one, and
// the codes of up to kLongest elements index a table of one-unit readings.
class BinaryCodes final {
public:
    static constexpr std::uint8_t kDot = 0;
    static constexpr std::uint8_t kDash = 1;
    static constexpr std::uint8_t kOther = 2;
    static constexpr std::uint8_t kDelimiter = 3;
    static constexpr std::size_t kLongest = 9;
    static constexpr std::size_t kTooLong = std::size_t{1} << (kLongest + 1);
    static constexpr char16_t kNone = 0;

    static bool fits(const SymbolSet& symbols) noexcept
    {
        if (symbols.dot.size() != 1 || symbols.dash.size() != 1 || symbols.separator.size() != 1)
            return false;
        const char16_t dot = symbols.dot.front();
        const char16_t dash = symbols.dash.front();
        const char16_t separator = symbols.separator.front();
        return dot != dash && dot != u' ' && dash != u' ' && dot != separator && dash != separator;
    }

    BinaryCodes(const SymbolSet& symbols, const CodecOptions& options) : m_class(0x10000, kOther)
    {
        m_class[symbols.dot.front()] = kDot;
        m_class[symbols.dash.front()] = kDash;
        m_class[u' '] = kDelimiter;
        m_class[symbols.separator.front()] = kDelimiter;
        m_symbol.fill(kNone);
        for (const MorseEntry& entry : MorseAlphabet::entries())
            claim(entry.pattern, entry.symbol);
        if (options.extendedCharacters) {
            // Signals are longer than one unit and are left to the code reader.
            for (const ExtendedEntry& entry : extendedEntries())
                claim(entry.pattern, entry.isSignal ? kNone : entry.text.front());
        }
        m_symbol[1] = u' '; // the empty code stands for the space it ends with
    }

    const std::uint8_t* classes() const noexcept { return m_class.data(); }
    const char16_t* symbols() const noexcept { return m_symbol.data(); }

private:
    static std::size_t keyOf(std::string_view pattern) noexcept
    {
        std::size_t key = 1;
        for (char element : pattern)
            key = key << 1 | (element == '-');
        return key;
    }

    void claim(std::string_view pattern, char16_t symbol)
    {
        // The first entry in reading order keeps a shared code, even one that
        // is left to the code reader.
        const std::size_t key = keyOf(pattern);
        if (!m_claimed[key]) {
            m_claimed[key] = true;
            m_symbol[key] = symbol;
        }
    }

    std::vector<std::uint8_t> m_class;
    std::array<char16_t, kTooLong + 1> m_symbol{};
    std::array<bool, kTooLong + 1> m_claimed{};
};

struct ScanState final {
    std::size_t at = 0;
    std::size_t written = 0;
    std::size_t codeStart = 0;
    std::size_t key = 1;
    std::size_t length = 0;
};

// Reads units up to `end` while every code has a one-unit reading, writing
// at most two units per unit read; stops on the delimiter after any other
// code. The text decides no branch but that one.
[[gnu::noinline]] ScanState scanOneUnitCodes(const char16_t* body, std::size_t end,
                                             char16_t separator, const BinaryCodes& codes,
                                             char16_t* output, ScanState state) noexcept
{
    const std::uint8_t* classes = codes.classes();
    const char16_t* symbols = codes.symbols();
    std::size_t at = state.at;
    std::size_t written = state.written;
    std::size_t codeStart = state.codeStart;
    std::size_t key = state.key;
    std::size_t length = state.length;
    for (; at < end; ++at) {
        const char16_t unit = body[at];
        const std::size_t unitClass = classes[unit];
        const char16_t symbol =
            symbols[length <= BinaryCodes::kLongest ? key : BinaryCodes::kTooLong];
        const std::size_t delimiter =
            0 - static_cast<std::size_t>(unitClass == BinaryCodes::kDelimiter);
        if ((delimiter & static_cast<std::size_t>(symbol == BinaryCodes::kNone)) != 0) [[unlikely]]
            break;
        output[written] = symbol;
        output[written + 1] = u' ';
        const std::size_t step = 1 + ((unit == separator) & (length != 0));
        written += step & delimiter;
        // Another unit inside a code puts it beyond every table entry.
        const std::size_t grown =
            length + 1 + static_cast<std::size_t>(unitClass == BinaryCodes::kOther) * 64;
        key = ((key << 1 | (unitClass & 1)) & ~delimiter) | (delimiter & 1);
        length = grown & ~delimiter;
        codeStart = (codeStart & ~delimiter) | ((at + 1) & delimiter);
    }
    return {at, written, codeStart, key, length};
}

// nullopt once the result grows beyond `maxUnits`.
std::optional<ConversionResult> decodeOneUnitCodes(TextView morse, const SymbolSet& symbols,
                                                   const CodecOptions& options,
                                                   const CodeReader& reader, std::size_t maxUnits)
{
    const char16_t separator = symbols.separator.front();
    const BinaryCodes codes(symbols, options);
    // The closing separator: the text is read as body + separator.
    const TextView body = morse.back() == separator || morse.back() == u' '
                              ? morse.substr(0, morse.size() - 1)
                              : morse;
    const std::size_t n = body.size();

    ConversionResult result;
    Text& out = result.text;
    constexpr std::size_t kBlock = 4096;
    constexpr std::size_t kRoom = 2 * kBlock + 2;
    text::reserveLarge(out, std::min(n / 2, maxUnits) + kRoom);
    Text reading;
    ScanState state;
    // A code the table does not hold, ended by the delimiter at state.at.
    auto otherCode = [&](bool atSeparator) {
        const TextView code = body.substr(state.codeStart, state.at - state.codeStart);
        reading.clear();
        if (!reader.read(code, reading)) {
            reading.assign(code).append(ErrorMarker);
            result.hadError = true;
        }
        if (atSeparator)
            reading.push_back(u' ');
        out.resize(std::max(out.size(), state.written + reading.size() + kRoom));
        std::copy(reading.begin(), reading.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(state.written));
        state.written += reading.size();
        state.key = 1;
        state.length = 0;
        state.codeStart = state.at + 1;
    };

    while (state.at < n) {
        if (state.written > maxUnits)
            return std::nullopt;
        if (out.size() < state.written + kRoom)
            out.resize(state.written + kRoom);
        const std::size_t end = std::min(n, state.at + kBlock);
        state = scanOneUnitCodes(body.data(), end, separator, codes, out.data(), state);
        if (state.at < end) {
            otherCode(body[state.at] == separator);
            ++state.at;
        }
    }
    // The closing separator ends the last code.
    out.resize(std::max(out.size(), state.written + 2));
    const char16_t symbol =
        codes.symbols()[state.length <= BinaryCodes::kLongest ? state.key : BinaryCodes::kTooLong];
    if (state.length == 0) {
        out[state.written++] = u' ';
    } else if (symbol != BinaryCodes::kNone) {
        out[state.written++] = symbol;
        out[state.written++] = u' ';
    } else {
        state.at = n;
        otherCode(true);
    }
    if (state.written > maxUnits)
        return std::nullopt;
    out.resize(state.written);
    return result;
}

// The result, sized exactly before it is built and before long pieces are rendered.
Outcome encodeWithin(TextView plain, const SymbolSet& symbols, const CodecOptions& options,
                     std::size_t maxUnits)
{
    Renderings renderings(symbols, options);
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

// The encoder with the options a part at a time. Each step counts its own
// part and then writes it. A step may take back the last unit of the step
// before (the space that joins a code to a Chinese character's word turns
// into the separator), so the last unit of each step is held back until the
// next one. The whole result is counted at the start only when a bound on its
// length does not already show that it fits.
class ExtendedEncoderWalk final : public ConversionSteps::Walk {
public:
    ExtendedEncoderWalk(TextView plain, const SymbolSet& symbols, const CodecOptions& options,
                        std::size_t maxUnits)
        : m_plain(plain), m_symbols(symbols), m_renderings(m_symbols, options)
    {
        // No unit gives more than the longest piece of a code, an unknown
        // character with the marker and the joining space, or a Chinese
        // character's four digits and separator.
        std::size_t perUnit = ErrorMarker.size() + 2;
        for (char16_t unit = 0; unit < 0x80; ++unit) {
            if (const Piece* piece = m_renderings.ofAscii(unit))
                perUnit = std::max(perUnit, piece->size);
        }
        if (options.telegraphCode)
            perUnit *= kCodeDigits + 1;
        const std::size_t closing = m_renderings.ofAscii(u' ')->size;
        if (maxUnits >= closing && plain.size() <= (maxUnits - closing) / perUnit) {
            m_fits = true;
            return;
        }
        LengthSink length;
        m_hadError = encodeInto(plain, m_renderings, length);
        m_length = length.length();
        m_fits = length.length() <= maxUnits;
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
        if (m_at != m_plain.size() && written > start) {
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

// The code of a word of exactly four ASCII digits, or kNoTelegraphCode.
std::int32_t groupCode(TextView word) noexcept
{
    if (word.size() != kCodeDigits)
        return kNoTelegraphCode;
    std::int32_t code = 0;
    for (char16_t unit : word) {
        const auto digit = static_cast<std::uint32_t>(unit) - u'0';
        if (digit > 9)
            return kNoTelegraphCode;
        code = code * 10 + static_cast<std::int32_t>(digit);
    }
    return code;
}

// Reads every word of exactly four digits in a decoded text, whose every
// word ends in a space, as the Chinese character with that code. The
// characters of consecutive words are joined; a code that no character has
// keeps its digits, followed by the error marker. Returns whether one had none.
bool readTelegraphWords(Text& text)
{
    char16_t* const data = text.data();
    const std::size_t n = text.size();
    bool afterCharacter = false;
    std::size_t written = 0;
    std::size_t at = 0;
    // In place while nothing written is longer than the word it replaces.
    // The words between two characters move in one piece: units from
    // `unmoved` up to `at` are still to go to `written`.
    std::size_t unmoved = 0;
    auto moveWords = [&] {
        if (written != unmoved)
            std::memmove(data + written, data + unmoved, (at - unmoved) * sizeof(char16_t));
        written += at - unmoved;
        unmoved = at;
    };
    while (at < n) {
        std::size_t end = at;
        while (end < n - 1 && data[end] != u' ')
            ++end;
        if (end - at == kCodeDigits) [[unlikely]] {
            const std::int32_t code = groupCode(TextView(data + at, kCodeDigits));
            if (code != kNoTelegraphCode) {
                const char32_t character = characterOfTelegraphCode(code);
                if (character == 0)
                    break;
                moveWords();
                written -= afterCharacter ? 1 : 0;
                if (character < 0x10000) {
                    data[written++] = static_cast<char16_t>(character);
                } else {
                    Text pair;
                    text::appendCodePoint(pair, character);
                    data[written++] = pair[0];
                    data[written++] = pair[1];
                }
                data[written++] = u' ';
                afterCharacter = true;
                at = end + 1;
                unmoved = at;
                continue;
            }
        }
        afterCharacter = false;
        at = end + 1;
    }
    at = std::min(at, n);
    moveWords();
    if (at >= text.size()) {
        text.resize(written);
        return false;
    }
    // From the first code without a character on, into new storage.
    const Text rest = text.substr(at);
    text.resize(written);
    bool unknown = false;
    for (std::size_t from = 0; from < rest.size();) {
        std::size_t end = rest.find(u' ', from);
        if (end == Text::npos)
            end = rest.size() - 1;
        const TextView word(rest.data() + from, end - from);
        const std::int32_t code = groupCode(word);
        const char32_t character =
            code == kNoTelegraphCode ? char32_t{0} : characterOfTelegraphCode(code);
        if (character != 0) {
            if (afterCharacter)
                text.pop_back();
            text::appendCodePoint(text, character);
        } else {
            text.append(word);
            if (code != kNoTelegraphCode) {
                text.append(ErrorMarker);
                unknown = true;
            }
        }
        text.push_back(rest[end]);
        afterCharacter = character != 0;
        from = end + 1;
    }
    return unknown;
}

// Whether a word reads as a Chinese character.
bool isCharacterWord(TextView word) noexcept
{
    const std::int32_t code = groupCode(word);
    return code != kNoTelegraphCode && characterOfTelegraphCode(code) != 0;
}

// Decoding with the telegraph code a part at a time: the plain decoder's
// steps, whose words of four digits become characters once they are whole.
// The space after a character at the end of a step waits for the next step:
// it goes if that begins with another character.
class TelegraphDecoderWalk final : public ConversionSteps::Walk {
public:
    explicit TelegraphDecoderWalk(std::unique_ptr<ConversionSteps::Walk> plain)
        : m_plain(std::move(plain))
    {
    }

    void next(Text& out, std::size_t units) override
    {
        m_plain->next(m_read, units);
        const bool last = m_plain->finished();
        const std::size_t end = m_read.rfind(u' ');
        const std::size_t ready = last ? m_read.size() : end == Text::npos ? 0 : end + 1;
        Text part = m_read.substr(0, ready);
        m_read.erase(0, ready);
        if (!part.empty()) {
            const TextView whole(part);
            const std::size_t firstEnd = whole.find(u' ');
            const bool firstIsCharacter = isCharacterWord(whole.substr(0, firstEnd));
            const std::size_t lastEnd = whole.back() == u' ' ? whole.size() - 1 : whole.size();
            const std::size_t lastStart =
                lastEnd == 0 ? 0 : whole.rfind(u' ', lastEnd - 1) + 1; // npos + 1 is 0
            const bool lastIsCharacter =
                whole.back() == u' ' &&
                isCharacterWord(whole.substr(lastStart, lastEnd - lastStart));
            m_hadError = readTelegraphWords(part) || m_hadError;
            if (m_spaceHeld && !firstIsCharacter)
                out.push_back(u' ');
            m_spaceHeld = false;
            if (lastIsCharacter && !last) {
                part.pop_back();
                m_spaceHeld = true;
            }
            out += part;
        }
        if (last && m_spaceHeld) {
            out.push_back(u' ');
            m_spaceHeld = false;
        }
    }
    bool finished() const noexcept override
    {
        return m_plain->finished() && m_read.empty() && !m_spaceHeld;
    }
    bool hadError() const noexcept override { return m_hadError || m_plain->hadError(); }
    std::optional<std::size_t> resultLength() const noexcept override { return std::nullopt; }

private:
    std::unique_ptr<ConversionSteps::Walk> m_plain;
    Text m_read; // read by the plain decoder, not yet given out
    bool m_spaceHeld = false;
    bool m_hadError = false;
};

// The limit for the text read before its words of digits become characters:
// a word of four digits and its space may become a single unit.
constexpr std::size_t limitBeforeGroups(std::size_t maxUnits) noexcept
{
    constexpr std::size_t kWord = kCodeDigits + 1;
    return maxUnits > (SIZE_MAX - kWord) / kWord ? SIZE_MAX : maxUnits * kWord + kWord;
}

} // namespace

Outcome encode(TextView plain, const SymbolSet& symbols, const CodecOptions& options)
{
    return encode(plain, symbols, options, kMaxResultUnits);
}

Outcome encode(TextView plain, const SymbolSet& symbols, const CodecOptions& options,
               std::size_t maxUnits)
{
    if (!options.any() || !symbols.usable() || plain.empty())
        return encode(plain, symbols, maxUnits);
    try {
        return encodeWithin(plain, symbols, options, maxUnits);
    } catch (const std::bad_alloc&) {
        return TooLarge{};
    }
}

namespace detail {

std::unique_ptr<ConversionSteps::Walk> extendedEncoderWalk(TextView plain, const SymbolSet& symbols,
                                                           const CodecOptions& options,
                                                           std::size_t maxUnits)
{
    // Long dot or dash strings are rendered only after the whole text is counted.
    if (std::max(symbols.dot.size(), symbols.dash.size()) > kLongSymbol)
        return nullptr;
    auto walk = std::make_unique<ExtendedEncoderWalk>(plain, symbols, options, maxUnits);
    if (!walk->fits())
        return nullptr;
    return walk;
}

std::unique_ptr<ConversionSteps::Walk>
telegraphDecoderWalk(TextView morse, const SymbolSet& symbols, std::size_t maxUnits)
{
    // Words of digits only ever become shorter, but for a code no character
    // has, which the plain decoder's bound of three units per unit still holds.
    std::unique_ptr<ConversionSteps::Walk> plain = decoderWalk(morse, symbols, maxUnits);
    if (!plain)
        return nullptr;
    return std::make_unique<TelegraphDecoderWalk>(std::move(plain));
}

} // namespace detail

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
        if (codes == kCodeDigits && digitsOnly) {
            if (numbers.count++ == 0)
                numbers.first.assign(plain.substr(start, end - start));
        }
        codes = 0;
        digitsOnly = true;
    };
    for (std::size_t i = 0; i < plain.size();) {
        const char16_t unit = plain[i];
        const std::size_t width = text::characterWidthAt(plain, i);
        const bool fullWidth =
            options.extendedCharacters && (plainMarkOf(unit) != 0 || asciiOfFullWidth(unit) != 0);
        if (unit == u' ' ||
            (unit >= 0x80 && !fullWidth &&
             telegraphCodeOf(text::codePointAt(plain, i, width)) != kNoTelegraphCode)) {
            endWord(i);
            start = i + width;
        } else {
            const char16_t ascii =
                options.extendedCharacters && fullWidth ? asciiOfFullWidth(unit) : unit;
            digitsOnly = digitsOnly && ascii >= u'0' && ascii <= u'9';
            ++codes;
        }
        i += width;
    }
    endWord(plain.size());
    return numbers;
}

Outcome decode(TextView morse, const SymbolSet& symbols, const CodecOptions& options)
{
    return decode(morse, symbols, options, kMaxResultUnits);
}

Outcome decode(TextView morse, const SymbolSet& symbols, const CodecOptions& options,
               std::size_t maxUnits)
{
    if (!options.any() || !symbols.usable() || morse.empty())
        return decode(morse, symbols, maxUnits);
    try {
        const std::size_t limit = options.telegraphCode ? limitBeforeGroups(maxUnits) : maxUnits;
        std::optional<ConversionResult> result;
        if (!options.extendedCharacters) {
            Outcome plain = decode(morse, symbols, limit);
            if (Done* read = std::get_if<Done>(&plain))
                result = std::move(read->result);
        } else {
            const CodeReader reader(symbols, options);
            result = BinaryCodes::fits(symbols)
                         ? decodeOneUnitCodes(morse, symbols, options, reader, limit)
                         : decodeGeneral(morse, symbols, reader, limit);
        }
        if (!result)
            return TooLarge{};
        if (options.telegraphCode) {
            result->hadError |= readTelegraphWords(result->text);
            if (result->text.size() > maxUnits)
                return TooLarge{};
        }
        return Done{std::move(*result)};
    } catch (const std::bad_alloc&) {
        return TooLarge{};
    }
}

} // namespace tinkvell::codec
