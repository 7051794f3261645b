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

// Full-width letters and digits are sent as their ASCII forms.
inline char16_t asciiOfWide(char16_t c)
{
    const std::u16string_view wide =
        u"０１２３４５６７８９ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
        u"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ";
    const std::u16string_view ascii = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                      u"abcdefghijklmnopqrstuvwxyz";
    const std::size_t at = wide.find(c);
    return at == std::u16string_view::npos ? c : ascii[at];
}

inline std::u16string renderOf(const std::string& pattern, const SymbolSet& symbols)
{
    std::u16string out;
    for (char element : pattern) {
        out += element == '.' ? symbols.dot : symbols.dash;
    }
    return out;
}

inline std::u16string utf16Of(char32_t c)
{
    if (c < 0x10000) {
        return std::u16string(1, static_cast<char16_t>(c));
    }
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
        c = asciiOfWide(c);
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        for (const auto& [wide, plain] : wideMarks()) {
            if (wide == c) {
                c = plain;
            }
        }
        for (const Sign& sign : signs()) {
            if (sign.text[0] == u'<' ? r.starts_with(sign.text) : sign.text[0] == c) {
                return std::pair{renderOf(sign.pattern, symbols), sign.text.size()};
            }
        }
    }
    if (width == 1) {
        if (const MorseEntry* entry = patternOf(c)) {
            return std::pair{renderOf(std::string(entry->pattern), symbols), std::size_t{1}};
        }
    }
    return std::nullopt;
}

// The four digit codes of the Chinese character at the front of r, each
// followed by a space, and how many units it covers; nullopt for any other.
inline std::optional<std::pair<std::u16string, std::size_t>>
telegraphWord(const std::u16string& r, const SymbolSet& symbols, const CodecOptions& options)
{
    if (!options.telegraphCode) {
        return std::nullopt;
    }
    const std::size_t width = r.size() >= 2 && isHigh(r[0]) && isLow(r[1]) ? 2 : 1;
    const char32_t point =
        width == 2 ? 0x10000 + ((char32_t{r[0]} - 0xD800) << 10) + (char32_t{r[1]} - 0xDC00)
                   : char32_t{r[0]};
    const std::int32_t code = telegraphCodeOf(point);
    if (code < 0) {
        return std::nullopt;
    }
    std::u16string out;
    for (char digit : std::to_string(10000 + code).substr(1)) {
        out += renderOf(std::string(patternOf(char32_t(digit))->pattern), symbols) + u" ";
    }
    return std::pair{out, width};
}

inline Outcome encode(std::u16string r, const SymbolSet& symbols, const CodecOptions& options)
{
    if (symbols.dot.empty() || symbols.dash.empty() || symbols.separator.empty()) {
        return SymbolsMissing{};
    }
    if (r.empty()) {
        return InputEmpty{};
    }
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
        const auto code = sendable(r, symbols, options);
        const auto word = code ? std::nullopt : telegraphWord(r, symbols, options);
        if (word) {
            // A word of its own: the word before ends, the separator ends
            // this one and stands for one space after it.
            if (lastIsJoiner) {
                result.text.pop_back();
                result.text += symbols.separator;
            }
            result.text += word->first;
            result.text.pop_back();
            result.text += symbols.separator;
            r.erase(0, word->second);
            if (!r.empty() && r[0] == u' ') {
                r.erase(0, 1);
            }
            lastIsJoiner = false;
            continue;
        }
        if (code) {
            result.text += code->first;
            width = code->second;
        } else {
            result.text += r.substr(0, width) + u"(错误)";
            result.hadError = true;
        }
        lastIsJoiner = !(r.size() > width && r[width] == u' ');
        if (lastIsJoiner) {
            result.text += u" ";
        }
        r.erase(0, width);
    }
    if (lastIsJoiner) {
        result.text.pop_back();
        result.text += symbols.separator;
    }
    return Done{result};
}

// What a non-empty code reads as, or nullopt.
inline std::optional<std::u16string> reading(const std::u16string& code, const SymbolSet& symbols,
                                             const CodecOptions& options)
{
    if (const MorseEntry* entry = lookup(code, symbols)) {
        return std::u16string(1, entry->symbol);
    }
    if (options.extendedCharacters) {
        for (const Sign& sign : signs()) {
            if (renderOf(sign.pattern, symbols) == code) {
                return sign.text;
            }
        }
    }
    return std::nullopt;
}

inline Outcome decode(std::u16string m, const SymbolSet& symbols, const CodecOptions& options)
{
    const std::u16string& sep = symbols.separator;
    if (symbols.dot.empty() || symbols.dash.empty() || sep.empty()) {
        return SymbolsMissing{};
    }
    if (m.empty()) {
        return InputEmpty{};
    }
    ConversionResult result;
    if (!m.ends_with(sep)) {
        if (m.back() == u' ') {
            m.pop_back();
        }
        m += sep;
    }
    // Each word as read, and whether it is a Chinese character.
    std::vector<std::pair<std::u16string, bool>> words;
    std::u16string word;
    int codes = 0;
    std::u16string digits;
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
        } else {
            ++codes;
            if (const auto text = reading(code, symbols, options)) {
                word += *text;
                if (text->size() == 1 && (*text)[0] >= u'0' && (*text)[0] <= u'9') {
                    digits += *text;
                }
            } else {
                word += code + u"(错误)";
                result.hadError = true;
            }
        }
        m.erase(0, std::min(m.size(), end + delimiterLength));
        if (wordEnd) {
            bool isCharacter = false;
            if (options.telegraphCode && codes == 4 && digits.size() == 4) {
                int number = 0;
                for (char16_t digit : digits) {
                    number = number * 10 + (digit - u'0');
                }
                if (const char32_t c = characterOfTelegraphCode(number)) {
                    word = utf16Of(c);
                    isCharacter = true;
                } else {
                    word += u"(错误)";
                    result.hadError = true;
                }
            }
            words.emplace_back(word, isCharacter);
            word.clear();
            digits.clear();
            codes = 0;
        }
    }
    // Words are followed by a space, but consecutive characters are joined.
    for (std::size_t i = 0; i < words.size(); ++i) {
        result.text += words[i].first;
        if (!(words[i].second && i + 1 < words.size() && words[i + 1].second)) {
            result.text += u" ";
        }
    }
    return Done{result};
}

} // namespace tinkvell::codec::reference
