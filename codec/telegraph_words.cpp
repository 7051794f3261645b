#include "codec/internal/telegraph_words.h"

#include <algorithm>
#include <cstdint>

#include "codec/internal/code_book.h"
#include "codec/telegraph_code.h"
#include "text/utf16.h"

namespace tinkvell::codec::detail {

namespace {

constexpr bool isDigit(char16_t unit) noexcept { return static_cast<char16_t>(unit - u'0') <= 9; }

// The code a word of four ASCII digits holds, or kNoTelegraphCode for any other word.
std::int32_t codeOf(TextView word) noexcept
{
    if (word.size() != kTelegraphDigits)
        return kNoTelegraphCode;
    std::int32_t code = 0;
    for (char16_t unit : word) {
        if (!isDigit(unit))
            return kNoTelegraphCode;
        code = code * 10 + (unit - u'0');
    }
    return code;
}

// Whether a word of four digits starts at `at`, after a space: the digits
// and the space after them lie before the text's end.
inline bool codeWordAt(const char16_t* text, std::size_t at) noexcept
{
    return text[at - 1] == u' ' && isDigit(text[at]) && isDigit(text[at + 1]) &&
           isDigit(text[at + 2]) && isDigit(text[at + 3]) && text[at + 4] == u' ';
}

// Whether a word of four digits starts anywhere from `from` (at least 1) to
// `to`, whose fifth unit is still in the text. Written for the vectoriser
// (sixteen-bit lanes, no early exit), as words of digits are rare and every
// unit is looked at.
bool anyCodeWord(const char16_t* text, std::size_t from, std::size_t to) noexcept
{
    std::uint16_t any = 0;
    for (std::size_t at = from; at < to; ++at) {
        const auto d0 = static_cast<std::uint16_t>(text[at] - u'0');
        const auto d1 = static_cast<std::uint16_t>(text[at + 1] - u'0');
        const auto d2 = static_cast<std::uint16_t>(text[at + 2] - u'0');
        const auto d3 = static_cast<std::uint16_t>(text[at + 3] - u'0');
        any |= static_cast<std::uint16_t>((text[at - 1] == u' ') & (text[at + 4] == u' ') &
                                          (d0 <= 9) & (d1 <= 9) & (d2 <= 9) & (d3 <= 9));
    }
    return any != 0;
}

} // namespace

void TelegraphWords::feed(TextView decoded, bool last, Text& out)
{
    std::size_t at = 0;
    if (!m_cut.empty()) {
        const std::size_t space = decoded.find(u' ');
        if (space == TextView::npos) {
            m_cut.append(decoded);
            at = decoded.size();
        } else {
            m_cut.append(decoded.substr(0, space));
            appendWord(m_cut, u' ', out);
            m_cut.clear();
            at = space + 1;
        }
    }
    const std::size_t lastSpace = decoded.rfind(u' ');
    const std::size_t end = lastSpace == TextView::npos || lastSpace < at ? at : lastSpace + 1;
    appendWholeWords(decoded.substr(at, end - at), out);
    m_cut.append(decoded.substr(end));
    if (!last)
        return;
    // A text that does not end in a space ends its last word with its last unit.
    if (!m_cut.empty()) {
        appendWord(TextView(m_cut).substr(0, m_cut.size() - 1), m_cut.back(), out);
        m_cut.clear();
    }
    if (m_spaceHeld)
        out.push_back(u' ');
    m_spaceHeld = false;
}

void TelegraphWords::appendWholeWords(TextView words, Text& out)
{
    const char16_t* text = words.data();
    const std::size_t n = words.size();
    std::size_t unwritten = 0; // words from here up to a word of digits go out unchanged
    auto codeWord = [&](std::size_t start) {
        appendWords(words.substr(unwritten, start - unwritten), out);
        appendCode(words.substr(start, kTelegraphDigits), u' ', out);
        unwritten = start + kTelegraphDigits + 1;
    };
    constexpr std::size_t kWordUnits = kTelegraphDigits + 1;
    std::size_t at = 0;
    if (n >= kWordUnits && codeOf(words.substr(0, kTelegraphDigits)) != kNoTelegraphCode &&
        text[kTelegraphDigits] == u' ') {
        codeWord(0);
        at = kWordUnits;
    }
    at = std::max<std::size_t>(at, 1);
    // Positions are looked at in blocks, and a block one by one only when a
    // word of digits starts in it.
    constexpr std::size_t kBlock = 128;
    while (at + kTelegraphDigits < n) {
        const std::size_t blockEnd = std::min(at + kBlock, n - kTelegraphDigits);
        if (!anyCodeWord(text, at, blockEnd)) {
            at = blockEnd;
            continue;
        }
        while (at < blockEnd) {
            if (codeWordAt(text, at)) {
                codeWord(at);
                at += kWordUnits;
            } else {
                ++at;
            }
        }
    }
    appendWords(words.substr(unwritten), out);
}

void TelegraphWords::appendWords(TextView words, Text& out)
{
    if (words.empty())
        return;
    if (m_spaceHeld)
        out.push_back(u' ');
    m_spaceHeld = false;
    out.append(words);
}

void TelegraphWords::appendCode(TextView digits, char16_t terminator, Text& out)
{
    const char32_t character = characterOfTelegraphCode(codeOf(digits));
    if (character != 0) {
        // The space after a character right before this one goes.
        m_spaceHeld = false;
        text::appendCodePoint(out, character);
        m_spaceHeld = true;
        return;
    }
    if (m_spaceHeld)
        out.push_back(u' ');
    m_spaceHeld = false;
    out.append(digits).append(ErrorMarker).push_back(terminator);
    m_hadError = true;
}

void TelegraphWords::appendWord(TextView word, char16_t terminator, Text& out)
{
    if (codeOf(word) != kNoTelegraphCode) {
        appendCode(word, terminator, out);
        return;
    }
    if (m_spaceHeld)
        out.push_back(u' ');
    m_spaceHeld = false;
    out.append(word).push_back(terminator);
}

} // namespace tinkvell::codec::detail
