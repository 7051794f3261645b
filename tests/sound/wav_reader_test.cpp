// WAV reading: every sample format, channel mixing, chunks to skip, blocks,
// and files that are cut short, lie about their sizes or are no WAV at all.

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/wav_reader.h"

namespace {

using namespace tinkvell::sound;
using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits of v as two bytes, low byte first; higher bits are dropped by the casts,
// so 0x12345 gives 0x45 then 0x23.
void put16(Bytes& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes a little-endian 32-bit value as two 16-bit halves, low half first, so 0x11223344 gives 44
// 33 22 11.
void put32(Bytes& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Copies exactly four characters, so tag must hold at least four, and its terminating NUL is never
// written.
void putTag(Bytes& b, const char* tag)
{
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<std::uint8_t>(tag[i]));
    }
}

// Describes the file wavFile builds. The defaults give a 16-byte fmt chunk for mono 16-bit PCM at
// 8000 Hz, and each case overrides only the fields it tests, some of them to make the header lie.
struct Layout {
    // Written as the fmt format code unless extensible; in that case 0xFFFE is written there and
    // subCode carries the sample kind.
    std::uint16_t code = 1;
    int channels = 1;
    int rate = 8000;
    int bits = 16;
    bool extensible = false;
    std::uint16_t subCode = 1;
    int blockAlign = -1;        // -1: channels * bits / 8
    std::uint32_t fmtSize = 16; // 40 when extensible
    bool chunksAround = false;  // LIST before fmt, an odd-sized bext before data
    std::int64_t dataSize = -1; // -1: the data's real size
};

// One sample in the layout's encoding.
void putSample(Bytes& b, const Layout& l, double v)
{
    // 8-bit samples are unsigned with 128 at silence, so 0.5 gives lround(63.5) + 128 = 192.
    switch (l.bits) {
    case 8:
        b.push_back(static_cast<std::uint8_t>(std::lround(v * 127) + 128));
        break;
    case 16:
        // Signed 16-bit scaled by 32767 and written through its unsigned bit pattern, so -0.5
        // gives lround(-16383.5) = -16384, written as 0x00 0xC0.
        put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
        break;
    // Writes the three low bytes of the 32-bit two's-complement value, low first, so the sign
    // survives in the top byte.
    case 24: {
        const auto x =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 8388607)));
        b.push_back(static_cast<std::uint8_t>(x));
        b.push_back(static_cast<std::uint8_t>(x >> 8));
        b.push_back(static_cast<std::uint8_t>(x >> 16));
        break;
    }
    case 32:
        // A 32-bit sample is float when the effective code is 3, taken from subCode for extensible
        // files and from code otherwise; any other code gives integer PCM.
        if ((l.extensible ? l.subCode : l.code) == 3) {
            put32(b, std::bit_cast<std::uint32_t>(static_cast<float>(v)));
        } else {
            // Uses llround because v * 2147483647 need not fit a long where long is 32 bits.
            put32(b, static_cast<std::uint32_t>(
                         static_cast<std::int32_t>(std::llround(v * 2147483647.0))));
        }
        break;
    // Writes the double's bit pattern, low word first.
    case 64: {
        const auto x = std::bit_cast<std::uint64_t>(v);
        put32(b, static_cast<std::uint32_t>(x));
        put32(b, static_cast<std::uint32_t>(x >> 32));
        break;
    }
    // Other widths write nothing, which is why the 12-bit layout is only used with no frames.
    default:
        break;
    }
}

