#include "decoder/sound_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "decoder/character_reader.h"
#include "decoder/internal/boxcar_filter.h"
#include "decoder/internal/carrier_tracker.h"
#include "decoder/internal/envelope_history.h"
#include "decoder/internal/evidence_scorer.h"
#include "decoder/internal/keying_clock.h"
#include "decoder/internal/mixer.h"
#include "decoder/internal/percentile.h"
#include "decoder/internal/tone_finder.h"
#include "decoder/spectrum.h"

namespace tinkvell::decoder {

namespace {

using internal::percentile;
using Complex = std::complex<double>;

constexpr double kDefaultDot = 1.2 / 20;
constexpr double kMaxDot = 1.2 / kMinWpm;
using internal::kBasebandRate;
constexpr std::size_t kPeakBlocks = 5; // the envelope's highest kept, see holdToPeaks
constexpr double kNoPeak = std::numeric_limits<double>::infinity(); // no block seen yet
constexpr double kEnvelopeSeconds = 12;   // kept for reading a character again: the longest
constexpr std::size_t kReadingsKept = 16; // levels of weak readings, see followFade

// Marks and spaces by a fixed threshold with hysteresis, runs shorter than
// `minimum` samples absorbed into their neighbours.
struct Runs final {
    std::vector<double> marks;  // samples
    std::vector<double> spaces; // samples, only those between marks
};
Runs runsOf(const std::vector<double>& envelope, double on, double off, double minimum)
{
    Runs runs;
    bool state = false;
    double length = 0;
    double tentative = 0;
    bool seenMark = false;
    for (double e : envelope) {
        const bool raw = state ? e > off : e > on;
        if (raw == state) {
            length += tentative + 1;
            tentative = 0;
            continue;
        }
        if (++tentative < minimum)
            continue;
        if (state)
            runs.marks.push_back(length);
        else if (seenMark)
            runs.spaces.push_back(length);
        seenMark = seenMark || state;
        state = raw;
        length = tentative;
        tentative = 0;
    }
    return runs;
}

} // namespace

class SoundDecoder::Impl final {
public:
    Impl(int sampleRate, DecoderOptions options)
        : m_tuning(options.tuning), m_rate(sampleRate), m_mixer(sampleRate),
          m_basebandRate(m_mixer.basebandRate()),
          m_spectrumSize(nextPowerOfTwo(static_cast<std::size_t>(sampleRate / 6))),
          m_recent(m_spectrumSize, 0.0F), m_toneFinder(sampleRate, m_spectrumSize, m_tuning.tone),
          m_filter(static_cast<std::size_t>(kMaxDot * 1.3 * m_basebandRate) + 2),
          m_envelope(static_cast<std::size_t>(kEnvelopeSeconds * m_basebandRate)),
          m_carrierTracker(m_tuning.carrier), m_scorer(m_tuning.evidence), m_clock(m_tuning.clock)
    {
        if (options.toneHz > 0)
            m_mixer.lock(options.toneHz);
    }

    void feed(std::span<const float> samples)
    {
        for (float sample : samples) {
            const float x = std::isfinite(sample) ? std::clamp(sample, -1.0F, 1.0F) : 0.0F;
            m_recent[m_recentPos++ & (m_spectrumSize - 1)] = x;
            if (m_mixer.locked()) {
                if (const auto z = m_mixer.mix(x))
                    baseband(*z);
            } else {
                // Looked for at every whole block, so that how the sound is cut
                // into calls never changes what is read.
                if (auto tone = m_toneFinder.add(x))
                    found(std::move(*tone));
            }
        }
        m_fed += samples.size();
    }

    void finish()
    {
        if (!m_mixer.locked()) {
            if (auto tone = m_toneFinder.finish())
                found(std::move(*tone));
        }
        if (!m_reader && m_mixer.locked())
            firstLook(true);
        if (m_reader) {
            if (m_state) {
                m_lastMarkEnd = m_envelope.pushed();
                endMark();
            }
            m_reader->finish();
            learnFromReadings();
            m_text += m_reader->takeText();
        }
    }

    std::u16string takeText()
    {
        if (m_reader)
            m_text += m_reader->takeText();
        std::u16string text;
        text.swap(m_text);
        return text;
    }

    double toneHz() const noexcept { return m_mixer.toneHz(); }
    double wpm() const noexcept { return m_reader ? 1.2 / m_reader->dotSeconds() : 0; }
    bool keyDown() const noexcept { return m_state; }
    std::size_t samplesFed() const noexcept { return m_fed; }

    double levelDb() const noexcept
    {
        const std::size_t n =
            std::min<std::size_t>({m_spectrumSize, static_cast<std::size_t>(m_rate / 10), m_fed});
        double sum = 0;
        for (std::size_t i = 1; i <= n; ++i) {
            const double x = m_recent[(m_recentPos - i) & (m_spectrumSize - 1)];
            sum += x * x;
        }
        if (n == 0 || sum <= 0)
            return -120;
        return std::clamp(10 * std::log10(sum / static_cast<double>(n)), -120.0, 0.0);
    }

