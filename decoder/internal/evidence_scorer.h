#pragma once

// What the sound itself says about a reading of a character, where the sound
// is weak: each dot-long slot of the reading's keying is the filter's output
// at the slot's middle, a mark slot's evidence is how far it lies above the
// middle between the noise and the steady mark level (in the log-likelihood
// of a mark against a space in Gaussian noise), and the reading is laid on
// the envelope at a few starts and dot lengths near those measured, each
// weighed by its prior. The scorer keeps where the recent characters began.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decoder/decoder_tuning.h"
#include "decoder/internal/envelope_history.h"

namespace tinkvell::decoder::internal {

class EvidenceScorer final {
public:
    static constexpr std::size_t kStartsKept = 16; // characters whose start is kept

    // The levels a reading is weighed against.
    struct Levels final {
        double steady;        // the mark level, steadier
        double noise;         // the noise level
        double noiseVariance; // of the envelope in spaces
    };

    struct Score final {
        double cost; // a negative log-likelihood against silence; infinite where it fits nowhere
        double level = 0; // the mean of the mark slots where the reading lies best
        double first = 0; // where its first slot begins there (envelope position)
    };

    // Where the sound is weighed.
    struct Sound final {
        const EnvelopeHistory& envelope;
        std::size_t lastMarkEnd; // where the last mark fell
        double dot;              // in samples
        Levels levels;
    };

    explicit EvidenceScorer(const EvidenceTuning& tuning);

    // A character began at envelope position `at`, after a space of `spaceBefore` samples.
    void characterBegan(std::size_t at, double spaceBefore);

    // Whether the start of the character `back` before the newest is kept.
    [[nodiscard]] bool knows(std::size_t back) const noexcept
    {
        return back < std::min(m_characters, kStartsKept);
    }

    // Where the character `back` before the newest began (knows(back) holds).
    [[nodiscard]] std::size_t characterStart(std::size_t back) const
    {
        return m_starts[(m_characters - 1 - back) % kStartsKept];
    }

    // The reading `patterns` (one character or several with letter gaps) of
    // the character `back` before the newest onward; none where it is not
    // kept or would reach past the envelope kept. With `beforeNext`, the
    // reading ends at least a letter gap before the newest character's
    // first rise.
    [[nodiscard]] std::optional<Score> score(std::span<const std::string> patterns,
                                             std::size_t back, const Sound& sound,
                                             bool beforeNext = false) const;

private:
    // The placements of a reading near where it was heard: its dot a little
    // longer or shorter than the speed's, its start a little off the first
    // rise, each with its log-prior.
    struct Placing final {
        double stretch;
        double shift; // in dots
        double logPrior;
    };

    EvidenceTuning m_tuning;
    std::vector<Placing> m_placings;
    double m_mass = 0;                                // the sum of their priors
    std::array<std::size_t, kStartsKept> m_starts{};  // where the first mark of each rose
    std::array<double, kStartsKept> m_spacesBefore{}; // and the space before it
    std::size_t m_characters = 0;
};

} // namespace tinkvell::decoder::internal
