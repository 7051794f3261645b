// The WAV file read back, by a reader written here and by sox where it is installed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "sound/morse_sound.h"

namespace tinkvell::sound {
namespace {

std::uint32_t littleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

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
    if (pipe == nullptr)
        return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

class WavFile : public ::testing::Test {
protected:
    void SetUp() override
    {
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
        ASSERT_TRUE(writeWav(path, samples, voice.sampleRate));

        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        const std::string label =
            std::to_string(c.wpm) + " WPM, " + std::to_string(layout.totalSamples) + " samples";
        ASSERT_EQ(bytes.size(), 44 + 2 * layout.totalSamples) << label;
        EXPECT_EQ(fourCc(bytes, 0), "RIFF");
        EXPECT_EQ(littleEndian(bytes, 4, 4), bytes.size() - 8);
        EXPECT_EQ(fourCc(bytes, 8), "WAVE");
        EXPECT_EQ(fourCc(bytes, 12), "fmt ");
        EXPECT_EQ(littleEndian(bytes, 16, 4), 16u);
        EXPECT_EQ(littleEndian(bytes, 20, 2), 1u); // PCM
        EXPECT_EQ(littleEndian(bytes, 22, 2), 1u); // mono
        EXPECT_EQ(littleEndian(bytes, 24, 4), 48000u);
        EXPECT_EQ(littleEndian(bytes, 28, 4), 96000u);
        EXPECT_EQ(littleEndian(bytes, 32, 2), 2u);
        EXPECT_EQ(littleEndian(bytes, 34, 2), 16u);
        EXPECT_EQ(fourCc(bytes, 36), "data");
        EXPECT_EQ(littleEndian(bytes, 40, 4), 2 * layout.totalSamples);
        for (std::size_t n = 0; n < samples.size(); ++n) {
            const auto read = static_cast<std::int16_t>(littleEndian(bytes, 44 + 2 * n, 2));
            ASSERT_EQ(read, samples[n]) << label << ", sample " << n;
        }

        if (haveSox) {
            const std::string quoted = "'" + path.string() + "'";
            EXPECT_EQ(commandOutput("sox --i -s " + quoted), std::to_string(layout.totalSamples))
                << label;
            EXPECT_EQ(commandOutput("sox --i -r " + quoted), "48000") << label;
            EXPECT_EQ(commandOutput("sox --i -c " + quoted), "1") << label;
            EXPECT_EQ(commandOutput("sox --i -b " + quoted), "16") << label;
            EXPECT_EQ(commandOutput("sox --i -e " + quoted), "Signed Integer PCM") << label;
        }
    }
    if (!haveSox)
        std::puts("sox is not installed; the file was read back by the test's own reader only");
}

TEST_F(WavFile, UnwritablePlaceIsReported)
{
    const std::vector<std::int16_t> samples(10, 0);
    EXPECT_FALSE(writeWav(m_dir / "missing" / "x.wav", samples, 48000));
}

} // namespace
} // namespace tinkvell::sound
