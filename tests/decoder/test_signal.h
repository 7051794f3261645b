#pragma once

// Morse sound for the decoder's tests and benchmark: machine-sent or hand-sent
// (every element and gap stretched at random), with white Gaussian noise at a
// stated signal-to-noise ratio and slow fading, all from one seed. The SNR is
// the tone's power while it is on against the noise power in 3 kHz; for a
// fading tone, its mean power over the fading, as fading channels are measured
// (with 80 % fading at 0 dB the peaks stand 3.6 dB above the noise and the
// troughs 10.4 dB below it).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "codec/morse_codec.h"
#include "sound/timeline.h"

namespace tinkvell::test {

// A stretch of text sent at one speed.
struct SentText final {
    std::string text; // letters, digits and spaces
    sound::Speed speed;
};

struct SignalRecipe final {
    std::vector<SentText> parts;
    double toneHz = 600;
    int sampleRate = 8000;
    double snrDb = 200;     // in 3 kHz; 200 is as good as none
    double spread = 0;      // hand-sent: relative deviation of each element and gap
    double fadingDepth = 0; // of the amplitude, 0 to 1
    double fadingPeriodSeconds = 10;
    double edgeSeconds = 0.005;   // raised-cosine rise and fall
    double leadSeconds = 0.5;     // silence (or noise) before the first element
    double tailSeconds = 1.0;     // and after the last
    double interferenceHz = 0;    // a steady carrier besides the Morse
    double interferenceLevel = 0; // its amplitude against the Morse tone's
    bool phasePerElement =
        false; // each element starts at a random phase (an oscillator keyed afresh)
    std::uint64_t seed = 1;
};

inline constexpr double kNoiseBandHz = 3000;
inline constexpr double kAmplitude = 0.05;

// The keyed intervals (start, end in seconds) of the recipe's text.
inline std::vector<std::pair<double, double>> keyedIntervals(const SignalRecipe& recipe,
                                                             std::mt19937_64& random)
{
    std::normal_distribution<double> deviation(0, 1);
    auto stretch = [&](double seconds) {
        if (recipe.spread <= 0) {
            return seconds;
        }
        return seconds * std::max(0.3, 1 + recipe.spread * deviation(random));
    };
    std::vector<std::pair<double, double>> keyed;
    double t = recipe.leadSeconds;
    bool wordGapDue = false;
    bool first = true;
    for (const SentText& part : recipe.parts) {
        const sound::Timing timing = sound::timingOf(part.speed);
        for (char c : part.text) {
            if (c == ' ') {
                wordGapDue = true;
                continue;
            }
            const codec::MorseEntry* entry = codec::patternOf(
                static_cast<char32_t>(std::tolower(static_cast<unsigned char>(c))));
            if (entry == nullptr) {
                continue;
            }
            if (!first) {
                t += stretch(wordGapDue ? timing.wordGap : timing.letterGap);
            }
            first = false;
            wordGapDue = false;
            for (std::size_t j = 0; j < entry->pattern.size(); ++j) {
                if (j > 0) {
                    t += stretch(timing.elementGap);
                }
                const double length = stretch(entry->pattern[j] == '.' ? timing.dot : timing.dash);
                keyed.emplace_back(t, t + length);
                t += length;
            }
        }
    }
    return keyed;
}

// The samples of the recipe, in -1 to 1.
inline std::vector<float> makeSignal(const SignalRecipe& recipe)
{
    std::mt19937_64 random(recipe.seed);
    const auto keyed = keyedIntervals(recipe, random);
    const double end =
        (keyed.empty() ? recipe.leadSeconds : keyed.back().second) + recipe.tailSeconds;
    const double rate = recipe.sampleRate;
    std::vector<float> samples(static_cast<std::size_t>(end * rate));
    std::uniform_real_distribution<double> anyPhase(0, 2 * std::numbers::pi);
    double phase = anyPhase(random);
    const double edge = recipe.edgeSeconds;
    for (const auto& [start, stop] : keyed) {
        if (recipe.phasePerElement) {
            phase = anyPhase(random);
        }
        const auto first = static_cast<std::size_t>(std::max(0.0, (start - edge / 2) * rate));
        const auto last =
            std::min(samples.size(), static_cast<std::size_t>((stop + edge / 2) * rate) + 1);
        for (std::size_t i = first; i < last; ++i) {
            const double t = static_cast<double>(i) / rate;
            double gain = 1;
            if (edge > 0) {
                const double rise = std::clamp((t - start) / edge + 0.5, 0.0, 1.0);
                const double fall = std::clamp((stop - t) / edge + 0.5, 0.0, 1.0);
                gain = (0.5 - 0.5 * std::cos(std::numbers::pi * rise)) *
                       (0.5 - 0.5 * std::cos(std::numbers::pi * fall));
            } else if (t < start || t >= stop) {
                gain = 0;
            }
            samples[i] += static_cast<float>(
                kAmplitude * gain * std::sin(2 * std::numbers::pi * recipe.toneHz * t + phase));
        }
    }
    if (recipe.interferenceHz > 0) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] += static_cast<float>(kAmplitude * recipe.interferenceLevel *
                                             std::sin(2 * std::numbers::pi * recipe.interferenceHz *
                                                      static_cast<double>(i) / rate));
        }
    }
    if (recipe.fadingDepth > 0) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double swing =
                0.5 - 0.5 * std::cos(2 * std::numbers::pi * t / recipe.fadingPeriodSeconds);
            samples[i] *= static_cast<float>(1 - recipe.fadingDepth * swing);
        }
    }
    if (recipe.snrDb < 150) {
        // Tone power A^2 / 2; white noise of variance v spreads over rate / 2 Hz.
        // The fading gain is 1 - d/2 + (d/2) cos, whose mean square is
        // (1 - d/2)^2 + d^2 / 8.
        const double half = recipe.fadingDepth / 2;
        const double tonePower =
            kAmplitude * kAmplitude / 2 * ((1 - half) * (1 - half) + half * half / 2);
        const double noiseIn3k = tonePower / std::pow(10, recipe.snrDb / 10);
        const double sigma = std::sqrt(noiseIn3k * (rate / 2) / kNoiseBandHz);
        std::normal_distribution<double> noise(0, sigma);
        for (float& x : samples) {
            x += static_cast<float>(noise(random));
        }
    }
    return samples;
}

