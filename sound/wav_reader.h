#pragma once

// Reading WAV files for the decoder: the header (seeking past the chunks it
// does not need, so that a size that lies costs no reading), then the sound as mono samples in
// blocks, so that a long recording never has to fit in memory at once. Plain PCM of 8, 16, 24 and
// 32 bits, 32- and 64-bit float, and WAVE_FORMAT_EXTENSIBLE with a PCM or float sub-format; any
// number of channels is mixed to mono. Pure C++.

#include <cstdint>
#include <istream>
#include <span>
#include <vector>

namespace tinkvell::sound {

// Why a file cannot be read.
enum class WavProblem {
    None,
    NotWav,          // no RIFF/WAVE header
    Truncated,       // ends inside the header, or before any sound
    Malformed,       // a header that contradicts itself (sizes, block alignment)
    Unsupported,     // a WAV encoding this reader does not decode (compressed, 12-bit, ...)
    TooManyChannels, // more than kMaxWavChannels
    OtherLayout,     // a WAV file of another layout: RIFX (big-endian) or RF64
};

// The most channels a file may have.
inline constexpr int kMaxWavChannels = 64;

struct WavFormat final {
    std::int64_t sampleRate = 0; // as the header says (any 32-bit value but 0)
    int channels = 0;
    int bitsPerSample = 0; // of each sample as stored (8, 16, 24, 32 or 64)
    bool isFloat = false;
    std::uint64_t frames = 0; // as far as the file holds them
};

class WavReader final {
public:
    // Reads the header from the stream's current position.
    explicit WavReader(std::istream& in);

    // WavProblem::None when the sound can be read.
    [[nodiscard]] WavProblem problem() const noexcept { return m_problem; }
    [[nodiscard]] const WavFormat& format() const noexcept { return m_format; }

    // The next frames, at most `maxFrames`, mixed to mono in -1 to 1 (out is
    // replaced); none at the end of the sound.
    std::size_t read(std::size_t maxFrames, std::vector<float>& out);

    // Frames read so far.
    [[nodiscard]] std::uint64_t framesRead() const noexcept { return m_framesRead; }

private:
    void readHeader();

    std::istream& m_in;
    WavProblem m_problem = WavProblem::None;
    WavFormat m_format;
    std::size_t m_frameBytes = 0;
    std::uint64_t m_framesRead = 0;
    std::vector<std::uint8_t> m_buffer;
};

// The mono samples of one frame-aligned block of data in the format.
void framesToMono(const WavFormat& format, std::span<const std::uint8_t> bytes,
                  std::vector<float>& out);

} // namespace tinkvell::sound
