/*
 * Tests the slicer that turns an envelope into mark and space. Each step reports whether the state
 * should change, the caller accepts that change with flip(), and run() gives the state's length in
 * samples. The envelopes are built from runs of fixed levels, so every edge falls on a sample
 * index that can be worked out by hand.
 */
#include <vector>

#include <gtest/gtest.h>

#include "decoder/decoder_tuning.h"
#include "decoder/internal/slicer.h"

namespace {

using tinkvell::decoder::SlicerTuning;
using tinkvell::decoder::internal::Slicer;

constexpr double kRate = 1000;
constexpr double kDot = 0.06; // 60 samples: a debounce of 18, 12 where faint

// Runs the envelope `e` (noise level 0, mark level 1) through a slicer and
// returns the samples at which the state changed.
std::vector<std::size_t> edges(const std::vector<double>& e, bool faint = false)
{
    Slicer slicer(SlicerTuning{}, kRate);
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < e.size(); ++i) {
        // step takes the envelope, noise level 0, mark level 1, the faint flag and the dot length.
        // A true return only proposes a change: flip() must follow, or the slicer keeps its state.
        if (slicer.step(e[i], 0, 1, faint, kDot)) {
            at.push_back(i);
            slicer.flip();
        }
    }
    return at;
}

std::vector<double> levels(std::initializer_list<std::pair<double, int>> runs)
{
    std::vector<double> e;
    for (const auto& [level, samples] : runs) {
        e.insert(e.end(), static_cast<std::size_t>(samples), level);
    }
    return e;
}

TEST(Slicer, TakesAStateOnceItHasLastedTheDebounce)
{
    struct Row {
        const char* name;
        std::vector<double> envelope;
        bool faint;
        std::vector<std::size_t> edges;
    };
    // A mark starting at sample 100 is reported at 117, its eighteenth sample. When faint, the
    // rise comes at 111 after twelve samples, but the fall still takes eighteen, from 117 to 134.
    // The ten-sample dropout never lasts the debounce, so a single mark spans 117 to 247. Levels
    // 0.54 and 0.46 lie inside the hysteresis around 0.5, so neither one moves the state.
    const Row rows[] = {
        {"zero input stays space", levels({{0, 500}}), false, {}},
        {"a mark", levels({{0, 100}, {1, 60}, {0, 100}}), false, {117, 177}},
        {"a blip shorter than the debounce", levels({{0, 100}, {1, 17}, {0, 100}}), false, {}},
        {"a dropout shorter than the debounce",
         levels({{0, 100}, {1, 60}, {0, 10}, {1, 60}, {0, 100}}),
         false,
         {117, 247}},
        {"faint: a shorter blip is a mark",
         levels({{0, 100}, {1, 17}, {0, 100}}),
         true,
         {111, 134}},
        {"within the hysteresis above the middle", levels({{0, 100}, {0.54, 100}}), false, {}},
        {"within the hysteresis below the middle",
         levels({{0, 100}, {1, 60}, {0.46, 100}}),
         false,
         {117}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(edges(row.envelope, row.faint), row.edges) << row.name;
    }
}

// The run counts the samples of the state, the dropout joined into it.
TEST(Slicer, CountsTheRunOfTheState)
{
    Slicer slicer(SlicerTuning{}, kRate);
    const std::vector<double> e = levels({{0, 100}, {1, 60}, {0, 10}, {1, 60}, {0, 18}});
    double markRun = 0;
    for (double x : e) {
        if (slicer.step(x, 0, 1, false, kDot)) {
            // run() is read before flip(). At the edge at 247 it gives the mark's 130 samples,
            // from 100 to 229, with the dropout included.
            if (slicer.inMark()) {
                markRun = slicer.run();
            }
            slicer.flip();
        }
    }
    EXPECT_EQ(markRun, 130);
    EXPECT_FALSE(slicer.inMark());
    // After the last flip, the new space already counts the 18 samples it took to pass the
    // debounce.
    EXPECT_EQ(slicer.run(), 18);
}

} // namespace
