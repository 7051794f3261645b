#pragma once

// The first look: the first seconds of baseband sound, gathered before any
// character is read, read with dot-long filters of a few lengths, each
// refined until its dot settles; the look that fits best sets the speed,
// the noise and mark levels, the carrier (and whether it keeps its phase)
// and, where the tone was found in the sound, moves the tone onto the
// carrier. The sound gathered is then heard again from its start.

#include <complex>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "codec/morse_timing.h"
#include "decoder/decoder_tuning.h"

namespace tinkvell::decoder::internal {

class CarrierTracker;
class Mixer;

class Acquisition final {
public:
    using Complex = std::complex<double>;

    // The dot to start with where the look found none (20 WPM).
    static constexpr double kDefaultDot = codec::unitSeconds(20);

    // What the first look tells.
    struct Settled final {
        bool found = false;         // a speed was found
        double dot = kDefaultDot;   // seconds
        std::vector<double> spaces; // seconds, between the best look's marks
        double noiseLevel = 0;
        double markLevel = 1;
        double noiseVariance = 0; // 0 where the look told none
    };

    // The runs of the envelope through a filter one `dot` long, and the dot
    // length they show.
    struct Look final {
        double dot = 0;
        double fit = std::numeric_limits<double>::infinity(); // per element; lower is better
        std::vector<double> spaces;                           // seconds
        std::size_t marks = 0;
        double clarity = 0; // the marks' level over the noise's spread
    };

    Acquisition(const AcquisitionTuning& tuning, const SlicerTuning& slicer, double basebandRate);

    // The next baseband sample; whether a look is due (every firstLookSeconds).
    [[nodiscard]] bool add(const Complex& z);

    // Whether the sound gathered is as long as a look waits for.
    [[nodiscard]] bool atLongest() const noexcept;

    // The first look, or none where the best look stands only a little above
    // the noise and more sound may still come (not `last`): a few seconds of
    // slow or weak code can fit a wrong speed as well as the right one.
    // `moveTone` where the tone was found in the sound (not given): then
    // `mixer` is moved onto the carrier. `carrier` starts from the look.
    // `knownDot` (seconds), when given, is the speed already known (the
    // opening read again once the speed has settled): the look takes it
    // and waits for nothing more.
    [[nodiscard]] std::optional<Settled> settle(bool last, bool moveTone, Mixer& mixer,
                                                CarrierTracker& carrier, double knownDot = 0);

    // The sound gathered, to be heard again; the stage is empty after.
    [[nodiscard]] std::vector<Complex> takeLook();

    // The look with a filter one `dot` (seconds) long.
    [[nodiscard]] Look lookWith(double dot) const;

private:
    void settleLevels(double dot, bool moveTone, Mixer& mixer, CarrierTracker& carrier,
                      Settled& settled);

    AcquisitionTuning m_tuning;
    SlicerTuning m_slicer;
    double m_basebandRate;
    std::vector<Complex> m_look;
};

} // namespace tinkvell::decoder::internal
