#include "sound/streamed_clip.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "sound/band_noise.h"
#include "sound/internal/clip_rendering.h"
#include "sound/internal/draws.h"
#include "sound/static_crashes.h"
#include "sound/station.h"

namespace tinkvell::sound {

namespace {

// Samples rendered at a time, and kept for a player that asks again.
constexpr std::size_t kPiece = 4096;
constexpr std::size_t kHistorySamples = 65536;

constexpr double kMinQrmOffset = 50;
constexpr double kMaxQrmOffset = 600;
constexpr double kMinQrmDb = -30;
constexpr double kMaxQrmDb = 10;
constexpr double kLowestPitch = 100;
constexpr double kMinPauseSeconds = 1;
constexpr double kMaxPauseSeconds = 3;
constexpr double kMaxFirstDelaySeconds = 2;
constexpr double kPeakDeviations = 5;
constexpr double kMinQrnDb = -20;
constexpr double kMaxQrnDb = 30;

// Five-letter groups, three to six of them, drawn from the seed.
std::u16string groupsOf(std::uint64_t seed, std::size_t station, std::size_t round)
{
    const std::uint64_t base = internal::drawOf(seed ^ (station + 1) * 0x51ull, round);
    const std::size_t groups = 3 + base % 4;
    std::u16string text;
    for (std::size_t g = 0; g < groups; ++g) {
        if (g > 0)
            text += u' ';
        for (std::size_t k = 0; k < 5; ++k)
            text += static_cast<char16_t>(u'A' + internal::drawOf(base, g * 5 + k) % 26);
    }
    return text;
}

// A QRM station's text: the caller's turns, or groups, each after a pause.
class TurnsOfText final : public CodeSource {
public:
    TurnsOfText(const QrmConditions& conditions, std::uint64_t seed, std::size_t station)
        : m_text(conditions.text), m_seed(seed), m_station(station)
    {
    }

    std::optional<KeyedCode> next() override
    {
        std::optional<KeyedCode> code = m_codes.next();
        if (code)
            return code;
        // The first turn starts within a couple of seconds, the others after a pause.
        const std::uint64_t draw = internal::drawOf(m_seed ^ 0x9A05Eull, m_round);
        const double pause = m_round == 0
                                 ? internal::uniformOf(draw, 0, kMaxFirstDelaySeconds)
                                 : internal::uniformOf(draw, kMinPauseSeconds, kMaxPauseSeconds);
        m_codes.append(m_text ? m_text(m_station, m_round) : groupsOf(m_seed, m_station, m_round));
        ++m_round;
        code = m_codes.next();
        if (code)
            code->pauseBefore = pause;
        return code;
    }

private:
    std::function<std::u16string(std::size_t, std::size_t)> m_text;
    std::uint64_t m_seed;
    std::size_t m_station;
    std::size_t m_round = 0;
    TextCodes m_codes;
};

struct QrmStation final {
    TurnsOfText text;
    std::optional<Station> station;

    QrmStation(const QrmConditions& conditions, std::uint64_t seed, std::size_t index)
        : text(conditions, seed, index)
    {
    }
};

// The last element and the end of a read text's keying, without keeping the timeline.
Timeline lastOfKeying(const MorseReading& reading, const SendingStyle& style)
{
    ReadingCodes codes(reading);
    Sender sender(codes, style);
    Timeline last;
    while (const std::optional<SoundedElement> element = sender.next())
        last.elements.assign(1, *element);
    last.trailingGap = reading.closingSeparator ? style.timing.wordGap : 0;
    last.duration = sender.endOfLast() + last.trailingGap;
    return last;
}

} // namespace

struct StreamedClip::State final {
    ReadingCodes codes;
    // Every condition off: the elements in a window, rendered as renderInto() does.
    std::optional<Sender> sender;
    std::vector<SoundedElement> window;
    bool keyed = false; // the sender has given its last element
    // Any condition on.
    std::optional<Station> main;
    std::vector<std::unique_ptr<QrmStation>> qrm;
    std::optional<NoiseStream> noise;
    float noiseScale = 0;
    std::optional<StaticCrashes> crashes;
    std::vector<float> mix;
    std::vector<float> others;

