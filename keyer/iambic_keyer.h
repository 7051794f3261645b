#pragma once

// The iambic keyer (Curtis modes A and B) driven by paddle events with times.
//
// The keyer sends an element (a dit of one unit or a dah of three) while a
// paddle asks for one, each followed by one unit of space. At the end of that
// space it chooses the next element: the element opposite to the one just sent
// when the other paddle is held or was pressed since that element began (so
// both paddles squeezed alternate, and a quick tap of the other paddle is
// remembered), otherwise the same element again while its paddle is held or
// was pressed again. A release never cuts an element short.
//
// Mode A stops when the paddles are released. Mode B adds one opposite
// element when both paddles were held together at any time during the element
// (its mark or its space) just sent.
//
// The caller tells the keyer the time with every event and with advance();
// the keyer's edges are exact times on that clock, so a timeline can be
// computed without waiting. A live caller wakes up at nextChangeAt().

#include <optional>

#include "keyer/keying.h"

namespace tinkvell::keyer {

enum class Paddle { Dit, Dah };
enum class IambicMode { A, B };

class IambicKeyer final {
public:
    // A keyer at a speed in 字/分, brought into 5..50.
    IambicKeyer(IambicMode mode, double wpm);

    // A paddle pressed or released at `at` (not earlier than any time before).
    void setPaddle(Paddle paddle, bool pressed, Millis at);

    // Runs the keyer up to `now`, adding the edges that fall at or before it.
    void advance(Millis now);

    // When the keyer next changes by itself (an element's mark or space
    // ending), or nothing when it is idle.
    [[nodiscard]] std::optional<Millis> nextChangeAt() const;

    // Every edge sent so far.
    [[nodiscard]] const KeyTimeline& edges() const noexcept { return m_edges; }

    // The key's state: down while a mark is being sent.
    [[nodiscard]] bool keyDown() const noexcept { return m_phase == Phase::Mark; }

    [[nodiscard]] Millis unit() const noexcept { return m_unit; }

private:
    enum class Phase { Idle, Mark, Space };

    void startElement(Paddle element, Millis at);
    void endOfSpace();
    void noteSqueeze();

    IambicMode m_mode;
    Millis m_unit;
    Phase m_phase = Phase::Idle;
    Paddle m_element = Paddle::Dit; // the element being sent (or last sent)
    Millis m_elementStart = 0;
    Millis m_markEnd = 0;
    Millis m_spaceEnd = 0;
    bool m_held[2] = {false, false};
    bool m_memory[2] = {false, false}; // pressed since the current element began
    bool m_squeezed = false;           // both held together during the current element
    KeyTimeline m_edges;
};

} // namespace tinkvell::keyer