    SpectrumView spectrum(double lowHz, double highHz, std::size_t bins) const
    {
        SpectrumView view;
        view.lowHz = lowHz;
        view.highHz = highHz;
        std::vector<float> ordered(m_spectrumSize);
        for (std::size_t i = 0; i < m_spectrumSize; ++i)
            ordered[i] = m_recent[(m_recentPos + i) & (m_spectrumSize - 1)];
        const std::vector<double> power = powerSpectrum(ordered);
        // A full-scale sine gives (size / 4)^2 in its bin under the Hann window.
        const double fullScale = std::pow(static_cast<double>(m_spectrumSize) / 4, 2);
        const double binHz = static_cast<double>(m_rate) / static_cast<double>(m_spectrumSize);
        view.levelsDb.reserve(bins);
        for (std::size_t i = 0; i < bins; ++i) {
            const double hz = bins > 1 ? lowHz + (highHz - lowHz) * static_cast<double>(i) /
                                                     static_cast<double>(bins - 1)
                                       : lowHz;
            const auto k = std::min(
                power.size() - 1, static_cast<std::size_t>(std::max(0.0, std::round(hz / binHz))));
            const double db = 10 * std::log10(std::max(power[k] / fullScale, 1e-12));
            view.levelsDb.push_back(static_cast<float>(std::max(db, -120.0)));
        }
        return view;
    }

private:
    // The tone found: the sound waiting from where it began is mixed down.
    void found(internal::ToneFinder::Found found)
    {
        m_mixer.lock(found.hz);
        m_toneFound = true;
        for (float x : found.sound) {
            if (const auto z = m_mixer.mix(x))
                baseband(*z);
        }
    }

    // A baseband sample: to the first look until it has settled, then heard.
    void baseband(const Complex& z)
    {
        if (m_reader) {
            listen(z);
            return;
        }
        m_firstLook.push_back(z);
        const auto seconds = static_cast<double>(m_firstLook.size()) / m_basebandRate;
        if (seconds >= m_tuning.acquisition.firstLookSeconds &&
            m_firstLook.size() % static_cast<std::size_t>(m_tuning.acquisition.firstLookSeconds *
                                                          m_basebandRate) ==
                0)
            firstLook(seconds >= m_tuning.acquisition.longestLookSeconds);
    }

    // The envelope of the first seconds with filters of a few lengths until
    // the dot length settles; it sets the levels and the speed to start with.
    // The runs of the first look's envelope through a filter one `dot` long,
    // and the dot length they show.
    struct Look final {
        double dot = 0;
        double fit = std::numeric_limits<double>::infinity(); // per element; lower is better
        std::vector<double> spaces;                           // seconds
        std::size_t marks = 0;
        double clarity = 0; // the marks' level over the noise's spread
    };
    Look lookWith(double dot) const
    {
        Look look;
        const std::size_t length =
            std::max<std::size_t>(1, static_cast<std::size_t>(dot * m_basebandRate));
        std::vector<double> envelope;
        envelope.reserve(m_firstLook.size());
        for (const Complex& z : internal::boxcarFiltered(m_firstLook, length))
            envelope.push_back(std::abs(z));
        const AcquisitionTuning& tuning = m_tuning.acquisition;
        const double low = percentile(envelope, tuning.lowPercentile);
        const double high = percentile(envelope, tuning.highPercentile);
        const double middle = (low + high) / 2;
        const double band = m_tuning.slicer.hysteresis * (high - low);
        const Runs runs = runsOf(envelope, middle + band, middle - band,
                                 std::max(1.0, m_tuning.slicer.debounce * dot * m_basebandRate));
        if (runs.marks.empty())
            return look;
        std::vector<Element> elements;
        for (double mark : runs.marks)
            elements.push_back({mark / m_basebandRate, false});
        for (double space : runs.spaces) {
            look.spaces.push_back(space / m_basebandRate);
            elements.push_back({space / m_basebandRate, true});
        }
        double score = 0;
        look.dot = bestDot(elements, 1.0, &score);
        look.fit = score;
        look.marks = runs.marks.size();
        std::vector<double> below;
        std::vector<double> above;
        for (double e : envelope)
            (e > middle ? above : below).push_back(e);
        const double quiet = percentile(below, 0.5);
        const double spread = quiet - percentile(below, tuning.spreadPercentile);
        look.clarity = spread > 0 ? (percentile(above, 0.5) - quiet) / spread
                                  : std::numeric_limits<double>::infinity();
        return look;
    }

