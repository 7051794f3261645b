#pragma once

// Slow, literal reference versions of the encoder and decoder with the two
// options, written from the rules with their own table of marks and signals
// (International Morse Code, Recommendation ITU-R M.1677-1, plus the marks
// and signals in common use that it does not list). The tests and the fuzz
// target compare the codec against them.

#include <optional>
#include <string>
#include <vector>

#include "codec/extended_codec.h"
#include "codec/telegraph_code.h"
#include "tests/codec/reference_codec.h"

namespace tinkvell::codec::reference {

struct Sign final {
    std::u16string text;
    std::string pattern;
};

// Reading order: marks, then signals; a later sign with an earlier one's code
// only ever reads as the earlier one.
inline const std::vector<Sign>& signs()
{
    static const std::vector<Sign> table = {
        // ITU-R M.1677-1, 1.1.3: punctuation and miscellaneous signs.
        {u".", ".-.-.-"},
        {u",", "--..--"},
        {u"?", "..--.."},
        {u"'", ".----."},
        // In common use, not in the recommendation.
        {u"!", "-.-.--"},
        {u"/", "-..-."},
        {u"(", "-.--."},
        {u")", "-.--.-"},
        {u"&", ".-..."}, // the recommendation's "wait"
        {u":", "---..."},
        {u";", "-.-.-."},
        {u"=", "-...-"},
        {u"+", ".-.-."},
        {u"-", "-....-"},
        {u"_", "..--.-"},
        {u"\"", ".-..-."},
        {u"$", "...-..-"},
        {u"@", ".--.-."},
        // Signals: end of work, distress, understood, error, starting signal.
        {u"<SK>", "...-.-"},
        {u"<SOS>", "...---..."},
        {u"<VE>", "...-."},
        {u"<HH>", "........"},
        {u"<CT>", "-.-.-"},
        // Signals whose codes a letter or mark above already has.
        {u"<AR>", ".-.-."},
        {u"<AS>", ".-..."},
        {u"<K>", "-.-"},
        {u"<KN>", "-.--."},
        {u"<BT>", "-...-"},
        {u"<SN>", "...-."},
        {u"<KA>", "-.-.-"},
    };
    return table;
}

// Full-width and Chinese marks and the plain marks they are sent as.
inline const std::vector<std::pair<char16_t, char16_t>>& wideMarks()
{
    static const std::vector<std::pair<char16_t, char16_t>> table = {
        {u'，', u','}, {u'。', u'.'}, {u'？', u'?'}, {u'！', u'!'}, {u'：', u':'},  {u'；', u';'},
        {u'（', u'('}, {u'）', u')'}, {u'“', u'"'},  {u'”', u'"'},  {u'‘', u'\''},  {u'’', u'\''},
        {u'、', u','}, {u'＂', u'"'}, {u'＄', u'$'}, {u'＆', u'&'}, {u'＇', u'\''}, {u'＋', u'+'},
        {u'－', u'-'}, {u'．', u'.'}, {u'／', u'/'}, {u'＝', u'='}, {u'＠', u'@'},
    };
    return table;
}

inline std::u16string renderOf(const std::string& pattern, const SymbolSet& symbols)
{
    std::u16string out;
    for (char element : pattern)
        out += element == '.' ? symbols.dot : symbols.dash;
    return out;
}

inline std::u16string utf16Of(char32_t c)
{
    if (c < 0x10000)
        return std::u16string(1, static_cast<char16_t>(c));
    c -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

// The code written for the first character (or signal) of r, and how many
// units it covers; nullopt when it cannot be sent.
inline std::optional<std::pair<std::u16string, std::size_t>>
sendable(const std::u16string& r, const SymbolSet& symbols, const CodecOptions& options)
{
    const std::size_t width = r.size() >= 2 && isHigh(r[0]) && isLow(r[1]) ? 2 : 1;
    char16_t c = r[0];
    if (options.extendedCharacters) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        for (const auto& [wide, plain] : wideMarks()) {
            if (wide == c)
                c = plain;
        }
        for (const Sign& sign : signs()) {
            if (sign.text[0] == u'<' ? r.starts_with(sign.text) : sign.text[0] == c)
                return std::pair{renderOf(sign.pattern, symbols), sign.text.size()};
        }
    }
    if (width == 1) {
        if (const MorseEntry* entry = patternOf(c))
            return std::pair{renderOf(std::string(entry->pattern), symbols), std::size_t{1}};
    }
    if (options.telegraphCode) {
        const char32_t point =
            width == 2 ? 0x10000 + ((char32_t{r[0]} - 0xD800) << 10) + (char32_t{r[1]} - 0xDC00)
                       : char32_t{r[0]};
        const std::int32_t code = telegraphCodeOf(point);
        if (code >= 0) {
            std::u16string out;
            const std::string digits = std::to_string(10000 + code).substr(1);
            for (char digit : digits)
                out += renderOf(std::string(patternOf(char32_t(digit))->pattern), symbols);
            return std::pair{out, width};
        }
    }
    return std::nullopt;
}

inline Outcome encode(std::u16string r, const SymbolSet& symbols, const CodecOptions& options)
{
    if (symbols.dot.empty() || symbols.dash.empty() || symbols.separator.empty())
        return SymbolsMissing{};
    if (r.empty())
        return InputEmpty{};
    ConversionResult result;
    bool lastIsJoiner = false;
    while (!r.empty()) {
        if (r[0] == u' ') {
            result.text += symbols.separator;
            lastIsJoiner = false;
            r.erase(0, 1);
            continue;
        }
        std::size_t width = r.size() >= 2 && isHigh(r[0]) && isLow(r[1]) ? 2 : 1;
        if (const auto code = sendable(r, symbols, options)) {
            result.text += code->first;
            width = code->second;
        } else {
            result.text += r.substr(0, width) + u"(错误)";
            result.hadError = true;
        }
        lastIsJoiner = !(r.size() > width && r[width] == u' ');
        if (lastIsJoiner)
            result.text += u" ";
        r.erase(0, width);
    }
    if (lastIsJoiner) {
        result.text.pop_back();
        result.text += symbols.separator;
    }
    return Done{result};
}

// The first reading, digits in order, of a code as four digit renderings.
inline std::optional<int> digitGroup(const std::u16string& code, const SymbolSet& symbols,
                                     int depth = 0, int number = 0)
{
    if (depth == 4)
        return code.empty() ? std::optional<int>(number) : std::nullopt;
    for (int d = 0; d < 10; ++d) {
        const std::u16string digit =
            renderOf(std::string(patternOf(char32_t(U'0' + d))->pattern), symbols);
        if (code.starts_with(digit)) {
            if (auto found =
                    digitGroup(code.substr(digit.size()), symbols, depth + 1, number * 10 + d))
                return found;
        }
    }
    return std::nullopt;
}

// What a non-empty code reads as, or nullopt.
inline std::optional<std::u16string> reading(const std::u16string& code, const SymbolSet& symbols,
                                             const CodecOptions& options)
{
    if (const MorseEntry* entry = lookup(code, symbols))
        return std::u16string(1, entry->symbol);
    if (options.extendedCharacters) {
        for (const Sign& sign : signs()) {
            if (renderOf(sign.pattern, symbols) == code)
                return sign.text;
        }
    }
    if (options.telegraphCode) {
        if (const auto number = digitGroup(code, symbols)) {
            if (const char32_t c = characterOfTelegraphCode(*number))
                return utf16Of(c);
        }
    }
    return std::nullopt;
}

inline Outcome decode(std::u16string m, const SymbolSet& symbols, const CodecOptions& options)
{
    const std::u16string& sep = symbols.separator;
    if (symbols.dot.empty() || symbols.dash.empty() || sep.empty())
        return SymbolsMissing{};
    if (m.empty())
        return InputEmpty{};
    ConversionResult result;
    if (!m.ends_with(sep)) {
        if (m.back() == u' ')
            m.pop_back();
        m += sep;
    }
    while (!m.empty()) {
        const std::size_t spaceAt = m.find(u' ');
        const std::size_t sepAt = m.find(sep);
        std::size_t end = m.size();
        std::size_t delimiterLength = 0;
        bool wordEnd = true;
        if (spaceAt != std::u16string::npos && (sepAt == std::u16string::npos || spaceAt < sepAt)) {
            end = spaceAt;
            delimiterLength = 1;
            wordEnd = false;
        } else if (sepAt != std::u16string::npos) {
            end = sepAt;
            delimiterLength = sep.size();
        }
        const std::u16string code = m.substr(0, end);
        if (code.empty()) {
            wordEnd = true;
        } else if (const auto text = reading(code, symbols, options)) {
            result.text += *text;
        } else {
            result.text += code + u"(错误)";
            result.hadError = true;
        }
        m.erase(0, std::min(m.size(), end + delimiterLength));
        if (wordEnd)
            result.text += u" ";
    }
    return Done{result};
}

} // namespace tinkvell::codec::reference
