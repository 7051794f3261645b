#include "sound/morse_sound.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>

#include "codec/morse_timing.h"
#include "codec/pattern_reading.h"
#include "sound/band_noise.h"

namespace tinkvell::sound {

namespace {

// Characters that end a code besides the separator string.
constexpr bool isCodeBreak(char16_t unit) noexcept
{
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n';
}

// The elements of one code: the pattern of the first symbol whose rendering
// is the whole code, as the codec's decoder finds it, else the dot and dash
// strings found in it from the front.
class CodeReader final {
public:
    explicit CodeReader(const codec::SymbolSet& symbols) : m_symbols(symbols), m_matcher(symbols) {}

    std::string pattern(TextView code) const
    {
        if (const std::string_view found = m_matcher.patternOf(code); !found.empty())
            return std::string(found);
        const bool dotFirst = m_symbols.dot.size() >= m_symbols.dash.size();
        const TextView first = dotFirst ? m_symbols.dot : m_symbols.dash;
        const TextView second = dotFirst ? m_symbols.dash : m_symbols.dot;
        std::string elements;
        std::size_t at = 0;
        while (at < code.size()) {
            const TextView rest = code.substr(at);
            if (rest.starts_with(first)) {
                elements += dotFirst ? '.' : '-';
                at += first.size();
            } else if (rest.starts_with(second)) {
                elements += dotFirst ? '-' : '.';
                at += second.size();
            } else {
                ++at;
            }
        }
        return elements;
    }

private:
    const codec::SymbolSet& m_symbols;
    codec::CodeMatcher m_matcher;
};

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

// Limited to full scale and rounded to the nearest sample value (ties to
// even, as nearbyint in the default rounding mode): adding and taking away
// 1.5 * 2^52 leaves no bits below the unit. Plain arithmetic without
// branches, which the compiler turns into vector instructions, where
// std::clamp branches and nearbyint is a call.
std::int16_t toSample(double value) noexcept
{
    constexpr double kFull = 32767.0;
    constexpr double kRounder = 0x1.8p52;
    double limited = value < -kFull ? -kFull : value;
    limited = limited > kFull ? kFull : limited;
    return static_cast<std::int16_t>((limited + kRounder) - kRounder);
}

constexpr double kNoiseRampSeconds = 0.01;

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
    const auto rampAt = [&](double n) {
        return n >= rampSamples ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * n / rampSamples);
    };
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

} // namespace

MorseReading readMorse(TextView morse, const codec::SymbolSet& symbols)
{
    MorseReading reading;
    if (symbols.dot.empty() || symbols.dash.empty())
        return reading;
    const CodeReader reader(symbols);
    const TextView separator = symbols.separator;

    bool separatorSeen = false;
    std::size_t codeStart = 0;
    const auto endCode = [&](std::size_t end) {
        if (end <= codeStart)
            return;
        std::string pattern = reader.pattern(morse.substr(codeStart, end - codeStart));
        if (pattern.empty())
            return;
        const bool afterSeparator = separatorSeen && !reading.codes.empty();
        reading.codes.push_back({codeStart, end - codeStart, std::move(pattern), afterSeparator});
        separatorSeen = false;
    };

    std::size_t at = 0;
    while (at < morse.size()) {
        if (!separator.empty() && morse.substr(at).starts_with(separator)) {
            endCode(at);
            separatorSeen = true;
            at += separator.size();
            codeStart = at;
        } else if (isCodeBreak(morse[at])) {
            endCode(at);
            codeStart = ++at;
        } else {
            ++at;
        }
    }
    endCode(morse.size());
    reading.closingSeparator = separatorSeen && !reading.codes.empty();
    return reading;
}

Timing timingOf(Speed speed)
{
    const double c = speed.characterWpm;
    const double unit = codec::unitSeconds(c);
    Timing timing{unit, 3 * unit, unit, 3 * unit, 7 * unit};
    const double s = speed.effectiveWpm;
    if (s > 0 && s < c) {
        const double ta = (60 * c - 37.2 * s) / (c * s);
        timing.letterGap = 3 * ta / 19;
        timing.wordGap = 7 * ta / 19;
    }
    return timing;
}

Timeline timelineOf(const MorseReading& reading, const Timing& timing)
{
    Timeline timeline;
    double t = 0;
    for (std::size_t k = 0; k < reading.codes.size(); ++k) {
        const SoundedCode& code = reading.codes[k];
        if (k > 0)
            t += code.afterSeparator ? timing.wordGap : timing.letterGap;
        for (std::size_t j = 0; j < code.pattern.size(); ++j) {
            if (j > 0)
                t += timing.elementGap;
            const double duration = code.pattern[j] == '.' ? timing.dot : timing.dash;
            timeline.elements.push_back({t, duration, code.start, code.length});
            t += duration;
        }
    }
    timeline.trailingGap = reading.closingSeparator ? timing.wordGap : 0;
    timeline.duration = t + timeline.trailingGap;
    return timeline;
}