    // The envelope of the first seconds with filters of a few lengths, each
    // refined until the dot length settles; the one that fits best sets the
    // speed and the levels to start with.
    // Unless `last`, the look waits for more sound when the best of it stands
    // only a little above the noise: a few seconds of slow or weak code can
    // fit a wrong speed as well as the right one.
    void firstLook(bool last)
    {
        std::vector<Look> looks;
        const AcquisitionTuning& tuning = m_tuning.acquisition;
        for (double start : tuning.startDots) {
            Look look = lookWith(start);
            bool settled = false;
            for (int round = 0; round < tuning.refineRounds && look.dot > 0 && !settled; ++round) {
                Look next = lookWith(look.dot);
                settled = std::abs(next.dot - look.dot) < tuning.settledChange * look.dot;
                look = std::move(next);
            }
            if (look.dot > 0)
                looks.push_back(std::move(look));
        }
        // A filter so long that it merged nearly everything fits the few marks
        // left perfectly and says nothing: where some looks saw enough marks,
        // only those count.
        const bool enough = std::any_of(looks.begin(), looks.end(), [&tuning](const Look& look) {
            return look.marks >= tuning.fewestMarks;
        });
        std::erase_if(looks, [enough, &tuning](const Look& look) {
            return enough && look.marks < tuning.fewestMarks;
        });
        // Noise alone through a filter far too short makes runs of all
        // lengths that fit some fast speed too, and a filter far too long
        // smears weak marks into a few that fit a slow one: where some look
        // stands clearly above the noise, only such looks count.
        const bool anyHeard = std::any_of(looks.begin(), looks.end(), [&tuning](const Look& look) {
            return look.clarity >= tuning.heardLook;
        });
        std::erase_if(looks, [anyHeard, &tuning](const Look& look) {
            return anyHeard && look.clarity < tuning.heardLook;
        });
        double bestFit = std::numeric_limits<double>::infinity();
        for (const Look& look : looks)
            bestFit = std::min(bestFit, look.fit);
        // A filter far too long merges whole characters into marks that can
        // fit a slow speed about as well; of the looks that fit nearly as
        // well as the best, the fastest is the truth.
        Look best;
        for (Look& look : looks) {
            const bool nearlyBest = look.fit <= std::max(tuning.nearlyBestRatio * bestFit,
                                                         bestFit + tuning.nearlyBestMargin);
            if (nearlyBest && (best.dot == 0 || look.dot < best.dot))
                best = std::move(look);
        }
        if (!last && best.clarity < m_tuning.acquisition.clearLook)
            return;
        const bool found = best.dot > 0;
        const double dot = found ? best.dot : kDefaultDot;
        double low = 0;
        double high = 1;
        if (found)
            settleLevels(dot, low, high);
        m_reader = std::make_unique<CharacterReader>(dot);
        m_reader->setEvidence([this](std::span<const std::string> patterns,
                                     std::size_t back) { return evidence(patterns, back); },
                              [this](std::span<const std::string> patterns, std::size_t back) {
                                  return fit(patterns, back, true);
                              });
        for (double space : best.spaces) {
            if (space >= 2 * dot) {
                m_reader->spaceEnded(space);
                learnFromReadings();
            }
        }
        m_markLevel = high;
        m_steadyLevel = high;
        m_noiseLevel = low;
        setFilter(m_reader->dotSeconds());
        std::vector<Complex> look;
        look.swap(m_firstLook);
        for (const Complex& z : look)
            listen(z);
    }

    // The carrier, the detection (coherent when the tone keeps its phase
    // from mark to mark, as an oscillator that runs on does) and the two
    // levels, measured on the first look with the filter of the found dot.
    void settleLevels(double dot, double& low, double& high)
    {
        const std::size_t length =
            std::max<std::size_t>(1, static_cast<std::size_t>(dot * m_basebandRate));
        std::vector<Complex> filtered = internal::boxcarFiltered(m_firstLook, length);
        std::vector<double> magnitude;
        magnitude.reserve(filtered.size());
        for (const Complex& z : filtered)
            magnitude.push_back(std::abs(z));
        const AcquisitionTuning& tuning = m_tuning.acquisition;
        const double middle = (percentile(magnitude, tuning.lowPercentile) +
                               percentile(magnitude, tuning.highPercentile)) /
                              2;
        // The tone found may lie a little off: its turn from one half dot to
        // the next inside marks tells how far, so that the carrier is
        // followed from the start.
        const std::size_t lag = std::max<std::size_t>(1, length / 2);
        Complex turn(0, 0);
        for (std::size_t i = lag; i < filtered.size(); ++i) {
            if (magnitude[i] > middle && magnitude[i - lag] > middle)
                turn += filtered[i] * std::conj(filtered[i - lag]);
        }
        double angle = std::abs(turn) > 0 ? std::clamp(std::arg(turn) / static_cast<double>(lag),
                                                       -m_carrierTracker.maxDriftAngle(),
                                                       m_carrierTracker.maxDriftAngle())
                                          : 0.0;
        if (m_toneFound && angle != 0) {
            // A tone found in the sound is moved there at once, so that the
            // dot-long filter passes it whole; the look is heard again as if
            // mixed down at the new tone all along.
            for (std::size_t i = 0; i < m_firstLook.size(); ++i) {
                const Complex back = std::polar(1.0, -angle * static_cast<double>(i));
                m_firstLook[i] *= back;
                filtered[i] *= back;
            }
            m_mixer.retune(angle, m_firstLook.size());
            angle = 0;
        }
        Complex carrier(0, 0);
        double markMagnitude = 0;
        double count = 0;
        for (std::size_t i = 0; i < filtered.size(); ++i) {
            if (magnitude[i] > middle) {
                carrier += filtered[i] * std::polar(1.0, -angle * static_cast<double>(i));
                markMagnitude += magnitude[i];
                ++count;
            }
        }
        if (count == 0 || markMagnitude <= 0)
            return;
        // The carrier as at the first sample, from where the look is heard again.
        m_carrierTracker.start(carrier / count, markMagnitude / count, angle);
        const bool coherent = m_carrierTracker.coherent();
        std::vector<double> below;
        std::vector<double> above;
        const Complex first = m_carrierTracker.carrier();
        const double carrierSize = std::abs(first);
        for (std::size_t i = 0; i < filtered.size(); ++i) {
            const Complex unit =
                first / carrierSize * std::polar(1.0, angle * static_cast<double>(i));
            const double e = coherent ? (filtered[i] * std::conj(unit)).real() : magnitude[i];
            (magnitude[i] > middle ? above : below).push_back(e);
        }
        low = percentile(below, 0.5);
        high = percentile(above, 0.5);
        // The lower half of the spread only: the edges of marks lie above.
        const double spread = low - percentile(below, tuning.spreadPercentile);
        m_noiseVariance = spread * spread;
    }

    void setFilter(double dot)
    {
        m_filterDot = dot;
        m_filter.setLength(static_cast<std::size_t>(std::lround(dot * m_basebandRate)));
    }

