// The echo drill: prompts of each kind, marking character by character and
// the score.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "keyer/echo_drill.h"
#include "practice/koch.h"

namespace {

using tinkvell::keyer::EchoDrill;
using tinkvell::keyer::EchoItem;
using tinkvell::keyer::PromptKind;

TEST(EchoDrill, PromptsAreMadeOfWhatTheKindAllows)
{
    EchoDrill lesson(PromptKind::Lesson, 3, 50, 7);
    while (!lesson.finished()) {
        const std::u16string prompt = lesson.prompt();
        ASSERT_EQ(prompt.size(), 5U);
        for (const char16_t c : prompt) {
            EXPECT_NE(tinkvell::practice::lessonCharacters(3).find(c), std::u32string_view::npos);
        }
        lesson.submit(prompt);
    }
    EXPECT_EQ(lesson.rightCharacters(), 250);

    EchoDrill calls(PromptKind::Callsign, 1, 50, 7);
    while (!calls.finished()) {
        const std::u16string prompt = calls.prompt();
        const auto digit = prompt.find_first_of(u"0123456789");
        ASSERT_NE(digit, std::u16string::npos);
        EXPECT_GE(digit, 1U);
        EXPECT_LE(digit, 2U);
        EXPECT_GE(prompt.size() - digit - 1, 1U);
        EXPECT_LE(prompt.size() - digit - 1, 3U);
        calls.submit(prompt);
    }

    // The same seed draws the same prompts.
    EXPECT_EQ(EchoDrill(PromptKind::Words, 1, 5, 3).prompt(),
              EchoDrill(PromptKind::Words, 1, 5, 3).prompt());
}

TEST(EchoDrill, MarksEachCharacterAndScoresAtTheEnd)
{
    EchoDrill drill(PromptKind::Lesson, 1, 3, 11);
    std::u16string first = drill.prompt();
    std::u16string keyed = first;
    keyed[1] = keyed[1] == u'k' ? u'm' : u'k';
    const EchoItem& item = drill.submit(keyed);
    EXPECT_EQ(item.prompt, first);
    EXPECT_EQ(item.right, (std::vector<bool>{true, false, true, true, true}));

    drill.submit(drill.prompt().substr(0, 3)); // two characters missing
    EXPECT_FALSE(drill.finished());
    drill.submit(drill.prompt() + u"km"); // extra characters cost nothing
    EXPECT_TRUE(drill.finished());
    EXPECT_TRUE(drill.prompt().empty());
    EXPECT_EQ(drill.items().size(), 3U);
    EXPECT_EQ(drill.rightCharacters(), 12);
    EXPECT_EQ(drill.promptedCharacters(), 15);
    EXPECT_EQ(drill.scoreText(), u"得分：12 / 15 个字符正确（80 %）");
}

TEST(EchoDrill, AnUnreadPatternOrASignalIsOneWrongCharacter)
{
    // Characters of the prompt replaced by what the reader writes for a
    // pattern that is none, or for a signal.
    struct Case {
        std::vector<std::pair<std::size_t, std::u16string_view>> replaced;
        std::vector<bool> right;
    };
    const Case cases[] = {
        {{{1, u"(错误)"}}, {true, false, true, true, true}},
        {{{0, u"(错误)"}, {1, u"(错误)"}}, {false, false, true, true, true}},
        {{{2, u"<SOS>"}}, {true, true, false, true, true}},
        {{{4, u"(错误)"}}, {true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        EchoDrill drill(PromptKind::Lesson, 1, 1, 11);
        const std::u16string prompt = drill.prompt();
        std::u16string keyed;
        for (std::size_t i = 0; i < prompt.size(); ++i) {
            std::u16string_view character(&prompt[i], 1);
            for (const auto& [at, text] : c.replaced) {
                if (at == i) {
                    character = text;
                }
            }
            keyed += character;
        }
        EXPECT_EQ(drill.submit(keyed).right, c.right) << c.replaced.front().first;
        EXPECT_EQ(drill.rightCharacters(),
                  static_cast<int>(std::count(c.right.begin(), c.right.end(), true)));
    }
}

} // namespace
