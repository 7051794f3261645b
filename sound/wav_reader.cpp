#include "sound/wav_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace tinkvell::sound {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF; // what streaming recorders leave

// The GUID of an extensible format's sub-format after its first two bytes,
// which hold the plain format code.
constexpr std::array<std::uint8_t, 14> kGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads exactly `n` bytes; false when the stream ends first.
bool readBytes(std::istream& in, std::uint8_t* out, std::size_t n)
{
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(in.gcount()) == n;
}

// Skips `n` bytes; false when the stream ends first. A stream that can seek
// is moved on without reading (`end` is its length, -1 when it cannot seek),
// so that a chunk claiming gigabytes costs nothing.
bool skipBytes(std::istream& in, std::uint64_t n, std::streamoff end)
{
    if (end >= 0) {
        const std::streamoff here = in.tellg();
        if (here < 0 || here > end || static_cast<std::uint64_t>(end - here) < n)
            return false;
        in.seekg(static_cast<std::streamoff>(n), std::ios::cur);
        return static_cast<bool>(in);
    }
    std::array<char, 4096> sink{};
    while (n > 0) {
        const auto step = static_cast<std::streamsize>(std::min<std::uint64_t>(n, sink.size()));
        in.read(sink.data(), step);
        if (in.gcount() != step)
            return false;
        n -= static_cast<std::uint64_t>(step);
    }
    return true;
}

// The stream's length, leaving its position where it was; -1 when it cannot seek.
std::streamoff streamLength(std::istream& in)
{
    const std::streamoff here = in.tellg();
    if (here < 0)
        return -1;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.clear();
    in.seekg(here);
    return end >= here ? end : -1;
}

} // namespace

WavReader::WavReader(std::istream& in) : m_in(in) { readHeader(); }

void WavReader::readHeader()
{
    const std::streamoff end = streamLength(m_in);
    std::array<std::uint8_t, 12> riff{};
    if (!readBytes(m_in, riff.data(), riff.size())) {
        m_problem = m_in.gcount() >= 4 && std::memcmp(riff.data(), "RIFF", 4) == 0
                        ? WavProblem::Truncated
                        : WavProblem::NotWav;
        return;
    }
    if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        // RIFX (big-endian) and RF64 are WAV files this reader does not decode.
        const bool otherWav = (std::memcmp(riff.data(), "RIFX", 4) == 0 ||
                               std::memcmp(riff.data(), "RF64", 4) == 0) &&
                              std::memcmp(riff.data() + 8, "WAVE", 4) == 0;
        m_problem = otherWav ? WavProblem::OtherLayout : WavProblem::NotWav;
        return;
    }
    bool haveFormat = false;
    std::uint16_t code = 0;
    std::uint16_t blockAlign = 0;
    for (;;) {
        std::array<std::uint8_t, 8> chunk{};
        if (!readBytes(m_in, chunk.data(), chunk.size())) {
            m_problem = WavProblem::Truncated;
            return;
        }
        const std::uint32_t size = le32(chunk.data() + 4);
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
            if (size < 16) {
                m_problem = WavProblem::Malformed;
                return;
            }
            std::vector<std::uint8_t> fmt(std::min<std::uint32_t>(size, 64));
            if (!readBytes(m_in, fmt.data(), fmt.size()) ||
                !skipBytes(m_in, size - fmt.size() + (size & 1), end)) {
                m_problem = WavProblem::Truncated;
                return;
            }
            code = le16(fmt.data());
            m_format.channels = le16(fmt.data() + 2);
            const std::uint32_t rate = le32(fmt.data() + 4);
            blockAlign = le16(fmt.data() + 12);
            m_format.bitsPerSample = le16(fmt.data() + 14);
            if (code == kFormatExtensible) {
                if (fmt.size() < 40 || le16(fmt.data() + 16) < 22) {
                    m_problem = WavProblem::Malformed;
                    return;
                }
                if (std::memcmp(fmt.data() + 26, kGuidTail.data(), kGuidTail.size()) != 0) {
                    m_problem = WavProblem::Unsupported;
                    return;
                }
                code = le16(fmt.data() + 24);
            }
            if (m_format.channels == 0 || rate == 0 || blockAlign == 0) {
                m_problem = WavProblem::Malformed;
                return;
            }
            m_format.sampleRate = rate;
            haveFormat = true;
            continue;
        }
        if (std::memcmp(chunk.data(), "data", 4) == 0) {
            if (!haveFormat) {
                m_problem = WavProblem::Malformed;
                return;
            }
            const int bits = m_format.bitsPerSample;
            const bool pcm =
                code == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floating = code == kFormatFloat && (bits == 32 || bits == 64);
            if (!pcm && !floating) {
                m_problem = WavProblem::Unsupported;
                return;
            }
            if (m_format.channels > kMaxWavChannels) {
                m_problem = WavProblem::TooManyChannels;
                return;
            }
            m_format.isFloat = floating;
            m_frameBytes =
                static_cast<std::size_t>(m_format.channels) * static_cast<std::size_t>(bits / 8);
            if (blockAlign != m_frameBytes) {
                m_problem = WavProblem::Malformed;
                return;
            }
            // The frames the header promises; a recording cut short (or one
            // whose recorder never wrote the size) is read as far as it goes.
            m_format.frames = size == kUnknownSize ? std::numeric_limits<std::uint64_t>::max()
                                                   : size / m_frameBytes;
            if (const std::streamoff here = m_in.tellg(); end >= 0 && here >= 0 && end >= here)
                m_format.frames = std::min<std::uint64_t>(
                    m_format.frames, static_cast<std::uint64_t>(end - here) / m_frameBytes);
            if (m_format.frames == 0) {
                m_problem = WavProblem::Truncated;
                return;
            }
            return;
        }
        // LIST, fact, bext, cue and the rest: not needed (chunks are padded to even sizes).
        if (!skipBytes(m_in, static_cast<std::uint64_t>(size) + (size & 1), end)) {
            m_problem = WavProblem::Truncated;
            return;
        }
    }
}

