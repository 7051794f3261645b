#pragma once

// The band in real time: stations that key text, band noise and static
// crashes mixed block by block into float samples (full scale 1), for a
// simulator that plays a changing band through the sound engine. Stations can
// be added, given more to send, silenced and removed between blocks while it
// runs; each block is added into the caller's buffer.
//
// Mixing a block never allocates and takes no lock. The mixer itself is not
// thread-safe: whoever calls it from more than one thread (the GUI thread
// adding stations, the audio thread mixing) holds one mutex around every
// call, which the block path keeps only for the block's few microseconds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "sound/on_air.h"
#include "sound/rendering.h"
#include "sound/station.h"

namespace tinkvell::sound {

class NoiseStream;
class StaticCrashes;

// Band noise in the mix: its power inside `bandwidthHz` around `centreHz`.
struct MixerNoise final {
    bool on = false;
    double centreHz = codec::kDefaultToneHz;
    double bandwidthHz = 2400; // 10 to a quarter of the sample rate
    double level = 0.05;       // RMS inside the band, of full scale
};

// The RMS noise level inside its band that gives `snrDb` against a tone of
// `toneAmplitude` (the tone's power over the noise's in the band).
[[nodiscard]] double noiseLevelForSnr(double toneAmplitude, double snrDb);

// The mix as 16-bit samples for the sound engine: full scale 1 is 32767,
// rounded to the nearest, and anything louder held at full scale. `out` is
// as long as `mix`.
void toSixteenBit(std::span<const float> mix, std::span<std::int16_t> out) noexcept;

class StationMixer final {
public:
    using StationId = std::uint32_t;

    // Room for `capacity` stations at once, all made up front.
    explicit StationMixer(int sampleRate = kSampleRate, std::size_t capacity = 32);
    ~StationMixer();
    StationMixer(const StationMixer&) = delete;
    StationMixer& operator=(const StationMixer&) = delete;

    // A new station, silent until it is given text; 0 when the mixer is full.
    // Its sound starts with the next block.
    [[nodiscard]] StationId add(const StationVoice& voice);

    // Queues text for the station to send after what it has queued, as if a
    // space stood between: letters, digits, marks and signals such as "<SK>";
    // spaces are word gaps, anything else is skipped. False for no such station.
    bool send(StationId id, std::u16string_view text);

    // Drops the station's queued text; the element sounding ends as keyed.
    void clear(StationId id);

    // The station is gone from the next block (an element sounding is cut).
    void remove(StationId id);

    // True while the station keys or has text queued.
    [[nodiscard]] bool sending(StationId id) const;

    // UTF-16 units of the text given to the station so far (every send()
    // counted from the first) that have been heard to the end of their last
    // element.
    [[nodiscard]] std::size_t heardUnits(StationId id) const;

    // Changes a station's level (of full scale) from the next block.
    void setAmplitude(StationId id, double amplitude);

    // Band noise from the next block on.
    void setNoise(const MixerNoise& noise);

    // Static crashes from the next block on; `peak` is the loudest crash's
    // level, of full scale. Off when `conditions.on` is false.
    void setStaticCrashes(const QrnConditions& conditions, double peak, std::uint64_t seed = 1);

    // Adds the next out.size() samples of the band to `out`.
    void mixInto(std::span<float> out);

    // Samples mixed so far.
    [[nodiscard]] std::uint64_t position() const noexcept { return m_position; }

    [[nodiscard]] int sampleRate() const noexcept { return m_rate; }

private:
    struct Slot;

    Slot* find(StationId id) const;

    int m_rate;
    std::uint64_t m_position = 0;
    StationId m_nextId = 1;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::unique_ptr<NoiseStream> m_noise;
    float m_noiseLevel = 0;
    std::unique_ptr<StaticCrashes> m_crashes;
};

} // namespace tinkvell::sound
