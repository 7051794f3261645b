#include "sound/station_mixer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "sound/band_noise.h"
#include "sound/internal/clip_rendering.h"
#include "sound/static_crashes.h"

namespace tinkvell::sound {

struct StationMixer::Slot final {
    StationId id = 0; // 0 for a free slot
    TextCodes codes;
    std::optional<Station> station;
};

double noiseLevelForSnr(double toneAmplitude, double snrDb)
{
    // A tone of amplitude A has power A^2 / 2.
    return std::sqrt(toneAmplitude * toneAmplitude / 2 * std::pow(10.0, -snrDb / 10));
}

void toSixteenBit(std::span<const float> mix, std::span<std::int16_t> out) noexcept
{
    const std::size_t count = std::min(mix.size(), out.size());
    for (std::size_t n = 0; n < count; ++n)
        out[n] = internal::toSample(32767.0 * static_cast<double>(mix[n]));
}

StationMixer::StationMixer(int sampleRate, std::size_t capacity) : m_rate(sampleRate)
{
    m_slots.reserve(capacity);
    for (std::size_t k = 0; k < capacity; ++k)
        m_slots.push_back(std::make_unique<Slot>());
}

StationMixer::~StationMixer() = default;

StationMixer::Slot* StationMixer::find(StationId id) const
{
    if (id == 0)
        return nullptr;
    for (const std::unique_ptr<Slot>& slot : m_slots) {
        if (slot->id == id)
            return slot.get();
    }
    return nullptr;
}

StationMixer::StationId StationMixer::add(const StationVoice& voice)
{
    for (const std::unique_ptr<Slot>& slot : m_slots) {
        if (slot->id != 0)
            continue;
        slot->id = m_nextId++;
        if (m_nextId == 0)
            m_nextId = 1;
        slot->codes = TextCodes();
        slot->station.emplace(slot->codes, voice, m_rate, static_cast<double>(m_position));
        return slot->id;
    }
    return 0;
}

bool StationMixer::send(StationId id, std::u16string_view text)
{
    Slot* slot = find(id);
    if (slot == nullptr)
        return false;
    slot->codes.append(text);
    return true;
}

void StationMixer::clear(StationId id)
{
    if (Slot* slot = find(id))
        slot->codes.clear();
}

void StationMixer::remove(StationId id)
{
    if (Slot* slot = find(id)) {
        slot->station.reset();
        slot->id = 0;
    }
}

bool StationMixer::sending(StationId id) const
{
    const Slot* slot = find(id);
    return slot != nullptr && (slot->station->keying() || !slot->codes.empty());
}

std::size_t StationMixer::heardUnits(StationId id) const
{
    const Slot* slot = find(id);
    return slot != nullptr ? slot->station->heardUpTo() : 0;
}

void StationMixer::setAmplitude(StationId id, double amplitude)
{
    if (Slot* slot = find(id))
        slot->station->setAmplitude(amplitude);
}

void StationMixer::setNoise(const MixerNoise& noise)
{
    if (!noise.on) {
        m_noise.reset();
        return;
    }
    m_noise = std::make_unique<NoiseStream>(noise.centreHz, noise.bandwidthHz, m_rate, 0x4015E);
    m_noiseLevel = static_cast<float>(noise.level);
}

void StationMixer::setStaticCrashes(const QrnConditions& conditions, double peak,
                                    std::uint64_t seed)
{
    if (!conditions.on) {
        m_crashes.reset();
        return;
    }
    m_crashes = std::make_unique<StaticCrashes>(conditions.crashesPerMinute, peak, m_rate, seed);
}

void StationMixer::mixInto(std::span<float> out)
{
    for (const std::unique_ptr<Slot>& slot : m_slots) {
        if (slot->id != 0)
            slot->station->addInto(m_position, out);
    }
    if (m_noise)
        m_noise->addInto(m_position, out, m_noiseLevel);
    if (m_crashes)
        m_crashes->addInto(out);
    m_position += out.size();
}

} // namespace tinkvell::sound
