// The WAV file read back, by a reader written here and by sox where it is installed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "sound/rendering.h"
#include "sound/timeline.h"
#include "sound/wav_writing.h"
#include "tests/sound/wav_files.h"

namespace tinkvell::sound {
namespace {

// Takes the highest byte first and shifts it up, so bytes[at] ends lowest; 80 BB 00 00 gives
// 48000, and at() throws past the end.
std::uint32_t littleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
    }
    return value;
}

// The four bytes at `at` as text, for comparing chunk tags.
std::string fourCc(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at),
            bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)};
}

// The output of a shell command, or nullopt-like empty text when it failed.
std::string commandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    ::pclose(pipe);
    // Trailing line ends are cut so a one-line answer compares with a bare number; the exit status
    // from pclose is not checked, so a failing command still returns whatever it printed.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

class WavFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Named by process id so test processes running at once get separate directories; TearDown
        // removes it with everything in it.
        m_dir = std::filesystem::temp_directory_path() /
                ("tinkvell_wav_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir;
};

TEST_F(WavFile, ReadBackHasTheTimelinesLength)
{
    struct Case final {
        std::u16string morse;
        double wpm;
    };
    const std::vector<Case> cases = {
        {u"·——· ·— ·—· ·· ···/", 20}, {u"·", 60}, {u"··· ——— ···/", 5}};
    // The sox checks run only when the shell finds sox; without it the header and every sample are
    // still checked below.
    const bool haveSox = std::system("command -v sox >/dev/null 2>&1") == 0;
    int index = 0;
    for (const Case& c : cases) {
        const Speed speed{c.wpm, c.wpm};
        const Voice voice;
        const Timeline timeline = timelineOf(c.morse, codec::SymbolSet{}, speed);
        const ClipLayout layout = layoutOf(timeline, timingOf(speed), voice);
        const std::vector<std::int16_t> samples = render(timeline, layout, voice);
        // The name is Chinese, as the save dialog proposes.
        const std::filesystem::path path =
            m_dir /
            (std::to_string(index++) + "-" + reinterpret_cast<const char*>(u8"摩尔斯电码.wav"));
        // The index prefix gives each case its own file, and the u8 literal is cast to char so its
        // UTF-8 bytes join the std::string.
        ASSERT_TRUE(test::writeWav(path, samples, voice.sampleRate));

        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        const std::string label =
            std::to_string(c.wpm) + " WPM, " + std::to_string(layout.totalSamples) + " samples";
        // A plain header is 44 bytes and each 16-bit sample adds two.
        ASSERT_EQ(bytes.size(), 44 + 2 * layout.totalSamples) << label;
        EXPECT_EQ(fourCc(bytes, 0), "RIFF");
        EXPECT_EQ(littleEndian(bytes, 4, 4), bytes.size() - 8);
        EXPECT_EQ(fourCc(bytes, 8), "WAVE");
        EXPECT_EQ(fourCc(bytes, 12), "fmt ");
        EXPECT_EQ(littleEndian(bytes, 16, 4), 16u);
        EXPECT_EQ(littleEndian(bytes, 20, 2), 1u); // PCM
        EXPECT_EQ(littleEndian(bytes, 22, 2), 1u); // mono
        // The default Voice renders at 48000 Hz; the byte rate of 96000 and the block alignment of
        // 2 follow from one channel of 2-byte samples.
        EXPECT_EQ(littleEndian(bytes, 24, 4), 48000u);
        EXPECT_EQ(littleEndian(bytes, 28, 4), 96000u);
        EXPECT_EQ(littleEndian(bytes, 32, 2), 2u);
        EXPECT_EQ(littleEndian(bytes, 34, 2), 16u);
        EXPECT_EQ(fourCc(bytes, 36), "data");
        EXPECT_EQ(littleEndian(bytes, 40, 4), 2 * layout.totalSamples);
        for (std::size_t n = 0; n < samples.size(); ++n) {
            // Converting the 16-bit pattern back to int16 restores negative samples, so 0xC000
            // gives -16384.
            const auto read = static_cast<std::int16_t>(littleEndian(bytes, 44 + 2 * n, 2));
            ASSERT_EQ(read, samples[n]) << label << ", sample " << n;
        }

        if (haveSox) {
            // Single quotes keep the shell from splitting or expanding the path.
            const std::string quoted = "'" + path.string() + "'";
            // sox --i reports the sample count, rate, channels, bits and encoding from the file's
            // header.
            EXPECT_EQ(commandOutput("sox --i -s " + quoted), std::to_string(layout.totalSamples))
                << label;
            EXPECT_EQ(commandOutput("sox --i -r " + quoted), "48000") << label;
            EXPECT_EQ(commandOutput("sox --i -c " + quoted), "1") << label;
            EXPECT_EQ(commandOutput("sox --i -b " + quoted), "16") << label;
            EXPECT_EQ(commandOutput("sox --i -e " + quoted), "Signed Integer PCM") << label;
        }
    }
    if (!haveSox) {
        std::puts("sox is not installed; the file was read back by the test's own reader only");
    }
}

TEST_F(WavFile, UnwritablePlaceIsReported)
{
    const std::vector<std::int16_t> samples(10, 0);
    // The missing parent directory makes the stream fail to open, and writeWav reports that as
    // false.
    EXPECT_FALSE(test::writeWav(m_dir / "missing" / "x.wav", samples, 48000));
}

