#pragma once

// A clip as rendered against what the private sound server's sink played of
// it: the sink's samples are walked from the clip's first sound on. A run of
// silence in place of clip samples is a gap (the sink ran dry and the rest of
// the clip follows it later); any other difference is a sample lost, changed
// or out of order, and ends the walk.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tinkvell::bench {

struct ClipComparison final {
    std::size_t gaps = 0;         // runs of silence in place of clip samples
    std::size_t longestGap = 0;   // samples
    std::size_t longestGapAt = 0; // the clip sample it held up
    std::size_t totalGap = 0;     // samples, all gaps
    bool inOrder = true;          // every compared sample reached the sink unchanged and in order
    std::size_t changedAt = 0;    // the clip sample that first differs (when not in order)
    std::size_t compared = 0;     // clip samples compared
};

// The first sample that is not silent from `from` on, or samples.size().
[[nodiscard]] inline std::size_t firstSound(const std::vector<std::int16_t>& samples,
                                            std::size_t from)
{
    const auto at = std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.end(),
                                 [](std::int16_t s) { return s != 0; });
    return static_cast<std::size_t>(at - samples.begin());
}

// The rendered clip against the sink's samples from `before` on (the sink's
// length when the clip started).
[[nodiscard]] inline ClipComparison compareWithSink(const std::vector<std::int16_t>& rendered,
                                                    const std::vector<std::int16_t>& sink,
                                                    std::size_t before)
{
    ClipComparison result;
    const std::size_t lead = firstSound(rendered, 0);
    const std::size_t start = firstSound(sink, std::min(before, sink.size()));
    if (lead == rendered.size() || start == sink.size() || start < lead) {
        result.inOrder = false;
        return result;
    }
    std::size_t at = start - lead;
    for (std::size_t n = 0; n < rendered.size(); ++n) {
        // Silence where the clip sounds: the sink ran dry; the clip resumes after it.
        if (at < sink.size() && sink[at] == 0 && rendered[n] != 0) {
            std::size_t gap = 0;
            while (at < sink.size() && sink[at] == 0) {
                ++at;
                ++gap;
            }
            if (gap > result.longestGap) {
                result.longestGap = gap;
                result.longestGapAt = n;
            }
            result.totalGap += gap;
            ++result.gaps;
        }
        if (at >= sink.size() || sink[at] != rendered[n]) {
            result.inOrder = false;
            result.changedAt = n;
            return result;
        }
        ++at;
        result.compared = n + 1;
    }
    return result;
}

} // namespace tinkvell::bench