// A WAV file of the layout holding `frames` (one value per channel each).
Bytes wavFile(const Layout& l, const std::vector<std::vector<double>>& frames)
{
    // The samples are encoded first so the data chunk's real size is known when its header is
    // written.
    Bytes data;
    for (const auto& frame : frames) {
        for (double v : frame) {
            putSample(data, l, v);
        }
    }
    Bytes b;
    putTag(b, "RIFF");
    // The RIFF size needs the final length, so the loop at the end patches bytes 4 to 7.
    put32(b, 0); // filled in below
    putTag(b, "WAVE");
    // A 10-byte LIST chunk ahead of fmt, even-sized so it needs no pad byte; the reader has to
    // skip it to find fmt.
    if (l.chunksAround) {
        putTag(b, "LIST");
        put32(b, 10);
        b.insert(b.end(), 10, 'x');
    }
    putTag(b, "fmt ");
    // An extensible fmt is always 40 bytes: the 16 basic bytes, a 2-byte extension size of 22, and
    // the 22 bytes that size covers.
    const std::uint32_t fmtSize = l.extensible ? 40 : l.fmtSize;
    put32(b, fmtSize);
    // Start of the fmt body, used below to pad the body out to the declared size.
    const std::size_t fmtStart = b.size();
    put16(b, l.extensible ? 0xFFFE : l.code);
    put16(b, static_cast<std::uint32_t>(l.channels));
    put32(b, static_cast<std::uint32_t>(l.rate));
    // Block alignment, and the byte rate built from it, follow from channels and bits unless
    // blockAlign overrides them; mono 16-bit gives 2 bytes and 16000 bytes a second at 8000 Hz.
    const int align = l.blockAlign >= 0 ? l.blockAlign : l.channels * l.bits / 8;
    put32(b, static_cast<std::uint32_t>(l.rate * align));
    put16(b, static_cast<std::uint32_t>(align));
    put16(b, static_cast<std::uint32_t>(l.bits));
    if (l.extensible) {
        put16(b, 22);
        put16(b, static_cast<std::uint32_t>(l.bits));
        put32(b, l.channels == 2 ? 3 : 4);
        put16(b, l.subCode);
        const std::uint8_t tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                     0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), std::begin(tail), std::end(tail));
    }
    // Zero-fills up to the declared size, two bytes for an 18-byte fmt. It never shortens the
    // body, so a declared size of 10 still has 16 bytes written behind it.
    while (b.size() < fmtStart + fmtSize) {
        b.push_back(0);
    }
    // An odd-sized chunk and its pad byte, so the reader must round chunk sizes up to even to land
    // on data.
    if (l.chunksAround) {
        putTag(b, "bext");
        put32(b, 5);
        b.insert(b.end(), 6, 'y'); // five bytes and the pad byte
    }
    putTag(b, "data");
    // The declared data size may differ from the bytes that follow; all encoded samples are
    // appended either way.
    put32(b, l.dataSize >= 0 ? static_cast<std::uint32_t>(l.dataSize)
                             : static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The RIFF size counts everything after its own tag and size field: the file length minus 8.
    const auto riffSize = static_cast<std::uint32_t>(b.size() - 8);
    for (std::size_t i = 0; i < 4; ++i) {
        b[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    }
    return b;
}

// What one reader gave: the problem and format it reports right after opening, and every sample
// read after that.
struct Read {
    WavProblem problem;
    WavFormat format;
    std::vector<float> samples;
};

// Opens the bytes as a stream and reads up to `block` frames per call until read returns 0,
// joining the blocks in order.
Read readAll(const Bytes& bytes, std::size_t block = 1000)
{
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    WavReader reader(in);
    Read r{reader.problem(), reader.format(), {}};
    std::vector<float> part;
    while (reader.read(block, part) > 0) {
        r.samples.insert(r.samples.end(), part.begin(), part.end());
    }
    return r;
}

// Six mono frames kept within ±0.99 so no encoding reaches full scale, with both signs and
// fractions to check rounding against.
const std::vector<std::vector<double>> kMono = {{0.0}, {0.5}, {-0.5}, {0.99}, {-0.99}, {0.25}};

TEST(WavReader, ReadsEverySampleFormat)
{
    struct Case {
        const char* name;
        Layout layout;
        double tolerance;
    };
    // Tolerances follow each format's resolution. 8-bit steps are about 1/128, so 0.02 allows a
    // step or two, while float and wide PCM must come back nearly exact.
    const Case cases[] = {
        {"PCM 8", {.bits = 8}, 0.02},
        {"PCM 16", {.bits = 16}, 1e-4},
        {"PCM 24", {.bits = 24}, 1e-6},
        {"PCM 32", {.bits = 32}, 1e-7},
        {"float 32", {.code = 3, .bits = 32}, 1e-7},
        {"float 64", {.code = 3, .bits = 64}, 1e-7},
        {"extensible PCM 24", {.bits = 24, .extensible = true, .subCode = 1}, 1e-6},
        {"extensible float 32", {.bits = 32, .extensible = true, .subCode = 3}, 1e-7},
        {"44.1 kHz, chunks to skip", {.rate = 44100, .chunksAround = true}, 1e-4},
        {"fmt chunk of 18 bytes", {.fmtSize = 18}, 1e-4},
    };
    for (const Case& c : cases) {
        // Every case reads the same six frames, so only the encoding and the header differ.
        const Read r = readAll(wavFile(c.layout, kMono));
        ASSERT_EQ(r.problem, WavProblem::None) << c.name;
        EXPECT_EQ(r.format.sampleRate, c.layout.rate) << c.name;
        EXPECT_EQ(r.format.frames, kMono.size()) << c.name;
        ASSERT_EQ(r.samples.size(), kMono.size()) << c.name;
        for (std::size_t i = 0; i < kMono.size(); ++i) {
            EXPECT_NEAR(r.samples[i], kMono[i][0], c.tolerance) << c.name << " sample " << i;
        }
    }
}

TEST(WavReader, MixesChannelsToMono)
{
    // Channels are averaged: (0.5 - 0.25) / 2 = 0.125, (-0.5 + 0.5) / 2 = 0, and two
    // near-full-scale values stay near 1.
    const std::vector<std::vector<double>> stereo = {
        {0.5, -0.25}, {1.0 - 1e-4, 1.0 - 1e-4}, {-0.5, 0.5}};
    // The same mix is checked through plain 16-bit PCM, extensible 24-bit and 32-bit float.
    for (const Layout& layout :
         {Layout{.channels = 2, .bits = 16}, Layout{.channels = 2, .bits = 24, .extensible = true},
          Layout{.code = 3, .channels = 2, .bits = 32}}) {
        const Read r = readAll(wavFile(layout, stereo));
        ASSERT_EQ(r.problem, WavProblem::None);
        ASSERT_EQ(r.samples.size(), 3U);
        EXPECT_NEAR(r.samples[0], 0.125, 1e-4);
        EXPECT_NEAR(r.samples[1], 1.0, 1e-3);
        EXPECT_NEAR(r.samples[2], 0.0, 1e-4);
    }
}

TEST(WavReader, ReadsTheSameInAnyBlocks)
{
    std::vector<std::vector<double>> frames;
    // 5000 stereo frames of smooth but different channels, so a frame split or a channel mix-up at
    // a block edge changes the result.
    for (int i = 0; i < 5000; ++i) {
        frames.push_back({std::sin(i * 0.1), std::cos(i * 0.07)});
    }
    const Bytes file = wavFile({.channels = 2, .bits = 24}, frames);
    const Read whole = readAll(file, 100000);
    // Blocks of 1 frame, of 7, which leaves a last block of 2, and of 4096, which leaves 904, are
    // each compared with one read of all 5000.
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        EXPECT_EQ(readAll(file, block).samples, whole.samples) << block;
    }
}

