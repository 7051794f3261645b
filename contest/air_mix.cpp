#include "contest/air_mix.h"

#include <algorithm>
#include <string>

#include "practice/callsigns.h"
#include "practice/random.h"

namespace tinkvell::contest {

namespace {

// Stations the mixer has room for; callers long gone give their places up.
constexpr std::size_t kCapacity = 32;
constexpr std::size_t kKeptStations = 24;
constexpr double kNoiseLevel = 0.02;     // RMS in 2400 Hz around the tone, of full scale
constexpr double kCrashPeak = 0.5;       // the loudest static crash
constexpr int kQrmCallsPerStation = 400; // over an hour at any speed

std::u16string utf16(std::string_view text) { return {text.begin(), text.end()}; }

double uniform(practice::Pcg32& random, double low, double high)
{
    return low + (high - low) * (random.next() / 4294967296.0);
}

} // namespace

sound::StationVoice stationVoiceOf(int station, const Voice& voice, const AirConditions& conditions)
{
    sound::StationVoice out;
    out.pitchHz = voice.pitchHz;
    out.wpm = std::clamp(voice.wpm, 5.0, 60.0);
    out.amplitude = kStationAmplitude * std::clamp(voice.level, 0.0, 1.0);
    out.seed = conditions.seed * 1'000'003U + static_cast<std::uint64_t>(station);
    if (station == 0) {
        return out;
    }
    if (conditions.qsb && voice.fadingDepth > 0) {
        out.fading = true;
        out.fadingDepth = std::clamp(voice.fadingDepth, 0.0, 1.0);
        out.fadingPeriodSeconds = std::clamp(voice.fadingPeriodS, 2.0, 20.0);
    }
    out.fist.on = voice.fist > 0;
    out.fist.spread = std::clamp(voice.fist, 0.0, 0.3);
    if (voice.lids) {
        // A poor hand: heavy or light, with dashes too long or too short.
        practice::Pcg32 random(out.seed, 3);
        out.fist.weight = uniform(random, -0.25, 0.4);
        out.fist.dahDitRatio = uniform(random, 2.3, 4.2);
    }
    if (conditions.flutter) {
        out.flutter.on = true;
        out.flutter.depth = 0.5;
        out.flutter.rateHz = 10;
    }
    return out;
}

AirMix::AirMix(const AirConditions& conditions, int sampleRate)
    : m_conditions(conditions), m_mixer(sampleRate, kCapacity)
{
    if (conditions.qrn) {
        m_mixer.setNoise(
            {.on = true, .centreHz = conditions.toneHz, .bandwidthHz = 2400, .level = kNoiseLevel});
        m_mixer.setStaticCrashes({.on = true, .crashesPerMinute = 30, .levelDb = 6}, kCrashPeak,
                                 conditions.seed);
    }
    if (conditions.qrm) {
        addQrm();
    }
}

void AirMix::addQrm()
{
    practice::Pcg32 random(m_conditions.seed, 5);
    for (int k = 0; k < kQrmStations; ++k) {
        Voice voice;
        const double offset = uniform(random, 150, 600);
        voice.pitchHz = m_conditions.toneHz + (random.below(2) == 0 ? -offset : offset);
        voice.wpm = uniform(random, 18, 35);
        voice.level = uniform(random, 0.3, 0.8);
        voice.fist = 0.05;
        sound::StationVoice station = stationVoiceOf(-1 - k, voice, m_conditions);
        station.fading = false;
        const sound::StationMixer::StationId id = m_mixer.add(station);
        std::string call;
        for (const char32_t character : practice::drawCallsign(random)) {
            call += static_cast<char>(character);
        }
        // Calling CQ over and over, with pauses of a few word gaps between.
        std::string text;
        for (int round = 0; round < kQrmCallsPerStation; ++round) {
            text += "CQ TEST " + normalised(call) + ' ' + normalised(call);
            text.append(3 + random.below(6), ' ');
        }
        m_mixer.send(id, utf16(text));
        m_stations.emplace_back(-1 - k, id);
    }
}

void AirMix::transmit(const Transmission& transmission)
{
    auto found = std::find_if(m_stations.begin(), m_stations.end(), [&](const auto& entry) {
        return entry.first == transmission.station;
    });
    if (found != m_stations.end() && transmission.station == 0) {
        // The operator's speed may have changed: each message is keyed by a station of its own.
        m_mixer.remove(found->second);
        m_stations.erase(found);
        found = m_stations.end();
    }
    if (found == m_stations.end()) {
        if (m_stations.size() >= kKeptStations) {
            std::erase_if(m_stations, [this](const auto& entry) {
                const bool idle = entry.first > 0 && !m_mixer.sending(entry.second);
                if (idle) {
                    m_mixer.remove(entry.second);
                }
                return idle;
            });
        }
        const sound::StationMixer::StationId id =
            m_mixer.add(stationVoiceOf(transmission.station, transmission.voice, m_conditions));
        if (id == 0) {
            return;
        }
        m_stations.emplace_back(transmission.station, id);
        found = std::prev(m_stations.end());
    }
    m_mixer.send(found->second, utf16(transmission.text));
}

void AirMix::cutOperator()
{
    for (const auto& [station, id] : m_stations) {
        if (station == 0) {
            m_mixer.clear(id);
        }
    }
}

} // namespace tinkvell::contest
