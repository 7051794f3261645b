#pragma once

// Morse sound as it comes off the air, for the decoder's tests and its
// baseline: any number of stations, each keying its own text at its own
// speed and level from its own start, with its own edges (a raised cosine),
// a tone that drifts (linearly, back and forth over a span), a hand's spread
// on every element and gap, and white Gaussian noise. It keys from the
// codec's patterns with its own timing: nothing of the program's sound
// library.
//
// The SNR is as the decoder's benchmark states it: the first station's
// power while keyed against the noise power in 3 kHz.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "codec/morse_codec.h"

namespace tinkvell::test::air {

struct Station final {
    std::string text; // letters, digits and spaces
    double wpm = 20;
    double toneHz = 700;
    double levelDb = 0;        // against the first station
    double startSeconds = 0.5; // its first element
    // The tone moves this many hertz a second, up for driftSpanHz and back
    // down, and so on (a linear drift that stays in the band on a long file).
    double driftHzPerSecond = 0;
    double driftSpanHz = 0;
    double spread = 0; // each element and gap stretched by 1 + spread * N(0, 1)
    double edgeSeconds = 0.005;
};

struct Recipe final {
    std::vector<Station> stations;
    int sampleRate = 8000;
    double snrDb = 200; // 200 and above: no noise
    double tailSeconds = 1;
    std::uint64_t seed = 1;
};

inline constexpr double kNoiseBandHz = 3000;
inline constexpr double kAmplitude = 0.05;

// The keyed intervals (start and end, seconds) of one station.
inline std::vector<std::pair<double, double>> keying(const Station& station,
                                                     std::mt19937_64& random)
{
    std::normal_distribution<double> deviation(0, 1);
    const double unit = 1.2 / station.wpm;
    auto length = [&](double units) {
        const double stretch =
            station.spread > 0 ? std::max(0.3, 1 + station.spread * deviation(random)) : 1.0;
        return units * unit * stretch;
    };
    std::vector<std::pair<double, double>> keyed;
    double t = station.startSeconds;
    bool first = true;
    bool wordDue = false;
    for (char c : station.text) {
        if (c == ' ') {
            wordDue = true;
            continue;
        }
        const codec::MorseEntry* entry =
            codec::patternOf(static_cast<char32_t>(std::tolower(static_cast<unsigned char>(c))));
        if (entry == nullptr) {
            continue;
        }
        if (!first) {
            t += length(wordDue ? 7 : 3);
        }
        first = false;
        wordDue = false;
        for (std::size_t j = 0; j < entry->pattern.size(); ++j) {
            if (j > 0) {
                t += length(1);
            }
            const double mark = length(entry->pattern[j] == '.' ? 1 : 3);
            keyed.emplace_back(t, t + mark);
            t += mark;
        }
    }
    return keyed;
}

// The tone of a station `t` seconds after its start.
inline double toneAt(const Station& station, double t)
{
    if (station.driftHzPerSecond <= 0 || station.driftSpanHz <= 0) {
        return station.toneHz;
    }
    const double travelled = station.driftHzPerSecond * std::max(0.0, t);
    const double leg = std::fmod(travelled, 2 * station.driftSpanHz);
    return station.toneHz + (leg <= station.driftSpanHz ? leg : 2 * station.driftSpanHz - leg);
}

// Where the last station's keying ends, in seconds.
inline double keyedEnd(const Recipe& recipe)
{
    std::mt19937_64 random(recipe.seed);
    double end = 0;
    for (const Station& station : recipe.stations) {
        const auto keyed = keying(station, random);
        end = std::max(end, keyed.empty() ? station.startSeconds : keyed.back().second);
    }
    return end;
}

// The samples of the recipe, in -1 to 1 (one seed for the keying, the
// phases and the noise).
inline std::vector<float> makeSound(const Recipe& recipe)
{
    std::mt19937_64 random(recipe.seed);
    std::vector<std::vector<std::pair<double, double>>> keyed;
    double end = 0;
    for (const Station& station : recipe.stations) {
        keyed.push_back(keying(station, random));
        end =
            std::max(end, keyed.back().empty() ? station.startSeconds : keyed.back().back().second);
    }
    const double rate = recipe.sampleRate;
    std::vector<double> sound(static_cast<std::size_t>((end + recipe.tailSeconds) * rate));
    std::uniform_real_distribution<double> anyPhase(0, 2 * std::numbers::pi);
    for (std::size_t s = 0; s < recipe.stations.size(); ++s) {
        const Station& station = recipe.stations[s];
        const double amplitude = kAmplitude * std::pow(10, station.levelDb / 20);
        const double edge = station.edgeSeconds;
        // The oscillator runs on between the marks, its phase the integral
        // of its (drifting) frequency.
        double phase = anyPhase(random);
        std::size_t next = 0;
        const auto& marks = keyed[s];
        for (std::size_t i = 0; i < sound.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            phase += 2 * std::numbers::pi * toneAt(station, t - station.startSeconds) / rate;
            while (next < marks.size() && marks[next].second + edge < t) {
                ++next;
            }
            if (next == marks.size()) {
                break;
            }
            const auto [on, off] = marks[next];
            const double rise = std::clamp((t - on) / edge + 0.5, 0.0, 1.0);
            const double fall = std::clamp((off - t) / edge + 0.5, 0.0, 1.0);
            const double gain = (0.5 - 0.5 * std::cos(std::numbers::pi * rise)) *
                                (0.5 - 0.5 * std::cos(std::numbers::pi * fall));
            if (gain > 0) {
                sound[i] += amplitude * gain * std::sin(phase);
            }
        }
    }
    if (recipe.snrDb < 200) {
        // A tone of amplitude A has power A^2 / 2; white noise of variance v
        // spreads it over rate / 2 Hz.
        const double tonePower = kAmplitude * kAmplitude / 2;
        const double noiseIn3k = tonePower / std::pow(10, recipe.snrDb / 10);
        std::normal_distribution<double> noise(0, std::sqrt(noiseIn3k * (rate / 2) / kNoiseBandHz));
        for (double& x : sound) {
            x += noise(random);
        }
    }
    std::vector<float> samples(sound.size());
    std::transform(sound.begin(), sound.end(), samples.begin(),
                   [](double x) { return static_cast<float>(std::clamp(x, -1.0, 1.0)); });
    return samples;
}

} // namespace tinkvell::test::air
