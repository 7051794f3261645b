#include "record/progress.h"

#include <algorithm>
#include <array>
#include <map>

namespace tinkvell::record {

namespace {

constexpr std::array kModes = {Mode::Koch,       Mode::Recognition, Mode::Callsigns,
                               Mode::CodeGroups, Mode::EchoDrill,   Mode::FistAnalysis,
                               Mode::Contest};

double speedOf(const Practice& practice)
{
    switch (practice.mode) {
    case Mode::Callsigns:
        return practice.callsignBestWpm > 0 ? practice.callsignBestWpm : practice.characterWpm;
    case Mode::FistAnalysis:
        return practice.fist.has_value() ? practice.fist->wpm : 0.0;
    case Mode::Koch:
    case Mode::Recognition:
    case Mode::CodeGroups:
    case Mode::EchoDrill:
    case Mode::Contest:
        break;
    }
    return practice.characterWpm;
}

} // namespace

std::vector<ProgressPoint> accuracyOverTime(std::span<const Practice> practices)
{
    std::vector<ProgressPoint> points;
    for (std::size_t i = 0; i < practices.size(); ++i) {
        const Practice& practice = practices[i];
        if (practice.total > 0)
            points.push_back(
                {i, static_cast<double>(practice.right) / static_cast<double>(practice.total)});
    }
    return points;
}

std::vector<ModeSpeeds> speedsOverTime(std::span<const Practice> practices)
{
    std::array<std::vector<ProgressPoint>, kModes.size()> byMode;
    for (std::size_t i = 0; i < practices.size(); ++i) {
        const double speed = speedOf(practices[i]);
        if (speed > 0)
            byMode[static_cast<std::size_t>(practices[i].mode)].push_back({i, speed});
    }
    std::vector<ModeSpeeds> series;
    for (const Mode mode : kModes) {
        std::vector<ProgressPoint>& points = byMode[static_cast<std::size_t>(mode)];
        if (!points.empty())
            series.push_back({mode, std::move(points)});
    }
    return series;
}

AccuracyGrid recentAccuracyGrid(std::span<const Practice> practices, std::size_t recent)
{
    AccuracyGrid grid;
    for (std::size_t i = practices.size(); i > 0 && grid.practices.size() < recent; --i) {
        const Practice& practice = practices[i - 1];
        if (isListening(practice.mode) && !practice.characters.empty())
            grid.practices.push_back(i - 1);
    }
    std::reverse(grid.practices.begin(), grid.practices.end());
    std::map<char32_t, std::vector<double>> rows;
    for (std::size_t column = 0; column < grid.practices.size(); ++column) {
        for (const CharacterResult& result : practices[grid.practices[column]].characters) {
            if (result.sent <= 0)
                continue;
            std::vector<double>& row = rows[result.character];
            row.resize(grid.practices.size(), AccuracyGrid::kNotSent);
            row[column] = static_cast<double>(result.right) / static_cast<double>(result.sent);
        }
    }
    grid.cells.reserve(rows.size() * grid.practices.size());
    for (const auto& [character, row] : rows) {
        grid.characters.push_back(character);
        grid.cells.insert(grid.cells.end(), row.begin(), row.end());
    }
    return grid;
}

std::vector<CharacterReaction> reactionTimes(const Course& course)
{
    std::vector<CharacterReaction> reactions;
    for (const auto& [character, result] : course.characters) {
        if (result.reactions > 0)
            reactions.push_back({character, result.reactionSeconds, result.reactions});
    }
    return reactions;
}

std::vector<FistPoint> fistOverTime(std::span<const Practice> practices)
{
    std::vector<FistPoint> points;
    for (std::size_t i = 0; i < practices.size(); ++i) {
        if (const auto& fist = practices[i].fist; fist.has_value())
            points.push_back({i, fist->dahDitRatio, fist->ditSpread, fist->dahSpread});
    }
    return points;
}

} // namespace tinkvell::record