Timeline timelineOf(TextView morse, const codec::SymbolSet& symbols, Speed speed)
{
    return timelineOf(readMorse(morse, symbols), timingOf(speed));
}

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

// The clean keyed tone, samples [first, first + out.size()). Each sample is
// written once: the silence between elements as it is passed, the elements
// from their sine values made a piece at a time.
void renderTone(const Timeline& timeline, const ClipLayout& layout, const Voice& voice,
                std::size_t first, std::span<std::int16_t> out)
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
    auto element = std::partition_point(
        timeline.elements.begin(), timeline.elements.end(),
        [&](const SoundedElement& e) { return e.start + e.duration + halfEdge < windowStart; });
    for (; element != timeline.elements.end(); ++element) {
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

} // namespace

void renderInto(const Timeline& timeline, const ClipLayout& layout, const Voice& voice,
                std::size_t first, std::span<std::int16_t> out)
{
    renderTone(timeline, layout, voice, first, out);
    if (voice.band.noise || voice.band.fading)
        applyBand(voice, layout.totalSamples, first, out);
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

namespace {

// Little-endian 16-bit samples, as a WAV file holds them.
void putSamples(std::span<const std::int16_t> samples, std::uint8_t* out) noexcept
{
    for (const std::int16_t sample : samples) {
        const auto bits = static_cast<std::uint16_t>(sample);
        *out++ = static_cast<std::uint8_t>(bits & 0xFFu);
        *out++ = static_cast<std::uint8_t>(bits >> 8u);
    }
}

} // namespace

std::optional<WavHeader> wavHeader(std::uint64_t samples, int sampleRate)
{
    if (!fitsInWav(samples) || sampleRate <= 0)
        return std::nullopt;
    const auto dataBytes = static_cast<std::uint32_t>(2 * samples);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    WavHeader out{};
    std::size_t at = 0;
    const auto tag = [&](std::string_view fourCc) {
        for (const char c : fourCc)
            out[at++] = static_cast<std::uint8_t>(c);
    };
    const auto number = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at++] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    tag("RIFF");
    number(static_cast<std::uint32_t>(kWavHeaderBytes - 8) + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    number(16, 4); // size of the format chunk
    number(1, 2);  // PCM
    number(1, 2);  // mono
    number(rate, 4);
    number(rate * 2, 4); // bytes per second
    number(2, 2);        // bytes per frame
    number(16, 2);       // bits per sample
    tag("data");
    number(dataBytes, 4);
    return out;
}

std::vector<std::uint8_t> wavBytes(std::span<const std::int16_t> samples, int sampleRate)
{
    const std::optional<WavHeader> header = wavHeader(samples.size(), sampleRate);
    if (!header)
        return {};
    std::vector<std::uint8_t> out(wavFileBytes(samples.size()));
    std::copy(header->begin(), header->end(), out.begin());
    putSamples(samples, out.data() + kWavHeaderBytes);
    return out;
}

bool writeWav(const std::filesystem::path& path, std::span<const std::int16_t> samples,
              int sampleRate)
{
    const std::optional<WavHeader> header = wavHeader(samples.size(), sampleRate);
    if (!header)
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(header->data()),
               static_cast<std::streamsize>(header->size()));
    std::vector<std::uint8_t> block(2 * kWavBlockSamples);
    for (std::size_t from = 0; from < samples.size() && file; from += kWavBlockSamples) {
        const auto part = samples.subspan(from, std::min(kWavBlockSamples, samples.size() - from));
        putSamples(part, block.data());
        file.write(reinterpret_cast<const char*>(block.data()),
                   static_cast<std::streamsize>(2 * part.size()));
    }
    file.close();
    return static_cast<bool>(file);
}

WavWriting writeWavBlocks(const Timeline& timeline, const ClipLayout& layout, const Voice& voice,
                          const WavSink& sink)
{
    const std::optional<WavHeader> header = wavHeader(layout.totalSamples, voice.sampleRate);
    if (!header)
        return WavWriting::TooLong;
    if (!sink(*header))
        return WavWriting::Stopped;
    std::vector<std::int16_t> samples(kWavBlockSamples);
    std::vector<std::uint8_t> bytes(2 * kWavBlockSamples);
    for (std::size_t from = 0; from < layout.totalSamples; from += kWavBlockSamples) {
        const std::size_t count = std::min(kWavBlockSamples, layout.totalSamples - from);
        const std::span<std::int16_t> part(samples.data(), count);
        renderInto(timeline, layout, voice, from, part);
        putSamples(part, bytes.data());
        if (!sink(std::span<const std::uint8_t>(bytes.data(), 2 * count)))
            return WavWriting::Stopped;
    }
    return WavWriting::Done;
}

} // namespace tinkvell::sound
