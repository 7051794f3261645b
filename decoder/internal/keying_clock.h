#pragma once

// Machine-sent code keys every element on one clock: the characters start a
// whole number of dots apart. Of the dots near the speed's, the one whose
// ticks the recent character starts fall on most closely tells the dot far
// better than the lengths of marks cut by a threshold in the noise, and the
// reader's speed is held to it. Where no dot lays the starts on its ticks
// (hand-sent code, or a new speed), the marks tell the speed again, and the
// starts before tell nothing.

#include <array>
#include <cstddef>
#include <optional>

#include "decoder/decoder_tuning.h"

namespace tinkvell::decoder::internal {

class KeyingClock final {
public:
    static constexpr std::size_t kStartsKept = 32; // the starts it is read from, at most

    explicit KeyingClock(const ClockTuning& tuning) : m_tuning(tuning) {}

    // A character started at `first` (in baseband samples); `readerDot` is
    // the reader's dot in samples, `readerHolds` whether the reader still
    // holds the dot this clock gave it (it lets go when the marks tell a
    // new speed). The dot to hold the reader to, in samples (0: none, the
    // marks tell it), once enough starts are known.
    [[nodiscard]] std::optional<double> addStart(double first, double readerDot, bool readerHolds);

    // The dot the starts show, in samples; 0 when none.
    [[nodiscard]] double dot() const noexcept { return m_dot; }

private:
    ClockTuning m_tuning;
    std::array<double, kStartsKept> m_starts{};
    std::size_t m_count = 0;
    double m_dot = 0;
    double m_near = 0; // the marks' dot it is looked for near
};

} // namespace tinkvell::decoder::internal
