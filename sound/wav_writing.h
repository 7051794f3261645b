#pragma once

// Rendered clips as WAV files: the header, and the whole file made in blocks
// for a sink, so that memory stays the same whatever the clip's length.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "sound/rendering.h"

namespace tinkvell::sound {

// WAV files: RIFF, 16-bit PCM, mono. Their sizes are 32-bit byte counts, so
// a file holds at most kMaxWavSamples samples (about 12.4 hours at 48 kHz).
inline constexpr std::size_t kWavHeaderBytes = 44;
inline constexpr std::uint64_t kMaxWavSamples = (0xFFFF'FFFFull - (kWavHeaderBytes - 8)) / 2;

// The size of the WAV file of `samples` samples, header included.
[[nodiscard]] constexpr std::uint64_t wavFileBytes(std::uint64_t samples) noexcept
{
    return kWavHeaderBytes + 2 * samples;
}

[[nodiscard]] constexpr bool fitsInWav(std::uint64_t samples) noexcept
{
    return samples <= kMaxWavSamples;
}

using WavHeader = std::array<std::uint8_t, kWavHeaderBytes>;

// The header of a WAV file of `samples` samples; nothing when they do not fit.
[[nodiscard]] std::optional<WavHeader> wavHeader(std::uint64_t samples, int sampleRate);

// The clip as a WAV file made in blocks: the header (computed up front from
// the clip's length) and then the samples, rendered and converted a block at
// a time, so that memory stays the same whatever the clip's length.
inline constexpr std::size_t kWavBlockSamples = std::size_t{1} << 16;

enum class WavWriting {
    Done,    // every byte went to the sink
    TooLong, // the clip does not fit in a WAV file; nothing went to the sink
    Stopped, // the sink asked to stop
};

// Receives the file's bytes in order; returns false to stop.
using WavSink = std::function<bool(std::span<const std::uint8_t> bytes)>;

[[nodiscard]] WavWriting writeWavBlocks(const Timeline& timeline, const ClipLayout& layout,
                                        const Voice& voice, const WavSink& sink);

} // namespace tinkvell::sound
