#pragma once

// Watches the band while a tone is being read, so that a signal that went
// (the station changed its tone, or another one came on after a pause) is
// found again: the power spectrum of the last second or so, block by block,
// and the strongest clear peak in the tone band where the tone being read
// holds far less power than it. The spectra are made only when asked (the
// tone has gone quiet), so that watching costs nothing while it is read.

#include <cstddef>
#include <deque>
#include <span>
#include <vector>

#include "decoder/decoder_tuning.h"

namespace tinkvell::decoder::internal {

class ToneWatch final {
public:
    // Blocks of `block` samples (a power of two) at `sampleRate`.
    ToneWatch(int sampleRate, std::size_t block, const ToneWatchTuning& tuning);

    // One whole block of sound.
    void addBlock(std::span<const float> block);

    // A tone other than `hz` that now stands clear in the sound watched, and
    // still in its latest half second (it keys yet), where `hz` itself holds
    // less than a share of its power; 0 where none.
    [[nodiscard]] double elsewhere(double hz);

private:
    struct Block final {
        std::vector<float> sound;
        std::vector<double> power; // empty until asked for
    };

    ToneWatchTuning m_tuning;
    int m_rate;
    std::size_t m_block;
    std::size_t m_blocks; // watched at once
    std::deque<Block> m_watched;
};

} // namespace tinkvell::decoder::internal
