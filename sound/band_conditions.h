#pragma once

// Conditions on the air that the rendered sound can imitate: band noise
// around the tone and slow fading (QSB) of the signal. Both are off by
// default, and with both off the sound is exactly the clean tone.

#include <cstdint>

namespace tinkvell::sound {

struct BandConditions final {
    bool noise = false;
    // Tone power while the key is down against the noise power in
    // noiseBandwidthHz, in dB, from -10 to +30.
    double snrDb = 10;
    double noiseBandwidthHz = 500; // 500 or 2400, centred on the tone
    bool fading = false;
    double fadingDepth = 0.5;        // 0 to 1 of the signal's amplitude
    double fadingPeriodSeconds = 10; // 2 to 20
    std::uint64_t seed = 1;          // the same seed gives the same noise and fading
};

} // namespace tinkvell::sound
