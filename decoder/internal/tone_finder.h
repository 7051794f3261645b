#pragma once

// The first stage of the decoder where no tone is given: it gathers the
// sound, averages its power spectrum block by block, and once a narrow peak
// stands clearly above the band's median (kMinToneHz to kMaxToneHz) places
// it finely and hands over the sound from where the tone begins. Without a
// tone for a while it drops the older half, so that a tone that starts late
// is still found.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "decoder/decoder_tuning.h"

namespace tinkvell::decoder::internal {

class ToneFinder final {
public:
    // The tone found, and the sound from a little before it began.
    struct Found final {
        double hz;
        std::vector<float> sound;
    };

    // Looks in blocks of `block` samples (a power of two) at `sampleRate`.
    ToneFinder(int sampleRate, std::size_t block, const ToneFinderTuning& tuning);

    // The next sample; the tone once one is found, at a whole block, so that
    // how the sound is cut into calls never changes what is found. The
    // finder is then empty and may be used again.
    [[nodiscard]] std::optional<Found> add(float x);

    // No more sound will come: the tone in what is waiting, if any.
    [[nodiscard]] std::optional<Found> finish();

    // The samples waiting.
    [[nodiscard]] std::size_t waiting() const noexcept { return m_waiting.size(); }

    // The frequency of the strongest narrow peak of `power` (bins `binHz`
    // apart) in the tone band, placed between bins, or 0 when none stands
    // `clearness` times above the band's median.
    [[nodiscard]] static double clearPeak(std::span<const double> power, double binHz,
                                          double clearness);

private:
    std::optional<Found> search(bool last);
    [[nodiscard]] double fineTune(double hz) const;
    [[nodiscard]] std::size_t toneStart(const std::vector<float>& waiting, double hz) const;

    ToneFinderTuning m_tuning;
    int m_rate;
    std::size_t m_block;
    std::vector<float> m_waiting; // sound before the tone is known
    std::vector<double> m_average;
    std::size_t m_searched = 0; // samples of m_waiting in m_average
};

} // namespace tinkvell::decoder::internal
