#include "sound/rendering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "sound/band_noise.h"
#include "sound/internal/clip_rendering.h"

namespace tinkvell::sound {

namespace {

// Exact sine values are recomputed at every multiple of this many samples and
// carried by the recurrence s(n + 1) = 2 cos(w) s(n) - s(n - 1) in between, so
// a sample's value depends only on its index, never on how the clip is cut
// into windows.
constexpr std::size_t kSineBlock = 256;

// Blocks carried side by side: their recurrences are independent, so the
// processor works on them at once instead of waiting on one chain.
constexpr std::size_t kSideBySide = 4;

// sin(w n) for n in [from, to), as the block recurrences give it. Blocks are
// carried kSideBySide at a time, whole, and the part inside the range kept.
void sineInto(double w, std::size_t from, std::size_t to, double* out) noexcept
{
    const double twoCos = 2 * std::cos(w);
    double lanes[kSideBySide][kSineBlock];
    for (std::size_t group = from - from % kSineBlock; group < to;
         group += kSideBySide * kSineBlock) {
        double current[kSideBySide];
        double previous[kSideBySide];
        for (std::size_t k = 0; k < kSideBySide; ++k) {
            const double x = static_cast<double>(group + k * kSineBlock);
            current[k] = std::sin(w * x);
            previous[k] = std::sin(w * (x - 1));
        }
        for (std::size_t j = 0; j < kSineBlock; ++j) {
            for (std::size_t k = 0; k < kSideBySide; ++k) {
                lanes[k][j] = current[k];
                const double following = twoCos * current[k] - previous[k];
                previous[k] = current[k];
                current[k] = following;
            }
        }
        for (std::size_t k = 0; k < kSideBySide; ++k) {
            const std::size_t block = group + k * kSineBlock;
            const std::size_t lo = std::max(from, block);
            const std::size_t hi = std::min(to, block + kSineBlock);
            if (lo < hi)
                std::copy(&lanes[k][lo - block], &lanes[k][hi - block], out + (lo - from));
        }
    }
}

} // namespace

namespace internal {

// Noise and fading over the clean tone in `out` (samples [first, ...) of a
// clip of `total` samples): the tone is faded and scaled down to leave room
// for the noise, the noise added, and the sum rounded and saturated.
void applyBand(const Voice& voice, std::size_t total, std::size_t first,
               std::span<std::int16_t> out)
{
    const std::size_t end = std::min(first + out.size(), total);
    if (first >= end)
        return;
    const BandMix mix = bandMixOf(voice);
    const double amplitude = std::clamp(voice.volume, 0.0, 1.0) * 32767.0;
    const Fading fading(voice);
    // The noise fades in and out over the clip's first and last samples so
    // that the clip still starts and ends silent, without a click.
    const double rampSamples = kNoiseRampSeconds * voice.sampleRate;
    const auto rampAt = [&](double n) { return noiseRampAt(n, rampSamples); };
    // The noise is made in pieces so that its random values for a long
    // window never take much memory.
    constexpr std::size_t kPiece = 8192;
    std::vector<double> noise;
    std::optional<BandNoise> source;
    if (voice.band.noise)
        source.emplace(voice);
    for (std::size_t from = first; from < end; from += kPiece) {
        const std::size_t to = std::min(end, from + kPiece);
        noise.assign(to - from, 0.0);
        if (source)
            source->fill(from, noise);
        for (std::size_t n = from; n < to; ++n) {
            std::int16_t& sample = out[n - first];
            const double tone = static_cast<double>(sample) * mix.toneScale * fading.gain(n);
            const double fade = std::min(
                {1.0, rampAt(static_cast<double>(n)), rampAt(static_cast<double>(total - 1 - n))});
            sample = toSample(tone + amplitude * mix.noiseScale * fade * noise[n - from]);
        }
    }
}

} // namespace internal

ClipLayout layoutOf(const Timeline& timeline, const Timing& timing, const Voice& voice)
{
    ClipLayout layout;
    layout.edgeSeconds = std::clamp(voice.edgeSeconds, 0.0, timing.dot);
    if (timeline.elements.empty())
        return layout;
    const double rate = voice.sampleRate;
    const double halfEdge = layout.edgeSeconds / 2;
    layout.leadInSamples = static_cast<std::size_t>(std::ceil(halfEdge * rate));
    const SoundedElement& last = timeline.elements.back();
    const double lead = static_cast<double>(layout.leadInSamples);
    // The last sample must lie at or after the end of the last fall.
    const double soundEnd = lead + (last.start + last.duration + halfEdge) * rate;
    const auto byDuration = static_cast<std::size_t>(std::llround(lead + timeline.duration * rate));
    const auto bySound = static_cast<std::size_t>(std::ceil(soundEnd)) + 1;
    layout.totalSamples = std::max(byDuration, bySound);
    return layout;
}

namespace {

// The steady part of an element: the sine values at full amplitude. The
// recurrence keeps |sin| within 1e-12 of 1, so the values stay inside
// +-32767.5 and round to what toSample gives without limiting them; the loop
// is plain enough to become vector instructions.
void steadyTone(double amplitude, const double* sine, std::size_t count, std::int16_t* out) noexcept
{
    constexpr double kRounder = 0x1.8p52;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>((amplitude * sine[i] + kRounder) - kRounder);
}

} // namespace

namespace internal {

// The clean keyed tone, samples [first, first + out.size()). Each sample is
// written once: the silence between elements as it is passed, the elements
// from their sine values made a piece at a time.
void renderTone(std::span<const SoundedElement> elements, const ClipLayout& layout,
                const Voice& voice, std::size_t first, std::span<std::int16_t> out)
{
    const std::size_t end = std::min(first + out.size(), layout.totalSamples);
    std::size_t silentFrom = first; // samples before it are written
    const auto silenceUpTo = [&](std::size_t upTo) {
        if (upTo > silentFrom)
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(silentFrom - first),
                      out.begin() + static_cast<std::ptrdiff_t>(upTo - first), std::int16_t{0});
    };
    if (first >= end) {
        silenceUpTo(first + out.size());
        return;
    }
    const double rate = voice.sampleRate;
    const double lead = static_cast<double>(layout.leadInSamples);
    const double edge = layout.edgeSeconds;
    const double halfEdge = edge / 2;
    const double w = 2 * std::numbers::pi * voice.frequency / rate;
    const double amplitude = std::clamp(voice.volume, 0.0, 1.0) * 32767.0;
    const auto timeOf = [&](std::size_t n) { return (static_cast<double>(n) - lead) / rate; };
    // The first and the one past the last sample whose time is at least t.
    const auto sampleFrom = [&](double t) {
        const double n = std::ceil(t * rate + lead);
        return n <= 0 ? std::size_t{0} : static_cast<std::size_t>(n);
    };
    constexpr std::size_t kPiece = 16 * kSineBlock;
    std::array<double, kPiece> sine;

