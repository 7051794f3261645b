#pragma once

// The first stage of the decoder where no tone is given: it gathers the
// sound, averages its power spectrum block by block, and once a narrow peak
// stands clearly above the band's median (kMinToneHz to kMaxToneHz) places
// it finely and hands over the sound from where the tone begins. Without a
// tone for a while it drops the older half, so that a tone that starts late
// is still found.
//
// Placing the tone looks at the waiting sound at many frequencies; above
// kTuningRate it does so on the sound averaged in groups (the tone band lies
// far below either rate), so that its work stays that of a second or so of
// sound at that rate however fast the sound's own rate is.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "decoder/decoder_tuning.h"

namespace tinkvell::decoder::internal {

class ToneFinder final {
public:
    // Sound at twice this rate or more is averaged down for placing the tone.
    static constexpr int kTuningRate = 48000;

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

    // The samples looked at so far while placing tones (each once per
    // frequency it was looked at for).
    [[nodiscard]] std::size_t tuningWork() const noexcept { return m_tuningWork; }

    // The frequency of the strongest narrow peak of `power` (bins `binHz`
    // apart) in the tone band, placed between bins, or 0 when none stands
    // `clearness` times above the band's median.
    [[nodiscard]] static double clearPeak(std::span<const double> power, double binHz,
                                          double clearness);

    // The clear peak of `power` (see clearPeak) at least `apartHz` away
    // from `hz`, or 0 where none.
    [[nodiscard]] static double rivalOf(std::span<const double> power, double binHz, double hz,
                                        double clearness, double apartHz);

private:
    std::optional<Found> search(bool last);
    [[nodiscard]] double fineTune(std::span<const float> sound, double hz);
    [[nodiscard]] std::size_t toneStart(std::span<const float> sound, double hz);

    ToneFinderTuning m_tuning;
    int m_rate;
    std::size_t m_block;
    std::size_t m_decimation;     // samples averaged for placing the tone
    double m_tuningRate;          // the rate that leaves
    std::size_t m_tuningBlock;    // m_block at that rate
    std::vector<double> m_window; // Hann, of m_tuningBlock
    std::size_t m_tuningWork = 0;
    std::vector<float> m_waiting; // sound before the tone is known
    std::vector<double> m_average;
    std::size_t m_searched = 0; // samples of m_waiting in m_average
};

} // namespace tinkvell::decoder::internal