    // One baseband sample through the dot-long filter and the level detector.
    void listen(const Complex& z)
    {
        const Complex filtered = m_filter.push(z);
        const double e = m_carrierTracker.detect(filtered, m_state,
                                                 m_run >= static_cast<double>(m_filter.length()),
                                                 m_noiseLevel, m_markLevel, m_filter.length());
        m_envelope.push(e);
        if (m_carrierTracker.coherent())
            followCoherent(e, m_carrierTracker.quadrature(filtered));

        // The mark level goes on as the marks seen alone lately show it
        // going (see followAlone), for a while after the last.
        if (static_cast<double>(m_envelope.pushed() - m_trendAt) >
            m_tuning.level.trendHeld * m_basebandRate)
            m_trend = 1;
        m_markLevel *= m_trend;
        const double span = std::max(m_markLevel - m_noiseLevel, 1e-9);
        const double middle = m_noiseLevel + span / 2;
        const bool raw = m_state ? e > middle - m_tuning.slicer.hysteresis * span
                                 : e > middle + m_tuning.slicer.hysteresis * span;
        const double dot = m_reader->dotSeconds();
        const double debounce =
            !m_state && faint(span) ? m_tuning.slicer.faintDebounce : m_tuning.slicer.debounce;
        const double minimum = std::max(1.0, debounce * dot * m_basebandRate);
        if (raw == m_state) {
            m_run += m_tentative + 1;
            m_tentative = 0;
        } else if (++m_tentative >= minimum) {
            const std::size_t edge = m_envelope.pushed() - static_cast<std::size_t>(m_tentative);
            if (m_state) {
                m_lastMarkEnd = edge;
                endMark();
            } else {
                m_carrierTracker.markRose(filtered);
                m_markStart = edge;
                m_reader->spaceEnded(m_run / m_basebandRate);
                learnFromReadings();
                if (!m_reader->inCharacter()) {
                    m_scorer.characterBegan(edge, m_run);
                }
            }
            m_state = raw;
            m_run = m_tentative;
            m_tentative = 0;
            m_missedPeak = 0;
            m_noiseBefore = m_noiseLevel;
        }
        holdToPeaks(e);
        findMissed(e);
        if (!m_state) {
            // The filter's output is noise alone from half a filter after the
            // space began until half a filter before it ends: follow the noise
            // level half a filter late.
            if (m_run >= static_cast<double>(m_filter.length()) && !inPhaseNoiseHasNoLevel()) {
                const double noise = m_envelope.ago(m_filter.length() / 2) - m_noiseLevel;
                // While the mark level is held to the peaks (a tone
                // fading), marks the threshold missed would lift the noise
                // level toward them: each step is held to a few of the
                // noise's spreads.
                const double reach = m_tuning.level.noiseStepSpreads * std::sqrt(m_noiseVariance);
                m_noiseLevel += m_tuning.level.noiseFollow *
                                (m_fading ? std::clamp(noise, -reach, reach) : noise);
                // The spread only well inside the space, clear of a mark's
                // falling edge that the hysteresis lets the space begin in,
                // and from below the level alone: marks too weak for the
                // threshold only ever lift the envelope.
                if (m_run >=
                        m_tuning.level.spreadFromFilters * static_cast<double>(m_filter.length()) &&
                    noise < 0 && !m_carrierTracker.coherent())
                    m_noiseVariance +=
                        m_tuning.level.noiseSpreadFollow * (noise * noise - m_noiseVariance);
            }
            m_reader->spaceSoFar((m_run + m_tentative) / m_basebandRate);
            learnFromReadings();
        }
        if (std::abs(dot - m_filterDot) > m_tuning.level.filterChange * m_filterDot)
            setFilter(dot);
    }

    // The cost of reading the character that just ended as `patterns`, from
    // the envelope itself: each dot-long slot of the reading's keying is the
    // filter's output at the slot's middle, a mark slot's evidence is how far
    // it lies above the threshold (in the log-likelihood of a mark against a
    // space in Gaussian noise), and the reading is laid on the sound at a
    // few starts and dot lengths near those measured, each weighed by its
    // prior. None where the sound is clear, or the character is too long to
    // lie in the envelope kept.
    [[nodiscard]] std::optional<double> evidence(std::span<const std::string> patterns,
                                                 std::size_t back) const
    {
        return fit(patterns, back);
    }

    // The reader proposes, the decoder learns: the readings it took where the
    // sound is weak since the last call, each in turn (see heard).
    void learnFromReadings()
    {
        for (const WeakReading& reading : m_reader->takeWeakReadings())
            heard(reading.patterns, reading.back);
    }

    // A character was read where the sound is weak: the mark level follows
    // the mean of its mark slots, weak marks the threshold missed included,
    // so that it sinks with a fading tone.
    void heard(std::span<const std::string> patterns, std::size_t back)
    {
        internal::EvidenceScorer::Score score{0};
        if (!fit(patterns, back, false, &score))
            return;
        const double level = score.level;
        if (level > m_noiseLevel) {
            m_markLevel += m_tuning.level.markFollow * (level - m_markLevel);
            m_trend = 1;
        }
        followFade(back, level);
        if (back == 0)
            followClock(score.first);
    }

