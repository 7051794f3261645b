// The one decoder: Morse text to plain text with the readings of a code
// book, in one call or a part at a time. Codes are read by one of two
// readers with the same interface: the one-pass table for a one-unit
// separator and short dot and dash strings, the general reader for any
// other set. With the telegraph code, the words of four digits the reader
// writes are read as characters a part at a time, while they are fresh.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "codec/internal/code_book.h"
#include "codec/internal/conversion_walk.h"
#include "codec/internal/delimiter_finder.h"
#include "codec/internal/renderings.h"
#include "codec/internal/telegraph_words.h"
#include "codec/morse_codec.h"
#include "text/large_text.h"

namespace tinkvell::codec {

namespace {

using detail::CodeBook;
using detail::DelimiterFinder;

// The renderings of short symbol strings as a directly indexed table, for
// the one-pass decoder. Each unit of the dot and dash strings gets a small
// non-zero class and every other unit one more class of its own; a code is
// read as the number whose digits (of bits() bits each) are its units'
// classes, and that number, for a code no longer than the longest rendering,
// indexes the table. Built only when the table stays small. The table holds
// the code book's readings of one unit; a longer one (a signal's) is kept
// aside and looked up when the scan stops on its code.
class ShortCodeTable final {
public:
    static constexpr std::uint8_t kDelimiter = 0xFF;
    static constexpr char16_t kNoSymbol = 0;
    static constexpr unsigned kMaxBits = 3;

    // The table of the book's readings for these symbols with a one-unit
    // separator, or nullopt when the renderings are too long for it.
    static std::optional<ShortCodeTable> build(const SymbolSet& symbols, char16_t separator,
                                               const CodeBook& book)
    {
        const std::size_t elements = book.longestPattern();
        // Even one bit per unit leaves no room for a longer rendering.
        if (elements * std::max(symbols.dot.size(), symbols.dash.size()) > kMaxKeyBits)
            return std::nullopt;
        std::vector<char16_t> units;
        for (const Text* part : {&symbols.dot, &symbols.dash}) {
            for (char16_t unit : *part) {
                if (unit != u' ' && unit != separator &&
                    std::find(units.begin(), units.end(), unit) == units.end())
                    units.push_back(unit);
            }
        }
        ShortCodeTable table;
        table.m_bits = static_cast<unsigned>(std::bit_width(units.size() + 1));
        table.m_longest = elements * std::max(symbols.dot.size(), symbols.dash.size());
        if (table.m_bits > kMaxBits || table.m_longest * table.m_bits > kMaxKeyBits)
            return std::nullopt;

        const auto other = static_cast<std::uint8_t>(units.size() + 1);
        table.m_class.assign(0x10000, other);
        for (std::size_t i = 0; i < units.size(); ++i)
            table.m_class[units[i]] = static_cast<std::uint8_t>(i + 1);
        // Delimiters end a code even where a symbol string contains them, so
        // no rendering that holds one can ever be matched.
        table.m_class[u' '] = kDelimiter;
        table.m_class[separator] = kDelimiter;

        table.m_symbol.assign((std::size_t{1} << (table.m_longest * table.m_bits)) + 1, kNoSymbol);
        std::vector<bool> claimed(table.m_symbol.size(), false);
        // Readings in reading order: the first of those that share a code keeps it.
        auto claim = [&](std::string_view pattern, TextView reading) {
            std::size_t key = 0;
            for (char element : pattern) {
                for (char16_t unit : detail::elementText(element, symbols)) {
                    if (table.m_class[unit] == kDelimiter)
                        return;
                    key = key << table.m_bits | table.m_class[unit];
                }
            }
            if (claimed[key])
                return;
            claimed[key] = true;
            if (reading.size() == 1)
                table.m_symbol[key] = reading.front();
            else
                table.m_long.push_back({key, reading});
        };
        for (const detail::CodeReading& reading : book.readings())
            claim(reading.pattern, reading.text);
        // The empty code stands for the space it ends with.
        table.m_symbol[0] = u' ';
        return table;
    }

    const std::uint8_t* classes() const noexcept { return m_class.data(); }
    const char16_t* symbols() const noexcept { return m_symbol.data(); }
    unsigned bits() const noexcept { return m_bits; }
    std::size_t longest() const noexcept { return m_longest; }
    // An index that holds no symbol, for codes longer than every rendering.
    std::size_t tooLong() const noexcept { return m_symbol.size() - 1; }

    // The symbol of a code with this key and length (kNoSymbol if none).
    char16_t symbolOf(std::uint64_t key, std::size_t length) const noexcept
    {
        return m_symbol[length <= m_longest ? key : tooLong()];
    }

