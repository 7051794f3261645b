#pragma once

// The echo drill: a prompt is shown, the learner keys it, each character is
// marked right or wrong, and the next prompt follows; the score counts the
// characters keyed right over all the characters prompted.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "practice/random.h"

namespace tinkvell::keyer {

enum class PromptKind {
    Lesson,   // five random characters of a Koch lesson
    Words,    // a common word of amateur radio traffic
    Callsign, // a made-up call sign such as "by1abc"
};

// One prompt and how it was keyed.
struct EchoItem final {
    std::u16string prompt;
    std::u16string keyed;
    std::vector<bool> right; // per character of the prompt
};

class EchoDrill final {
public:
    // A drill of `items` prompts of a kind (Lesson uses the Koch lesson, 1..40).
    EchoDrill(PromptKind kind, int lesson, int items, std::uint64_t seed);

    // The prompt to key now; empty when the drill is over.
    [[nodiscard]] const std::u16string& prompt() const noexcept { return m_prompt; }

    // Marks what was keyed for the current prompt (the characters in order,
    // a missing one wrong; "(错误)" and a signal such as "<SOS>" count as one
    // character each) and moves on to the next.
    const EchoItem& submit(std::u16string_view keyed);

    [[nodiscard]] bool finished() const noexcept { return m_prompt.empty(); }
    [[nodiscard]] const std::vector<EchoItem>& items() const noexcept { return m_done; }
    [[nodiscard]] int itemCount() const noexcept { return m_itemCount; }
    [[nodiscard]] int rightCharacters() const noexcept { return m_right; }
    [[nodiscard]] int promptedCharacters() const noexcept { return m_prompted; }

    // The score as shown at the end, e.g. "得分：18 / 20 个字符正确（90 %）".
    [[nodiscard]] std::u16string scoreText() const;

private:
    void drawPrompt();

    PromptKind m_kind;
    int m_lesson;
    int m_itemCount;
    practice::Pcg32 m_random;
    std::u16string m_prompt;
    std::vector<EchoItem> m_done;
    int m_right = 0;
    int m_prompted = 0;
};

} // namespace tinkvell::keyer
