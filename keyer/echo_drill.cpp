/*
 * Runs an echo drill: it draws a prompt, scores what the user keyed against it and keeps running
 * totals. A prompt is a group of lesson characters, a stock word, or a callsign-like string. The
 * constructor draws the first prompt, and each submit records the item, adds to the totals and
 * draws the next one. Once as many items are done as were asked for, the prompt stays empty.
 * Submitting an empty prompt still records an item, but it adds nothing to the totals.
 */
#include "keyer/echo_drill.h"

#include <array>
#include <string>
#include <vector>

#include "codec/pattern_reading.h"
#include "practice/koch.h"

namespace tinkvell::keyer {

namespace {

// Each lesson prompt is five characters long.
constexpr std::size_t kGroupLength = 5;

constexpr std::array<std::u16string_view, 32> kWords = {
    u"cq",   u"de",    u"tnx",   u"rst",   u"name",  u"qth",  u"rig",   u"ant",
    u"wx",   u"fb",    u"om",    u"hr",    u"es",    u"ur",   u"pse",   u"agn",
    u"73",   u"the",   u"and",   u"paris", u"morse", u"code", u"radio", u"test",
    u"good", u"hello", u"world", u"key",   u"sun",   u"rain", u"fine",  u"call",
};

constexpr std::array<std::u16string_view, 16> kPrefixes = {
    u"b", u"by", u"bg", u"bh", u"bd", u"ba", u"bv", u"k",
    u"w", u"n",  u"g",  u"dl", u"ja", u"vk", u"ve", u"hl",
};

constexpr std::u16string_view kLetters = u"abcdefghijklmnopqrstuvwxyz";

} // namespace

EchoDrill::EchoDrill(PromptKind kind, int lesson, int items, std::uint64_t seed)
    : m_kind(kind), m_lesson(practice::clampLesson(lesson)), m_itemCount(items), m_random(seed)
{
    drawPrompt();
}

void EchoDrill::drawPrompt()
{
    m_prompt.clear();
    if (static_cast<int>(m_done.size()) >= m_itemCount) {
        return;
    }
    switch (m_kind) {
    case PromptKind::Lesson: {
        const std::u32string_view characters = practice::lessonCharacters(m_lesson);
        for (std::size_t i = 0; i < kGroupLength; ++i) {
            // Each character is drawn on its own, so repeats are allowed; lesson characters are
            // narrowed from char32_t to char16_t.
            m_prompt.push_back(static_cast<char16_t>(
                characters[m_random.below(static_cast<std::uint32_t>(characters.size()))]));
        }
        break;
    }
    case PromptKind::Words:
        m_prompt = kWords[m_random.below(kWords.size())];
        break;
    case PromptKind::Callsign: {
        m_prompt = kPrefixes[m_random.below(kPrefixes.size())];
        // A callsign is a prefix, one digit and a suffix of 1 + below(3) letters, for example "bg"
        // + "4" + "xy".
        m_prompt.push_back(static_cast<char16_t>(u'0' + m_random.below(10)));
        const std::uint32_t suffix = 1 + m_random.below(3);
        for (std::uint32_t i = 0; i < suffix; ++i) {
            m_prompt.push_back(kLetters[m_random.below(kLetters.size())]);
        }
        break;
    }
    }
}

const EchoItem& EchoDrill::submit(std::u16string_view keyed)
{
    EchoItem item{m_prompt, std::u16string(keyed), {}};
    // What was keyed is compared character by character as the codec wrote
    // it, so that "(错误)" or a signal such as "<SOS>" is one wrong character
    // and the rest of the prompt stays in step.
    const std::vector<std::u16string_view> characters = codec::charactersOf(keyed);
    for (std::size_t i = 0; i < m_prompt.size(); ++i) {
        // Only a single code unit equal to the prompt's character counts as right. A keyed text
        // that is too short leaves the rest of the prompt wrong, and extra keyed characters are
        // ignored.
        const bool right = i < characters.size() && characters[i].size() == 1 &&
                           characters[i].front() == m_prompt[i];
        item.right.push_back(right);
        m_right += right ? 1 : 0;
    }
    // The total counts prompt characters, not items.
    m_prompted += static_cast<int>(m_prompt.size());
    m_done.push_back(std::move(item));
    drawPrompt();
    // The reference points into m_done, and a later submit that grows the vector may move it.
    return m_done.back();
}

std::u16string EchoDrill::scoreText() const
{
    // The percentage is rounded to the nearest whole number: 7 of 9 gives (700 + 4) / 9 = 78. When
    // nothing has been prompted it is 0.
    const int percent = m_prompted == 0 ? 0 : (m_right * 100 + m_prompted / 2) / m_prompted;
    const auto number = [](int n) {
        std::u16string text;
        // The decimal digits are ASCII, so each one widens directly to UTF-16.
        for (char c : std::to_string(n)) {
            text.push_back(static_cast<char16_t>(c));
        }
        return text;
    };
    return u"得分：" + number(m_right) + u" / " + number(m_prompted) + u" 个字符正确（" +
           number(percent) + u" %）";
}

} // namespace tinkvell::keyer
