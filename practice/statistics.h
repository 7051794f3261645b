#pragma once

// What a run has seen of each character over all its scored sessions, and
// the characters it copies less than 90 % of the time.

#include <map>
#include <string>
#include <string_view>

#include "practice/scoring.h"

namespace tinkvell::practice {

class RunStatistics final {
public:
    // Adds the counts of a scored session.
    void add(const SessionScore& score);

    // Adds counts of one character.
    void add(char32_t character, int sent, int right);

    // The counts of a character over the run (zeros when never sent).
    [[nodiscard]] CharacterCount count(char32_t character) const;

    // A character sent in this run and copied right less than 90 % of the time.
    [[nodiscard]] bool isWeak(char32_t character) const;

    // The weak characters among the given ones, in their order.
    [[nodiscard]] std::u32string weakAmong(std::u32string_view characters) const;

private:
    std::map<char32_t, CharacterCount> m_counts;
};

} // namespace tinkvell::practice
