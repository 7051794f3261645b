// Which codes of a Morse text are heard, with which elements and gaps, and
// where in the text each one stands.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/rendering.h"
#include "sound/timeline.h"

namespace tinkvell::sound {
namespace {

// A sounded code written as "<start>+<length>:<pattern>", with "/" in front
// when a word gap comes before it; the reading as these joined by spaces and
// "|/" at the end for a closing word gap.
std::string describe(const MorseReading& reading)
{
    std::string out;
    for (const SoundedCode& code : reading.codes) {
        if (!out.empty()) {
            out += ' ';
        }
        if (code.afterSeparator) {
            out += '/';
        }
        out += std::to_string(code.start) + '+' + std::to_string(code.length) + ':' + code.pattern;
    }
    if (reading.closingSeparator) {
        out += "|/";
    }
    return out;
}

std::string utf8(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct ReadingCase final {
    std::u16string morse;
    codec::SymbolSet symbols;
    std::string expected;
};

const codec::SymbolSet kDefault{};
const codec::SymbolSet kAscii{u".", u"-", u"/"};

TEST(MorseReading, CodesGapsAndPositions)
{
    const std::vector<ReadingCase> cases = {
        // What the encoder writes.
        {u"··· ——— ···/", kDefault, "0+3:... 4+3:--- 8+3:...|/"},
        {u"···· ··/— ···· · ·—· ·/", kDefault,
         "0+4:.... 5+2:.. /8+1:- 10+4:.... 15+1:. 17+3:.-. 21+1:.|/"},
        {u"·——· ·— ·—· ·· ···/", kDefault, "0+4:.--. 5+2:.- 8+3:.-. 12+2:.. 15+3:...|/"},
        // No closing separator, or a trailing space: no closing gap.
        {u"···· ··", kDefault, "0+4:.... 5+2:.."},
        {u"··· ", kDefault, "0+3:..."},
        // Runs of delimiters: one word gap however many separators.
        {u"·—//—···", kDefault, "0+2:.- /4+4:-..."},
        {u"·—  —···", kDefault, "0+2:.- 4+4:-..."},
        {u"·— / —···", kDefault, "0+2:.- /5+4:-..."},
        // Separators before the first code add nothing.
        {u"//·—", kDefault, "2+2:.-"},
        // Error marks and codes without elements are silent and add no gap.
        {u"H(错误) · ·—·· ·—·· ———/", kDefault, "6+1:. 8+4:.-.. 13+4:.-.. 18+3:---|/"},
        {u"·— ,(错误) —···/", kDefault, "0+2:.- 9+4:-...|/"},
        {u"·—/,(错误)/—···/", kDefault, "0+2:.- /9+4:-...|/"},
        {u"A(错误)/", kDefault, ""},
        // Codes that are no symbol still sound their elements; stray characters are skipped.
        {u"·—·—·—/", kDefault, "0+6:.-.-.-|/"},
        {u"·x—", kDefault, "0+3:.-"},
        // Line breaks and tabs end a code like a space.
        {u"···\r\n———\t···", kDefault, "0+3:... 5+3:--- 9+3:..."},
        // Other symbol strings, including several units long.
        {u"... --- .../", kAscii, "0+3:... 4+3:--- 8+3:...|/"},
        {u"··· ——— ···/", kAscii, ""},
        {u"didah dahdidah", {u"di", u"dah", u" / "}, "0+5:.- 6+8:-.-"},
        {u"di / dah / ", {u"di", u"dah", u" / "}, "0+2:. /5+3:-|/"},
        // The separator wins over a space starting at the same place.
        {u"·— —···", {u"·", u"—", u" "}, "0+2:.- /3+4:-..."},
        // Ambiguous strings: the first symbol in table order, as the decoder reads it.
        {u"xx x", {u"x", u"x", u"/"}, "0+2:.- 3+1:."},
        {u"xxx", {u"x", u"xx", u"/"}, "0+3:.-"},
        // A non-symbol code with ambiguous strings: the longer string first.
        {u"xxxxxxxxxxx", {u"x", u"xx", u"/"}, "0+11:-----."},
        // Empty dot or dash: nothing is heard; an empty separator cuts nothing.
        {u"··· ———", {u"", u"—", u"/"}, ""},
        {u"··· ———", {u"·", u"", u"/"}, ""},
        {u"···/———", {u"·", u"—", u""}, "0+7:...---"},
        {u"", kDefault, ""},
    };
    for (const ReadingCase& c : cases) {
        EXPECT_EQ(describe(readMorse(c.morse, c.symbols)), c.expected)
            << "morse \"" << utf8(c.morse) << "\" dot \"" << utf8(c.symbols.dot) << "\" dash \""
            << utf8(c.symbols.dash) << "\" separator \"" << utf8(c.symbols.separator) << '"';
    }
}

// Each element points at the code it belongs to, for the highlighting; the
// last element started at a position is the one whose code is heard.
TEST(MorseReading, ElementsPointAtTheirCode)
{
    const std::u16string morse = u"x(错误) ·— ——/·";
    const Timeline timeline = timelineOf(morse, kDefault, Speed{});
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {
        {6, 2}, {6, 2}, {9, 2}, {9, 2}, {12, 1}};
    ASSERT_EQ(timeline.elements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(timeline.elements[i].codeStart, expected[i].first) << "element " << i;
        EXPECT_EQ(timeline.elements[i].codeLength, expected[i].second) << "element " << i;
    }

    const Voice voice;
    const ClipLayout layout = layoutOf(timeline, timingOf(Speed{}), voice);
    const double unitSamples = 0.06 * voice.sampleRate;
    // Position in units after the lead-in -> expected element (5 = none yet).
    const std::vector<std::pair<double, std::size_t>> positions = {
        {-0.1, 5}, {0.0, 0},  {0.5, 0},  {1.5, 0},  {2.01, 1},
        {4.9, 1},  {8.01, 2}, {19.0, 3}, {22.5, 4}, {60.0, 4}};
    for (const auto& [units, element] : positions) {
        const double at = static_cast<double>(layout.leadInSamples) + units * unitSamples;
        const auto position = static_cast<std::size_t>(std::max(0.0, std::round(at)));
        EXPECT_EQ(latestElementAt(timeline, layout, voice.sampleRate, position), element)
            << "at " << units << " units";
    }
}

} // namespace
} // namespace tinkvell::sound
