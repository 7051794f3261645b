#include "practice/statistics.h"

namespace tinkvell::practice {

void RunStatistics::add(const SessionScore& score)
{
    for (const CharacterCount& count : score.characters) {
        add(count.character, count.sent, count.right);
    }
}

void RunStatistics::add(char32_t character, int sent, int right)
{
    CharacterCount& count = m_counts[character];
    count.character = character;
    count.sent += sent;
    count.right += right;
}

CharacterCount RunStatistics::count(char32_t character) const
{
    const auto found = m_counts.find(character);
    return found != m_counts.end() ? found->second : CharacterCount{character, 0, 0};
}

bool RunStatistics::isWeak(char32_t character) const
{
    const CharacterCount counts = count(character);
    return counts.sent > 0 && !reachesPassMark(counts.right, counts.sent);
}

std::u32string RunStatistics::weakAmong(std::u32string_view characters) const
{
    std::u32string weak;
    for (const char32_t character : characters) {
        if (isWeak(character)) {
            weak += character;
        }
    }
    return weak;
}

} // namespace tinkvell::practice
