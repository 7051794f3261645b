#include "sound/station.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/internal/draws.h"

namespace tinkvell::sound {

namespace {

constexpr double kMinFlutterRate = 1;
constexpr double kMaxFlutterRate = 50;
// Random values per second of flutter bandwidth.
constexpr double kFlutterValuesPerHz = 3;
// The mean of the squared cubic B-spline weights over a value's span: the
// power a unit-power sequence keeps through the smoothing.
constexpr double kSplinePower = 151.0 / 315.0;

constexpr double kMinChirpSettle = 0.005;
constexpr double kMaxChirpSettle = 0.2;
constexpr double kMaxChirpHz = 200;
constexpr double kMinFadingSeconds = 2;
constexpr double kMaxFadingSeconds = 20;

// Samples rendered at a time: the flutter's gains for one piece are kept on the stack.
constexpr std::size_t kPiece = 1024;

// The cubic B-spline's weights for the four values around a fraction x in [0, 1).
struct Spline final {
    float w0, w1, w2, w3;
};

Spline splineAt(double x) noexcept
{
    const double y = 1 - x;
    return {static_cast<float>(y * y * y / 6),
            static_cast<float>((3 * x * x * x - 6 * x * x + 4) / 6),
            static_cast<float>((-3 * x * x * x + 3 * x * x + 3 * x + 1) / 6),
            static_cast<float>(x * x * x / 6)};
}

} // namespace

SendingStyle sendingStyleOf(const StationVoice& voice)
{
    const double wpm = std::clamp(voice.wpm, 1.0, 100.0);
    const double effective = voice.effectiveWpm > 0 ? std::min(voice.effectiveWpm, wpm) : wpm;
    return {timingOf({wpm, effective}), voice.fist, internal::scramble(voice.seed ^ 0xF157ull)};
}

Flutter::Flutter(const FlutterConditions& conditions, int sampleRate, std::uint64_t seed)
    : m_direct(std::sqrt(1 - std::clamp(conditions.depth, 0.0, 1.0))),
      m_scattered(std::sqrt(std::clamp(conditions.depth, 0.0, 1.0) / kSplinePower / 2)),
      m_valuesPerSample(std::clamp(conditions.rateHz, kMinFlutterRate, kMaxFlutterRate) *
                        kFlutterValuesPerHz / sampleRate),
      m_seed(internal::scramble(seed ^ 0xF1A77ull))
{
}

void Flutter::fill(std::uint64_t first, std::span<float> re, std::span<float> im) const
{
    // Values k - 1 ... k + 2 shape the gain between value k and k + 1; each
    // value is a pair of Gaussians of variance 1 (scaled down by m_scattered).
    std::int64_t cachedK = -1000;
    float ar[4] = {};
    float ai[4] = {};
    const auto valueAt = [&](std::int64_t k, float& r, float& i) {
        const std::uint64_t bits = internal::drawOf(m_seed, static_cast<std::uint64_t>(k));
        r = static_cast<float>(internal::gaussianOf(bits));
        i = static_cast<float>(internal::gaussianOf(internal::scramble(bits ^ 0x1A)));
    };
    for (std::size_t at = 0; at < re.size(); ++at) {
        const double u = static_cast<double>(first + at) * m_valuesPerSample;
        const double base = std::floor(u);
        const auto k = static_cast<std::int64_t>(base);
        if (k != cachedK) {
            if (k == cachedK + 1) {
                for (int j = 0; j < 3; ++j) {
                    ar[j] = ar[j + 1];
                    ai[j] = ai[j + 1];
                }
                valueAt(k + 2, ar[3], ai[3]);
            } else {
                for (int j = 0; j < 4; ++j)
                    valueAt(k - 1 + j, ar[j], ai[j]);
            }
            cachedK = k;
        }
        const Spline w = splineAt(u - base);
        const auto scattered = static_cast<float>(m_scattered);
        re[at] = static_cast<float>(m_direct) +
                 scattered * (w.w0 * ar[0] + w.w1 * ar[1] + w.w2 * ar[2] + w.w3 * ar[3]);
        im[at] = scattered * (w.w0 * ai[0] + w.w1 * ai[1] + w.w2 * ai[2] + w.w3 * ai[3]);
    }
}

Station::Station(CodeSource& source, const StationVoice& voice, int sampleRate,
                 double leadInSamples)
    : Station(source, voice, sendingStyleOf(voice), sampleRate, leadInSamples)
{
}

Station::Station(CodeSource& source, const StationVoice& voice, const SendingStyle& style,
                 int sampleRate, double leadInSamples)
    : m_sender(source, style), m_rate(sampleRate), m_lead(leadInSamples),
      m_w(2 * std::numbers::pi * voice.pitchHz / sampleRate), m_amplitude(voice.amplitude),
      m_fading(voice.fading), m_fadingDepth(std::clamp(voice.fadingDepth, 0.0, 1.0)),
      m_fadingRadiansPerSample(
          2 * std::numbers::pi /
          (std::clamp(voice.fadingPeriodSeconds, kMinFadingSeconds, kMaxFadingSeconds) *
           sampleRate)),
      m_fadingPhase(2 * std::numbers::pi *
                    internal::unitOf(internal::scramble(voice.seed ^ 0xFADEull))),
      m_chirp(voice.chirp.on),
      m_chirpRadians(2 * std::numbers::pi *
                     std::clamp(voice.chirp.offsetHz, -kMaxChirpHz, kMaxChirpHz) / sampleRate),
      m_chirpDecay(
          std::exp(-1.0 / (std::clamp(voice.chirp.settleSeconds, kMinChirpSettle, kMaxChirpSettle) *
                           sampleRate))),
      m_flutterOn(voice.flutter.on), m_flutter(voice.flutter, sampleRate, voice.seed)
{
    m_edge = std::clamp(voice.edgeSeconds, 0.0, style.timing.dot);
    m_halfEdge = m_edge / 2;
}

std::uint64_t Station::sampleAt(double seconds) const noexcept
{
    const double n = std::ceil(seconds * m_rate + m_lead);
    return n <= 0 ? 0 : static_cast<std::uint64_t>(n);
}

void Station::pull(double untilSeconds, double notBeforeSeconds)
{
    while (m_count < kPendingSize) {
        if (m_count > 0) {
            const SoundedElement& last = m_pending[(m_head + m_count - 1) % kPendingSize];
            if (last.start - m_halfEdge >= untilSeconds)
                return;
        }
        m_sender.notBefore(notBeforeSeconds);
        const std::optional<SoundedElement> element = m_sender.next();
        if (!element)
            return;
        const std::size_t slot = (m_head + m_count) % kPendingSize;
        m_pending[slot] = *element;
        m_phaseOffset[slot] = m_chirpPhase;
        if (m_chirp) {
            // The slide's whole phase over the element, as renderElement sums it.
            const double samples =
                static_cast<double>(sampleAt(element->start + element->duration + m_halfEdge) -
                                    sampleAt(element->start - m_halfEdge));
            m_chirpPhase +=
                m_chirpRadians * (1 - std::pow(m_chirpDecay, samples)) / (1 - m_chirpDecay);
        }
        ++m_count;
    }
}

void Station::renderElement(std::size_t slot, std::uint64_t first, std::span<float> out,
                            const float* flutterRe, const float* flutterIm)
{
    const SoundedElement& element = m_pending[slot];
    const double a = element.start;
    const double b = a + element.duration;
    const std::uint64_t begin = sampleAt(a - m_halfEdge);
    const std::uint64_t lo = std::max(first, begin);
    const std::uint64_t hi = std::min(first + out.size(), sampleAt(b + m_halfEdge));
    if (lo >= hi)
        return;
    // The carrier, its slide and the fading, each carried by rotation from
    // its exact value at `lo`.
    const auto steps = static_cast<double>(lo - begin);
    double slide = m_chirp ? m_chirpRadians * std::pow(m_chirpDecay, steps) : 0;
    const double slid =
        m_chirp ? m_chirpRadians * (1 - std::pow(m_chirpDecay, steps)) / (1 - m_chirpDecay) : 0;
    const double phase = m_w * static_cast<double>(lo) + m_phaseOffset[slot] + slid;
    double zr = std::cos(phase);
    double zi = std::sin(phase);
    const double stepR = std::cos(m_w);
    const double stepI = std::sin(m_w);
    double fr = 1;
    double fi = 0;
    double fadingStepR = 1;
    double fadingStepI = 0;
    if (m_fading) {
        const double fadingPhase =
            m_fadingRadiansPerSample * static_cast<double>(lo) + m_fadingPhase;
        fr = std::cos(fadingPhase);
        fi = std::sin(fadingPhase);
        fadingStepR = std::cos(m_fadingRadiansPerSample);
        fadingStepI = std::sin(m_fadingRadiansPerSample);
    }
    const double rate = m_rate;
    const double edge = m_edge;
    const double riseFrom = a - m_halfEdge;
    const double fallFrom = b - m_halfEdge;
    for (std::uint64_t n = lo; n < hi; ++n) {
        const double t = (static_cast<double>(n) - m_lead) / rate;
        double envelope = 1;
        if (edge > 0) {
            if (t < riseFrom + edge)
                envelope = 0.5 - 0.5 * std::cos(std::numbers::pi * (t - riseFrom) / edge);
            if (t >= fallFrom)
                envelope = std::min(envelope,
                                    0.5 + 0.5 * std::cos(std::numbers::pi * (t - fallFrom) / edge));
        } else if (t < a || t >= b) {
            envelope = 0;
        }
        double gain = m_amplitude * envelope;
        if (m_fading)
            gain *= 1 - m_fadingDepth * (1 - fr) / 2;
        double value = zr;
        if (flutterRe != nullptr) {
            const std::size_t at = n - first;
            value = flutterRe[at] * zr - flutterIm[at] * zi;
        }
        out[n - first] += static_cast<float>(gain * value);
        // Next sample's carrier: rotate by the pitch, and by the slide when chirping.
        double nr = zr * stepR - zi * stepI;
        double ni = zi * stepR + zr * stepI;
        if (m_chirp) {
            const double c = 1 - slide * slide / 2;
            const double s = slide - slide * slide * slide / 6;
            const double r = nr * c - ni * s;
            ni = ni * c + nr * s;
            nr = r;
            slide *= m_chirpDecay;
        }
        zr = nr;
        zi = ni;
        if (m_fading) {
            const double r = fr * fadingStepR - fi * fadingStepI;
            fi = fi * fadingStepR + fr * fadingStepI;
            fr = r;
        }
    }
}

void Station::addInto(std::uint64_t first, std::span<float> out)
{
    std::array<float, kPiece> flutterRe;
    std::array<float, kPiece> flutterIm;
    for (std::size_t from = 0; from < out.size(); from += kPiece) {
        const std::size_t count = std::min(kPiece, out.size() - from);
        const std::uint64_t n0 = first + from;
        const double startT = (static_cast<double>(n0) - m_lead) / m_rate;
        const double endT = (static_cast<double>(n0 + count) - m_lead) / m_rate;
        pull(endT, startT + m_halfEdge);
        if (m_count == 0)
            continue;
        const std::span<float> piece = out.subspan(from, count);
        bool flutterMade = false;
        for (std::size_t k = 0; k < m_count; ++k) {
            const std::size_t slot = (m_head + k) % kPendingSize;
            if (sampleAt(m_pending[slot].start - m_halfEdge) >= n0 + count)
                break;
            if (m_flutterOn && !flutterMade) {
                m_flutter.fill(n0, std::span(flutterRe).first(count),
                               std::span(flutterIm).first(count));
                flutterMade = true;
            }
            renderElement(slot, n0, piece, m_flutterOn ? flutterRe.data() : nullptr,
                          m_flutterOn ? flutterIm.data() : nullptr);
        }
        // Elements wholly heard leave the ring.
        while (m_count > 0) {
            const SoundedElement& oldest = m_pending[m_head];
            if (sampleAt(oldest.start + oldest.duration + m_halfEdge) > n0 + count)
                break;
            const bool codeDone =
                m_count == 1 ||
                m_pending[(m_head + 1) % kPendingSize].codeStart != oldest.codeStart;
            if (codeDone)
                m_heardUpTo = oldest.codeStart + oldest.codeLength;
            m_head = (m_head + 1) % kPendingSize;
            --m_count;
        }
    }
}

} // namespace tinkvell::sound