    // The reading longer than one unit of a code with this key and length, or empty.
    TextView longReadingOf(std::uint64_t key, std::size_t length) const noexcept
    {
        if (length > m_longest)
            return {};
        for (const LongReading& reading : m_long) {
            if (reading.key == key)
                return reading.text;
        }
        return {};
    }

private:
    // Room for the one-unit dot and dash strings of the extended characters'
    // longest pattern ("<SOS>", nine elements) at two bits per unit.
    static constexpr std::size_t kMaxKeyBits = 18;

    struct LongReading final {
        std::uint64_t key;
        TextView text;
    };

    std::vector<std::uint8_t> m_class;
    std::vector<char16_t> m_symbol;
    std::vector<LongReading> m_long;
    unsigned m_bits = 1;
    std::size_t m_longest = 0;
};

// The Morse text closed by a separator: unchanged when it already ends with
// the separator, its final space replaced by it, or the separator appended.
Text closedText(TextView morse, TextView separator)
{
    Text closed;
    if (morse.ends_with(separator)) {
        closed.assign(morse);
        return closed;
    }
    const TextView body = morse.back() == u' ' ? morse.substr(0, morse.size() - 1) : morse;
    closed.reserve(body.size() + separator.size());
    closed.append(body).append(separator);
    return closed;
}

// Writes a code that is not recognised, with the error marker and, after a
// separator, a space; returns the new output length. Rare, so kept apart.
[[gnu::noinline]] std::size_t writeUnknownCode(Text& out, std::size_t written, TextView code,
                                               bool isSeparator, std::size_t room)
{
    // The marker is copied from a local array: clang 14's AddressSanitizer
    // build read past the shared constant here (a global-buffer-overflow on
    // its literal) although its size is right; GCC's build and plain builds
    // never did.
    static constexpr char16_t kMarker[] = u"(错误)";
    constexpr std::size_t kMarkerUnits = std::size(kMarker) - 1;
    static_assert(TextView(kMarker, kMarkerUnits) == ErrorMarker);
    out.resize(std::max(out.size(), written + code.size() + kMarkerUnits + room));
    char16_t* cursor = std::copy(code.begin(), code.end(), out.data() + written);
    cursor = std::copy(kMarker, kMarker + kMarkerUnits, cursor);
    *cursor = u' ';
    return static_cast<std::size_t>(cursor - out.data()) + isSeparator;
}

// Writes a reading longer than one unit and, after a separator, a space;
// returns the new output length.
[[gnu::noinline]] std::size_t writeReading(Text& out, std::size_t written, TextView reading,
                                           bool isSeparator, std::size_t room)
{
    out.resize(std::max(out.size(), written + reading.size() + 1 + room));
    char16_t* cursor = std::copy(reading.begin(), reading.end(), out.data() + written);
    *cursor = u' ';
    return static_cast<std::size_t>(cursor - out.data()) + isSeparator;
}

// Where the one-pass decoder stands in the text.
struct ScanState final {
    std::size_t at = 0;        // the next unit to read
    std::size_t written = 0;   // units written
    std::size_t codeStart = 0; // where the current code began
    std::uint64_t key = 0;     // the current code's key and length
    std::size_t length = 0;
};

// Reads units from state.at up to `end`, writing into `output`, which has room
// for two units per unit read. Every unit runs the same steps; only a
// delimiter advances the output: by one unit (the symbol, or the space of an
// empty code) after a space, by two (the symbol and a space) after a
// separator. Stops early, on the delimiter, when it ends an unknown code.
// The text decides no branch but that one, and all state lives in locals so
// that the loop keeps it in registers.
template <unsigned Bits>
[[gnu::noinline]] ScanState scanKnownCodes(const char16_t* body, std::size_t end,
                                           char16_t separator, const ShortCodeTable& table,
                                           char16_t* output, ScanState state) noexcept
{
    const std::uint8_t* classes = table.classes();
    const char16_t* symbols = table.symbols();
    const std::size_t longest = table.longest();
    const std::size_t tooLong = table.tooLong();
    std::size_t at = state.at;
    std::size_t written = state.written;
    std::uint64_t key = state.key;
    std::size_t length = state.length;
    for (; at < end; ++at) {
        const char16_t unit = body[at];
        const std::uint32_t unitClass = classes[unit];
        const char16_t symbol = symbols[length <= longest ? key : tooLong];
        // All ones for a delimiter, else zero: masks rather than branches, as
        // the text decides them.
        const std::uint64_t delimiter = 0 - static_cast<std::uint64_t>((unitClass + 1) >> 8);
        const std::uint64_t unknown = (static_cast<std::uint64_t>(symbol) - 1) >> 63;
        if ((delimiter & unknown) != 0) [[unlikely]]
            break;
        output[written] = symbol;
        output[written + 1] = u' ';
        const std::uint64_t step = 1 + ((unit == separator) & (length != 0));
        written += step & delimiter;
        key = (key << Bits | unitClass) & ~delimiter;
        length = (length + 1) & ~delimiter;
    }
    // Where the current code began: just after the last delimiter read in
    // this call, or where it began before when this call read none. Looking
    // no further back than this call's units keeps a long run without any
    // delimiter linear over many calls.
    const std::size_t readFrom = std::max(state.at, state.codeStart);
    std::size_t codeStart = at;
    while (codeStart > readFrom && classes[body[codeStart - 1]] != ShortCodeTable::kDelimiter)
        --codeStart;
    if (codeStart == readFrom)
        codeStart = state.codeStart;
    return {at, written, codeStart, key, length};
}

// The scan for the table's digit width.
ScanState scanKnownCodes(const char16_t* body, std::size_t end, char16_t separator,
                         const ShortCodeTable& table, char16_t* output, ScanState state) noexcept
{
    switch (table.bits()) {
    case 1:
        return scanKnownCodes<1>(body, end, separator, table, output, state);
    case 2:
        return scanKnownCodes<2>(body, end, separator, table, output, state);
    default:
        return scanKnownCodes<3>(body, end, separator, table, output, state);
    }
}

// A one-unit separator and short symbols, the common case: one pass over the
// text without copying it, with no branch that depends on the text while
// every code is recognised. The text is read as body + closing separator.
class ShortCodeReader final {
public:
    // The scan runs in blocks and writes at most two units per unit read; the
    // output grows by each block's room, and unknown codes get their room as
    // they come.
    static constexpr std::size_t kBlock = 4096;
    static constexpr std::size_t kRoom = 2 * kBlock + 2;