    // A fading tone changes by a steady share over several characters, and
    // a mark level that only follows the readings lags a few characters
    // behind: in a trough it stands far above the marks as the tone sinks,
    // and the threshold misses them; far below as it comes back. A straight
    // line through the levels of the readings of the last m_tuning.level.fadeSeconds (this
    // one's, of the character `back` before the last, among them), taken
    // now, follows the fade without the lag. Its slope is damped, as a few
    // noisy readings tell it poorly, and within m_tuning.level.fadeApart of the noise's
    // spread it leaves the mark level alone: a steady tone read in noise
    // only jitters by that much.
    void followFade(std::size_t back, double level)
    {
        const auto newest = static_cast<double>(m_envelope.pushed());
        const auto start = static_cast<double>(m_scorer.characterStart(back));
        m_readings[m_readingCount++ % kReadingsKept] = {
            (start + static_cast<double>(m_lastMarkEnd)) / 2, level};
        double n = 0;
        double sumT = 0;
        double sumL = 0;
        double sumTT = 0;
        double sumTL = 0;
        for (std::size_t i = 0; i < std::min(m_readingCount, kReadingsKept); ++i) {
            const auto& [at, l] = m_readings[i];
            if (at < newest - m_tuning.level.fadeSeconds * m_basebandRate)
                continue;
            const double t = (at - newest) / m_basebandRate; // seconds, now at 0
            n += 1;
            sumT += t;
            sumL += l;
            sumTT += t * t;
            sumTL += t * l;
        }
        if (n < static_cast<double>(m_tuning.level.fadeFewest))
            return;
        const double meanT = sumT / n;
        const double meanL = sumL / n;
        const double slope =
            (sumTL / n - meanT * meanL) / (sumTT / n - meanT * meanT + m_tuning.level.fadeDamping);
        const double spread = std::sqrt(m_noiseVariance);
        const double now = std::max(meanL - slope * meanT, m_noiseLevel + spread);
        if (std::abs(now - m_markLevel) >= m_tuning.level.fadeApart * spread)
            m_markLevel = now;
    }

    // The keying's clock (see KeyingClock) learns where the character
    // just read began, and holds the reader's speed to the dot it shows.
    void followClock(double first)
    {
        if (const auto dot = m_clock.addStart(first, m_reader->dotSeconds() * m_basebandRate,
                                              m_reader->dotHeld()))
            m_reader->holdDot(*dot / m_basebandRate);
    }

    // The evidence (see EvidenceScorer) where the sound is weak, and
    // through `score` where the reading lies best. With `beforeNext`, the
    // reading ends at least a letter gap before the newest character's
    // first rise.
    std::optional<double> fit(std::span<const std::string> patterns, std::size_t back,
                              bool beforeNext = false,
                              internal::EvidenceScorer::Score* score = nullptr) const
    {
        if (!weak())
            return std::nullopt;
        const internal::EvidenceScorer::Sound sound{m_envelope,
                                                    m_lastMarkEnd,
                                                    m_reader->dotSeconds() * m_basebandRate,
                                                    {m_steadyLevel, m_noiseLevel, m_noiseVariance}};
        const auto scored = m_scorer.score(patterns, back, sound, beforeNext);
        if (!scored)
            return std::nullopt;
        if (score != nullptr)
            *score = *scored;
        return scored->cost;
    }

    // Whether the mark level stands so little above the noise's spread that
    // characters are weighed on the envelope itself.
    [[nodiscard]] bool weak() const noexcept
    {
        const double span = m_markLevel - m_noiseLevel;
        return m_noiseVariance > 0 && span > 0 &&
               span * span <= m_tuning.level.weakBelow * m_tuning.level.weakBelow * m_noiseVariance;
    }

    // Whether the mark level stands so little above the noise's spread that
    // an isolated dot pulled down by the noise stays over the threshold for
    // less than the debounce: lost, it would leave a gap read as a word
    // space. Its marks are taken from a shorter run; the blips of noise this
    // lets in are weighed by the reader's evidence, which drops stretches
    // that read as nothing.
    [[nodiscard]] bool faint(double span) const noexcept
    {
        return m_noiseVariance > 0 && span * span < m_tuning.level.faintBelow *
                                                        m_tuning.level.faintBelow * m_noiseVariance;
    }

    // Where the tone keeps its phase, the noise needs no decision on what is
    // mark and what is space: the part at right angles to the carrier is
    // noise alone, so its power in spaces is the noise's spread (marks too
    // weak for the threshold cannot swell it, as they swell the in-phase
    // part), and where the sound is weak the in-phase noise is taken to have
    // no level of its own (marks the threshold missed would lift it; see
    // inPhaseNoiseHasNoLevel).
    // Where the marks still stand well clear, their level needs no decision
    // either: of the in-phase envelope, the mean is the marks' share of the
    // time times their level, and the mean square less the noise's is the
    // share times the level squared, so their ratio is the level of the last
    // few dots. It holds the mark level down while the tone fades, where the
    // level read from the marks lags and a threshold set too high cuts them
    // short or misses them altogether; sound that is not yet weak fades too.
    void followCoherent(double inPhase, double quadrature)
    {
        // In spaces only: a carrier's phase a little off leaves some of a
        // strong mark at right angles too.
        if (!m_state &&
            m_run >= m_tuning.level.spreadFromFilters * static_cast<double>(m_filter.length()))
            m_noiseVariance +=
                m_tuning.level.noiseSpreadFollow * (quadrature * quadrature - m_noiseVariance);
        const double follow =
            1 / (m_tuning.level.levelDots * static_cast<double>(m_filter.length()));
        m_meanIn += follow * (inPhase - m_meanIn);
        m_squareIn += follow * (inPhase * inPhase - quadrature * quadrature - m_squareIn);
        ++m_momentSamples;
        if (inPhaseNoiseHasNoLevel())
            m_noiseLevel -= m_tuning.level.noiseFollow * m_noiseLevel;
        // Not before they have seen a few dots, and only where the mean
        // stands far above what noise alone gives it over that time: the
        // ratio of two noisy means is worse than the level from the marks.
        // Where the sound is strong, only while the marks stand less than
        // m_tuning.level.levelHeldBelow noise spreads above the noise: far above it a
        // filter still longer than the dot, just after the speed rose, lowers
        // the ratio too, and the threshold it set would merge the shorter
        // elements into ever longer marks.
        const double span = m_markLevel - m_noiseLevel;
        const bool held = weak() || span * span <= m_tuning.level.levelHeldBelow *
                                                       m_tuning.level.levelHeldBelow *
                                                       m_noiseVariance;
        const bool settled =
            m_momentSamples > 2 * m_tuning.level.levelDots * static_cast<double>(m_filter.length());
        if (held && settled &&
            m_meanIn >
                m_tuning.level.levelClear * std::sqrt(m_noiseVariance / m_tuning.level.levelDots) &&
            m_squareIn > 0)
            m_markLevel = std::min(m_markLevel, m_tuning.level.levelScale * m_squareIn / m_meanIn);
    }

