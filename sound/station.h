#pragma once

// One station on the band: its keying (a sender over a code source) and its
// tone, rendered block by block and added into a mix of float samples (full
// scale 1). The tone has raised-cosine edges centred on each element's start
// and end, its own pitch and level, slow fading (QSB), and may chirp and
// flutter. Blocks are made in order; nothing is allocated while rendering.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/morse_timing.h"
#include "sound/keying.h"
#include "sound/on_air.h"
#include "sound/rendering.h"

namespace tinkvell::sound {

// How a station sounds and sends.
struct StationVoice final {
    double pitchHz = codec::kDefaultToneHz;   // 100 to 4000
    double wpm = 20;                          // character speed in 字/分, 5 to 60
    double effectiveWpm = 0;                  // Farnsworth spacing below wpm; 0 for none
    double amplitude = 0.3;                   // of full scale while the key is down, 0 to 1
    double edgeSeconds = kDefaultEdgeSeconds; // rise and fall, at most one dot
    bool fading = false;                      // slow fading (QSB), as BandConditions has it
    double fadingDepth = 0.5;                 // 0 to 1 of the amplitude
    double fadingPeriodSeconds = 10;          // 2 to 20
    FistConditions fist;
    ChirpConditions chirp;
    FlutterConditions flutter;
    std::uint64_t seed = 1; // the fist's, the fading's and the flutter's draws
};

// The station's timing and hand: its speed, fist and the fist's seed.
[[nodiscard]] SendingStyle sendingStyleOf(const StationVoice& voice);

// The gain of a scattering path: sqrt(1 - depth) of the signal comes direct
// and the rest as a complex Gaussian process of about `rateHz` bandwidth
// (random values at three times that rate, smoothed by a cubic B-spline),
// so the signal's amplitude and phase wander fast and at random while its
// mean power stays what it was. Each gain is a pure function of the sample's
// index and the seed.
class Flutter final {
public:
    Flutter(const FlutterConditions& conditions, int sampleRate, std::uint64_t seed);

    // The gains of samples [first, first + re.size()); `im` is as long as `re`.
    void fill(std::uint64_t first, std::span<float> re, std::span<float> im) const;

private:
    double m_direct;    // the direct part's gain
    double m_scattered; // the scattered part's scale
    double m_valuesPerSample;
    std::uint64_t m_seed;
};

// One station's keyed tone. Keeps a reference to the code source.
class Station final {
public:
    // Element time 0 falls on sample `leadInSamples` of the mix.
    Station(CodeSource& source, const StationVoice& voice, int sampleRate,
            double leadInSamples = 0);
    // The same keyed with `style` in place of sendingStyleOf(voice).
    Station(CodeSource& source, const StationVoice& voice, const SendingStyle& style,
            int sampleRate, double leadInSamples = 0);

    // Adds samples [first, first + out.size()) of the station's tone to `out`.
    // Calls go in order, each starting where the one before ended.
    void addInto(std::uint64_t first, std::span<float> out);

    // True while an element is keyed or still to come from what the source
    // has handed over.
    [[nodiscard]] bool keying() const noexcept { return m_count > 0; }

    // The end (codeStart + codeLength) of the last code whose every element
    // has been heard: how much of the source's text has been sent.
    [[nodiscard]] std::size_t heardUpTo() const noexcept { return m_heardUpTo; }

    // Changes the level from the next block on.
    void setAmplitude(double amplitude) noexcept { m_amplitude = amplitude; }

private:
    void pull(double untilSeconds, double notBeforeSeconds);
    void renderElement(std::size_t slot, std::uint64_t first, std::span<float> out,
                       const float* flutterRe, const float* flutterIm);
    [[nodiscard]] std::uint64_t sampleAt(double seconds) const noexcept;

    Sender m_sender;
    int m_rate;
    double m_lead;
    double m_w; // the pitch, in radians per sample
    double m_amplitude;
    double m_halfEdge; // seconds
    double m_edge;
    bool m_fading;
    double m_fadingDepth;
    double m_fadingRadiansPerSample;
    double m_fadingPhase;
    bool m_chirp;
    double m_chirpRadians;   // the offset at key-down, in radians per sample
    double m_chirpDecay;     // its factor per sample
    double m_chirpPhase = 0; // the extra phase the slides of the elements made have added
    bool m_flutterOn;
    Flutter m_flutter;
    // Elements made and not yet wholly heard, oldest first (a ring).
    static constexpr std::size_t kPendingSize = 8;
    std::array<SoundedElement, kPendingSize> m_pending{};
    std::array<double, kPendingSize> m_phaseOffset{}; // m_chirpPhase when each was made
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    std::size_t m_heardUpTo = 0;
};

} // namespace tinkvell::sound
