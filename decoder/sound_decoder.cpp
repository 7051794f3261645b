#include "decoder/sound_decoder.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "decoder/character_reader.h"
#include "decoder/internal/acquisition.h"
#include "decoder/internal/boxcar_filter.h"
#include "decoder/internal/carrier_tracker.h"
#include "decoder/internal/envelope_history.h"
#include "decoder/internal/evidence_scorer.h"
#include "decoder/internal/frequency_lock.h"
#include "decoder/internal/keying_clock.h"
#include "decoder/internal/level_tracker.h"
#include "decoder/internal/mixer.h"
#include "decoder/internal/slicer.h"
#include "decoder/internal/tone_finder.h"
#include "decoder/internal/tone_watch.h"
#include "decoder/spectrum.h"

namespace tinkvell::decoder {

namespace {

using Complex = std::complex<double>;

constexpr double kMaxDot = codec::unitSeconds(kMinWpm);
using internal::kBasebandRate;
constexpr double kEnvelopeSeconds = 12; // kept for reading a character again: the longest

// The spectrum's length: about a sixth of a second.
std::size_t spectrumSizeOf(int sampleRate)
{
    return nextPowerOfTwo(static_cast<std::size_t>(sampleRate / 6));
}

// How the user's controls reach one channel.
struct ChannelSettings final {
    double filterScale = 1; // the filter's length in dots
    bool smooth = false;    // two filters of half the length in a row
    double lockedDot = 0;   // seconds; 0 follows the sender
    bool lockTone = false;
};

ChannelSettings settingsOf(const DecoderControls& controls)
{
    ChannelSettings settings;
    using Bandwidth = DecoderControls::Bandwidth;
    // Narrow: a triangle one dot long (two boxcars of half a dot), whose
    // skirts fall off twice as fast as one boxcar's, so that a neighbour
    // leaks in far less; Wide: half a dot, for a tone that drifts or chirps.
    settings.smooth = controls.bandwidth == Bandwidth::Narrow;
    settings.filterScale = controls.bandwidth == Bandwidth::Automatic ? 1.0 : 0.5;
    if (controls.lockedWpm > 0)
        settings.lockedDot = codec::unitSeconds(std::clamp(controls.lockedWpm, kMinWpm, kMaxWpm));
    settings.lockTone = controls.lockTone;
    return settings;
}

// One reading of one signal: from finding its tone (unless given) to text.
// A new channel starts where the user picks another tone or the signal is
// found anew.
class Channel final {
public:
    // `start` is the input sample the channel's first sample is.
    // `toneHz` 0 finds the tone; `placed` lets the first look move a tone
    // given only roughly onto the carrier.
    // `knownDot` (seconds), when given, is the speed to start with instead
    // of the one the first look finds.
    Channel(int sampleRate, const DecoderTuning& tuning, double toneHz, ChannelSettings settings,
            std::size_t start, bool placed = false, double knownDot = 0)
        : m_tuning(tuning), m_settings(settings), m_rate(sampleRate), m_start(start),
          m_knownDot(knownDot), m_mixer(sampleRate), m_basebandRate(m_mixer.basebandRate()),
          m_spectrumSize(spectrumSizeOf(sampleRate)),
          m_toneFinder(sampleRate, m_spectrumSize, m_tuning.tone),
          m_acquisition(m_tuning.acquisition, m_tuning.slicer, m_basebandRate),
          m_filter(static_cast<std::size_t>(kMaxDot * 1.3 * m_basebandRate) + 2),
          m_smoother(static_cast<std::size_t>(kMaxDot * 1.3 * m_basebandRate) + 2),
          m_slicer(m_tuning.slicer, m_basebandRate),
          m_envelope(static_cast<std::size_t>(kEnvelopeSeconds * m_basebandRate)),
          m_carrierTracker(m_tuning.carrier), m_frequencyLock(m_tuning.frequencyLock),
          m_levels(m_tuning.level, m_envelope, m_basebandRate), m_scorer(m_tuning.evidence),
          m_clock(m_tuning.clock)
    {
        if (toneHz > 0) {
            m_mixer.lock(toneHz);
            m_mixStart = start;
            m_toneFound = placed;
        }
    }

    // The next samples, already made finite and within -1 to 1.
    void feed(std::span<const float> samples)
    {
        for (float x : samples) {
            ++m_seen;
            if (m_mixer.locked()) {
                if (const auto z = m_mixer.mix(x))
                    baseband(*z);
            } else {
                // Looked for at every whole block, so that how the sound is cut
                // into calls never changes what is read.
                if (auto tone = m_toneFinder.add(x))
                    found(*tone);
            }
        }
    }