    // Where the sound is strong, the mark level is at most the envelope's
    // highest of the last few blocks, where that stands clearly above the
    // noise: a tone fading from far above the noise leaves marks under a
    // threshold set by those before the fade, and marks the threshold misses
    // cannot lower it. Just after the speed rose, the filter still longer than
    // the dot lowers the dots but not the dashes, so the highest stays.
    void holdToPeaks(double e)
    {
        m_blockPeaks[m_peakBlock] = std::max(m_blockPeaks[m_peakBlock], e);
        if (++m_peakSamples >= std::max(m_tuning.level.peakBlockSeconds,
                                        m_tuning.level.peakBlockDots * m_reader->dotSeconds()) *
                                   m_basebandRate) {
            m_peakSamples = 0;
            m_peakBlock = (m_peakBlock + 1) % m_blockPeaks.size();
            m_blockPeaks[m_peakBlock] = -std::numeric_limits<double>::infinity();
        }
        double peak = -std::numeric_limits<double>::infinity();
        for (double p : m_blockPeaks)
            peak = std::max(peak, p);
        m_fading = m_noiseVariance > 0 && !weak() &&
                   peak > m_noiseLevel + m_tuning.level.peakAbove * std::sqrt(m_noiseVariance) &&
                   peak <= m_markLevel;
        if (m_fading)
            m_markLevel = peak;
    }

    // Where the sound is strong, a mark the threshold missed altogether (a
    // tone fading faster than the marks read show it) is seen in the space
    // as a rise clearly above the noise that falls again: where it rose as
    // a mark the filter saw alone, the mark level is set to its top at once,
    // and the noise level, which followed it up, goes back to where it was
    // before the space.
    void findMissed(double e)
    {
        if (m_state || m_run < static_cast<double>(m_filter.length()) || weak() ||
            m_shortSeen > 0 || m_noiseVariance <= 0)
            return;
        if (e > m_missedPeak) {
            m_missedPeak = e;
            m_missedAt = m_envelope.pushed() - 1;
            return;
        }
        const double height = m_missedPeak - m_noiseLevel;
        if (height <= m_tuning.level.peakAbove * std::sqrt(m_noiseVariance) ||
            e > m_noiseLevel + height / 2)
            return;
        const double low = m_noiseLevel + m_tuning.level.riseLow * height;
        const double high = m_noiseLevel + m_tuning.level.riseHigh * height;
        std::size_t to = m_missedAt;
        while (to + 2 * m_filter.length() > m_missedAt && m_envelope.at(to - 1) >= high)
            --to;
        std::size_t from = to;
        while (from + 2 * m_filter.length() > m_missedAt && m_envelope.at(from - 1) > low)
            --from;
        if (static_cast<double>(to - from) >=
            m_tuning.level.aloneEdge * static_cast<double>(m_filter.length())) {
            m_markLevel = std::min(m_markLevel, m_missedPeak);
            m_noiseLevel = std::min(m_noiseLevel, m_noiseBefore);
        }
        m_missedPeak = 0;
    }

    // Whether the noise level is taken as none (see followCoherent): where
    // the tone keeps its phase and the sound is weak, but not so weak that
    // the marks stand less than m_tuning.level.noLevelAbove noise spreads above it: there
    // the lower threshold lets noise join marks, and the speed would sink
    // into ever longer marks.
    [[nodiscard]] bool inPhaseNoiseHasNoLevel() const noexcept
    {
        const double span = m_markLevel - m_noiseLevel;
        return m_carrierTracker.coherent() && weak() &&
               span * span >=
                   m_tuning.level.noLevelAbove * m_tuning.level.noLevelAbove * m_noiseVariance;
    }

    // The level of the mark that just ended: the mean of the envelope where
    // the filter saw the mark alone (half a filter in from either end), or
    // its middle for a mark no longer than the filter.
    [[nodiscard]] double markLevel() const
    {
        const auto run = static_cast<std::size_t>(m_run);
        const auto tentative = static_cast<std::size_t>(m_tentative);
        const std::size_t half = m_filter.length() / 2;
        if (run <= m_filter.length() + 2)
            return m_envelope.ago(tentative + run / 2);
        const std::size_t count =
            std::min(run - 2 * half, m_envelope.size() - tentative - half - 1);
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += m_envelope.ago(tentative + half + i);
        return sum / static_cast<double>(count);
    }

