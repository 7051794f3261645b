#pragma once

// Key timelines of a text as a sender keys it: dits, dahs and gaps of 1, 3,
// 1, 3 and 7 units at a speed, each length scaled by a seeded random factor
// drawn evenly from [1 - spread, 1 + spread].

#include <cstdint>
#include <string_view>

#include "keyer/keying.h"
#include "practice/koch.h"
#include "practice/random.h"

namespace tinkvell::keyer::test {

class TimelineMaker final {
public:
    explicit TimelineMaker(double spread = 0, std::uint64_t seed = 1)
        : m_spread(spread), m_random(seed)
    {
    }

    // Keys the words of `text` (lower-case Koch characters and spaces) at a
    // speed, after a word gap at the speed before when something was keyed before.
    TimelineMaker& key(std::u32string_view text, double wpm)
    {
        bool wordStart = true;
        for (const char32_t c : text) {
            if (c == U' ') {
                wordStart = true;
                continue;
            }
            if (!m_edges.empty()) {
                m_time += scaled(wordStart ? 7 : 3);
            }
            m_unit = unitMillis(wpm);
            wordStart = false;
            keyElements(practice::morsePattern(c));
        }
        return *this;
    }

    // The key held down for `length` ms, after a space of `unitsBefore`
    // units of the last speed when something was keyed before.
    TimelineMaker& hold(Millis length, double unitsBefore = 7)
    {
        if (!m_edges.empty()) {
            m_time += scaled(unitsBefore);
        }
        m_edges.push_back({m_time, true});
        m_time += length;
        m_edges.push_back({m_time, false});
        return *this;
    }

    // Keys a pattern ('.' and '-') as one letter at a speed, after a word gap
    // (or a letter gap when not `newWord`) when something was keyed before.
    TimelineMaker& keyPattern(std::string_view pattern, double wpm, bool newWord = true)
    {
        if (!m_edges.empty()) {
            m_time += scaled(newWord ? 7 : 3);
        }
        m_unit = unitMillis(wpm);
        keyElements(pattern);
        return *this;
    }

    // Silence of this many units of the last speed.
    TimelineMaker& wait(double units)
    {
        m_time += units * m_unit;
        return *this;
    }

    [[nodiscard]] const KeyTimeline& edges() const noexcept { return m_edges; }
    [[nodiscard]] Millis now() const noexcept { return m_time; }

private:
    void keyElements(std::string_view pattern)
    {
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (i > 0) {
                m_time += scaled(1);
            }
            m_edges.push_back({m_time, true});
            m_time += scaled(pattern[i] == '.' ? 1 : 3);
            m_edges.push_back({m_time, false});
        }
    }

    Millis scaled(double units)
    {
        const double even = static_cast<double>(m_random.next()) / 4294967295.0; // 0..1
        return units * m_unit * (1 + m_spread * (2 * even - 1));
    }

    double m_spread;
    practice::Pcg32 m_random;
    Millis m_unit = unitMillis(20);
    Millis m_time = 0;
    KeyTimeline m_edges;
};

} // namespace tinkvell::keyer::test