    ShortCodeReader(TextView morse, ShortCodeTable table, char16_t separator)
        : m_body(morse.back() == separator || morse.back() == u' '
                     ? morse.substr(0, morse.size() - 1)
                     : morse),
          m_table(std::move(table)), m_separator(separator)
    {
    }

    std::size_t bodySize() const noexcept { return m_body.size(); }
    // Room for a whole result in the usual case: a symbol per code of two or
    // more units and a space per word.
    void reserveResult(Text& out, std::size_t maxUnits) const
    {
        text::reserveLarge(out, std::min(m_body.size() / 2, maxUnits) + kRoom);
    }
    std::size_t position() const noexcept { return m_state.at; }
    std::size_t written() const noexcept { return m_state.written; }
    bool hadError() const noexcept { return m_hadError; }
    // Starts writing at the beginning of `out` again (what was written was taken).
    void rewind() noexcept { m_state.written = 0; }

    // Reads the body up to `end`, writing into `out` from written(); false
    // once more than `maxUnits` units are written.
    bool read(Text& out, std::size_t end, std::size_t maxUnits)
    {
        while (m_state.at < end) {
            if (m_state.written > maxUnits)
                return false;
            if (out.size() < m_state.written + kRoom)
                out.resize(m_state.written + kRoom);
            const std::size_t blockEnd = std::min(end, m_state.at + kBlock);
            m_state =
                scanKnownCodes(m_body.data(), blockEnd, m_separator, m_table, out.data(), m_state);
            if (m_state.at < blockEnd) {
                unknownCode(out, m_body[m_state.at] == m_separator);
                ++m_state.at;
            }
        }
        return m_state.written <= maxUnits;
    }

    // Ends the last code, as the closing separator does, once the whole body is read.
    void close(Text& out)
    {
        out.resize(std::max(out.size(), m_state.written + 2));
        const char16_t symbol = m_table.symbolOf(m_state.key, m_state.length);
        if (m_state.length == 0) {
            out[m_state.written++] = u' ';
        } else if (symbol != ShortCodeTable::kNoSymbol) {
            out[m_state.written++] = symbol;
            out[m_state.written++] = u' ';
        } else {
            unknownCode(out, true);
        }
    }

private:
    // A code the table holds no symbol for, ended by the delimiter at
    // position(): a signal's reading, or the code marked as an error.
    void unknownCode(Text& out, bool isSeparator)
    {
        const TextView reading = m_table.longReadingOf(m_state.key, m_state.length);
        if (!reading.empty()) {
            m_state.written = writeReading(out, m_state.written, reading, isSeparator, kRoom);
        } else {
            const TextView code = m_body.substr(m_state.codeStart, m_state.at - m_state.codeStart);
            m_state.written = writeUnknownCode(out, m_state.written, code, isSeparator, kRoom);
            m_hadError = true;
        }
        m_state.key = 0;
        m_state.length = 0;
        m_state.codeStart = m_state.at + 1;
    }

