#pragma once

// Band conditions beyond noise and fading, as they are heard on the air:
// other stations keying over the one copied (QRM), static crashes (QRN), a
// transmitter whose tone slides at each key-down (chirp), a signal broken up
// by a scattering path (flutter), and the hand of the operator sending it (a
// fist). Plain settings a window fills in; every one is off by default, and
// with all of them off a clip sounds exactly as it does without them.
//
// Levels are in dB against the copied station's tone (its amplitude while the
// key is down), so that they mean the same at any volume.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tinkvell::sound {

// The hand of the operator: how a sent element or gap differs from the ideal.
struct FistConditions final {
    bool on = false;
    // Standard deviation of each element and gap as a share of its ideal
    // length, 0 to 0.3 (0.05 is a good hand, 0.2 a poor one).
    double spread = 0.1;
    // Added to every mark and taken from the gap after it, in units (one dot
    // at the speed), -0.3 to 0.5: above 0 a heavy hand, below a light one.
    double weight = 0;
    // The length of a dash in units (3 is the standard), 2 to 4.5.
    double dahDitRatio = 3;
};

// The transmitter's tone slides at each key-down and settles to its pitch.
struct ChirpConditions final {
    bool on = false;
    // How far the tone stands off its pitch at key-down, in Hz, -200 to 200
    // (above 0 it starts high and falls).
    double offsetHz = 60;
    // The time constant of the settling, in seconds, 0.005 to 0.2.
    double settleSeconds = 0.03;
};

// Fast random amplitude and phase modulation of the signal, as on auroral or
// polar paths: the signal is part direct, part scattered.
struct FlutterConditions final {
    bool on = false;
    // The share of the signal's power that comes scattered, 0 to 1 (at 1 the
    // signal is all scatter, the "auroral" buzz).
    double depth = 0.5;
    // How fast the scattered part changes: its bandwidth in Hz, 1 to 50.
    double rateHz = 10;
};

// Other stations keying other text near the copied one.
struct QrmConditions final {
    int stations = 0; // 0 (off) to 3
    // Each station stands a random distance from the copied tone, either
    // side, in Hz, within 50 to 600.
    double minOffsetHz = 50;
    double maxOffsetHz = 600;
    // Each station's level, drawn within these, in dB against the copied
    // tone, -30 to +10.
    double minLevelDb = -12;
    double maxLevelDb = 0;
    // Each station's speed, drawn within these, in 字/分 (5 to 60).
    double minWpm = 12;
    double maxWpm = 35;
    // The text a station sends in turn `round` (0, 1, ...): plain text as the
    // translation window takes it (letters, digits, marks, "<SK>"-style
    // signals, spaces between words). A pause of one to three seconds comes
    // between turns. Called while rendering, from the rendering thread; it
    // must give the same text for the same arguments. Empty: five-letter
    // groups drawn from the seed.
    std::function<std::u16string(std::size_t station, std::size_t round)> text;
};

// Static crashes: short bursts of wideband noise at random times.
struct QrnConditions final {
    bool on = false;
    double crashesPerMinute = 30; // on average, 1 to 600
    double levelDb = 6;           // the loudest crashes' peak against the copied tone, -20 to +30
};

// Every condition beyond noise and fading, all off by default.
struct OnAirConditions final {
    QrmConditions qrm;
    QrnConditions qrn;
    ChirpConditions chirp;
    FlutterConditions flutter;
    FistConditions fist;

    // True when any of them is on.
    [[nodiscard]] bool any() const noexcept
    {
        return qrm.stations > 0 || qrn.on || chirp.on || flutter.on || fist.on;
    }
};

} // namespace tinkvell::sound
