#pragma once

// What every part of the sending practice shares: times in milliseconds from
// any fixed start, the edges of a key going down and up, and the unit of a
// speed in milliseconds (the speeds themselves are codec/morse_timing.h's).

#include <vector>

#include "codec/morse_timing.h"

namespace tinkvell::keyer {

// A time in milliseconds (a double, so that timelines built from a speed stay exact).
using Millis = double;

// The key went down (tone on) or up (tone off) at a time.
struct KeyEdge final {
    Millis at = 0;
    bool down = false;

    friend bool operator==(const KeyEdge&, const KeyEdge&) = default;
};

// Edges in time order, alternating, the first one a key-down.
using KeyTimeline = std::vector<KeyEdge>;

// The length of one dit (the unit) at a speed in 字/分 (codec::unitSeconds in milliseconds).
[[nodiscard]] constexpr Millis unitMillis(double wpm) noexcept
{
    return 1000 * codec::kUnitSecondsAtOneWpm / wpm;
}

// The speed in 字/分 whose unit is this long.
[[nodiscard]] constexpr double wpmOfUnit(Millis unit) noexcept
{
    return 1000 * codec::kUnitSecondsAtOneWpm / unit;
}

// A straight key: each press and release is an edge; a press while the key is
// already down (a key repeated by the operating system) makes none.
class StraightKey final {
public:
    // Records the key's state at `at`; true when it changed (an edge was added).
    bool set(bool down, Millis at)
    {
        if (down == m_down) {
            return false;
        }
        m_down = down;
        m_edges.push_back({at, down});
        return true;
    }

    [[nodiscard]] bool isDown() const noexcept { return m_down; }
    [[nodiscard]] const KeyTimeline& edges() const noexcept { return m_edges; }

private:
    bool m_down = false;
    KeyTimeline m_edges;
};

} // namespace tinkvell::keyer
