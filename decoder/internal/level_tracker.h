#pragma once

// The only owner of the decoder's levels: the mark level (where the tone's
// marks stand), the noise level and the noise's spread (where the spaces
// stand, and how much they shake), and a steadier mark level the evidence is
// weighed with. The threshold between mark and space lies halfway between
// mark and noise level; the regimes (weak, faint, marks that set the level)
// are read from how far the mark level stands above the noise's spread.
//
// Per baseband sample the decoder updates the levels in this order:
//   1. followCoherent  (in phase: the noise's spread from the quadrature,
//                       the mark level held to the in-phase moments)
//   2. goOn            (the mark level goes on with its trend)
//   -- the slicer decides against the levels; at an edge: edge(), and at
//      the end of a mark measureMark() then markEnded(), and readings the
//      reader took where the sound is weak: followReading() --
//   3. holdToPeaks     (strong sound: at most the envelope's recent peak)
//   4. findMissed      (strong sound: a mark the threshold missed)
//   5. followNoise     (in spaces: the noise level and spread)

#include <array>
#include <cstddef>
#include <limits>
#include <utility>

#include "decoder/decoder_tuning.h"
#include "decoder/internal/envelope_history.h"

namespace tinkvell::decoder::internal {

class LevelTracker final {
public:
    // A mark that just ended, as measured on the envelope.
    struct Mark final {
        double level;    // the mean of the envelope where the filter saw it alone
        double seconds;  // its length at half its own level where that is measured well
        double strength; // its level between noise (0) and mark level (1), at most 2
        bool clear;      // it stands far enough above the noise to time the speed
    };

    // Where the slicer stands: in a mark or a space, for `run` samples, with
    // `tentative` more samples of the other state not yet taken.
    struct Slice final {
        bool inMark;
        double run;
        double tentative;
    };

    // Reads the envelope from `envelope`, which outlives the tracker.
    LevelTracker(const LevelTuning& tuning, const EnvelopeHistory& envelope, double basebandRate);

    // The levels of the first look; `noiseVariance` 0 where it told none.
    void start(double noiseLevel, double markLevel, double noiseVariance);

    [[nodiscard]] double markLevel() const noexcept { return m_markLevel; }
    [[nodiscard]] double noiseLevel() const noexcept { return m_noiseLevel; }
    [[nodiscard]] double steadyLevel() const noexcept { return m_steadyLevel; }
    [[nodiscard]] double noiseVariance() const noexcept { return m_noiseVariance; }
    // Whether the mark level is held to the envelope's peaks (a tone fading).
    [[nodiscard]] bool fading() const noexcept { return m_fading; }

    // Strong sound: marks and gaps are read as measured. Weak: characters
    // are weighed on the envelope itself, as the mark level stands little
    // above the noise's spread (at most weakBelow spreads).
    enum class Regime { Strong, Weak };

    // The regime, read once per mark from the levels it left (and from the
    // first look's).
    [[nodiscard]] Regime regime() const noexcept { return m_regime; }
    [[nodiscard]] bool weak() const noexcept { return m_regime == Regime::Weak; }

    // Whether marks between the levels `span` apart stand so little above
    // the noise's spread that an isolated dot pulled down by the noise would
    // stay over the threshold for less than the debounce: lost, it would
    // leave a gap read as a word space. Its marks are taken from a shorter
    // run; the blips of noise this lets in are weighed by the reader's
    // evidence, which drops stretches that read as nothing.
    [[nodiscard]] bool faint(double span) const noexcept;

    // 1. One sample of the in-phase envelope and its quadrature, where the
    // tone keeps its phase.
    void followCoherent(double inPhase, double quadrature, const Slice& slice,
                        std::size_t filterLength, bool coherent);

    // 2. The mark level goes on as the marks seen alone lately show it
    // going, for a while after the last.
    void goOn();

    // The slicer changed state here.
    void edge();