// Random groups of five letters and digits, one space between groups.
inline std::string randomGroups(std::size_t characters, std::uint64_t seed)
{
    static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < characters; ++i) {
        if (i > 0 && i % 5 == 0) {
            text += ' ';
        }
        text += kAlphabet[pick(random)];
    }
    return text;
}

// The decoded text in the reference's terms: the error marker counts as one
// wrong character, and leading and trailing spaces are dropped.
inline std::u16string comparable(const std::u16string& text)
{
    const std::u16string_view marker = codec::ErrorMarker;
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        if (std::u16string_view(text).substr(i, marker.size()) == marker) {
            out.push_back(u'#');
            i += marker.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    const std::size_t first = out.find_first_not_of(u' ');
    if (first == std::u16string::npos) {
        return {};
    }
    const std::size_t last = out.find_last_not_of(u' ');
    return std::u16string(out.begin() + static_cast<std::ptrdiff_t>(first),
                          out.begin() + static_cast<std::ptrdiff_t>(last) + 1);
}

// Character error rate: edit distance over the reference's length.
inline double characterErrorRate(std::string_view reference, const std::u16string& decoded)
{
    const std::u16string got = comparable(decoded);
    std::vector<std::size_t> row(got.size() + 1);
    for (std::size_t j = 0; j <= got.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= reference.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= got.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = static_cast<char16_t>(reference[i - 1]) == got[j - 1];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return reference.empty()
               ? 0.0
               : static_cast<double>(row[got.size()]) / static_cast<double>(reference.size());
}

// The error rate of the reference's first `count` characters against the
// stretch of `decoded` from its start that matches them best.
inline double firstCharactersErrorRate(std::string_view reference, const std::u16string& decoded,
                                       std::size_t count)
{
    const std::string_view first = reference.substr(0, count);
    const std::u16string got = comparable(decoded);
    std::vector<std::size_t> row(got.size() + 1);
    for (std::size_t j = 0; j <= got.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= first.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= got.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = static_cast<char16_t>(first[i - 1]) == got[j - 1];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return first.empty() ? 0.0
                         : static_cast<double>(*std::min_element(row.begin(), row.end())) /
                               static_cast<double>(first.size());
}

} // namespace tinkvell::test
