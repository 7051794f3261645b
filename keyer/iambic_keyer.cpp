/*
 * Runs the keyer as a state machine of Idle, Mark and Space on times given by the caller.
 * setPaddle first advances to the event's time, then records which paddles are held or were
 * pressed. startElement fixes an element's mark and space end times and logs a down edge. advance
 * steps through every end up to now, logging up edges and letting endOfSpace choose the next
 * element or go idle. Edges carry the scheduled end times, not the time of the call that reached
 * them.
 */
#include "keyer/iambic_keyer.h"

#include <algorithm>

#include "codec/morse_timing.h"

namespace tinkvell::keyer {

namespace {

constexpr int index(Paddle paddle) noexcept { return paddle == Paddle::Dit ? 0 : 1; }

constexpr Paddle opposite(Paddle paddle) noexcept
{
    return paddle == Paddle::Dit ? Paddle::Dah : Paddle::Dit;
}

constexpr double kDahUnits = 3;

} // namespace

IambicKeyer::IambicKeyer(IambicMode mode, double wpm)
    : m_mode(mode),
      m_unit(unitMillis(std::clamp(wpm, double{codec::kMinimumWpm}, double{codec::kMaximumWpm})))
{
}

void IambicKeyer::setPaddle(Paddle paddle, bool pressed, Millis at)
{
    // Advancing first lets elements that ended before this event be chosen with the paddles as
    // they were before it.
    advance(at);
    const int i = index(paddle);
    if (m_held[i] == pressed) {
        return; // a repeated press or release changes nothing
    }
    m_held[i] = pressed;
    if (m_phase == Phase::Idle) {
        if (pressed) {
            startElement(paddle, at);
        }
        return;
    }
    // A press at the very start of an element belongs to the choice of that element.
    if (pressed && at > m_elementStart) {
        m_memory[i] = true;
    }
    noteSqueeze();
}

void IambicKeyer::noteSqueeze()
{
    if (m_held[0] && m_held[1]) {
        m_squeezed = true;
    }
}

void IambicKeyer::startElement(Paddle element, Millis at)
{
    m_element = element;
    m_elementStart = at;
    // Example: with a 60 ms unit, a dit's mark ends 60 ms after the start and its space at 120; a
    // dah's at 180 and 240.
    m_markEnd = at + (element == Paddle::Dit ? m_unit : kDahUnits * m_unit);
    m_spaceEnd = m_markEnd + m_unit;
    m_phase = Phase::Mark;
    // Only the chosen element's memory is cleared; a press of the other paddle during the last
    // element is kept for the next choice.
    m_memory[index(element)] = false;
    m_squeezed = false;
    noteSqueeze();
    m_edges.push_back({at, true});
}

void IambicKeyer::endOfSpace()
{
    const Paddle other = opposite(m_element);
    const int o = index(other);
    const int s = index(m_element);
    const bool modeBExtra = m_mode == IambicMode::B && m_squeezed;
    // The opposite element wins over a repeat. In mode B, a squeeze during the element just sent
    // adds one opposite element even with both paddles released; that new element starts
    // unsqueezed.
    if (m_held[o] || m_memory[o] || modeBExtra) {
        // The next element starts at the scheduled space end rather than the call's time, so
        // timelines stay exact.
        startElement(other, m_spaceEnd);
    } else if (m_held[s] || m_memory[s]) {
        startElement(m_element, m_spaceEnd);
    } else {
        m_phase = Phase::Idle;
    }
}

void IambicKeyer::advance(Millis now)
{
    // One call may cross several ends, e.g. a held paddle over a long gap between calls sends
    // several elements.
    for (;;) {
        if (m_phase == Phase::Mark && m_markEnd <= now) {
            m_phase = Phase::Space;
            m_edges.push_back({m_markEnd, false});
        } else if (m_phase == Phase::Space && m_spaceEnd <= now) {
            endOfSpace();
        } else {
            return;
        }
    }
}

std::optional<Millis> IambicKeyer::nextChangeAt() const
{
    switch (m_phase) {
    case Phase::Mark:
        return m_markEnd;
    case Phase::Space:
        return m_spaceEnd;
    case Phase::Idle:
        break;
    }
    return std::nullopt;
}

} // namespace tinkvell::keyer
