#pragma once

// The two steps of rendering a clip to 16-bit samples, shared by the whole
// clip renderer (rendering.h) and the streamed one (streamed_clip.h), so that
// both give the same samples: the clean tone of the elements that fall in a
// window, then noise and fading laid over it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>

#include "sound/rendering.h"

namespace tinkvell::sound::internal {

// Limited to full scale and rounded to the nearest sample value (ties to
// even, as nearbyint in the default rounding mode): adding and taking away
// 1.5 * 2^52 leaves no bits below the unit. Plain arithmetic without
// branches, which the compiler turns into vector instructions, where
// std::clamp branches and nearbyint is a call.
[[nodiscard]] inline std::int16_t toSample(double value) noexcept
{
    constexpr double kFull = 32767.0;
    constexpr double kRounder = 0x1.8p52;
    double limited = value < -kFull ? -kFull : value;
    limited = limited > kFull ? kFull : limited;
    return static_cast<std::int16_t>((limited + kRounder) - kRounder);
}

// The noise fades in and out over a clip's first and last samples so that the
// clip still starts and ends silent, without a click.
inline constexpr double kNoiseRampSeconds = 0.01;

// The noise's gain `n` samples from the clip's nearer end.
[[nodiscard]] inline double noiseRampAt(double n, double rampSamples) noexcept
{
    return n >= rampSamples ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * n / rampSamples);
}

// The clean keyed tone, samples [first, first + out.size()) of the clip;
// `elements` holds, in time order, at least every element sounding there.
void renderTone(std::span<const SoundedElement> elements, const ClipLayout& layout,
                const Voice& voice, std::size_t first, std::span<std::int16_t> out);

// Noise and fading of voice.band laid over the clean tone in `out`
// (samples [first, ...) of a clip of `total` samples).
void applyBand(const Voice& voice, std::size_t total, std::size_t first,
               std::span<std::int16_t> out);

} // namespace tinkvell::sound::internal
