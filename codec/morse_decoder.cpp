#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "codec/morse_codec.h"
#include "text/large_text.h"

namespace tinkvell::codec {

namespace {

// A trie of the 36 renderings of one symbol set. A node that ends a rendering
// holds the first entry in table order with that rendering.
class RenderingTrie final {
public:
    explicit RenderingTrie(const SymbolSet& symbols)
    {
        m_nodes.push_back(Node{});
        for (const MorseEntry& entry : MorseAlphabet::entries()) {
            std::int32_t node = 0;
            for (char element : entry.pattern) {
                for (char16_t unit : element == '.' ? symbols.dot : symbols.dash)
                    node = childOrNew(node, unit);
            }
            if (m_nodes[node].entry == nullptr)
                m_nodes[node].entry = &entry;
        }
    }

    // The entry whose rendering is exactly the code, or nullptr.
    const MorseEntry* find(TextView code) const noexcept
    {
        std::int32_t node = 0;
        for (char16_t unit : code) {
            node = child(node, unit);
            if (node < 0)
                return nullptr;
        }
        return m_nodes[node].entry;
    }

private:
    struct Node final {
        const MorseEntry* entry = nullptr;
        std::int32_t firstChild = -1;
        std::int32_t nextSibling = -1;
        char16_t unit = 0;
    };

    std::int32_t child(std::int32_t node, char16_t unit) const noexcept
    {
        std::int32_t c = m_nodes[node].firstChild;
        while (c >= 0 && m_nodes[c].unit != unit)
            c = m_nodes[c].nextSibling;
        return c;
    }

    std::int32_t childOrNew(std::int32_t node, char16_t unit)
    {
        const std::int32_t existing = child(node, unit);
        if (existing >= 0)
            return existing;
        Node fresh;
        fresh.unit = unit;
        fresh.nextSibling = m_nodes[node].firstChild;
        m_nodes.push_back(fresh);
        const auto index = static_cast<std::int32_t>(m_nodes.size() - 1);
        m_nodes[node].firstChild = index;
        return index;
    }

    std::vector<Node> m_nodes;
};

// The renderings of short symbol strings as a directly indexed table, for
// the one-pass decoder. Each unit of the dot and dash strings gets a small
// non-zero class and every other unit one more class of its own; a code is
// read as the number whose digits (of bits() bits each) are its units'
// classes, and that number, for a code no longer than the longest rendering,
// indexes the table. Built only when the table stays small.
class ShortCodeTable final {
public:
    static constexpr std::uint8_t kDelimiter = 0xFF;
    static constexpr char16_t kNoSymbol = 0;
    static constexpr unsigned kMaxBits = 3;

    // The table for these symbols with a one-unit separator, or nullopt when
    // the renderings are too long for it.
    static std::optional<ShortCodeTable> build(const SymbolSet& symbols, char16_t separator)
    {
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
        table.m_longest = 5 * std::max(symbols.dot.size(), symbols.dash.size());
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
        for (const MorseEntry& entry : MorseAlphabet::entries()) {
            std::size_t key = 0;
            bool matchable = true;
            for (char element : entry.pattern) {
                for (char16_t unit : element == '.' ? symbols.dot : symbols.dash) {
                    matchable = matchable && table.m_class[unit] != kDelimiter;
                    key = key << table.m_bits | table.m_class[unit];
                }
            }
            if (matchable && table.m_symbol[key] == kNoSymbol)
                table.m_symbol[key] = entry.symbol;
        }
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

private:
    static constexpr std::size_t kMaxKeyBits = 16;

    std::vector<std::uint8_t> m_class;
    std::vector<char16_t> m_symbol;
    unsigned m_bits = 1;
    std::size_t m_longest = 0;
};

// Finds, left to right, the first delimiter at or after a position: the
// separator string, or a single space. Where both start at the same place the
// separator wins. Positions only ever move forward, so each search resumes
// where the previous one stopped and the whole text is read once.
class DelimiterFinder final {
public:
    DelimiterFinder(TextView text, TextView separator)
        : m_text(text), m_separator(separator), m_failure(separator.size(), 0)
    {
        // Knuth-Morris-Pratt failure function of the separator.
        for (std::size_t i = 1, k = 0; i < separator.size(); ++i) {
            while (k > 0 && separator[i] != separator[k])
                k = m_failure[k - 1];
            if (separator[i] == separator[k])
                ++k;
            m_failure[i] = k;
        }
    }

    struct Delimiter final {
        std::size_t position; // TextView::npos when none is left
        std::size_t length;   // units the delimiter covers
        bool isSeparator;
    };

    Delimiter next(std::size_t from)
    {
        const std::size_t separator = nextSeparator(from);
        const std::size_t space = nextSpace(from);
        if (separator <= space)
            return {separator, m_separator.size(), separator != TextView::npos};
        return {space, 1, false};
    }

private:
    std::size_t nextSpace(std::size_t from) noexcept
    {
        if (m_space != TextView::npos && m_space >= from)
            return m_space;
        if (m_space == TextView::npos && m_spaceScanned)
            return TextView::npos;
        m_space = m_text.find(u' ', from);
        m_spaceScanned = true;
        return m_space;
    }

    std::size_t nextSeparator(std::size_t from) noexcept
    {
        if (m_separatorFound && m_separatorAt >= from)
            return m_separatorAt;
        m_separatorFound = false;
        const std::size_t m = m_separator.size();
        while (m_fed < m_text.size()) {
            const char16_t unit = m_text[m_fed++];
            while (m_matched > 0 && unit != m_separator[m_matched])
                m_matched = m_failure[m_matched - 1];
            if (unit == m_separator[m_matched])
                ++m_matched;
            if (m_matched == m) {
                m_matched = m_failure[m - 1];
                const std::size_t start = m_fed - m;
                if (start >= from) {
                    m_separatorFound = true;
                    m_separatorAt = start;
                    return start;
                }
            }
        }
        return TextView::npos;
    }