    // The mark that just ended (rose at `markStart`, fell at `markEnd`).
    [[nodiscard]] Mark measureMark(const Slice& slice, std::size_t markStart, std::size_t markEnd,
                                   std::size_t filterLength, bool coherent) const;

    // Learns from the mark measured, once the reader has it; `dot` in
    // seconds as before the reader had it.
    void markEnded(const Mark& mark, double dot, std::size_t markStart, std::size_t markEnd,
                   std::size_t filterLength, bool coherent);

    // A character was read where the sound is weak, its mark slots at
    // `level` on the mean, its middle at envelope position `at`.
    void followReading(double level, double at);

    // 3. The mark level at most the envelope's recent peak (`dot` in seconds).
    void holdToPeaks(double e, double dot);

    // 4. A mark the threshold missed, seen in the space.
    void findMissed(double e, const Slice& slice, std::size_t filterLength);

    // 5. The noise level and spread, in spaces.
    void followNoise(const Slice& slice, std::size_t filterLength, bool coherent);

    // Whether the noise level is taken as none: in phase and weak, but not
    // so weak that the marks stand less than noLevelAbove noise spreads
    // above it (there the lower threshold lets noise join marks, and the
    // speed would sink into ever longer marks).
    [[nodiscard]] bool inPhaseNoiseHasNoLevel(bool coherent) const noexcept;

private:
    static constexpr std::size_t kPeakBlocks = 5;    // the envelope's highest kept, see holdToPeaks
    static constexpr std::size_t kReadingsKept = 16; // levels of weak readings, see followReading
    static constexpr double kNoPeak = std::numeric_limits<double>::infinity(); // no block seen yet

    [[nodiscard]] bool weakNow() const noexcept;
    // The levels learn from a mark; whether it was long enough to tell them.
    bool learnFromMark(const Mark& mark, double dot, std::size_t markStart, std::size_t markEnd,
                       std::size_t filterLength, bool coherent);
    [[nodiscard]] bool marksSetLevel(bool coherent) const noexcept;
    [[nodiscard]] bool seenAlone(double level, std::size_t markStart, std::size_t markEnd,
                                 std::size_t filterLength) const;
    [[nodiscard]] double halfLevelSeconds(double level, double seconds, std::size_t markStart,
                                          std::size_t markEnd, std::size_t filterLength) const;
    void followSteady();
    void followAlone(double level, double weight);
    void followFade(double level, double at);

    LevelTuning m_tuning;
    const EnvelopeHistory& m_envelope;
    double m_basebandRate;

    Regime m_regime = Regime::Strong;
    double m_markLevel = 1;
    double m_noiseLevel = 0;
    double m_noiseVariance = 0; // of the envelope in spaces
    double m_steadyLevel = 1;   // the mark level, steadier, see followSteady
    double m_trend = 1;         // the mark level's step per baseband sample, see followAlone
    std::size_t m_trendAt = 0;  // where it last turned
    double m_meanIn = 0;        // of the in-phase envelope, lately
    double m_squareIn = 0;      // and of its square less the noise's
    double m_momentSamples = 0; // followed so far
    bool m_fading = false;      // the mark level is held to the peaks, see holdToPeaks
    std::array<double, kPeakBlocks> m_blockPeaks{kNoPeak, kNoPeak, kNoPeak, kNoPeak,
                                                 kNoPeak}; // the envelope's highest in blocks
    std::size_t m_peakBlock = 0;                           // the newest block
    double m_peakSamples = 0;                              // in the newest block so far
    std::size_t m_shortSeen = 0; // marks still to be seen alone, see markEnded
    double m_noiseBefore = 0;    // the noise level as the space began, see findMissed
    double m_missedPeak = 0;     // the highest of the space so far, see findMissed
    std::size_t m_missedAt = 0;  // and where
    std::array<std::pair<double, double>, kReadingsKept> m_readings{}; // where, and their level
    std::size_t m_readingCount = 0;
};

} // namespace tinkvell::decoder::internal