    TextView m_body;
    ShortCodeTable m_table;
    char16_t m_separator;
    ScanState m_state;
    bool m_hadError = false;
};

// Any symbol set: cuts the closed text at spaces and separators with
// DelimiterFinder and looks each code up among the book's renderings. Reads
// whole codes, so a read may end beyond the end it was asked for.
class GeneralReader final {
public:
    static constexpr std::size_t kRoom = 16;

    GeneralReader(TextView morse, const SymbolSet& symbols, const CodeBook& book)
        : m_text(closedText(morse, symbols.separator)), m_book(book),
          m_renderings(symbols, book.readings()), m_delimiters(m_text, symbols.separator)
    {
    }
    // The finder reads the reader's own copy of the text.
    GeneralReader(const GeneralReader&) = delete;
    GeneralReader& operator=(const GeneralReader&) = delete;
    ~GeneralReader() = default;

    std::size_t bodySize() const noexcept { return m_text.size(); }
    void reserveResult(Text& out, std::size_t maxUnits) const
    {
        out.reserve(std::min(m_text.size() / 4, maxUnits) + kRoom);
    }
    std::size_t position() const noexcept { return m_at; }
    std::size_t written() const noexcept { return m_written; }
    bool hadError() const noexcept { return m_hadError; }
    void rewind() noexcept { m_written = 0; }

    // Reads the codes that begin before `end`, writing into `out` from
    // written(); false once more than `maxUnits` units are written.
    bool read(Text& out, std::size_t end, std::size_t maxUnits)
    {
        out.resize(m_written);
        const TextView text(m_text);
        while (m_at < end) {
            auto delimiter = m_delimiters.next(m_at);
            if (delimiter.position == TextView::npos) {
                // No delimiter is left: the rest is one last code that ends the word.
                delimiter = {text.size(), 0, true};
            }
            const TextView code = text.substr(m_at, delimiter.position - m_at);
            appendCode(out, code, delimiter.isSeparator || delimiter.length == 0);
            m_at = delimiter.position + delimiter.length;
            if (out.size() > maxUnits)
                break;
        }
        m_written = out.size();
        return m_written <= maxUnits;
    }

    // The closing separator is part of the text, so nothing is left to end.
    void close(Text& /*out*/) noexcept {}

private:
    // Appends what one code stands for, and the space after a word (a code
    // that ends at a separator, or an empty code).
    void appendCode(Text& out, TextView code, bool endsWord)
    {
        if (const std::size_t found = m_renderings.find(code);
            found != detail::RenderingMatcher::kNotFound) {
            out.append(m_book.readings()[found].text);
        } else if (!code.empty()) {
            out.append(code).append(ErrorMarker);
            m_hadError = true;
        } else {
            endsWord = true;
        }
        if (endsWord)
            out.push_back(u' ');
    }

    Text m_text;
    const CodeBook& m_book;
    detail::RenderingMatcher m_renderings;
    DelimiterFinder m_delimiters;
    std::size_t m_at = 0;
    std::size_t m_written = 0;
    bool m_hadError = false;
};

// Reads the whole text in one call; nullopt once the result grows beyond `maxUnits`.
template <class Reader>
std::optional<ConversionResult> readAll(Reader& reader, std::size_t maxUnits)
{
    ConversionResult result;
    reader.reserveResult(result.text, maxUnits);
    if (!reader.read(result.text, reader.bodySize(), maxUnits))
        return std::nullopt;
    reader.close(result.text);
    if (reader.written() > maxUnits)
        return std::nullopt;
    result.text.resize(reader.written());
    result.hadError = reader.hadError();
    return result;
}

// The decoder a part at a time: each step reads about as many units as it
// is asked for into a buffer of its own and hands on what it wrote; with
// the telegraph code through the reading of words of four digits.
template <class Reader>
class DecoderWalk final : public ConversionSteps::Walk {
public:
    template <class... Args>
    explicit DecoderWalk(bool telegraph, Args&&... args)
        : m_reader(std::forward<Args>(args)...), m_telegraph(telegraph)
    {
    }

