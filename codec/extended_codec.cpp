#include "codec/extended_codec.h"

#include <algorithm>
#include <array>
#include <list>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "codec/extended_alphabet.h"
#include "codec/piece_writer.h"
#include "codec/telegraph_code.h"
#include "text/large_text.h"
#include "text/utf16.h"

namespace tinkvell::codec {

namespace {

constexpr std::size_t kCodeDigits = 4;
constexpr std::size_t kLongestSignalName = 5; // "<SOS>"

// A pattern written with the symbol set's dot and dash strings.
Text renderPattern(std::string_view pattern, const SymbolSet& symbols)
{
    Text out;
    for (char element : pattern)
        out += element == '.' ? symbols.dot : symbols.dash;
    return out;
}

// The code point of the character of `width` units (1 or 2) that starts at i.
char32_t characterAt(TextView plain, std::size_t i, std::size_t width) noexcept
{
    if (width == 1)
        return plain[i];
    return 0x10000 + ((static_cast<char32_t>(plain[i]) - 0xD800) << 10) +
           (static_cast<char32_t>(plain[i + 1]) - 0xDC00);
}

// Appends a code point as UTF-16.
void appendCharacter(Text& out, char32_t character)
{
    if (character < 0x10000) {
        out.push_back(static_cast<char16_t>(character));
    } else {
        character -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (character >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (character & 0x3FF)));
    }
}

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
        for (std::size_t d = 0; d < m_digits.size(); ++d)
            setPiece(m_digits[d], MorseAlphabet::entries()[26 + d].pattern, false);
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
                Text text = renderPattern(recipe.pattern, m_symbols);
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
    const Piece& digit(std::int32_t d) const noexcept { return m_digits[d]; }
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
        Text text = renderPattern(pattern, m_symbols);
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
    std::array<Piece, 10> m_digits{};
    std::vector<std::pair<TextView, Piece>> m_signals;
    Piece m_marker;
    std::vector<Recipe> m_recipes;
};

// Counts the units the encoder will write.
class LengthSink final {
public:
    void put(const Piece& piece) noexcept { m_length += piece.size; }
    void unput(bool drop) noexcept { m_length -= drop; }
    std::size_t length() const noexcept { return m_length; }
    void put(TextView units) noexcept { m_length += units.size(); }

private:
    std::size_t m_length = 0;
};

// Counts the units the encoder will write and marks the pieces it uses.
class UsageSink final {
public:
    void put(const Piece& piece) noexcept
    {
        m_length += piece.size;
        piece.used = true;
    }
    void put(TextView units) noexcept { m_length += units.size(); }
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

// Writes the code of the character (or signal) at i that has no ASCII piece,
// or the character with the error marker, and the joining space; returns its
// width in units and sets hadError when it cannot be sent.
template <class Sink>
std::size_t encodeOther(TextView plain, std::size_t i, const Renderings& renderings, Sink& sink,
                        bool& hadError)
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
    if (options.telegraphCode && unit >= 0x80) {
        const std::int32_t code = telegraphCodeOf(characterAt(plain, i, width));
        if (code != kNoTelegraphCode) {
            for (std::int32_t scale = 1000; scale > 0; scale /= 10)
                sink.put(renderings.digit(code / scale % 10));
            sink.put(kJoiner);
            return width;
        }
    }
    sink.put(plain.substr(i, width));
    sink.put(renderings.marker());
    sink.put(kJoiner);
    hadError = true;
    return width;
}

