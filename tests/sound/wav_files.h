#pragma once

// WAV files of samples held in memory, for tests: the whole file as bytes,
// or written to a path. The program itself writes WAV files only in blocks
// (sound::writeWavBlocks); these use its header.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <vector>

#include "sound/wav_writing.h"

namespace tinkvell::sound::test {

// The whole WAV file in memory; empty when the samples do not fit.
[[nodiscard]] inline std::vector<std::uint8_t> wavBytes(std::span<const std::int16_t> samples,
                                                        int sampleRate)
{
    const std::optional<WavHeader> header = wavHeader(samples.size(), sampleRate);
    if (!header) {
        return {};
    }
    std::vector<std::uint8_t> out(header->begin(), header->end());
    out.reserve(wavFileBytes(samples.size()));
    for (const std::int16_t sample : samples) {
        const auto bits = static_cast<std::uint16_t>(sample);
        out.push_back(static_cast<std::uint8_t>(bits & 0xFFu));
        out.push_back(static_cast<std::uint8_t>(bits >> 8u));
    }
    return out;
}

// Writes the WAV file; false when it cannot be written or the samples do not fit.
[[nodiscard]] inline bool writeWav(const std::filesystem::path& path,
                                   std::span<const std::int16_t> samples, int sampleRate)
{
    const std::vector<std::uint8_t> bytes = wavBytes(samples, sampleRate);
    if (bytes.empty()) {
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}

} // namespace tinkvell::sound::test
