#include "codec/extended_alphabet.h"

#include <array>

#include "codec/morse_codec.h"

namespace tinkvell::codec {

namespace {

// Patterns as the reference article lists them.
constexpr std::array<ExtendedEntry, 30> kEntries{{
    {u".", ".-.-.-", false, true},
    {u",", "--..--", false, true},
    {u"?", "..--..", false, true},
    {u"'", ".----.", false, true},
    {u"!", "-.-.--", false, false},
    {u"/", "-..-.", false, true},
    {u"(", "-.--.", false, true},
    {u")", "-.--.-", false, true},
    {u"&", ".-...", false, false},
    {u":", "---...", false, true},
    {u";", "-.-.-.", false, false},
    {u"=", "-...-", false, true},
    {u"+", ".-.-.", false, true},
    {u"-", "-....-", false, true},
    {u"_", "..--.-", false, false},
    {u"\"", ".-..-.", false, true},
    {u"$", "...-..-", false, false},
    {u"@", ".--.-.", false, true},
    // Signals sent as one code; those whose code a letter or a mark already
    // has ("<K>" is "k", "<AR>" is "+") read back as that character.
    {u"<SK>", "...-.-", true, true},
    {u"<SOS>", "...---...", true, false},
    {u"<VE>", "...-.", true, true},
    {u"<HH>", "........", true, true},
    {u"<CT>", "-.-.-", true, true},
    {u"<AR>", ".-.-.", true, true},
    {u"<AS>", ".-...", true, true},
    {u"<K>", "-.-", true, true},
    {u"<KN>", "-.--.", true, false},
    {u"<BT>", "-...-", true, true},
    {u"<SN>", "...-.", true, true},
    {u"<KA>", "-.-.-", true, true},
}};

constexpr std::size_t kMarks = 18;

// Full-width and Chinese marks, each with the plain mark it is sent as.
struct FullWidth final {
    char16_t wide;
    char16_t plain;
};
constexpr std::array<FullWidth, 23> kFullWidth{{
    {u'‘', u'\''}, {u'’', u'\''}, {u'“', u'"'},  {u'”', u'"'},  {u'、', u','},  {u'。', u'.'},
    {u'！', u'!'}, {u'＂', u'"'}, {u'＄', u'$'}, {u'＆', u'&'}, {u'＇', u'\''}, {u'（', u'('},
    {u'）', u')'}, {u'＋', u'+'}, {u'，', u','}, {u'－', u'-'}, {u'．', u'.'},  {u'／', u'/'},
    {u'：', u':'}, {u'；', u';'}, {u'＝', u'='}, {u'？', u'?'}, {u'＠', u'@'},
}};

} // namespace

std::span<const ExtendedEntry> extendedEntries() noexcept { return kEntries; }

char16_t plainMarkOf(char32_t character) noexcept
{
    for (const FullWidth& form : kFullWidth) {
        if (form.wide == character)
            return form.plain;
    }
    return 0;
}

const ExtendedEntry* extendedPatternOf(char32_t character) noexcept
{
    if (const char16_t plain = plainMarkOf(character))
        character = plain;
    for (std::size_t i = 0; i < kMarks; ++i) {
        if (kEntries[i].text.front() == character)
            return &kEntries[i];
    }
    return nullptr;
}

const ExtendedEntry* signalNamed(std::u16string_view text) noexcept
{
    for (std::size_t i = kMarks; i < kEntries.size(); ++i) {
        if (kEntries[i].text == text)
            return &kEntries[i];
    }
    return nullptr;
}

std::string_view morsePatternOf(char32_t character) noexcept
{
    if (character >= U'A' && character <= U'Z')
        character += U'a' - U'A';
    if (const MorseEntry* entry = patternOf(character))
        return entry->pattern;
    if (const ExtendedEntry* entry = extendedPatternOf(character))
        return entry->pattern;
    return {};
}

} // namespace tinkvell::codec
