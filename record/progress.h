#pragma once

// The figures behind the learner's progress pictures, taken from the record's
// practices: accuracy and speed over time, a grid of characters against the
// recent practices, the mean reaction time of each character and the fist's
// figures over time. A point names its practice by its place in the record
// (0 is the oldest), so that a picture and its table can show its time.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "record/learner_record.h"

namespace tinkvell::record {

// One figure of one practice.
struct ProgressPoint final {
    std::size_t practice = 0; // place in the record, oldest first
    double value = 0;

    friend bool operator==(const ProgressPoint&, const ProgressPoint&) = default;
};

// The share of characters (or callsigns) right, 0 to 1, of every practice that scored any.
[[nodiscard]] std::vector<ProgressPoint> accuracyOverTime(std::span<const Practice> practices);

// The speeds of one mode over time.
struct ModeSpeeds final {
    Mode mode = Mode::Koch;
    std::vector<ProgressPoint> points;

    friend bool operator==(const ModeSpeeds&, const ModeSpeeds&) = default;
};

// The speed in 字/分 of every practice that has one, one series per mode in the order of the
// modes: the character speed; for 呼号练习 the fastest callsign copied right (the starting speed
// when none was); for 手法分析 the fist's speed. Modes without any speed are left out.
[[nodiscard]] std::vector<ModeSpeeds> speedsOverTime(std::span<const Practice> practices);

// Characters × the most recent practices that sent any: each cell the share copied right, or
// kNotSent.
struct AccuracyGrid final {
    static constexpr double kNotSent = -1;

    std::u32string characters;          // the rows, in code point order
    std::vector<std::size_t> practices; // the columns, oldest first
    std::vector<double> cells;          // row by row: characters.size() × practices.size()

    [[nodiscard]] double cell(std::size_t row, std::size_t column) const
    {
        return cells[row * practices.size() + column];
    }

    friend bool operator==(const AccuracyGrid&, const AccuracyGrid&) = default;
};

// The grid of the last `recent` listening practices with characters.
[[nodiscard]] AccuracyGrid recentAccuracyGrid(std::span<const Practice> practices,
                                              std::size_t recent);

// A character's mean reaction time over every practice, and the number of reactions.
struct CharacterReaction final {
    char32_t character = 0;
    double seconds = 0;
    long long reactions = 0;

    friend bool operator==(const CharacterReaction&, const CharacterReaction&) = default;
};

// Every character of the course with measured reactions, in code point order.
[[nodiscard]] std::vector<CharacterReaction> reactionTimes(const Course& course);

// The fist's figures of one 手法分析 practice.
struct FistPoint final {
    std::size_t practice = 0;
    double dahDitRatio = 0;
    double ditSpread = 0;
    double dahSpread = 0;

    friend bool operator==(const FistPoint&, const FistPoint&) = default;
};

// The fist's figures of every practice that has them, oldest first.
[[nodiscard]] std::vector<FistPoint> fistOverTime(std::span<const Practice> practices);

} // namespace tinkvell::record