// One walk over the plain text; returns whether a character could not be sent.
template <class Sink>
bool encodeInto(TextView plain, const Renderings& renderings, Sink& sink)
{
    bool hadError = false;
    const std::size_t n = plain.size();
    for (std::size_t i = 0; i < n;) {
        const char16_t unit = plain[i];
        if (const Piece* piece = renderings.ofAscii(unit)) {
            sink.put(*piece);
            ++i;
        } else {
            i += encodeOther(plain, i, renderings, sink, hadError);
        }
        // Codes of one word are joined by a space, which a following space
        // makes unnecessary; a space's own piece (the separator) has none.
        const char16_t next = i < n ? plain[i] : u'\0';
        sink.unput((unit != u' ') & (next == u' '));
    }
    // The space after the last code gives way to the closing separator.
    if (plain.back() != u' ') {
        sink.unput(true);
        sink.put(*renderings.ofAscii(u' '));
    }
    return hadError;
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
// then the marks and signals, then four digits run together. Short dot and
// dash strings are looked up by their renderings; long ones are compared
// piece by piece, so that no rendering of them is ever written out.
class CodeReader final {
public:
    CodeReader(const SymbolSet& symbols, const CodecOptions& options)
        : m_symbols(symbols), m_options(options),
          m_late(std::max(symbols.dot.size(), symbols.dash.size()) > kLongSymbol)
    {
        for (const MorseEntry& entry : MorseAlphabet::entries())
            add(entry.pattern, TextView(&entry.symbol, 1));
        if (options.extendedCharacters) {
            for (const ExtendedEntry& entry : extendedEntries())
                add(entry.pattern, entry.text);
        }
        for (std::size_t d = 0; d < m_digits.size(); ++d) {
            m_digits[d] = MorseAlphabet::entries()[26 + d].pattern;
            m_digitLength[d] = renderedLength(m_digits[d], symbols);
        }
        const auto [shortest, longest] =
            std::minmax_element(m_digitLength.begin(), m_digitLength.end());
        m_shortestGroup = kCodeDigits * *shortest;
        m_longestGroup = kCodeDigits * *longest;
    }

    // Appends what a non-empty code stands for; false when it stands for nothing.
    bool read(TextView code, Text& out) const
    {
        if (const TextView* found = find(code)) {
            out += *found;
            return true;
        }
        if (!m_options.telegraphCode || code.size() < m_shortestGroup ||
            code.size() > m_longestGroup)
            return false;
        const std::optional<std::int32_t> number = digitGroup(code);
        const char32_t character = number ? characterOfTelegraphCode(*number) : 0;
        if (character == 0)
            return false;
        appendCharacter(out, character);
        return true;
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
            m_byRendering.emplace(renderPattern(pattern, m_symbols), text);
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

    // The first reading, in digit order, of the code as four digit
    // renderings run together; nullopt when it is not one.
    std::optional<std::int32_t> digitGroup(TextView code) const
    {
        // Remembers the places from which the rest of the code is known not to
        // be a group, so that equal digit renderings cost no repeated work.
        std::vector<bool> failed((code.size() + 1) * (kCodeDigits + 1), false);
        std::int32_t number = 0;
        if (readDigits(code, 0, 0, number, failed))
            return number;
        return std::nullopt;
    }

    bool readDigits(TextView code, std::size_t at, std::size_t depth, std::int32_t& number,
                    std::vector<bool>& failed) const
    {
        if (depth == kCodeDigits)
            return at == code.size();
        const std::size_t slot = at * (kCodeDigits + 1) + depth;
        if (failed[slot])
            return false;
        for (std::size_t d = 0; d < m_digits.size(); ++d) {
            if (rendersAt(m_digits[d], m_symbols, code, at)) {
                const std::int32_t before = number;
                number = number * 10 + static_cast<std::int32_t>(d);
                if (readDigits(code, at + m_digitLength[d], depth + 1, number, failed))
                    return true;
                number = before;
            }
        }
        failed[slot] = true;
        return false;
    }

    const SymbolSet& m_symbols;
    CodecOptions m_options;
    bool m_late;
    // Short strings: the first entry's text for each rendering (emplace keeps the first).
    std::unordered_map<Text, TextView> m_byRendering;
    // Long strings: the entries in reading order with their rendered lengths.
    std::vector<Reading> m_readings;
    std::array<std::string_view, 10> m_digits{};
    std::array<std::size_t, 10> m_digitLength{};
    std::size_t m_shortestGroup = 0;
    std::size_t m_longestGroup = 0;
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
    // The next space and separator at or after the position; each is looked
    // for again only once the position has passed the one found before.
    std::size_t space = 0;
    std::size_t sep = 0;
    bool spaceValid = false;
    bool sepValid = false;
    for (std::size_t at = 0; at < all.size();) {
        if (!spaceValid || (space != TextView::npos && space < at)) {
            space = all.find(u' ', at);
            spaceValid = true;
        }
        if (!sepValid || (sep != TextView::npos && sep < at)) {
            sep = all.find(separator, at);
            sepValid = true;
        }
        std::size_t end = all.size();
        std::size_t delimiter = 0;
        bool atSeparator = true;
        if (space != TextView::npos && (sep == TextView::npos || space < sep)) {
            end = space;
            delimiter = 1;
            atSeparator = false;
        } else if (sep != TextView::npos) {
            end = sep;
            delimiter = separator.size();
        }
        result.hadError |= appendCode(result.text, all.substr(at, end - at), atSeparator, reader);
        if (result.text.size() > maxUnits)
            return std::nullopt;
        at = std::min(all.size(), end + delimiter);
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

    BinaryCodes(const SymbolSet& symbols, const CodecOptions& options)
        : m_class(0x10000, kOther), m_telegraph(options.telegraphCode)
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
        m_digit.fill(-1);
        for (std::size_t d = 0; d < 10; ++d) {
            const MorseEntry& entry = MorseAlphabet::entries()[26 + d];
            m_digit[keyOf(entry.pattern) & 0x1F] = static_cast<std::int8_t>(d);
        }
    }

    const std::uint8_t* classes() const noexcept { return m_class.data(); }
    const char16_t* symbols() const noexcept { return m_symbol.data(); }

    // Appends the character of a code of four digits run together; false
    // when the code is not one or no character has it.
    bool readGroup(TextView code, Text& out) const
    {
        if (!m_telegraph || code.size() != 5 * kCodeDigits)
            return false;
        std::int32_t number = 0;
        for (std::size_t d = 0; d < kCodeDigits; ++d) {
            std::uint32_t key = 0;
            for (std::size_t i = 0; i < 5; ++i) {
                const std::uint8_t unitClass = m_class[code[5 * d + i]];
                if (unitClass > kDash)
                    return false;
                key = key << 1 | unitClass;
            }
            if (m_digit[key] < 0)
                return false;
            number = number * 10 + m_digit[key];
        }
        const char32_t character = characterOfTelegraphCode(number);
        if (character == 0)
            return false;
        appendCharacter(out, character);
        return true;
    }

    // The character, when it is a single unit, of the code of kCodeDigits
    // digits run together with this key and length; kNone otherwise.
    char16_t groupCharacter(std::size_t key, std::size_t length) const noexcept
    {
        if (!m_telegraph || length != 5 * kCodeDigits)
            return kNone;
        std::int32_t number = 0;
        for (std::size_t shift = 5 * (kCodeDigits - 1) + 5; shift >= 5; shift -= 5) {
            const std::int8_t digit = m_digit[(key >> (shift - 5)) & 0x1F];
            if (digit < 0)
                return kNone;
            number = number * 10 + digit;
        }
        const char32_t character = characterOfTelegraphCode(number);
        return character < 0x10000 ? static_cast<char16_t>(character) : kNone;
    }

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
    std::array<std::int8_t, 32> m_digit{};
    bool m_telegraph;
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
// code. The text decides no branch but that one, and the rare codes past the
// table that are a Chinese character's group are read without stopping.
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
        if ((delimiter & static_cast<std::size_t>(symbol == BinaryCodes::kNone)) != 0)
            [[unlikely]] {
            const char16_t character = codes.groupCharacter(key, length);
            if (character == BinaryCodes::kNone)
                break;
            output[written] = character;
            output[written + 1] = u' ';
            written += 1 + (unit == separator);
            key = 1;
            length = 0;
            codeStart = at + 1;
            continue;
        }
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
        if (!codes.readGroup(code, reading) && !reader.read(code, reading)) {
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
        const CodeReader reader(symbols, options);
        std::optional<ConversionResult> result =
            BinaryCodes::fits(symbols)
                ? decodeOneUnitCodes(morse, symbols, options, reader, maxUnits)
                : decodeGeneral(morse, symbols, reader, maxUnits);
        if (!result)
            return TooLarge{};
        return Done{std::move(*result)};
    } catch (const std::bad_alloc&) {
        return TooLarge{};
    }
}

} // namespace tinkvell::codec