    void finish()
    {
        if (!m_mixer.locked()) {
            if (auto tone = m_toneFinder.finish())
                found(*tone);
        }
        if (!m_reader && m_mixer.locked())
            firstLook(true);
        if (m_reader) {
            if (m_slicer.inMark()) {
                m_lastMarkEnd = m_envelope.pushed();
                endMark();
                edge(m_lastMarkEnd, false);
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

    std::vector<KeyEdge> takeKeyEdges()
    {
        std::vector<KeyEdge> edges;
        edges.swap(m_edges);
        return edges;
    }

    // The marks over the noise's spread in the filter, in dB; 0 before any reading.
    double snrDb() const noexcept
    {
        if (!m_reader || m_levels.noiseVariance() <= 0)
            return 0;
        const double over =
            (m_levels.markLevel() - m_levels.noiseLevel()) / std::sqrt(m_levels.noiseVariance());
        return over > 0 ? 20 * std::log10(over) : 0;
    }

    double toneHz() const noexcept { return m_mixer.toneHz(); }
    double wpm() const noexcept
    {
        return m_reader ? codec::wpmOfUnitSeconds(m_reader->dotSeconds()) : 0;
    }
    bool keyDown() const noexcept { return m_slicer.inMark(); }

    // How long the tone has stayed under the threshold, in seconds; 0 in a
    // mark or before the first look.
    double quietSeconds() const noexcept
    {
        if (!m_reader || m_slicer.inMark())
            return 0;
        return static_cast<double>(m_envelope.pushed() - m_lastMarkEnd) / m_basebandRate;
    }

    // The dot being read, in seconds; 0 before the first look.
    double dotSeconds() const noexcept { return m_reader ? m_reader->dotSeconds() : 0; }

    // How far the dot strayed from `dot` since the first look, as a ratio
    // (1: not at all; 0 before the first look).
    double strayed(double dot) const noexcept
    {
        if (!m_reader || dot <= 0)
            return 0;
        return std::max(m_dotHigh / dot, dot / m_dotLow);
    }

    // The known dot the channel began with is let go: the marks tell it
    // from now on (unless the user locked the speed).
    void letGoOfDot()
    {
        if (m_reader && m_settings.lockedDot <= 0)
            m_reader->lockDot(0);
    }

    // The sound read after the first look, in seconds (0 before it).
    double readSeconds() const noexcept
    {
        if (!m_reader)
            return 0;
        return static_cast<double>(m_envelope.pushed() - m_lookEnd) / m_basebandRate;
    }

private:
    // The tone found: the sound waiting from where it began is mixed down.
    void found(const internal::ToneFinder::Found& found)
    {
        m_mixStart = m_start + m_seen - found.sound.size();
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
        if (m_acquisition.add(z))
            firstLook(m_acquisition.atLongest());
    }

    // The first look (see Acquisition) sets the speed, the levels and the
    // carrier to start with; the reader begins with its dot, and the sound
    // of the look is heard again. Unless `last`, it may wait for more sound.
    void firstLook(bool last)
    {
        const auto settled =
            m_acquisition.settle(last, m_toneFound, m_mixer, m_carrierTracker, m_knownDot);
        if (!settled)
            return;
        const double dot = settled->dot;
        m_reader = std::make_unique<CharacterReader>(dot);
        if (m_settings.lockedDot > 0)
            m_reader->lockDot(m_settings.lockedDot);
        else if (m_knownDot > 0)
            m_reader->lockDot(m_knownDot); // until the opening is read again (see letGoOfDot)
        m_reader->setEvidence([this](std::span<const std::string> patterns,
                                     std::size_t back) { return evidence(patterns, back); },
                              [this](std::span<const std::string> patterns, std::size_t back) {
                                  return fit(patterns, back, true);
                              });
        for (double space : settled->spaces) {
            if (space >= 2 * dot) {
                m_reader->spaceEnded(space);
                learnFromReadings();
            }
        }
        m_levels.start(settled->noiseLevel, settled->markLevel, settled->noiseVariance);
        setFilter(m_reader->dotSeconds());
        // The look was mixed before the frequency lock could move the mixer:
        // it moves it only from the sound mixed after.
        m_replaying = true;
        for (const Complex& z : m_acquisition.takeLook())
            listen(z);
        m_replaying = false;
        m_lookEnd = m_envelope.pushed();
    }

    // Whether a hand's uneven timing is heard so far above the noise that
    // the filter is better half a dot long: one a dot long lets the
    // shortest dots (and gaps) of a hand that spreads them by a fifth or
    // more slip under the threshold, and a loud signal needs no more of the
    // noise taken off. The first filter changed to is kept until the timing
    // evens out or the signal weakens clearly.
    [[nodiscard]] bool uneven() const noexcept
    {
        const LevelTuning& tuning = m_tuning.level;
        if (m_settings.filterScale != 1 || m_settings.smooth)
            return false;
        const double spread = m_reader->timingSpread();
        const double snr = snrDb();
        return m_uneven ? spread >= tuning.unevenUntil && snr >= tuning.unevenLoudUntilDb
                        : spread >= tuning.unevenFrom && snr >= tuning.unevenLoudDb;
    }

    void setFilter(double dot)
    {
        m_filterDot = dot;
        const double scale = m_uneven ? m_tuning.level.unevenFilter : m_settings.filterScale;
        const auto length =
            static_cast<std::size_t>(std::max(2L, std::lround(dot * scale * m_basebandRate)));
        m_filter.setLength(length);
        m_smoother.setLength(length);
    }

    // Where the slicer stands, for the level tracker.
    [[nodiscard]] internal::LevelTracker::Slice slice() const
    {
        return {m_slicer.inMark(), m_slicer.run(), m_slicer.tentative()};
    }

    // One baseband sample through the dot-long filter, the carrier tracker,
    // the levels and the slicer.
    void listen(const Complex& z)
    {
        const Complex filtered =
            m_settings.smooth ? m_smoother.push(m_filter.push(z)) : m_filter.push(z);
        const std::size_t length = filterLength();
        m_frequencyLock.add(filtered, m_slicer.inMark());
        const double e = m_carrierTracker.detect(
            filtered, m_slicer.inMark(), m_slicer.run() >= static_cast<double>(length),
            m_levels.noiseLevel(), m_levels.markLevel(), length);
        m_envelope.push(e);
        const bool coherent = m_carrierTracker.coherent();
        if (coherent)
            m_levels.followCoherent(e, m_carrierTracker.quadrature(filtered), slice(), length,
                                    coherent);
        m_levels.goOn();

        const double noise = m_levels.noiseLevel();
        const double mark = m_levels.markLevel();
        const double dot = m_reader->dotSeconds();
        // A filter shortened for an uneven hand resolves runs as much shorter.
        const double debounceDot = m_uneven ? dot * m_tuning.level.unevenFilter : dot;
        if (m_slicer.step(e, noise, mark, m_levels.faint(internal::Slicer::span(noise, mark)),
                          debounceDot)) {
            const std::size_t at =
                m_envelope.pushed() - static_cast<std::size_t>(m_slicer.tentative());
            if (m_slicer.inMark()) {
                m_lastMarkEnd = at;
                endMark();
                edge(at, false);
            } else {
                m_carrierTracker.markRose(filtered);
                m_markStart = at;
                edge(at, true);
                m_reader->spaceEnded(m_slicer.run() / m_basebandRate);
                learnFromReadings();
                if (!m_reader->inCharacter())
                    m_scorer.characterBegan(at, m_slicer.run());
            }
            m_slicer.flip();
            m_levels.edge();
        }
        m_levels.holdToPeaks(e, m_reader->dotSeconds());
        m_levels.findMissed(e, slice(), length);
        if (!m_slicer.inMark()) {
            m_levels.followNoise(slice(), length, coherent);
            m_reader->spaceSoFar((m_slicer.run() + m_slicer.tentative()) / m_basebandRate);
            learnFromReadings();
        }
        if (std::abs(dot - m_filterDot) > m_tuning.level.filterChange * m_filterDot)
            setFilter(dot);
    }

    // The samples the filter's output reaches back over.
    [[nodiscard]] std::size_t filterLength() const noexcept
    {
        return m_settings.smooth ? 2 * m_filter.length() : m_filter.length();
    }

    // A key edge where the envelope's sample `at` crossed: the filter's
    // output crosses halfway up a rise (or down a fall) half a filter after
    // the key moved.
    void edge(std::size_t at, bool down)
    {
        const double baseband = static_cast<double>(at) - static_cast<double>(filterLength()) / 2;
        const double sample = static_cast<double>(m_mixStart) + std::max(0.0, baseband) *
                                                                    static_cast<double>(m_rate) /
                                                                    m_basebandRate;
        m_edges.push_back({static_cast<std::size_t>(std::lround(sample)), down});
    }

    // The mark that just ended, measured on the envelope, to the reader;
    // then the levels learn from it.
    void endMark()
    {
        const double dot = m_reader->dotSeconds();
        const bool coherent = m_carrierTracker.coherent();
        const internal::LevelTracker::Mark mark =
            m_levels.measureMark(slice(), m_markStart, m_lastMarkEnd, filterLength(), coherent);
        m_reader->mark(mark.seconds, mark.strength, mark.clear);
        const double read = m_reader->dotSeconds();
        m_dotLow = m_dotLow > 0 ? std::min(m_dotLow, read) : read;
        m_dotHigh = std::max(m_dotHigh, read);
        if (uneven() != m_uneven) {
            m_uneven = !m_uneven;
            setFilter(read);
        }
        if (!m_settings.lockTone && !m_replaying) {
            const double spread = std::sqrt(m_levels.noiseVariance());
            const double over = spread > 0
                                    ? std::min(mark.strength, 1.0) *
                                          (m_levels.markLevel() - m_levels.noiseLevel()) / spread
                                    : 0;
            const double angle =
                m_frequencyLock.markEnded(mark.seconds / dot, over, filterLength());
            if (angle != 0) {
                m_mixer.retune(angle, 0);
                m_carrierTracker.mixerMoved(angle);
            }
        }
        m_levels.markEnded(mark, dot, m_markStart, m_lastMarkEnd, filterLength(), coherent);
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
        const double at = (static_cast<double>(m_scorer.characterStart(back)) +
                           static_cast<double>(m_lastMarkEnd)) /
                          2;
        m_levels.followReading(score.level, at);
        if (back == 0)
            followClock(score.first);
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
        if (!m_levels.weak())
            return std::nullopt;
        const internal::EvidenceScorer::Sound sound{
            m_envelope,
            m_lastMarkEnd,
            m_reader->dotSeconds() * m_basebandRate,
            {m_levels.steadyLevel(), m_levels.noiseLevel(), m_levels.noiseVariance()}};
        const auto scored = m_scorer.score(patterns, back, sound, beforeNext);
        if (!scored)
            return std::nullopt;
        if (score != nullptr)
            *score = *scored;
        return scored->cost;
    }

    DecoderTuning m_tuning;
    ChannelSettings m_settings;
    int m_rate;
    std::size_t m_start; // the input sample of the channel's first
    double m_knownDot;   // seconds; 0: the first look finds it
    double m_dotLow = 0; // the shortest and longest dot read with
    double m_dotHigh = 0;
    std::size_t m_lookEnd = 0;  // envelope samples of the first look
    std::size_t m_seen = 0;     // samples given to it
    std::size_t m_mixStart = 0; // the input sample the mixer began with
    internal::Mixer m_mixer;
    double m_basebandRate;
    std::size_t m_spectrumSize;

    // Finding the tone.
    bool m_toneFound = false; // found in the sound, not given
    internal::ToneFinder m_toneFinder;

    // Mixing down, and the first look.
    internal::Acquisition m_acquisition;

    // The dot-long filter and the level detector.
    internal::BoxcarFilter m_filter;
    internal::BoxcarFilter m_smoother; // after m_filter where the bandwidth is narrow
    double m_filterDot = internal::Acquisition::kDefaultDot;
    bool m_uneven = false; // the filter is shortened for a hand's uneven timing (see uneven)
    internal::Slicer m_slicer;
    internal::EnvelopeHistory m_envelope; // the detector's input
    internal::CarrierTracker m_carrierTracker;
    internal::FrequencyLock m_frequencyLock;
    bool m_replaying = false; // the first look is heard again
    internal::LevelTracker m_levels;
    internal::EvidenceScorer m_scorer;
    std::size_t m_lastMarkEnd = 0; // where the last mark fell
    internal::KeyingClock m_clock; // of characters read where the sound is weak
    std::size_t m_markStart = 0;   // where the last mark rose

    std::unique_ptr<CharacterReader> m_reader;
    std::u16string m_text;
    std::vector<KeyEdge> m_edges;
};

} // namespace

class SoundDecoder::Impl final {
public:
    Impl(int sampleRate, DecoderOptions options)
        : m_tuning(options.tuning), m_rate(sampleRate), m_spectrumSize(spectrumSizeOf(sampleRate)),
          m_recent(m_spectrumSize, 0.0F), m_watch(sampleRate, m_spectrumSize, m_tuning.watch)
    {
        // A tone given at the start is held there, as the caller chose it.
        m_controls.pickedHz = options.toneHz;
        m_controls.lockTone = options.toneHz > 0;
        m_applied = m_controls;
        startChannel();
    }

    void setControls(const DecoderControls& controls) { m_controls = controls; }
    const DecoderControls& controls() const noexcept { return m_controls; }

    void feed(std::span<const float> samples)
    {
        if (!(m_controls == m_applied))
            apply();
        m_clean.resize(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const float sample = samples[i];
            const float x = std::isfinite(sample) ? std::clamp(sample, -1.0F, 1.0F) : 0.0F;
            m_clean[i] = x;
            m_recent[m_recentPos++ & (m_spectrumSize - 1)] = x;
        }
        // Watched at every whole block, so that how the sound is cut into
        // calls never changes what is read.
        const std::span<const float> clean(m_clean);
        for (std::size_t done = 0; done < clean.size();) {
            const std::size_t take =
                std::min(clean.size() - done, m_spectrumSize - m_watchBlock.size());
            const auto part = clean.subspan(done, take);
            m_channel->feed(part);
            if (m_opening.open)
                m_opening.sound.insert(m_opening.sound.end(), part.begin(), part.end());
            m_history.insert(m_history.end(), part.begin(), part.end());
            m_watchBlock.insert(m_watchBlock.end(), part.begin(), part.end());
            done += take;
            m_fed += take;
            if (m_watchBlock.size() == m_spectrumSize) {
                m_watch.addBlock(m_watchBlock);
                m_watchBlock.clear();
                watch();
            }
        }
        const auto kept = static_cast<std::size_t>(m_tuning.watch.heardAgainSeconds * m_rate);
        if (m_history.size() > 2 * kept)
            m_history.erase(m_history.begin(), m_history.end() - static_cast<std::ptrdiff_t>(kept));
        gather();
        if (m_opening.open && (m_channel->readSeconds() >= m_tuning.acquisition.openingSeconds ||
                               static_cast<double>(m_opening.sound.size()) >=
                                   m_tuning.acquisition.longestOpeningSeconds * m_rate))
            closeOpening();
    }

    void finish()
    {
        closeOpening();
        m_channel->finish();
        gather();
    }

    std::u16string takeText()
    {
        gather();
        std::u16string text;
        text.swap(m_text);
        return text;
    }

    std::vector<KeyEdge> takeKeyEdges()
    {
        gather();
        std::vector<KeyEdge> edges;
        edges.swap(m_edges);
        return edges;
    }

    double toneHz() const noexcept { return m_channel->toneHz(); }
    double wpm() const noexcept { return m_channel->wpm(); }
    bool keyDown() const noexcept { return m_channel->keyDown(); }
    double snrDb() const noexcept { return m_channel->snrDb(); }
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
    // The controls the user changed since the last feed: a tone picked
    // elsewhere (or let go) starts a new channel; the rest reach the channel.
    void apply()
    {
        const bool retune =
            m_controls.pickedHz != m_applied.pickedHz || settingsChanged(m_controls, m_applied);
        m_applied = m_controls;
        if (retune) {
            closeOpening();
            m_channel->finish();
            gather();
            startChannel();
        }
    }

    static bool settingsChanged(const DecoderControls& a, const DecoderControls& b)
    {
        return a.bandwidth != b.bandwidth || a.lockedWpm != b.lockedWpm || a.lockTone != b.lockTone;
    }

    void startChannel()
    {
        const double hz = std::clamp(m_applied.pickedHz, 0.0, m_rate * 0.45);
        m_channel = std::make_unique<Channel>(m_rate, m_tuning, hz, settingsOf(m_applied), m_fed);
        m_opening = Opening{};
        m_opening.open = m_tuning.acquisition.openingSeconds > 0;
        m_opening.start = m_fed;
    }

    // The opening has been heard long enough for the speed to settle: where
    // the first look took another speed (a few seconds of weak code can fit
    // a wrong one, and the first characters are then read wrong until the
    // reader finds the speed), the opening is read again from its first
    // sample with the speed now known, and that text is written instead of
    // the first reading's.
    void closeOpening()
    {
        if (!m_opening.open)
            return;
        m_opening.open = false;
        const double now = m_channel->dotSeconds();
        // Far under the noise the reading may stray with no speed to settle
        // on: it is read again only where the marks stand clear enough to
        // tell one.
        if (m_channel->strayed(now) > m_tuning.acquisition.rereadRatio &&
            m_channel->snrDb() >= m_tuning.acquisition.rereadAboveDb) {
            const double hz = std::clamp(m_applied.pickedHz, 0.0, m_rate * 0.45);
            auto again = std::make_unique<Channel>(m_rate, m_tuning, hz, settingsOf(m_applied),
                                                   m_opening.start, false, now);
            again->feed(m_opening.sound);
            again->letGoOfDot();
            (void)again->takeKeyEdges(); // the opening's went out as first heard
            m_channel = std::move(again);
            m_opening.text.clear();
        }
        m_opening.sound = {};
        gather();
    }

    // The tone being read has stayed under the threshold for a while (the
    // station stopped or moved): where another stands clear in the band, it
    // is read from where the quiet began. Not where the user picked a tone.
    void watch()
    {
        if (m_applied.pickedHz > 0 || m_applied.lockTone)
            return;
        const double quiet = m_channel->quietSeconds();
        const double dot = m_channel->dotSeconds();
        const ToneWatchTuning& tuning = m_tuning.watch;
        if (dot <= 0 || quiet < std::max(tuning.quietSeconds, tuning.quietDots * dot))
            return;
        const double hz = m_watch.elsewhere(m_channel->toneHz());
        if (hz <= 0)
            return;
        closeOpening();
        m_channel->finish();
        gather();
        const std::size_t back =
            std::min(m_history.size(),
                     static_cast<std::size_t>(std::min(quiet, tuning.heardAgainSeconds) * m_rate));
        m_channel = std::make_unique<Channel>(m_rate, m_tuning, hz, settingsOf(m_applied),
                                              m_fed - back, true);
        m_channel->feed(std::span<const float>(m_history).last(back));
    }

    // The channel's text and edges; text held back while the squelch is shut,
    // and while the opening is open (see closeOpening). The edges go out as
    // they come (a key shown live), alternating across a change of channel.
    void gather()
    {
        std::u16string text = m_channel->takeText();
        for (const KeyEdge& edge : m_channel->takeKeyEdges()) {
            if (edge.down != m_keyDown) {
                m_edges.push_back(edge);
                m_keyDown = edge.down;
            }
        }
        if (m_opening.open) {
            m_opening.text += text;
            return;
        }
        text = m_opening.text + text;
        m_opening.text.clear();
        if (m_applied.squelchDb <= 0 || m_channel->snrDb() >= m_applied.squelchDb)
            m_text += text;
    }

    // The start of a channel's reading, held until its speed has settled.
    struct Opening final {
        bool open = false;
        std::size_t start = 0;    // the input sample the channel began with
        std::vector<float> sound; // every sample since
        std::u16string text;
    };

    DecoderTuning m_tuning;
    int m_rate;
    std::size_t m_spectrumSize;
    std::vector<float> m_recent; // the last m_spectrumSize samples, a ring
    std::size_t m_recentPos = 0;
    std::size_t m_fed = 0;
    std::vector<float> m_clean;   // the block being fed, made finite
    std::vector<float> m_history; // the latest sound, to be read again by a new channel
    internal::ToneWatch m_watch;
    std::vector<float> m_watchBlock; // sound not yet watched
    DecoderControls m_controls;
    DecoderControls m_applied; // as in effect
    std::unique_ptr<Channel> m_channel;
    Opening m_opening;
    std::u16string m_text;
    std::vector<KeyEdge> m_edges;
    bool m_keyDown = false; // as the last edge given left it
};

SoundDecoder::SoundDecoder(int sampleRate, DecoderOptions options)
{
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
        throw std::invalid_argument("sample rate out of range");
    m_impl = std::make_unique<Impl>(sampleRate, options);
}

SoundDecoder::~SoundDecoder() = default;

void SoundDecoder::setControls(const DecoderControls& controls) { m_impl->setControls(controls); }
const DecoderControls& SoundDecoder::controls() const noexcept { return m_impl->controls(); }
std::vector<KeyEdge> SoundDecoder::takeKeyEdges() { return m_impl->takeKeyEdges(); }
double SoundDecoder::snrDb() const noexcept { return m_impl->snrDb(); }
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
