#include "sound/station.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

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

// Samples between the points where the flutter's gain is worked out.
constexpr std::uint64_t kFlutterGrid = 32;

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
    // The gain is worked out on a grid of every kFlutterGrid-th sample and
    // drawn straight between: at 50 Hz of bandwidth it bends too slowly for
    // the difference to be heard or measured.
    const auto valueAt = [&](std::int64_t k, float& r, float& i) {
        const std::uint64_t bits = internal::drawOf(m_seed, static_cast<std::uint64_t>(k));
        r = static_cast<float>(internal::gaussianOf(bits));
        i = static_cast<float>(internal::gaussianOf(internal::scramble(bits ^ 0x1A)));
    };
    std::int64_t cachedK = -1000;
    float ar[4] = {};
    float ai[4] = {};
    const auto gainAt = [&](std::uint64_t n, float& gr, float& gi) {
        const double u = static_cast<double>(n) * m_valuesPerSample;
        const auto k = static_cast<std::int64_t>(u);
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
        const Spline w = splineAt(u - static_cast<double>(k));
        const auto scattered = static_cast<float>(m_scattered);
        gr = static_cast<float>(m_direct) +
             scattered * (w.w0 * ar[0] + w.w1 * ar[1] + w.w2 * ar[2] + w.w3 * ar[3]);
        gi = scattered * (w.w0 * ai[0] + w.w1 * ai[1] + w.w2 * ai[2] + w.w3 * ai[3]);
    };
    std::uint64_t g = first - first % kFlutterGrid;
    float r0 = 0;
    float i0 = 0;
    gainAt(g, r0, i0);
    std::size_t at = 0;
    while (at < re.size()) {
        float r1 = 0;
        float i1 = 0;
        gainAt(g + kFlutterGrid, r1, i1);
        const std::uint64_t stop = std::min<std::uint64_t>(g + kFlutterGrid, first + re.size());
        for (std::uint64_t n = first + at; n < stop; ++n, ++at) {
            const float x = static_cast<float>(n - g) * (1.0f / kFlutterGrid);
            re[at] = r0 + x * (r1 - r0);
            im[at] = i0 + x * (i1 - i0);
        }
        g += kFlutterGrid;
        r0 = r1;
        i0 = i1;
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

namespace {

// Which part of an element a run of samples lies in.
enum class Part { Rise, Steady, Fall, Short };

// The running values of one element's samples, each carried by rotation
// from its exact value at the run's first sample.
struct Carriers final {
    double zr, zi;       // the carrier
    double stepR, stepI; // its rotation per sample at the pitch
    double slide;        // the chirp's extra rotation, radians per sample
    double slideDecay;   // its factor per sample
    double fr, fi;       // the fading's cosine and sine
    double fadeR, fadeI; // their rotation per sample
    double fadingDepth;  // 0 without fading
    double amplitude;
};

// Adds the run [0, count) of one element's tone to out, the envelope of
// `part` made from its own rotation (er, ei) where it has one.
template <Part part, bool chirp, bool flutter>
void addRun(Carriers& c, double er, double ei, double edgeR, double edgeI, double riseT,
            double fallT, double t, double dt, double edge, std::size_t count, float* out,
            const float* flutterRe, const float* flutterIm) noexcept
{
    for (std::size_t at = 0; at < count; ++at) {
        double envelope = 1;
        if constexpr (part == Part::Rise)
            envelope = 0.5 - 0.5 * er;
        else if constexpr (part == Part::Fall)
            envelope = 0.5 + 0.5 * er;
        else if constexpr (part == Part::Short) {
            // Rise and fall overlap: the lower of the two.
            const double x = t + static_cast<double>(at) * dt;
            const double rise =
                x < riseT + edge ? 0.5 - 0.5 * std::cos(std::numbers::pi * (x - riseT) / edge) : 1;
            const double fall =
                x >= fallT ? 0.5 + 0.5 * std::cos(std::numbers::pi * (x - fallT) / edge) : 1;
            envelope = std::min(rise, fall);
        }
        const double gain = c.amplitude * envelope * (1 - c.fadingDepth * (1 - c.fr) / 2);
        double value = c.zr;
        if constexpr (flutter)
            value = static_cast<double>(flutterRe[at]) * c.zr -
                    static_cast<double>(flutterIm[at]) * c.zi;
        out[at] += static_cast<float>(gain * value);
        double nr = c.zr * c.stepR - c.zi * c.stepI;
        double ni = c.zi * c.stepR + c.zr * c.stepI;
        if constexpr (chirp) {
            const double cs = 1 - c.slide * c.slide / 2;
            const double sn = c.slide - c.slide * c.slide * c.slide / 6;
            const double r = nr * cs - ni * sn;
            ni = ni * cs + nr * sn;
            nr = r;
            c.slide *= c.slideDecay;
        }
        c.zr = nr;
        c.zi = ni;
        const double fr = c.fr * c.fadeR - c.fi * c.fadeI;
        c.fi = c.fi * c.fadeR + c.fr * c.fadeI;
        c.fr = fr;
        if constexpr (part == Part::Rise || part == Part::Fall) {
            const double r = er * edgeR - ei * edgeI;
            ei = ei * edgeR + er * edgeI;
            er = r;
        }
    }
}

template <Part part>
void addRunOf(bool chirp, bool flutter, Carriers& c, double er, double ei, double edgeR,
              double edgeI, double riseT, double fallT, double t, double dt, double edge,
              std::size_t count, float* out, const float* flutterRe, const float* flutterIm)
{
    if (chirp && flutter)
        addRun<part, true, true>(c, er, ei, edgeR, edgeI, riseT, fallT, t, dt, edge, count, out,
                                 flutterRe, flutterIm);
    else if (chirp)
        addRun<part, true, false>(c, er, ei, edgeR, edgeI, riseT, fallT, t, dt, edge, count, out,
                                  flutterRe, flutterIm);
    else if (flutter)
        addRun<part, false, true>(c, er, ei, edgeR, edgeI, riseT, fallT, t, dt, edge, count, out,
                                  flutterRe, flutterIm);
    else
        addRun<part, false, false>(c, er, ei, edgeR, edgeI, riseT, fallT, t, dt, edge, count, out,
                                   flutterRe, flutterIm);
}

} // namespace

void Station::renderElement(std::size_t slot, std::uint64_t first, std::span<float> out,
                            const float* flutterRe, const float* flutterIm)
{
    const SoundedElement& element = m_pending[slot];
    const double a = element.start;
    const double b = a + element.duration;
    const bool hard = m_edge <= 0;
    const std::uint64_t begin = hard ? sampleAt(a) : sampleAt(a - m_halfEdge);
    const std::uint64_t end = hard ? sampleAt(b) : sampleAt(b + m_halfEdge);
    const std::uint64_t lo = std::max(first, begin);
    const std::uint64_t hi = std::min(first + out.size(), end);
    if (lo >= hi)
        return;
    // The carrier, its slide and the fading, each carried by rotation from
    // its exact value at `lo`.
    const auto steps = static_cast<double>(lo - begin);
    Carriers c{};
    c.slide = m_chirp ? m_chirpRadians * std::pow(m_chirpDecay, steps) : 0;
    c.slideDecay = m_chirpDecay;
    const double slid =
        m_chirp ? m_chirpRadians * (1 - std::pow(m_chirpDecay, steps)) / (1 - m_chirpDecay) : 0;
    const double phase = m_w * static_cast<double>(lo) + m_phaseOffset[slot] + slid;
    c.zr = std::cos(phase);
    c.zi = std::sin(phase);
    c.stepR = std::cos(m_w);
    c.stepI = std::sin(m_w);
    c.fr = 1;
    c.fadeR = 1;
    if (m_fading) {
        const double fadingPhase =
            m_fadingRadiansPerSample * static_cast<double>(lo) + m_fadingPhase;
        c.fr = std::cos(fadingPhase);
        c.fi = std::sin(fadingPhase);
        c.fadeR = std::cos(m_fadingRadiansPerSample);
        c.fadeI = std::sin(m_fadingRadiansPerSample);
        c.fadingDepth = m_fadingDepth;
    }
    c.amplitude = m_amplitude;

    const double dt = 1.0 / m_rate;
    const double riseT = a - m_halfEdge;
    const double fallT = b - m_halfEdge;
    const auto timeOf = [&](std::uint64_t n) { return (static_cast<double>(n) - m_lead) * dt; };
    // The parts' bounds in samples.
    std::uint64_t riseEnd = hard ? begin : std::clamp(sampleAt(a + m_halfEdge), begin, end);
    std::uint64_t fallStart = hard ? end : std::clamp(sampleAt(fallT), begin, end);
    const bool overlap = riseEnd > fallStart;
    if (overlap) {
        riseEnd = begin;
        fallStart = end;
    }
    const double edgeStep = hard ? 0 : std::numbers::pi * dt / m_edge;
    const double edgeR = std::cos(edgeStep);
    const double edgeI = std::sin(edgeStep);
    float* o = out.data() + (lo - first);
    const float* fre = flutterRe != nullptr ? flutterRe + (lo - first) : nullptr;
    const float* fim = flutterIm != nullptr ? flutterIm + (lo - first) : nullptr;
    const bool flutter = fre != nullptr;
    std::uint64_t n = lo;
    const auto run = [&](std::uint64_t upTo, auto partTag, double from) {
        constexpr Part kPart = decltype(partTag)::value;
        const std::uint64_t stop = std::min(upTo, hi);
        if (stop <= n)
            return;
        const double theta = hard ? 0 : std::numbers::pi * (timeOf(n) - from) / m_edge;
        addRunOf<kPart>(m_chirp, flutter, c, std::cos(theta), std::sin(theta), edgeR, edgeI, riseT,
                        fallT, timeOf(n), dt, m_edge, static_cast<std::size_t>(stop - n), o, fre,
                        fim);
        const auto done = static_cast<std::ptrdiff_t>(stop - n);
        o += done;
        if (flutter) {
            fre += done;
            fim += done;
        }
        n = stop;
    };
    if (overlap) {
        run(end, std::integral_constant<Part, Part::Short>{}, 0);
        return;
    }
    run(riseEnd, std::integral_constant<Part, Part::Rise>{}, riseT);
    run(fallStart, std::integral_constant<Part, Part::Steady>{}, 0);
    run(end, std::integral_constant<Part, Part::Fall>{}, fallT);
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