    const double windowStart = timeOf(first);
    auto element =
        std::partition_point(elements.begin(), elements.end(), [&](const SoundedElement& e) {
            return e.start + e.duration + halfEdge < windowStart;
        });
    for (; element != elements.end(); ++element) {
        const double a = element->start;
        const double b = a + element->duration;
        const std::size_t lo = std::max(first, sampleFrom(a - halfEdge));
        std::size_t hi = std::min(end, sampleFrom(b + halfEdge));
        if (lo >= end)
            break;
        if (lo >= hi)
            continue;
        std::size_t riseEnd = std::clamp(sampleFrom(a + halfEdge), lo, hi);
        std::size_t fallStart = std::clamp(sampleFrom(b - halfEdge), riseEnd, hi);
        if (edge <= 0) {
            // Hard keying: on from the start up to, not including, the end.
            std::size_t on = lo;
            while (on < hi && timeOf(on) < b)
                ++on;
            hi = on;
            riseEnd = lo;
            fallStart = hi;
        }
        silenceUpTo(lo);
        // Pieces end on multiples of kPiece, so that only the element's first
        // and last sine blocks are partly used.
        for (std::size_t from = lo; from < hi;) {
            const std::size_t to = std::min(hi, from - from % kPiece + kPiece);
            sineInto(w, from, to, sine.data());
            const auto s = [&](std::size_t n) { return sine[n - from]; };
            const auto o = [&](std::size_t n) -> std::int16_t& { return out[n - first]; };
            std::size_t n = from;
            for (const std::size_t stop = std::min(to, riseEnd); n < stop; ++n) {
                const double x = (timeOf(n) - (a - halfEdge)) / edge;
                const double envelope = 0.5 - 0.5 * std::cos(std::numbers::pi * x);
                o(n) = toSample(amplitude * envelope * s(n));
            }
            if (const std::size_t stop = std::max(n, std::min(to, fallStart)); n < stop) {
                steadyTone(amplitude, sine.data() + (n - from), stop - n, &o(n));
                n = stop;
            }
            for (; n < to; ++n) {
                const double x = (timeOf(n) - (b - halfEdge)) / edge;
                const double envelope = 0.5 + 0.5 * std::cos(std::numbers::pi * x);
                o(n) = toSample(amplitude * envelope * s(n));
            }
            from = to;
        }
        silentFrom = std::max(silentFrom, hi);
    }
    silenceUpTo(first + out.size());
}

} // namespace internal

void renderInto(const Timeline& timeline, const ClipLayout& layout, const Voice& voice,
                std::size_t first, std::span<std::int16_t> out)
{
    internal::renderTone(timeline.elements, layout, voice, first, out);
    if (voice.band.noise || voice.band.fading)
        internal::applyBand(voice, layout.totalSamples, first, out);
}

std::vector<std::int16_t> render(const Timeline& timeline, const ClipLayout& layout,
                                 const Voice& voice)
{
    std::vector<std::int16_t> samples(layout.totalSamples);
    renderInto(timeline, layout, voice, 0, samples);
    return samples;
}

std::size_t latestElementAt(const Timeline& timeline, const ClipLayout& layout, int sampleRate,
                            std::size_t position)
{
    const double t =
        (static_cast<double>(position) - static_cast<double>(layout.leadInSamples)) / sampleRate;
    const auto started =
        std::partition_point(timeline.elements.begin(), timeline.elements.end(),
                             [&](const SoundedElement& e) { return e.start <= t; });
    if (started == timeline.elements.begin())
        return timeline.elements.size();
    return static_cast<std::size_t>(started - timeline.elements.begin()) - 1;
}

} // namespace tinkvell::sound