std::size_t WavReader::read(std::size_t maxFrames, std::vector<float>& out)
{
    out.clear();
    if (m_problem != WavProblem::None || m_framesRead >= m_format.frames)
        return 0;
    const std::size_t frames = static_cast<std::size_t>(
        std::min<std::uint64_t>(maxFrames, m_format.frames - m_framesRead));
    m_buffer.resize(frames * m_frameBytes);
    m_in.read(reinterpret_cast<char*>(m_buffer.data()),
              static_cast<std::streamsize>(m_buffer.size()));
    const std::size_t got = static_cast<std::size_t>(m_in.gcount()) / m_frameBytes;
    if (got < frames)
        m_format.frames = m_framesRead + got; // the file ended early
    framesToMono(m_format, std::span<const std::uint8_t>(m_buffer).first(got * m_frameBytes), out);
    m_framesRead += got;
    return got;
}

void framesToMono(const WavFormat& format, std::span<const std::uint8_t> bytes,
                  std::vector<float>& out)
{
    const auto channels = static_cast<std::size_t>(format.channels);
    const std::size_t sampleBytes = static_cast<std::size_t>(format.bitsPerSample) / 8;
    const std::size_t frames = bytes.size() / (channels * sampleBytes);
    out.resize(frames);
    const double scale = 1.0 / static_cast<double>(channels);
    const std::uint8_t* p = bytes.data();
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (std::size_t c = 0; c < channels; ++c, p += sampleBytes) {
            double value = 0;
            switch (format.bitsPerSample) {
            case 8:
                value = (p[0] - 128) / 128.0;
                break;
            case 16:
                value = static_cast<std::int16_t>(le16(p)) / 32768.0;
                break;
            case 24: {
                const std::int32_t v =
                    static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 8) |
                                              (static_cast<std::uint32_t>(p[1]) << 16) |
                                              (static_cast<std::uint32_t>(p[2]) << 24)) >>
                    8;
                value = v / 8388608.0;
                break;
            }
            case 32:
                if (format.isFloat)
                    value = std::bit_cast<float>(le32(p));
                else
                    value = static_cast<std::int32_t>(le32(p)) / 2147483648.0;
                break;
            case 64:
                value = std::bit_cast<double>(static_cast<std::uint64_t>(le32(p)) |
                                              (static_cast<std::uint64_t>(le32(p + 4)) << 32));
                break;
            default:
                break;
            }
            sum += value;
        }
        out[f] = static_cast<float>(sum * scale);
    }
}

} // namespace tinkvell::sound