// The sizes in the header are 32-bit byte counts: the largest clip fills them
// to the last even byte and one sample more is refused.
TEST(WavLimits, HeaderSizesUpToTheExactBoundary)
{
    struct Case final {
        std::uint64_t samples;
        bool fits;
    };
    constexpr std::uint64_t kMax = 2'147'483'629; // (2^32 - 1 - 36) / 2, rounded down
    static_assert(kMaxWavSamples == kMax);
    // The largest cases show the size check does not wrap: 2^32 samples are 2^33 bytes, which
    // would read as 0 in 32 bits.
    const std::vector<Case> cases = {
        {0, true},
        {1, true},
        {48000, true},
        {kMax - 1, true},
        {kMax, true},
        {kMax + 1, false},
        {std::uint64_t{1} << 31, false},
        {std::uint64_t{1} << 32, false},
        {~std::uint64_t{0} / 4, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitsInWav(c.samples), c.fits) << c.samples;
        const std::optional<WavHeader> header = wavHeader(c.samples, 44100);
        ASSERT_EQ(header.has_value(), c.fits) << c.samples;
        if (!header) {
            continue;
        }
        const std::vector<std::uint8_t> bytes(header->begin(), header->end());
        EXPECT_EQ(fourCc(bytes, 0), "RIFF");
        // The RIFF size is the file length less 8, so kMax gives 36 + 2 × 2147483629 = 4294967294.
        EXPECT_EQ(littleEndian(bytes, 4, 4), wavFileBytes(c.samples) - 8) << c.samples;
        EXPECT_EQ(littleEndian(bytes, 24, 4), 44100u);
        EXPECT_EQ(littleEndian(bytes, 28, 4), 88200u);
        EXPECT_EQ(fourCc(bytes, 36), "data");
        EXPECT_EQ(littleEndian(bytes, 40, 4), 2 * c.samples) << c.samples;
    }
    // That is 0xFFFFFFFE, one under the 32-bit maximum, as 2 bytes a sample keep it even.
    const WavHeader largest = *wavHeader(kMax, 48000);
    EXPECT_EQ(littleEndian(std::vector<std::uint8_t>(largest.begin(), largest.end()), 4, 4),
              0xFFFF'FFFEu);
}

// The file made in blocks is byte for byte the file made whole, for clips
// shorter than a block, over several blocks and with band conditions; a sink
// that asks to stop gets nothing more.
TEST(WavLimits, BlocksMakeTheWholeFile)
{
    struct Case final {
        std::u16string morse;
        double wpm;
        bool band;
    };
    const std::vector<Case> cases = {
        {u"·", 60, false}, {u"·——· ·— ·—· ·· ···/", 20, false}, {u"—·—· ——·—/·—·—·—/", 12, true}};
    for (const Case& c : cases) {
        const Speed speed{c.wpm, c.wpm};
        Voice voice;
        voice.band.noise = c.band;
        voice.band.fading = c.band;
        const Timeline timeline = timelineOf(c.morse, codec::SymbolSet{}, speed);
        const ClipLayout layout = layoutOf(timeline, timingOf(speed), voice);
        std::vector<std::uint8_t> streamed;
        std::size_t calls = 0;
        // The sink gets byte spans and returns whether to go on; each sample is 2 bytes, hence the
        // bound of 2 * kWavBlockSamples.
        const WavWriting result = writeWavBlocks(timeline, layout, voice, [&](auto bytes) {
            ++calls;
            EXPECT_LE(bytes.size(), 2 * kWavBlockSamples);
            streamed.insert(streamed.end(), bytes.begin(), bytes.end());
            return true;
        });
        EXPECT_EQ(result, WavWriting::Done);
        // One call for the header plus the blocks rounded up: with blocks of 4096 samples, 10000
        // samples would take 1 + 3 = 4 calls.
        EXPECT_EQ(calls, 1 + (layout.totalSamples + kWavBlockSamples - 1) / kWavBlockSamples);
        // Byte-for-byte equality also needs the band noise and fading to come out the same in both
        // renders.
        EXPECT_EQ(streamed, test::wavBytes(render(timeline, layout, voice), voice.sampleRate))
            << c.wpm << " WPM";

        std::size_t stoppedCalls = 0;
        // The sink returns true once and false on its second call; exactly two calls show nothing
        // is given after it asks to stop.
        EXPECT_EQ(writeWavBlocks(timeline, layout, voice, [&](auto) { return ++stoppedCalls < 2; }),
                  WavWriting::Stopped);
        EXPECT_EQ(stoppedCalls, 2u);
    }
}

// A clip one sample too long for the file is refused before any byte is
// given out; the longest one starts with its exact header.
TEST(WavLimits, TooLongClipGivesNothing)
{
    Timeline timeline;
    // Only the layout's sample count matters here; it is set past the limit below without
    // rendering anything.
    timeline.elements.push_back({0, 0.1, 0, 1});
    timeline.duration = 0.1;
    ClipLayout layout = layoutOf(timeline, timingOf(Speed{}), Voice{});
    // One sample past the limit must be refused before the sink is called even once.
    layout.totalSamples = kMaxWavSamples + 1;
    bool called = false;
    EXPECT_EQ(writeWavBlocks(timeline, layout, Voice{},
                             [&](auto) {
                                 called = true;
                                 return true;
                             }),
              WavWriting::TooLong);
    EXPECT_FALSE(called);

    // At the limit the sink stops at its first call, so only the header block is taken.
    layout.totalSamples = kMaxWavSamples;
    std::vector<std::uint8_t> first;
    EXPECT_EQ(writeWavBlocks(timeline, layout, Voice{},
                             [&](auto bytes) {
                                 first.assign(bytes.begin(), bytes.end());
                                 return false;
                             }),
              WavWriting::Stopped);
    // That first block is exactly the header for kMaxWavSamples at the default 48000 Hz.
    const WavHeader header = *wavHeader(kMaxWavSamples, 48000);
    EXPECT_EQ(first, std::vector<std::uint8_t>(header.begin(), header.end()));
}

} // namespace
} // namespace tinkvell::sound