    TextView m_text;
    TextView m_separator;
    std::vector<std::size_t> m_failure;
    std::size_t m_fed = 0;     // units of the text fed to the matcher
    std::size_t m_matched = 0; // separator units matched at m_fed
    std::size_t m_separatorAt = 0;
    bool m_separatorFound = false;
    std::size_t m_space = TextView::npos;
    bool m_spaceScanned = false;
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

} // namespace

namespace {

// Appends what a code with no entry stands for: nothing, or the code itself
// marked as an error; returns whether it ends a word.
bool appendUnknownCode(ConversionResult& result, TextView code, bool endsWord)
{
    if (code.empty())
        return true;
    result.text.append(code).append(ErrorMarker);
    result.hadError = true;
    return endsWord;
}

// Appends what one code stands for, and the space after a word.
inline void appendCode(ConversionResult& result, TextView code, const MorseEntry* entry,
                       bool endsWord)
{
    if (entry != nullptr)
        result.text.push_back(entry->symbol);
    else
        endsWord = appendUnknownCode(result, code, endsWord);
    if (endsWord)
        result.text.push_back(u' ');
}

// Any separator: finds delimiters with DelimiterFinder on the closed text.
ConversionResult decodeGeneral(TextView morse, const SymbolSet& symbols)
{
    const Text text = closedText(morse, symbols.separator);
    const RenderingTrie trie(symbols);
    DelimiterFinder delimiters(text, symbols.separator);

    ConversionResult result;
    result.text.reserve(text.size() / 4 + 16);
    for (std::size_t at = 0; at < text.size();) {
        auto delimiter = delimiters.next(at);
        if (delimiter.position == TextView::npos) {
            // No delimiter is left: the rest is one last code that ends the word.
            delimiter = {text.size(), 0, true};
        }
        const TextView code = TextView(text).substr(at, delimiter.position - at);
        appendCode(result, code, trie.find(code), delimiter.isSeparator || delimiter.length == 0);
        at = delimiter.position + delimiter.length;
    }
    return result;
}

// Writes a code that is not recognised, with the error marker and, after a
// separator, a space; returns the new output length. Rare, so kept apart.
[[gnu::noinline]] std::size_t writeUnknownCode(Text& out, std::size_t written, TextView code,
                                               bool isSeparator, std::size_t room)
{
    out.resize(std::max(out.size(), written + code.size() + ErrorMarker.size() + room));
    char16_t* cursor = std::copy(code.begin(), code.end(), out.data() + written);
    cursor = std::copy(ErrorMarker.begin(), ErrorMarker.end(), cursor);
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
    // Where the current code began: just after the last delimiter before `at`.
    std::size_t codeStart = at;
    while (codeStart > state.codeStart &&
           classes[body[codeStart - 1]] != ShortCodeTable::kDelimiter)
        --codeStart;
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
// every code is recognised.
ConversionResult decodeShortCodes(TextView morse, const ShortCodeTable& table, char16_t separator)
{
    // The closing separator: the text is read as body + separator.
    const TextView body = morse.back() == separator || morse.back() == u' '
                              ? morse.substr(0, morse.size() - 1)
                              : morse;
    const std::size_t n = body.size();

    ConversionResult result;
    Text& out = result.text;
    // The scan runs in blocks and writes at most two units per unit read; the
    // output grows by each block's room within capacity reserved for the
    // usual case (a symbol per code of two or more units and a space per
    // word), and unknown codes get their room as they come.
    constexpr std::size_t kBlock = 4096;
    constexpr std::size_t kRoom = 2 * kBlock + 2;
    text::reserveLarge(out, n / 2 + kRoom);
    ScanState state;
    auto unknownCode = [&](bool isSeparator) {
        const TextView code = body.substr(state.codeStart, state.at - state.codeStart);
        state.written = writeUnknownCode(out, state.written, code, isSeparator, kRoom);
        state.key = 0;
        state.length = 0;
        state.codeStart = state.at + 1;
        result.hadError = true;
    };

    while (state.at < n) {
        if (out.size() < state.written + kRoom)
            out.resize(state.written + kRoom);
        const std::size_t end = std::min(n, state.at + kBlock);
        state = scanKnownCodes(body.data(), end, separator, table, out.data(), state);
        if (state.at < end) {
            unknownCode(body[state.at] == separator);
            ++state.at;
        }
    }

    // The closing separator ends the last code.
    out.resize(std::max(out.size(), state.written + 2));
    const char16_t symbol = table.symbolOf(state.key, state.length);
    if (state.length == 0) {
        out[state.written++] = u' ';
    } else if (symbol != ShortCodeTable::kNoSymbol) {
        out[state.written++] = symbol;
        out[state.written++] = u' ';
    } else {
        unknownCode(true);
    }
    out.resize(state.written);
    return result;
}

} // namespace

Outcome decode(TextView morse, const SymbolSet& symbols)
{
    if (!symbols.usable())
        return SymbolsMissing{};
    if (morse.empty())
        return InputEmpty{};
    if (symbols.separator.size() == 1) {
        const char16_t separator = symbols.separator.front();
        if (const auto table = ShortCodeTable::build(symbols, separator))
            return Done{decodeShortCodes(morse, *table, separator)};
    }
    return Done{decodeGeneral(morse, symbols)};
}

} // namespace tinkvell::codec
