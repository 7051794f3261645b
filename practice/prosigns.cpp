/*
 * Maps procedure signals between their written form, a private-use character and their Morse
 * pattern, using the codec's extended entries. A signal's character is kFirstSignal plus its
 * entry's index, and entryOf reverses that, accepting only entries marked as signals. signalAt
 * finds a written signal inside typed text, and signalCharacter matches it regardless of case.
 * shownText and signalLetters go the other way, from a character back to its written text.
 */
#include "practice/prosigns.h"

#include "codec/extended_alphabet.h"
#include "text/utf16.h"

namespace tinkvell::practice {

namespace {

// The first character of the private-use area; the codec's signals follow in its order.
constexpr char32_t kFirstSignal = 0xE000;
// No signal's name is longer than "<SOS>".
constexpr std::size_t kLongestWritten = 8;

const codec::ExtendedEntry* entryOf(char32_t character) noexcept
{
    if (character < kFirstSignal) {
        return nullptr;
    }
    const auto entries = codec::extendedEntries();
    const std::size_t index = character - kFirstSignal;
    // An index past the table, or one that lands on a non-signal entry, is not a signal, so a
    // private-use code point never maps to an ordinary codec entry.
    if (index >= entries.size() || !entries[index].isSignal) {
        return nullptr;
    }
    return &entries[index];
}

char16_t upper(char16_t unit) noexcept
{
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

} // namespace

char32_t signalCharacter(std::u16string_view written) noexcept
{
    // A longer text cannot match any name, and rejecting it first avoids the copy.
    if (written.size() > kLongestWritten) {
        return 0;
    }
    std::u16string name(written);
    // Only ASCII a–z are raised, so "<sk>" matches "<SK>"; entry texts are compared as stored.
    for (char16_t& unit : name) {
        unit = upper(unit);
    }
    const auto entries = codec::extendedEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].isSignal && entries[i].text == name) {
            return kFirstSignal + static_cast<char32_t>(i);
        }
    }
    return 0;
}

std::u16string_view signalText(char32_t character) noexcept
{
    const codec::ExtendedEntry* entry = entryOf(character);
    return entry != nullptr ? entry->text : std::u16string_view();
}

std::u32string signalLetters(char32_t character)
{
    std::u32string letters;
    const std::u16string_view text = signalText(character);
    for (const char16_t unit : text) {
        if (unit >= u'A' && unit <= u'Z') {
            // Only A–Z units are kept, dropping the angle brackets: "<SK>" gives "sk".
            letters += static_cast<char32_t>(unit - u'A' + U'a');
        }
    }
    return letters;
}

std::string_view signalPattern(char32_t character) noexcept
{
    const codec::ExtendedEntry* entry = entryOf(character);
    return entry != nullptr ? entry->pattern : std::string_view();
}

std::size_t signalAt(std::u16string_view text, std::size_t at, char32_t& signal) noexcept
{
    if (at >= text.size() || text[at] != u'<') {
        return 0;
    }
    // The '>' must fall within kLongestWritten units of the '<' (offset up to 7), so a stray '<'
    // with no nearby '>' finds nothing.
    const std::size_t close = text.substr(at, kLongestWritten).find(u'>');
    if (close == std::u16string_view::npos) {
        return 0;
    }
    const char32_t found = signalCharacter(text.substr(at, close + 1));
    if (found == 0) {
        return 0;
    }
    signal = found;
    // The length counts both brackets: 4 for "<SK>".
    return close + 1;
}

std::u16string shownText(std::u32string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        const std::u16string_view signal = signalText(c);
        if (!signal.empty()) {
            out += signal;
        } else {
            text::appendCodePoint(out, c);
        }
    }
    return out;
}

} // namespace tinkvell::practice