    void next(Text& out, std::size_t units) override
    {
        const std::size_t end =
            m_reader.position() + std::min(units, m_reader.bodySize() - m_reader.position());
        // Each step writes its buffer from the start, so no limit applies to it.
        (void)m_reader.read(m_buffer, end, kMaxResultUnits);
        if (m_reader.position() >= m_reader.bodySize()) {
            m_reader.close(m_buffer);
            m_closed = true;
        }
        const TextView part(m_buffer.data(), m_reader.written());
        if (m_telegraph)
            m_words.feed(part, m_closed, out);
        else
            out.append(part);
        m_reader.rewind();
    }
    bool finished() const noexcept override { return m_closed; }
    bool hadError() const noexcept override { return m_reader.hadError() || m_words.hadError(); }
    const Reader& reader() const noexcept { return m_reader; }
    std::optional<std::size_t> resultLength() const noexcept override { return std::nullopt; }

private:
    Reader m_reader;
    bool m_telegraph;
    detail::TelegraphWords m_words;
    Text m_buffer;
    bool m_closed = false;
};

// Reads the whole text with the telegraph code, a part at a time so that
// each part's words of four digits are read while the part is fresh in the
// cache; nullopt once the result grows beyond `maxUnits`.
template <class Reader, class... Args>
std::optional<ConversionResult> readAllInParts(std::size_t maxUnits, Args&&... args)
{
    static constexpr std::size_t kPart = 16384;
    DecoderWalk<Reader> walk(true, std::forward<Args>(args)...);
    ConversionResult result;
    walk.reader().reserveResult(result.text, maxUnits);
    while (!walk.finished()) {
        walk.next(result.text, kPart);
        if (result.text.size() > maxUnits)
            return std::nullopt;
    }
    result.hadError = walk.hadError();
    return result;
}

// The decoder in one call, reading codes with the one-pass table where it
// holds them and with the general reader otherwise.
std::optional<ConversionResult> decodeWithin(TextView morse, const SymbolSet& symbols,
                                             const CodeBook& book, std::size_t maxUnits)
{
    std::optional<ShortCodeTable> table;
    if (symbols.separator.size() == 1)
        table = ShortCodeTable::build(symbols, symbols.separator.front(), book);
    if (table) {
        if (book.telegraph())
            return readAllInParts<ShortCodeReader>(maxUnits, morse, std::move(*table),
                                                   symbols.separator.front());
        ShortCodeReader reader(morse, std::move(*table), symbols.separator.front());
        return readAll(reader, maxUnits);
    }
    if (book.telegraph())
        return readAllInParts<GeneralReader>(maxUnits, morse, symbols, book);
    GeneralReader reader(morse, symbols, book);
    return readAll(reader, maxUnits);
}

} // namespace

namespace detail {

Outcome decodeWith(TextView morse, const SymbolSet& symbols, const CodeBook& book,
                   std::size_t maxUnits)
{
    if (!symbols.usable())
        return SymbolsMissing{};
    if (morse.empty())
        return InputEmpty{};
    try {
        std::optional<ConversionResult> result = decodeWithin(morse, symbols, book, maxUnits);
        if (!result)
            return TooLarge{};
        return Done{std::move(*result)};
    } catch (const std::bad_alloc&) {
        return TooLarge{};
    }
}

std::unique_ptr<ConversionSteps::Walk> decoderWalk(TextView morse, const SymbolSet& symbols,
                                                   const CodeBook& book, std::size_t maxUnits)
{
    // A one-unit unknown code and its delimiter give six units (the code, the
    // marker and a space), and the last code may lack its delimiter: a result
    // is never longer than three units per unit read and a few more. A
    // signal's reading is never longer than its code, nor is a character
    // read from a word of four digits, nor those digits with the marker.
    constexpr std::size_t kFewMore = 8;
    if (symbols.separator.size() != 1 || maxUnits < kFewMore ||
        morse.size() > (maxUnits - kFewMore) / 3)
        return nullptr;
    std::optional<ShortCodeTable> table =
        ShortCodeTable::build(symbols, symbols.separator.front(), book);
    if (!table)
        return nullptr;
    return std::make_unique<DecoderWalk<ShortCodeReader>>(
        book.telegraph(), morse, std::move(*table), symbols.separator.front());
}

} // namespace detail

Outcome decode(TextView morse, const SymbolSet& symbols)
{
    return decode(morse, symbols, kMaxResultUnits);
}

Outcome decode(TextView morse, const SymbolSet& symbols, std::size_t maxUnits)
{
    return detail::decodeWith(morse, symbols, detail::CodeBook::of({}), maxUnits);
}

} // namespace tinkvell::codec
