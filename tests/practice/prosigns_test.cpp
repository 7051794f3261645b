// Procedure signals as one character of a practice's text: every signal the
// codec knows has its own character, written and typed in either case, with
// the codec's pattern; anything else is no signal.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "codec/extended_alphabet.h"
#include "practice/koch.h"
#include "practice/prosigns.h"

namespace {

using namespace tinkvell::practice;

TEST(Prosigns, EverySignalOfTheCodecIsOneCharacterWithItsCode)
{
    std::set<char32_t> characters;
    for (const tinkvell::codec::ExtendedEntry& entry : tinkvell::codec::extendedEntries()) {
        if (!entry.isSignal) {
            continue;
        }
        const char32_t character = signalCharacter(entry.text);
        ASSERT_NE(character, 0U) << std::string(entry.pattern);
        EXPECT_TRUE(characters.insert(character).second) << std::string(entry.pattern);
        EXPECT_EQ(signalText(character), entry.text);
        EXPECT_EQ(signalPattern(character), entry.pattern);
        // The practices sound it as that one code.
        EXPECT_EQ(morsePattern(character), entry.pattern);
        EXPECT_EQ(shownText(std::u32string(1, character)), entry.text);
    }
    EXPECT_EQ(characters.size(), 12U);
}

TEST(Prosigns, WrittenInEitherCaseAndFoundInTypedText)
{
    const char32_t sk = signalCharacter(u"<SK>");
    EXPECT_EQ(signalCharacter(u"<sk>"), sk);
    EXPECT_EQ(signalCharacter(u"<Sk>"), sk);
    EXPECT_EQ(signalLetters(sk), U"sk");
    EXPECT_EQ(signalLetters(signalCharacter(u"<SOS>")), U"sos");
    for (const char16_t* notOne : {u"SK", u"<SK", u"<XY>", u"<>", u"<+>", u"", u"<SKSKSKSK>"}) {
        EXPECT_EQ(signalCharacter(notOne), 0U) << std::u16string(notOne).size();
    }
    for (const char32_t other : {U'a', U'+', U'=', char32_t{0xDFFF}, char32_t{0xF8FF}}) {
        EXPECT_TRUE(signalText(other).empty()) << static_cast<unsigned>(other);
        EXPECT_TRUE(signalLetters(other).empty()) << static_cast<unsigned>(other);
    }

    struct Case {
        std::u16string_view text;
        std::size_t at;
        std::size_t length; // 0: no signal there
    };
    const Case cases[] = {
        {u"73 <sk>", 3, 4}, {u"<KN>", 0, 4},  {u"<SOS>x", 0, 5}, {u"<kn", 0, 0},
        {u"< kn>", 0, 0},   {u"a<KN>", 0, 0}, {u"<KN>", 1, 0},   {u"<", 0, 0},
    };
    for (const Case& c : cases) {
        char32_t found = U'?';
        EXPECT_EQ(signalAt(c.text, c.at, found), c.length) << c.text.size() << " at " << c.at;
        EXPECT_EQ(found == U'?', c.length == 0);
    }
    EXPECT_EQ(shownText(U"73 " + std::u32string(1, sk) + U" ee"), u"73 <SK> ee");
}

} // namespace
