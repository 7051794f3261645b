// Feeds random Morse texts, symbol strings, speeds and voices to the sound
// library and checks: the sounded codes stand in order inside the text and
// hold only dots and dashes; the timeline runs forward with gaps no shorter
// than an element gap; the rendered clip starts and ends silent and is the
// same whole or cut into random windows, also with random band conditions
// (noise, fading); the WAV file made in blocks is the whole clip's file; the
// streamed clip is the same clip with no condition on the air, and with
// random ones starts and ends silent and is the same however it is asked for.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

#include "sound/rendering.h"
#include "sound/streamed_clip.h"
#include "sound/timeline.h"
#include "sound/wav_writing.h"
#include "tests/sound/wav_files.h"

namespace {

using namespace tinkvell;

constexpr char16_t kInteresting[] = {u'·',  u'—',  u'/',  u' ', u' ',  u'.',  u'-', u'x',
                                     u'\n', u'\r', u'\t', u'(', u'错', u'误', u')', u'a'};

std::u16string consumeText(FuzzedDataProvider& data, std::size_t maxLength)
{
    std::u16string text;
    const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(0, maxLength);
    for (std::size_t i = 0; i < length && data.remaining_bytes() > 0; ++i) {
        if (data.ConsumeIntegralInRange<int>(0, 7) != 0)
            text += kInteresting[data.ConsumeIntegralInRange<std::size_t>(
                0, std::size(kInteresting) - 1)];
        else
            text += static_cast<char16_t>(data.ConsumeIntegral<std::uint16_t>());
    }
    return text;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_sound: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    codec::SymbolSet symbols;
    if (data.ConsumeBool()) {
        symbols.dot = consumeText(data, 3);
        symbols.dash = consumeText(data, 3);
        symbols.separator = consumeText(data, 3);
    }
    const double character = data.ConsumeIntegralInRange<int>(5, 60);
    const double effective = data.ConsumeIntegralInRange<int>(5, 60);
    sound::Voice voice;
    voice.sampleRate = data.ConsumeBool() ? 48000 : 8000;
    voice.frequency = data.ConsumeIntegralInRange<int>(300, 1200);
    voice.edgeSeconds = data.ConsumeIntegralInRange<int>(0, 15) / 1000.0;
    if (data.ConsumeBool()) {
        voice.band.noise = data.ConsumeBool();
        voice.band.snrDb = data.ConsumeFloatingPointInRange<double>(-20, 40);
        voice.band.noiseBandwidthHz = data.ConsumeBool() ? 500 : 2400;
        voice.band.fading = data.ConsumeBool();
        voice.band.fadingDepth = data.ConsumeFloatingPointInRange<double>(-0.5, 1.5);
        voice.band.fadingPeriodSeconds = data.ConsumeFloatingPointInRange<double>(0, 30);
        voice.band.seed = data.ConsumeIntegral<std::uint64_t>();
    }
    const std::u16string morse = consumeText(data, 200);

    const sound::MorseReading reading = sound::readMorse(morse, symbols);
    std::size_t end = 0;
    for (const sound::SoundedCode& code : reading.codes) {
        if (code.start < end || code.length == 0 || code.start + code.length > morse.size())
            fail("code out of order or outside the text");
        if (code.pattern.empty() || code.pattern.find_first_not_of(".-") != std::string::npos)
            fail("pattern with something other than dots and dashes");
        end = code.start + code.length;
    }

    const sound::Speed speed{character, effective};
    const sound::Timing timing = sound::timingOf(speed);
    const sound::Timeline timeline = sound::timelineOf(reading, timing);
    double previousEnd = -timing.elementGap;
    for (const sound::SoundedElement& e : timeline.elements) {
        if (e.start < previousEnd + timing.elementGap * (1 - 1e-9) || e.duration <= 0)
            fail("elements overlap or come too close");
        previousEnd = e.start + e.duration;
    }
    if (!timeline.elements.empty() && timeline.duration < previousEnd)
        fail("the timeline ends before its last element");

    const sound::ClipLayout layout = sound::layoutOf(timeline, timing, voice);
    if (layout.totalSamples > 200'000)
        return 0;
    const std::vector<std::int16_t> whole = sound::render(timeline, layout, voice);
    if (!whole.empty() && (whole.front() != 0 || whole.back() != 0))
        fail("the clip does not start and end silent");
    std::vector<std::int16_t> pieces;
    while (pieces.size() < whole.size() + 7) {
        std::vector<std::int16_t> window(data.ConsumeIntegralInRange<std::size_t>(1, 9000));
        sound::renderInto(timeline, layout, voice, pieces.size(), window);
        pieces.insert(pieces.end(), window.begin(), window.end());
    }
    for (std::size_t n = 0; n < pieces.size(); ++n) {
        if (pieces[n] != (n < whole.size() ? whole[n] : 0))
            fail("rendering in windows differs from the whole clip");
    }

    std::vector<std::uint8_t> streamed;
    const sound::WavWriting written =
        sound::writeWavBlocks(timeline, layout, voice, [&](std::span<const std::uint8_t> bytes) {
            streamed.insert(streamed.end(), bytes.begin(), bytes.end());
            return true;
        });
    if (written != sound::WavWriting::Done ||
        streamed != sound::test::wavBytes(whole, voice.sampleRate) ||
        streamed.size() != sound::wavFileBytes(whole.size()))
        fail("the WAV file made in blocks differs from the whole clip's");

    // Streamed with no condition on the air: the same samples, asked for in
    // random windows that now and then step back.
    const auto streamedInWindows = [&](sound::StreamedClip& clip) {
        std::vector<std::int16_t> out(clip.layout().totalSamples + 7);
        std::size_t at = 0;
        while (at < out.size()) {
            const std::size_t count =
                std::min(out.size() - at, data.ConsumeIntegralInRange<std::size_t>(1, 9000));
            clip.renderInto(at, std::span(out).subspan(at, count));
            at += count;
            if (data.ConsumeIntegralInRange<int>(0, 7) == 0)
                at -= std::min(at, data.ConsumeIntegralInRange<std::size_t>(0, 70000));
        }
        return out;
    };
    sound::StreamedClip plain(reading, speed, voice);
    std::vector<std::int16_t> plainSamples = streamedInWindows(plain);
    plainSamples.resize(whole.size());
    if (plain.layout().totalSamples != whole.size() || plainSamples != whole)
        fail("the streamed clip differs from the whole clip with no condition on the air");

    // With conditions on the air, out of their ranges too: silent ends, and
    // the same samples however they are asked for.
    sound::OnAirConditions conditions;
    conditions.qrm.stations = data.ConsumeIntegralInRange<int>(-1, 4);
    conditions.qrm.minOffsetHz = data.ConsumeFloatingPointInRange<double>(-100, 1000);
    conditions.qrm.maxOffsetHz = data.ConsumeFloatingPointInRange<double>(-100, 1000);
    conditions.qrm.minLevelDb = data.ConsumeFloatingPointInRange<double>(-60, 30);
    conditions.qrm.maxLevelDb = data.ConsumeFloatingPointInRange<double>(-60, 30);
    conditions.qrm.minWpm = data.ConsumeFloatingPointInRange<double>(0, 100);
    conditions.qrm.maxWpm = data.ConsumeFloatingPointInRange<double>(0, 100);
    conditions.qrn = {data.ConsumeBool(), data.ConsumeFloatingPointInRange<double>(-10, 1000),
                      data.ConsumeFloatingPointInRange<double>(-40, 40)};
    conditions.chirp = {data.ConsumeBool(), data.ConsumeFloatingPointInRange<double>(-500, 500),
                        data.ConsumeFloatingPointInRange<double>(0, 1)};
    conditions.flutter = {data.ConsumeBool(), data.ConsumeFloatingPointInRange<double>(-1, 2),
                          data.ConsumeFloatingPointInRange<double>(0, 100)};
    conditions.fist = {data.ConsumeBool(), data.ConsumeFloatingPointInRange<double>(-1, 1),
                       data.ConsumeFloatingPointInRange<double>(-1, 1),
                       data.ConsumeFloatingPointInRange<double>(0, 10)};
    sound::StreamedClip inOrder(reading, speed, voice, conditions);
    if (inOrder.layout().totalSamples > 200'000)
        return 0;
    std::vector<std::int16_t> expected(inOrder.layout().totalSamples + 7);
    inOrder.renderInto(0, expected);
    if (!expected.empty() && inOrder.layout().totalSamples > 0 &&
        (expected.front() != 0 || expected[inOrder.layout().totalSamples - 1] != 0))
        fail("the streamed clip does not start and end silent");
    sound::StreamedClip asked(reading, speed, voice, conditions);
    if (streamedInWindows(asked) != expected)
        fail("the streamed clip differs when asked for in other windows");
    return 0;
}
