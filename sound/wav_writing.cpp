/*
 * Turns a rendered clip into a mono 16-bit PCM WAV file. wavHeader fills the 44-byte header from
 * the sample count and the rate. writeWavBlocks sends that header to the sink first, then renders,
 * converts and sends the samples one block at a time through two reused buffers. A sink returning
 * false ends the writing at once.
 */
#include "sound/wav_writing.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace tinkvell::sound {

namespace {

// Little-endian 16-bit samples, as a WAV file holds them.
void putSamples(std::span<const std::int16_t> samples, std::uint8_t* out) noexcept
{
    for (const std::int16_t sample : samples) {
        // Going through unsigned keeps the shifts defined for negative samples: -2 becomes 0xFFFE,
        // written FE FF.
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
    // fitsInWav keeps 2 * samples + 36 within 32 bits, so these casts cannot truncate.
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
    // The RIFF size counts everything after its own 8 bytes: 1000 samples give 36 + 2000 = 2036.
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
    // The last block is shorter: 70000 samples give 65536, then 4464. An empty clip sends only the
    // header.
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
