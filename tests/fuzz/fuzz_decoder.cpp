// Feeds random samples to the sound decoder at random rates and in random
// blocks, and random bytes to the WAV reader, and checks: the decoder's text
// holds only what it may write (letters, digits, marks, signals, spaces and
// the error marker), its tone lies in its band and its speed in its range;
// the WAV reader either names a problem and reads nothing, or reads samples
// in -1 to 1 (float files aside) no more than the header allows.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/sound_decoder.h"
#include "sound/wav_reader.h"

namespace {

using namespace tinkvell;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_decoder: %s\n", what);
    std::abort();
}

bool allowed(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
        return true;
    return std::u16string_view(u" .,?'!/()&:;=+-_\"$@<>错误").find(c) != std::u16string_view::npos;
}

void fuzzDecoder(FuzzedDataProvider& data)
{
    const int rate = data.ConsumeIntegralInRange<int>(decoder::kMinSampleRate, 48000);
    decoder::DecoderOptions options;
    if (data.ConsumeBool())
        options.toneHz = data.ConsumeIntegralInRange<int>(300, 1200);
    decoder::SoundDecoder decoder(rate, options);
    std::u16string text;
    while (data.remaining_bytes() > 0) {
        const std::size_t count = data.ConsumeIntegralInRange<std::size_t>(0, 4096);
        std::vector<float> samples;
        const bool tone = data.ConsumeBool();
        const double hz = data.ConsumeIntegralInRange<int>(200, 1400);
        for (std::size_t i = 0; i < count && data.remaining_bytes() > 0; ++i) {
            const float noise = data.ConsumeFloatingPoint<float>();
            samples.push_back(tone ? static_cast<float>(0.5 * std::sin(i * 6.283 * hz / rate)) +
                                         noise * 1e-3F
                                   : noise);
        }
        decoder.feed(samples);
        text += decoder.takeText();
    }
    decoder.finish();
    text += decoder.takeText();
    for (char16_t c : text) {
        if (!allowed(c))
            fail("a character the decoder may not write");
    }
    const double tone = decoder.toneHz();
    if (tone != 0 && (tone < decoder::kMinToneHz - 20 || tone > decoder::kMaxToneHz + 20) &&
        options.toneHz == 0)
        fail("a tone outside the band");
    const double wpm = decoder.wpm();
    if (wpm != 0 && (wpm < decoder::kMinWpm * 0.7 || wpm > decoder::kMaxWpm * 1.3))
        fail("a speed outside the range");
    if (!(decoder.levelDb() <= 0))
        fail("a level above full scale");
}

void fuzzWav(FuzzedDataProvider& data)
{
    const std::string bytes = data.ConsumeRemainingBytesAsString();
    std::istringstream in(bytes);
    sound::WavReader reader(in);
    std::vector<float> out;
    std::uint64_t total = 0;
    std::size_t block = 1 + bytes.size() % 777;
    while (reader.read(block, out) > 0) {
        total += out.size();
        if (!reader.format().isFloat) {
            for (float x : out) {
                if (!(x >= -1.0F && x <= 1.0F))
                    fail("an integer sample out of range");
            }
        }
    }
    if (reader.problem() != sound::WavProblem::None && total != 0)
        fail("samples read from a file with a problem");
    if (total > bytes.size())
        fail("more frames than bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    if (data.ConsumeBool())
        fuzzDecoder(data);
    else
        fuzzWav(data);
    return 0;
}