// What the header says and what the file holds disagree, or the file is not
// one this reader can decode.
TEST(WavReader, TellsWhyAFileCannotBeRead)
{
    // The default 56-byte file: RIFF at 0, fmt at 12 with its size at 16 and its body from 20,
    // data at 36, and six 16-bit samples from 44.
    const Bytes good = wavFile({}, kMono);
    auto cut = [&](std::size_t n) {
        return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    };
    // Overwrites bytes from offset `at` until the string's NUL, so no zero byte can be written
    // this way.
    auto changed = [&](std::size_t at, const char* bytes) {
        Bytes b = good;
        for (std::size_t i = 0; bytes[i] != 0; ++i) {
            b.at(at + i) = static_cast<std::uint8_t>(bytes[i]);
        }
        return b;
    };
    Bytes dataFirst;
    {
        putTag(dataFirst, "RIFF");
        // 20 covers WAVE, the data chunk header and its 4 bytes; no fmt chunk comes before data.
        put32(dataFirst, 20);
        putTag(dataFirst, "WAVE");
        putTag(dataFirst, "data");
        put32(dataFirst, 4);
        put32(dataFirst, 0);
    }
    struct Case {
        const char* name;
        Bytes file;
        WavProblem expected;
    };
    // cut(6) ends inside the RIFF size, cut(24) inside the fmt body, cut(36) after fmt but before
    // the data header, and cut(44) after a data header promising 12 bytes. The zero-channel and
    // 65-channel cases have no frames, hence empty data, yet expect their own problem, and the
    // last case sets the fmt size at 16 to 0xFFFFFFF0.
    const Case cases[] = {
        {"empty", {}, WavProblem::NotWav},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'},
         WavProblem::NotWav},
        {"RIFF but not WAVE", changed(8, "AVI "), WavProblem::NotWav},
        {"big-endian RIFX", changed(0, "RIFX"), WavProblem::OtherLayout},
        {"RF64", changed(0, "RF64"), WavProblem::OtherLayout},
        {"only the RIFF tag", cut(6), WavProblem::Truncated},
        {"cut inside fmt", cut(24), WavProblem::Truncated},
        {"cut before data", cut(36), WavProblem::Truncated},
        {"cut before any sound", cut(44), WavProblem::Truncated},
        {"fmt of 10 bytes", wavFile({.fmtSize = 10}, kMono), WavProblem::Malformed},
        {"no channels", wavFile({.channels = 0}, {}), WavProblem::Malformed},
        {"rate 0", wavFile({.rate = 0}, kMono), WavProblem::Malformed},
        {"block alignment lies", wavFile({.blockAlign = 3}, kMono), WavProblem::Malformed},
        {"data before fmt", dataFirst, WavProblem::Malformed},
        {"ADPCM", wavFile({.code = 2}, kMono), WavProblem::Unsupported},
        {"12-bit", wavFile({.bits = 12, .blockAlign = 2}, {}), WavProblem::Unsupported},
        {"float 16", wavFile({.code = 3, .bits = 16}, kMono), WavProblem::Unsupported},
        {"extensible of another kind", wavFile({.extensible = true, .subCode = 0x55}, kMono),
         WavProblem::Unsupported},
        {"empty data", wavFile({.dataSize = 0}, {}), WavProblem::Truncated},
        {"65 channels", wavFile({.channels = 65}, {}), WavProblem::TooManyChannels},
        {"fmt larger than the file", changed(16, "\xF0\xFF\xFF\xFF"), WavProblem::Truncated},
    };
    for (const Case& c : cases) {
        const Read r = readAll(c.file);
        EXPECT_EQ(r.problem, c.expected) << c.name;
        // A file with any problem must give no samples at all.
        EXPECT_TRUE(r.samples.empty()) << c.name;
    }
}

