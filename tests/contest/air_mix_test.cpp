// The contest's band on samples: each caller keyed at its own pitch and
// speed, the operator cut by Esc, and the band conditions sounding only when
// chosen.

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "contest/air_mix.h"

namespace tinkvell::contest {
namespace {

constexpr int kRate = 48'000;
constexpr std::size_t kBlock = 480;  // 10 ms, as the sound server asks
constexpr std::size_t kWindow = 240; // 5 ms windows for the keying

std::vector<float> mixFor(AirMix& mix, double seconds)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate), 0.0F);
    for (std::size_t at = 0; at < samples.size(); at += kBlock) {
        mix.mixInto(std::span<float>(samples).subspan(at, std::min(kBlock, samples.size() - at)));
    }
    return samples;
}

// The amplitude of the tone at `hz` in samples [from, from + length) (Goertzel).
double amplitudeAt(const std::vector<float>& samples, std::size_t from, std::size_t length,
                   double hz)
{
    const double w = 2 * std::numbers::pi * hz / kRate;
    double re = 0;
    double im = 0;
    for (std::size_t n = 0; n < length && from + n < samples.size(); ++n) {
        re += samples[from + n] * std::cos(w * static_cast<double>(n));
        im -= samples[from + n] * std::sin(w * static_cast<double>(n));
    }
    return 2 * std::hypot(re, im) / static_cast<double>(length);
}

struct Keying final {
    int marks = 0;       // runs of tone
    double firstMs = -1; // the first mark's start
    double lastMs = -1;  // the last mark's end
};

// The runs of tone at `hz`, in 5 ms windows over half the given amplitude.
Keying keyingAt(const std::vector<float>& samples, double hz, double amplitude)
{
    Keying keying;
    bool on = false;
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        const bool now = amplitudeAt(samples, at, kWindow, hz) > amplitude / 2;
        const double ms = static_cast<double>(at) * 1000 / kRate;
        if (now && !on) {
            ++keying.marks;
            if (keying.firstMs < 0) {
                keying.firstMs = ms;
            }
        }
        if (!now && on) {
            keying.lastMs = ms;
        }
        on = now;
    }
    return keying;
}

Transmission transmission(int station, const char* text, double pitchHz, double wpm)
{
    Transmission sent;
    sent.station = station;
    sent.text = text;
    sent.voice.pitchHz = pitchHz;
    sent.voice.wpm = wpm;
    sent.voice.level = 1;
    sent.voice.fist = 0;
    return sent;
}

TEST(ContestAirMixTest, EachCallerIsKeyedAtItsPitchAndSpeed)
{
    struct Caller {
        int station;
        double pitchHz;
        double wpm;
    };
    const Caller callers[] = {{1, 400, 18}, {2, 800, 30}, {3, 1000, 24}};
    AirMix mix({.toneHz = 600});
    for (const Caller& caller : callers) {
        mix.transmit(transmission(caller.station, "TEST", caller.pitchHz, caller.wpm));
    }
    const std::vector<float> samples = mixFor(mix, 4);
    for (const Caller& caller : callers) {
        const Keying keying = keyingAt(samples, caller.pitchHz, kStationAmplitude);
        EXPECT_EQ(keying.marks, 6) << caller.pitchHz << " Hz"; // T E S T: 1 + 1 + 3 + 1
        const double keyedMs = keying.lastMs - keying.firstMs;
        EXPECT_NEAR(keyedMs, keyingMs("TEST", caller.wpm), 15) << caller.pitchHz << " Hz";
    }
    // Nothing sounds at the operator's tone while the operator is silent.
    EXPECT_EQ(keyingAt(samples, 600, kStationAmplitude).marks, 0);
}

TEST(ContestAirMixTest, CallerKeepsItsVoiceAndTheOperatorIsCut)
{
    AirMix mix({.toneHz = 600});
    mix.transmit(transmission(0, "CQ TEST BG1ABC", 600, 25));
    std::vector<float> first = mixFor(mix, 1);
    mix.cutOperator();
    mix.transmit(transmission(4, "EEEE", 900, 25));
    // The caller's second transmission keeps the voice of its first, whatever this one says.
    mix.transmit(transmission(4, "EEEE", 300, 60));
    const std::vector<float> rest = mixFor(mix, 3);
    EXPECT_GT(keyingAt(first, 600, kStationAmplitude).marks, 0);
    // Past the element sounding at the cut, the operator is silent.
    const std::vector<float> late(rest.begin() + kRate / 2, rest.end());
    EXPECT_EQ(keyingAt(late, 600, kStationAmplitude).marks, 0);
    EXPECT_EQ(keyingAt(rest, 900, kStationAmplitude).marks, 8);
    EXPECT_EQ(keyingAt(rest, 300, kStationAmplitude).marks, 0);
}

TEST(ContestAirMixTest, ConditionsSoundOnlyWhenChosen)
{
    const auto power = [](const std::vector<float>& samples) {
        double sum = 0;
        for (const float sample : samples) {
            sum += static_cast<double>(sample) * sample;
        }
        return sum / static_cast<double>(samples.size());
    };
    AirMix quiet({.toneHz = 600});
    EXPECT_EQ(power(mixFor(quiet, 1)), 0.0);
    AirMix noisy({.toneHz = 600, .qrn = true});
    EXPECT_GT(power(mixFor(noisy, 1)), 1e-5);
    AirMix busy({.toneHz = 600, .qrm = true, .seed = 3});
    const std::vector<float> qrm = mixFor(busy, 8);
    EXPECT_GT(power(qrm), 1e-4);
    // The QRM stands off the operator's tone: its strongest tone is at least 150 Hz away.
    double peakHz = 0;
    double peak = 0;
    for (double hz = 200; hz <= 1400; hz += 10) {
        const double amplitude = amplitudeAt(qrm, 0, qrm.size(), hz);
        if (amplitude > peak) {
            peak = amplitude;
            peakHz = hz;
        }
    }
    EXPECT_GE(std::abs(peakHz - 600), 140) << peakHz;
}

} // namespace
} // namespace tinkvell::contest