    // Whether the dot-long filter saw the mark that just ended alone (its
    // level `level`): such a mark rises over the filter's whole length,
    // whatever its level, and is flat once risen. Elements shorter than the
    // filter (just after the speed rose) rise over their own length only and
    // merge into marks as low as their share of the filter, with any dash
    // among them standing out: such a mark does not tell the tone's level.
    [[nodiscard]] bool seenAlone(double level) const
    {
        // The rise starts from the lowest of the filter's length before it.
        double floor = m_noiseLevel;
        for (std::size_t i = 1; i <= m_filter.length(); ++i)
            floor = std::min(floor, m_envelope.at(m_markStart - i));
        const double low = floor + m_tuning.level.riseLow * (level - floor);
        const double high = floor + m_tuning.level.riseHigh * (level - floor);
        std::size_t from = m_markStart;
        for (std::size_t i = 0; i < m_filter.length() && m_envelope.at(from - 1) > low; ++i)
            --from;
        std::size_t to = m_markStart;
        for (std::size_t i = 0;
             i < 2 * m_filter.length() && to < m_lastMarkEnd && m_envelope.at(to) < high; ++i)
            ++to;
        if (static_cast<double>(to - from) <
            m_tuning.level.aloneEdge * static_cast<double>(m_filter.length()))
            return false;
        double lowest = std::numeric_limits<double>::infinity();
        double highest = -lowest;
        for (std::size_t i = m_markStart + m_filter.length();
             i + m_filter.length() / 2 < m_lastMarkEnd; ++i) {
            lowest = std::min(lowest, m_envelope.at(i));
            highest = std::max(highest, m_envelope.at(i));
        }
        return highest < lowest || lowest - floor >= m_tuning.level.aloneFlat * (highest - floor);
    }

    // Whether the marks stand so clear of the noise that each one's own
    // level is measured well (in phase, a little lower than where characters
    // are weighed on the envelope: a mark's level is measured well before
    // its timing is; the magnitude of a tone read out of phase carries the
    // noise's power in its level).
    [[nodiscard]] bool marksSetLevel() const noexcept
    {
        const double above = m_markLevel - m_noiseLevel;
        const double clearAbove =
            m_carrierTracker.coherent() ? m_tuning.level.aloneAbove : m_tuning.level.weakBelow;
        return above * above > clearAbove * clearAbove * m_noiseVariance;
    }

    // The length of the mark that just ended, of level `level`, between
    // where it crossed half its own level, or `seconds` (as the threshold
    // measured it) when no such crossing lies near. The dot-long filter
    // makes a mark rise and fall over a dot: only at half its own level is
    // it as long as it was sent. Where the threshold stands higher against
    // the mark (a tone fading faster than the level follows), the threshold
    // cuts it short and lengthens the spaces either side; lower, the reverse.
    [[nodiscard]] double halfLevelSeconds(double level, double seconds) const
    {
        const double half = (level + m_noiseLevel) / 2;
        std::size_t start = m_markStart;
        for (std::size_t i = 0; i < m_filter.length() && m_envelope.at(start - 1) > half; ++i)
            --start;
        for (std::size_t i = 0;
             i < m_filter.length() && m_envelope.at(start) < half && start < m_lastMarkEnd; ++i)
            ++start;
        std::size_t end = m_lastMarkEnd;
        for (std::size_t i = 0;
             i < m_filter.length() && m_envelope.at(end) > half && end < m_envelope.pushed(); ++i)
            ++end;
        for (std::size_t i = 0;
             i < m_filter.length() && m_envelope.at(end - 1) < half && end > start; ++i)
            --end;
        return end > start ? static_cast<double>(end - start) / m_basebandRate : seconds;
    }

    void endMark()
    {
        const double dot = m_reader->dotSeconds();
        double seconds = m_run / m_basebandRate;
        const double level = markLevel();
        if (marksSetLevel() && level > m_noiseLevel)
            seconds = halfLevelSeconds(level, seconds);
        const double span = std::max(m_markLevel - m_noiseLevel, 1e-9);
        const bool clear =
            m_noiseVariance <= 0 ||
            level - m_noiseLevel > m_tuning.level.clearMark * std::sqrt(m_noiseVariance);
        m_reader->mark(seconds, std::clamp((level - m_noiseLevel) / span, 0.0, 2.0), clear);
        if (seconds < m_tuning.level.shortestMark * dot)
            return;
        // Where the marks stand well clear of the noise (see marksSetLevel),
        // a mark the filter saw alone tells the level of the tone now: the
        // level follows it closely, so that a tone fading fast still leaves
        // its marks above the threshold. Marks made of elements shorter than
        // the filter (just after the speed rose) are lower than the tone, and
        // a threshold lowered to them would merge the elements for good:
        // after one, the level is held until a few marks in a row were seen
        // alone.
        if (marksSetLevel()) {
            const bool alone = seenAlone(level);
            m_shortSeen = alone ? m_shortSeen - std::min<std::size_t>(m_shortSeen, 1)
                                : m_tuning.level.shortHeld;
            if (m_shortSeen > 0)
                m_trend = 1;
            if ((alone && m_shortSeen == 0) || level > m_markLevel)
                followAlone(level, alone ? m_tuning.level.strongFollow : m_tuning.level.markFollow);
            followSteady();
            return;
        }
        // A mark far stronger than the level (the tone back from a fade)
        // moves it at once.
        const LevelTuning& tuning = m_tuning.level;
        m_markLevel +=
            (level > tuning.returnRatio * m_markLevel ? tuning.returnFollow : tuning.markFollow) *
            (level - m_markLevel);
        m_trend = 1;
        followSteady();
    }

