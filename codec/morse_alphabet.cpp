#include "codec/internal/renderings.h"
#include "codec/morse_codec.h"

namespace tinkvell::codec {

namespace detail {

// International Morse Code for the letters and digits, in the decoder's search order.
constexpr std::array<MorseEntry, MorseAlphabet::size> kEntries{{
    {u'a', ".-"},    {u'b', "-..."},  {u'c', "-.-."},  {u'd', "-.."},   {u'e', "."},
    {u'f', "..-."},  {u'g', "--."},   {u'h', "...."},  {u'i', ".."},    {u'j', ".---"},
    {u'k', "-.-"},   {u'l', ".-.."},  {u'm', "--"},    {u'n', "-."},    {u'o', "---"},
    {u'p', ".--."},  {u'q', "--.-"},  {u'r', ".-."},   {u's', "..."},   {u't', "-"},
    {u'u', "..-"},   {u'v', "...-"},  {u'w', ".--"},   {u'x', "-..-"},  {u'y', "-.--"},
    {u'z', "--.."},  {u'0', "-----"}, {u'1', ".----"}, {u'2', "..---"}, {u'3', "...--"},
    {u'4', "....-"}, {u'5', "....."}, {u'6', "-...."}, {u'7', "--..."}, {u'8', "---.."},
    {u'9', "----."},
}};

} // namespace detail

const std::array<MorseEntry, MorseAlphabet::size>& MorseAlphabet::entries() noexcept
{
    return detail::kEntries;
}

const MorseEntry& MorseAlphabet::digit(std::size_t digit) noexcept
{
    return detail::kEntries[kFirstDigit + digit];
}

Text render(std::string_view pattern, const SymbolSet& symbols)
{
    Text out;
    out.reserve(detail::renderedLength(pattern, symbols));
    detail::appendRendering(out, pattern, symbols);
    return out;
}

Text render(const MorseEntry& entry, const SymbolSet& symbols)
{
    return render(entry.pattern, symbols);
}

const MorseEntry* patternOf(char32_t character) noexcept
{
    if (character >= U'a' && character <= U'z')
        return &detail::kEntries[character - U'a'];
    if (character >= U'0' && character <= U'9')
        return &MorseAlphabet::digit(character - U'0');
    return nullptr;
}

const MorseEntry* symbolOf(TextView code, const SymbolSet& symbols)
{
    // The plain code book's readings are the entries, in the same order.
    const std::size_t found =
        detail::RenderingMatcher(symbols, detail::CodeBook::of({}).readings()).find(code);
    return found == detail::RenderingMatcher::kNotFound ? nullptr : &detail::kEntries[found];
}

} // namespace tinkvell::codec