    explicit State(const MorseReading& reading) : codes(reading) {}
};

StreamedClip::StreamedClip(MorseReading reading, Speed speed, const Voice& voice,
                           const OnAirConditions& conditions)
    : m_reading(std::move(reading)), m_timing(timingOf(speed)), m_voice(voice),
      m_conditions(conditions), m_onAir(conditions.any()), m_history(kHistorySamples)
{
    m_style.timing = m_timing;
    if (m_onAir) {
        m_style.fist = conditions.fist;
        m_style.seed = internal::scramble(voice.band.seed ^ 0xF157ull);
    }
    m_layout = layoutOf(lastOfKeying(m_reading, m_style), m_timing, m_voice);
    restart();
}

StreamedClip::~StreamedClip() = default;

Timeline StreamedClip::keyedTimeline() const { return keyedTimelineOf(m_reading, m_style); }

void StreamedClip::restart()
{
    m_next = 0;
    m_state = std::make_unique<State>(m_reading);
    State& state = *m_state;
    if (!m_onAir) {
        state.sender.emplace(state.codes, m_style);
        return;
    }
    const BandConditions& band = m_voice.band;
    const QrmConditions& qrm = m_conditions.qrm;
    const std::uint64_t seed = band.seed;
    const int stations = std::clamp(qrm.stations, 0, 3);

    // Levels against the copied tone, then all scaled to the volume.
    std::vector<double> qrmLevels;
    double sum = 1;
    for (int s = 0; s < stations; ++s) {
        const std::uint64_t draw = internal::drawOf(seed ^ 0x9A1ull, static_cast<std::uint64_t>(s));
        const double lo =
            std::clamp(std::min(qrm.minLevelDb, qrm.maxLevelDb), kMinQrmDb, kMaxQrmDb);
        const double hi =
            std::clamp(std::max(qrm.minLevelDb, qrm.maxLevelDb), kMinQrmDb, kMaxQrmDb);
        qrmLevels.push_back(std::pow(10.0, internal::uniformOf(draw, lo, hi) / 20));
        sum += qrmLevels.back();
    }
    const BandMix bandMix = bandMixOf(m_voice);
    const double noiseInBand = bandMix.toneScale > 0 ? bandMix.noiseScale / bandMix.toneScale : 0;
    const double noiseDeviation = noiseInBand * std::sqrt(BandNoise::totalPower());
    const double scale =
        std::clamp(m_voice.volume, 0.0, 1.0) / (sum + kPeakDeviations * noiseDeviation);

    StationVoice main;
    main.pitchHz = m_voice.frequency;
    main.amplitude = scale;
    main.edgeSeconds = m_layout.edgeSeconds;
    main.fading = band.fading;
    main.fadingDepth = band.fadingDepth;
    main.fadingPeriodSeconds = band.fadingPeriodSeconds;
    main.fist = m_conditions.fist;
    main.chirp = m_conditions.chirp;
    main.flutter = m_conditions.flutter;
    main.seed = seed;
    state.main.emplace(state.codes, main, m_style, m_voice.sampleRate,
                       static_cast<double>(m_layout.leadInSamples));

    for (int s = 0; s < stations; ++s) {
        const auto index = static_cast<std::size_t>(s);
        const std::uint64_t draw = internal::drawOf(seed ^ 0x9A2ull, index);
        const double lo =
            std::clamp(std::min(qrm.minOffsetHz, qrm.maxOffsetHz), kMinQrmOffset, kMaxQrmOffset);
        const double hi =
            std::clamp(std::max(qrm.minOffsetHz, qrm.maxOffsetHz), kMinQrmOffset, kMaxQrmOffset);
        const double offset = internal::uniformOf(internal::scramble(draw ^ 1), lo, hi);
        const bool below = (draw & 1) != 0 && m_voice.frequency - offset >= kLowestPitch;
        StationVoice voice;
        voice.pitchHz = below ? m_voice.frequency - offset : m_voice.frequency + offset;
        voice.wpm = std::clamp(internal::uniformOf(internal::scramble(draw ^ 2),
                                                   std::min(qrm.minWpm, qrm.maxWpm),
                                                   std::max(qrm.minWpm, qrm.maxWpm)),
                               5.0, 60.0);
        voice.amplitude = scale * qrmLevels[index];
        voice.fading = band.fading;
        voice.fadingDepth = band.fadingDepth;
        voice.fadingPeriodSeconds = band.fadingPeriodSeconds;
        voice.seed = internal::scramble(draw ^ 3);
        auto station = std::make_unique<QrmStation>(qrm, seed, index);
        station->station.emplace(station->text, voice, m_voice.sampleRate);
        state.qrm.push_back(std::move(station));
    }
    if (band.noise) {
        state.noise.emplace(m_voice.frequency, band.noiseBandwidthHz, m_voice.sampleRate, seed);
        state.noiseScale = static_cast<float>(scale * noiseInBand);
    }
    if (m_conditions.qrn.on)
        state.crashes.emplace(
            m_conditions.qrn.crashesPerMinute,
            scale * std::pow(10.0, std::clamp(m_conditions.qrn.levelDb, kMinQrnDb, kMaxQrnDb) / 20),
            m_voice.sampleRate, seed);
    state.mix.assign(kPiece, 0.0f);
    state.others.assign(kPiece, 0.0f);
}

void StreamedClip::renderExact(std::span<std::int16_t> out)
{
    State& state = *m_state;
    const double rate = m_voice.sampleRate;
    const double lead = static_cast<double>(m_layout.leadInSamples);
    const double halfEdge = m_layout.edgeSeconds / 2;
    const double from = (static_cast<double>(m_next) - lead - 1) / rate;
    const double to = (static_cast<double>(m_next + out.size()) - lead + 1) / rate;
    // Elements wholly before the window leave; those reaching into it come in.
    const auto done =
        std::find_if(state.window.begin(), state.window.end(), [&](const SoundedElement& e) {
            return e.start + e.duration + halfEdge >= from;
        });
    state.window.erase(state.window.begin(), done);
    while (!state.keyed && (state.window.empty() || state.window.back().start - halfEdge <= to)) {
        const std::optional<SoundedElement> element = state.sender->next();
        if (!element) {
            state.keyed = true;
            break;
        }
        state.window.push_back(*element);
    }
    internal::renderTone(state.window, m_layout, m_voice, m_next, out);
    if (m_voice.band.noise || m_voice.band.fading)
        internal::applyBand(m_voice, m_layout.totalSamples, m_next, out);
}

void StreamedClip::renderOnAir(std::span<std::int16_t> out)
{
    State& state = *m_state;
    const std::size_t count = out.size();
    const std::span<float> mix(state.mix.data(), count);
    const std::span<float> others(state.others.data(), count);
    std::fill(mix.begin(), mix.end(), 0.0f);
    std::fill(others.begin(), others.end(), 0.0f);
    state.main->addInto(m_next, mix);
    for (const std::unique_ptr<QrmStation>& station : state.qrm)
        station->station->addInto(m_next, others);
    if (state.noise)
        state.noise->addInto(m_next, others, state.noiseScale);
    if (state.crashes)
        state.crashes->addInto(others);
    // Everything but the copied tone fades in and out at the clip's ends.
    const double rampSamples = internal::kNoiseRampSeconds * m_voice.sampleRate;
    const std::size_t total = m_layout.totalSamples;
    const auto ramp = static_cast<std::size_t>(std::ceil(rampSamples));
    for (std::size_t at = 0; at < count; ++at) {
        const std::size_t n = m_next + at;
        if (n < ramp || n + ramp >= total) {
            const double fade =
                std::min(internal::noiseRampAt(static_cast<double>(n), rampSamples),
                         internal::noiseRampAt(static_cast<double>(total - 1 - n), rampSamples));
            others[at] *= static_cast<float>(fade);
        }
    }
    for (std::size_t at = 0; at < count; ++at)
        out[at] = internal::toSample(32767.0 * static_cast<double>(mix[at] + others[at]));
}

void StreamedClip::renderNext()
{
    // Pieces always start on multiples of kPiece, so that every stage is
    // asked for the same pieces however the clip is asked for, and gives the
    // same samples down to the last bit.
    const std::size_t count = std::min(kPiece, m_layout.totalSamples - m_next);
    const std::span<std::int16_t> piece(m_history.data() + m_next % kHistorySamples, count);
    if (m_onAir)
        renderOnAir(piece);
    else
        renderExact(piece);
    m_next += count;
}

void StreamedClip::renderInto(std::size_t first, std::span<std::int16_t> out)
{
    const std::size_t total = m_layout.totalSamples;
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t n = first + done;
        if (n >= total) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::int16_t{0});
            return;
        }
        if (n >= m_next) {
            renderNext();
            continue;
        }
        if (m_next - n > kHistorySamples) {
            restart();
            continue;
        }
        const std::size_t at = n % kHistorySamples;
        const std::size_t count = std::min({out.size() - done, m_next - n, kHistorySamples - at});
        std::copy_n(m_history.begin() + static_cast<std::ptrdiff_t>(at), count,
                    out.begin() + static_cast<std::ptrdiff_t>(done));
        done += count;
    }
}

} // namespace tinkvell::sound