// The rate is told as the header gives it, however absurd; whether it can be
// decoded is the caller's question.
TEST(WavReader, ReadsAnyRate)
{
    Bytes file = wavFile({}, kMono);
    // Too large for an int32 yet a valid uint32; comparing through int64 shows the rate is not
    // wrapped to a negative.
    const std::uint32_t rate = 3999999999U;
    // Offset 24 holds the rate. The byte rate at 28 stays at 16000, so the test also expects no
    // check of one against the other.
    for (std::size_t i = 0; i < 4; ++i) {
        file.at(24 + i) = static_cast<std::uint8_t>(rate >> (8 * i));
    }
    const Read r = readAll(file);
    EXPECT_EQ(r.problem, WavProblem::None);
    EXPECT_EQ(r.format.sampleRate, std::int64_t{rate});
}

// A file of `size` bytes, its start and its end given and zeros between
// them, that counts the bytes read from it.
class CountingFile final : public std::streambuf {
public:
    // The start bytes are placed at offset 0 and the end bytes at the file's last offsets; where
    // the two overlap, the start's bytes win.
    CountingFile(Bytes start, Bytes end, std::int64_t size)
        : m_start(std::move(start)), m_end(std::move(end)), m_size(size)
    {
    }
    // Counts every byte put into the stream's buffer, including read-ahead the reader never uses,
    // but not bytes passed by seeking.
    [[nodiscard]] std::int64_t bytesRead() const { return m_read; }

protected:
    // Fills up to 4096 bytes from m_pos, choosing each from start, end or zeros by absolute
    // offset, then moves m_pos past them.
    int_type underflow() override
    {
        if (m_pos >= m_size) {
            return traits_type::eof();
        }
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(m_buffer.size()), m_size - m_pos));
        // Offset where the end bytes begin; in the big test it is 3 GiB minus the 44 bytes of fmt
        // and data.
        const std::int64_t endStart = m_size - static_cast<std::int64_t>(m_end.size());
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t at = m_pos + static_cast<std::int64_t>(i);
            m_buffer[i] = at < static_cast<std::int64_t>(m_start.size())
                              ? static_cast<char>(m_start[static_cast<std::size_t>(at)])
                          : at >= endStart
                              ? static_cast<char>(m_end[static_cast<std::size_t>(at - endStart)])
                              : '\0';
        }
        m_read += static_cast<std::int64_t>(n);
        m_pos += static_cast<std::int64_t>(n);
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + n);
        return traits_type::to_int_type(m_buffer[0]);
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        // m_pos is already past the whole buffered block, so the unread part is subtracted to get
        // the caller's real position.
        const std::int64_t here = m_pos - (egptr() - gptr());
        const std::int64_t base = dir == std::ios_base::beg   ? 0
                                  : dir == std::ios_base::cur ? here
                                                              : m_size;
        // Relative seeks reduce to absolute ones.
        return seekpos(base + off, std::ios_base::in);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override
    {
        // Negative positions fail with -1; positions past the size are accepted and then read as
        // end of file.
        if (pos < 0) {
            return pos_type(off_type(-1));
        }
        m_pos = pos;
        // Emptying the get area makes the next read underflow at the new position instead of
        // returning stale buffered bytes.
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
        return pos;
    }

