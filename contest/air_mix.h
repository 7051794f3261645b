#pragma once

// The contest's band as sound: every caller, the operator's own sending, and
// the band conditions chosen (QRM stations calling CQ near the frequency,
// band noise with static crashes, fading, flutter, poor fists), mixed block by
// block into float samples by the sound library's station mixer. A station is
// made for each caller at its first transmission and keeps its voice; the
// texts are keyed as they are given, in order.
//
// Not thread-safe: the audio thread's mixing and the window's transmissions
// take one lock around every call (see ui/windows/contest_air.h).

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "contest/callers.h"
#include "sound/station_mixer.h"

namespace tinkvell::contest {

// The band conditions chosen for a run, each off by default.
struct AirConditions final {
    double toneHz = 600; // the operator's tone: the band is centred on it
    bool qrm = false;    // other stations calling CQ near the frequency
    bool qrn = false;    // band noise and static crashes
    bool qsb = false;    // callers fade (their voices say how)
    bool flutter = false;
    std::uint64_t seed = 1;
};

// How loud a caller of level 1 is, of full scale; the operator sends at this level too.
inline constexpr double kStationAmplitude = 0.25;

// The sound library's voice of a caller (station > 0) or of the operator (station 0).
[[nodiscard]] sound::StationVoice stationVoiceOf(int station, const Voice& voice,
                                                 const AirConditions& conditions);

class AirMix final {
public:
    explicit AirMix(const AirConditions& conditions, int sampleRate = sound::kSampleRate);

    // Keys the transmission's text on its station after what it has queued.
    void transmit(const Transmission& transmission);

    // The operator's text still queued is dropped; the element sounding ends as keyed.
    void cutOperator();

    // Adds the next out.size() samples of the band to `out`.
    void mixInto(std::span<float> out) { m_mixer.mixInto(out); }

    [[nodiscard]] const sound::StationMixer& mixer() const noexcept { return m_mixer; }

    // The QRM stations' count when QRM is on.
    static constexpr int kQrmStations = 2;

private:
    void addQrm();

    AirConditions m_conditions;
    sound::StationMixer m_mixer;
    std::vector<std::pair<int, sound::StationMixer::StationId>> m_stations; // by station number
};

} // namespace tinkvell::contest