    // The evidence is weighed against a steadier level: the mark level moves
    // with the noise on each mark, and where the sound is weak a level off by
    // a tenth moves the line between mark and space by a third of the noise's
    // spread. Where the two part by more than the noise's spread the tone is
    // fading, and the steady level is the mark level again; where the sound
    // is strong it is not needed.
    void followSteady()
    {
        if (!weak() || std::abs(m_markLevel - m_steadyLevel) >
                           m_tuning.level.steadyReach * std::sqrt(m_noiseVariance))
            m_steadyLevel = m_markLevel;
        else
            m_steadyLevel += m_tuning.level.steadyFollow * (m_markLevel - m_steadyLevel);
    }

    // The mark level moves `weight` of the way to a strong mark's `level`,
    // and how far the level was off turns the trend it goes on with between
    // marks: a fading tone changes by a steady share each second over many
    // marks, and a level that only follows the marks read lags behind it
    // by a few (in a space of a second, a tone fading fast sinks by half).
    // Where the sound is weak, the marks' levels are too noisy for a trend.
    void followAlone(double level, double weight)
    {
        const double before = m_markLevel;
        m_markLevel += weight * (level - m_markLevel);
        if (!(level > 0) || !(before > 0))
            return;
        const double since = std::max(static_cast<double>(m_envelope.pushed() - m_trendAt),
                                      m_tuning.level.trendShortest * m_basebandRate);
        m_trendAt = m_envelope.pushed();
        const double off = std::clamp(std::log(level / before), -1.0, 1.0);
        const double most = m_tuning.level.fastestFade / m_basebandRate;
        m_trend = std::exp(
            std::clamp(std::log(m_trend) + m_tuning.level.trendTurn * off / since, -most, most));
    }

    DecoderTuning m_tuning;
    int m_rate;
    internal::Mixer m_mixer;
    double m_basebandRate;
    std::size_t m_spectrumSize;
    std::vector<float> m_recent; // the last m_spectrumSize samples, a ring
    std::size_t m_recentPos = 0;
    std::size_t m_fed = 0;

    // Finding the tone.
    bool m_toneFound = false; // found in the sound, not given
    internal::ToneFinder m_toneFinder;

    // Mixing down.
    std::vector<Complex> m_firstLook;

    // The dot-long filter and the level detector.
    internal::BoxcarFilter m_filter;
    double m_filterDot = kDefaultDot;
    double m_markLevel = 1;
    double m_trend = 1;        // the mark level's step per baseband sample, see followAlone
    std::size_t m_trendAt = 0; // where it last turned
    double m_noiseLevel = 0;
    bool m_state = false;
    double m_run = 0;
    double m_tentative = 0;
    internal::EnvelopeHistory m_envelope; // the detector's input
    internal::CarrierTracker m_carrierTracker;
    double m_noiseVariance = 0; // of the envelope in spaces
    double m_meanIn = 0;        // of the in-phase envelope, lately
    double m_squareIn = 0;      // and of its square less the noise's
    double m_momentSamples = 0; // followed so far
    internal::EvidenceScorer m_scorer;
    std::size_t m_lastMarkEnd = 0; // where the last mark fell
    double m_steadyLevel = 1;      // the mark level, steadier, see followSteady
    std::array<std::pair<double, double>, kReadingsKept> m_readings{}; // where, and their level
    std::size_t m_readingCount = 0;
    internal::KeyingClock m_clock; // of characters read where the sound is weak
    bool m_fading = false;         // the mark level is held to the peaks, see holdToPeaks
    std::array<double, kPeakBlocks> m_blockPeaks{kNoPeak, kNoPeak, kNoPeak, kNoPeak,
                                                 kNoPeak}; // the envelope's highest in blocks
    std::size_t m_peakBlock = 0;                           // the newest block
    double m_peakSamples = 0;                              // in the newest block so far
    std::size_t m_markStart = 0;                           // where the last mark rose
    std::size_t m_shortSeen = 0; // marks still to be seen alone, see endMark
    double m_noiseBefore = 0;    // the noise level as the space began, see findMissed
    double m_missedPeak = 0;     // the highest of the space so far, see findMissed
    std::size_t m_missedAt = 0;  // and where

    std::unique_ptr<CharacterReader> m_reader;
    std::u16string m_text;
};

SoundDecoder::SoundDecoder(int sampleRate, DecoderOptions options)
{
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
        throw std::invalid_argument("sample rate out of range");
    m_impl = std::make_unique<Impl>(sampleRate, options);
}

SoundDecoder::~SoundDecoder() = default;

void SoundDecoder::feed(std::span<const float> samples) { m_impl->feed(samples); }
void SoundDecoder::finish() { m_impl->finish(); }
std::u16string SoundDecoder::takeText() { return m_impl->takeText(); }
double SoundDecoder::toneHz() const noexcept { return m_impl->toneHz(); }
double SoundDecoder::wpm() const noexcept { return m_impl->wpm(); }
double SoundDecoder::levelDb() const noexcept { return m_impl->levelDb(); }
bool SoundDecoder::keyDown() const noexcept { return m_impl->keyDown(); }
std::size_t SoundDecoder::samplesFed() const noexcept { return m_impl->samplesFed(); }
SpectrumView SoundDecoder::spectrum(double lowHz, double highHz, std::size_t bins) const
{
    return m_impl->spectrum(lowHz, highHz, bins);
}

} // namespace tinkvell::decoder