private:
    Bytes m_start;
    Bytes m_end;
    std::int64_t m_size;
    std::int64_t m_pos = 0;
    std::int64_t m_read = 0;
    std::array<char, 4096> m_buffer{};
};

// Chunks are passed by seeking, not reading: a 3 GB file whose LIST chunk
// claims 4 GB is found cut short, and a LIST chunk of nearly 3 GB before the
// sound is passed, each after a few bytes read.
TEST(WavReader, SeeksPastChunksInsteadOfReadingThem)
{
    constexpr std::int64_t kBig = std::int64_t{3} << 30;
    // Builds 20 bytes: a RIFF header claiming nearly 4 GB and a LIST chunk header of the given
    // size, whose body is the file's zeros.
    auto listFirst = [](std::uint32_t listSize) {
        Bytes b;
        putTag(b, "RIFF");
        put32(b, 0xFFFFFFF0);
        putTag(b, "WAVE");
        putTag(b, "LIST");
        put32(b, listSize);
        return b;
    };
    // The LIST chunk claims 0xFFFFFFF0 bytes, more than the 3 GiB file holds after it.
    CountingFile lying(listFirst(0xFFFFFFF0), {}, kBig);
    std::istream lyingIn(&lying);
    EXPECT_EQ(WavReader(lyingIn).problem(), WavProblem::Truncated);
    // A bound far below the file size, room for a few 4096-byte refills, so only seeking can have
    // passed the chunk.
    EXPECT_LT(lying.bytesRead(), 65536);

    const Bytes sound = wavFile({}, kMono);
    // The 44 bytes of the fmt and data chunks, without the 12-byte RIFF header.
    const Bytes chunks(sound.begin() + 12, sound.end()); // fmt and data
    // Sized so the LIST body ends exactly where the end bytes start: 3 GiB less the 20 header
    // bytes and those 44, which is even and fits 32 bits.
    const auto listSize =
        static_cast<std::uint32_t>(kBig - 20 - static_cast<std::int64_t>(chunks.size()));
    CountingFile big(listFirst(listSize), chunks, kBig);
    std::istream bigIn(&big);
    WavReader reader(bigIn);
    ASSERT_EQ(reader.problem(), WavProblem::None);
    std::vector<float> samples;
    // Asks for 100 frames and gets the six there are.
    EXPECT_EQ(reader.read(100, samples), kMono.size());
    EXPECT_NEAR(samples.at(3), kMono[3][0], 1e-4);
    EXPECT_LT(big.bytesRead(), 65536);
}

// Recorders that stop early or never write the data size leave files whose
// header promises more than they hold; the sound that is there is read.
TEST(WavReader, ReadsWhatACutOrUnfinishedRecordingHolds)
{
    // The data size claims 1000 bytes but only 12 follow, and all six samples are read.
    const Bytes longer = wavFile({.dataSize = 1000}, kMono);
    EXPECT_EQ(readAll(longer).samples.size(), kMono.size());
    const Bytes unknown = wavFile({.dataSize = 0xFFFFFFFF}, kMono);
    EXPECT_EQ(readAll(unknown).samples.size(), kMono.size());
    // Dropping the last byte leaves 11 bytes: five whole samples, and the half sample is not
    // returned.
    Bytes halfFrame = wavFile({}, kMono);
    halfFrame.pop_back();
    EXPECT_EQ(readAll(halfFrame).samples.size(), kMono.size() - 1) << "no half frame";
    // A size of 4 is two 16-bit samples; the bytes after it are not read as sound, though the RIFF
    // size covers them.
    const Bytes shorter = wavFile({.dataSize = 4}, kMono);
    EXPECT_EQ(readAll(shorter).samples.size(), 2U) << "the data chunk's own size counts";
}

} // namespace
