// The sound decoder's character error rates over several seeds per case: the
// cases of decoder_bench (machine-sent by SNR and speed, clean by speed and
// tone, hand-sent, fading, a tone keyed afresh at every element, Farnsworth,
// 48 kHz), and signals as they come off the air from the tests' own
// generator (tests/decoder/air_signal.h): a drifting tone, a weaker
// neighbour (read, or picked), hand-sent spread, a station that changes its
// tone or gives way to another after a pause, the first 50 characters in
// weak sound, and prosigns read out of noise. Each is decoded once per seed
// and written as a table (tab-separated, one row a case) of the mean, the
// worst and the spread (the seeds' standard deviation), with the seeds' own
// figures: in percent (the character error rate), except the rows ending
// in "/refound_s" (seconds from a new signal's first element until the
// decoder reads within 10 Hz of its tone) and "/prosigns_per_1000" (prosigns
// read per 1,000 characters sent, where none was sent). A change to the
// decoder is compared against the committed table by
// scripts/decoder_baseline.py (larger is worse in every row).
//
//   decoder_baseline [--short] [--seeds FIRST-LAST] [--jobs N] [--only TEXT]
//
// --short decodes a few cases on fewer characters and seeds (a check that
// runs with the tests); --only keeps the cases whose name holds TEXT.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "decoder/sound_decoder.h"
#include "tests/decoder/air_signal.h"
#include "tests/decoder/test_signal.h"

namespace {

using namespace tinkvell;

constexpr std::size_t kBlock = 4096;

// What a case measures.
enum class Measure {
    Cer,      // of the whole text
    FirstCer, // of the first kFirstCharacters
    Refound,  // seconds until the new signal's tone is read
    Prosigns, // prosigns per 1,000 characters
};

constexpr std::size_t kFirstCharacters = 50;

// The sound of an off-air case, with what it should read.
struct AirSound final {
    test::air::Recipe recipe;
    std::string reference;
    double changeSeconds = 0; // where the new signal's first element lies
    double newToneHz = 0;
};

using AirMaker = std::function<AirSound(std::size_t characters, std::uint64_t seed)>;

struct Case final {
    Case(std::string caseName, test::SignalRecipe signal)
        : name(std::move(caseName)), recipe(std::move(signal))
    {
    }
    Case(std::string caseName, AirMaker maker, Measure measured,
         decoder::DecoderControls userControls)
        : name(std::move(caseName)), air(std::move(maker)), measure(measured),
          controls(userControls)
    {
    }

    std::string name;
    test::SignalRecipe recipe; // where air is empty
    AirMaker air;
    Measure measure = Measure::Cer;
    decoder::DecoderControls controls;
};

test::SignalRecipe recipe(double wpm, double toneHz, double snrDb)
{
    test::SignalRecipe s;
    s.parts.push_back({"", {wpm, wpm}});
    s.toneHz = toneHz;
    s.snrDb = snrDb;
    return s;
}

std::string snrName(int snr) { return (snr >= 0 ? "+" : "") + std::to_string(snr) + "dB"; }

std::vector<Case> airCases();

// The cases of decoder_bench, in its order, then those off the air.
std::vector<Case> fullCases()
{
    std::vector<Case> cases;
    for (int snr : {10, 0, -6, -8, -10, -12})
        cases.push_back({"machine/20wpm/" + snrName(snr), recipe(20, 700, snr)});
    for (int wpm : {10, 30, 40}) {
        for (int snr : {0, -6, -10}) {
            cases.push_back(
                {"machine/" + std::to_string(wpm) + "wpm/" + snrName(snr), recipe(wpm, 700, snr)});
        }
    }
    for (const auto& [wpm, hz] : std::vector<std::pair<int, int>>{{5, 300},
                                                                  {5, 1200},
                                                                  {10, 500},
                                                                  {20, 300},
                                                                  {20, 700},
                                                                  {20, 1200},
                                                                  {40, 1000},
                                                                  {60, 300},
                                                                  {60, 1200}}) {
        cases.push_back({"clean/" + std::to_string(wpm) + "wpm/" + std::to_string(hz) + "hz",
                         recipe(wpm, hz, 200)});
    }
    {
        test::SignalRecipe s = recipe(20, 700, 10);
        s.spread = 0.1;
        cases.push_back({"hand/10pct/+10dB", s});
    }
    for (int snr : {0, 10, 20}) {
        test::SignalRecipe s = recipe(20, 700, snr);
        s.fadingDepth = 0.8;
        s.fadingPeriodSeconds = 10;
        cases.push_back({"fading/" + snrName(snr), s});
    }
    for (int snr : {10, 0, -6}) {
        test::SignalRecipe s = recipe(20, 700, snr);
        s.phasePerElement = true;
        cases.push_back({"phase-per-element/" + snrName(snr), s});
    }
    {
        test::SignalRecipe s = recipe(20, 700, 10);
        s.parts[0].speed.effectiveWpm = 10;
        cases.push_back({"farnsworth/20-10wpm/+10dB", s});
    }
    {
        test::SignalRecipe s = recipe(20, 700, 10);
        s.sampleRate = 48000;
        cases.push_back({"rate/48khz/+10dB", s});
    }
    for (Case& c : airCases())
        cases.push_back(std::move(c));
    return cases;
}

test::air::Station airStation(std::string text, double toneHz, double wpm = 20)
{
    test::air::Station s;
    s.text = std::move(text);
    s.toneHz = toneHz;
    s.wpm = wpm;
    return s;
}

// A text of its own for a second station.
std::string otherText(std::size_t characters, std::uint64_t seed)
{
    return test::randomGroups(characters, seed + 1000);
}

// One station at 20 WPM, 700 Hz.
AirMaker steadyAir(double snrDb, double driftHz = 0, double spread = 0)
{
    return [=](std::size_t characters, std::uint64_t seed) {
        AirSound sound;
        sound.reference = test::randomGroups(characters, seed);
        sound.recipe.stations = {airStation(sound.reference, 700)};
        sound.recipe.stations[0].driftHzPerSecond = driftHz / 60;
        sound.recipe.stations[0].driftSpanHz = driftHz;
        sound.recipe.stations[0].spread = spread;
        sound.recipe.snrDb = snrDb;
        sound.recipe.seed = seed;
        return sound;
    };
}

// A weaker neighbour `offsetHz` above, keying from a little before the
// stronger one.
AirMaker neighbourAir(double offsetHz, bool pickWeaker)
{
    return [=](std::size_t characters, std::uint64_t seed) {
        AirSound sound;
        const std::string strong = test::randomGroups(characters, seed);
        // It ends first: after the stronger stops, the weaker would rightly
        // be found and read, which is not what this row measures.
        const std::string weak = otherText(characters * 9 / 10, seed);
        sound.reference = pickWeaker ? weak : strong;
        sound.recipe.stations = {airStation(strong, 700), airStation(weak, 700 + offsetHz)};
        sound.recipe.stations[1].levelDb = -6;
        sound.recipe.stations[1].startSeconds = 0.5;
        sound.recipe.stations[0].startSeconds = 0.77;
        sound.recipe.snrDb = 10;
        sound.recipe.seed = seed;
        return sound;
    };
}

// Half the text at one tone, then the other half from another station:
// straight after (a letter gap later) or after a pause.
AirMaker changeAir(double secondHz, double secondWpm, double pauseSeconds)
{
    return [=](std::size_t characters, std::uint64_t seed) {
        AirSound sound;
        const std::string all = test::randomGroups(characters, seed);
        const std::size_t half = all.size() / 2 / 6 * 6; // at a group's start
        const std::string first = all.substr(0, half - 1);
        const std::string second = all.substr(half);
        sound.reference = all;
        sound.recipe.stations = {airStation(first, 650), airStation(second, secondHz, secondWpm)};
        sound.recipe.snrDb = 10;
        sound.recipe.seed = seed;
        test::air::Recipe before = sound.recipe;
        before.stations.pop_back();
        sound.changeSeconds = test::air::keyedEnd(before) + 7 * 1.2 / 20 + pauseSeconds;
        sound.recipe.stations[1].startSeconds = sound.changeSeconds;
        sound.newToneHz = secondHz;
        return sound;
    };
}

// The cases of signals as they come off the air.
std::vector<Case> airCases()
{
    std::vector<Case> cases;
    auto add = [&](std::string name, AirMaker maker, Measure measure = Measure::Cer,
                   decoder::DecoderControls controls = {}) {
        cases.emplace_back(std::move(name), std::move(maker), measure, controls);
    };
    for (int drift : {30, 50}) {
        for (int snr : {10, 0}) {
            add("drift/" + std::to_string(drift) + "hz-per-60s/" + snrName(snr),
                steadyAir(snr, drift));
        }
    }
    for (int offset : {80, 200}) {
        const std::string name = "neighbour/" + std::to_string(offset) + "hz-6dB-weaker/+10dB";
        add(name, neighbourAir(offset, false));
        decoder::DecoderControls picked;
        picked.pickedHz = 700 + offset;
        add(name + "/weaker-picked", neighbourAir(offset, true), Measure::Cer, picked);
    }
    for (int spread : {10, 20, 30})
        add("hand-air/" + std::to_string(spread) + "pct/+10dB", steadyAir(10, 0, spread / 100.0));
    add("change/650-720hz/+10dB", changeAir(720, 20, 0));
    add("change/650-720hz/+10dB/refound_s", changeAir(720, 20, 0), Measure::Refound);
    add("change/new-station-after-3s/+10dB", changeAir(900, 26, 3));
    add("change/new-station-after-3s/+10dB/refound_s", changeAir(900, 26, 3), Measure::Refound);
    add("steady-air/-6dB", steadyAir(-6));
    add("steady-air/-6dB/first50", steadyAir(-6), Measure::FirstCer);
    add("steady-air/-10dB", steadyAir(-10));
    add("steady-air/-12dB/prosigns_per_1000", steadyAir(-12), Measure::Prosigns);
    return cases;
}

// A few cases that cover the weak, fading, keyed-afresh and clean paths.
std::vector<Case> shortCases()
{
    std::vector<Case> cases;
    for (Case& c : fullCases()) {
        static constexpr std::string_view kKept[] = {
            "machine/20wpm/-6dB",       "machine/20wpm/-10dB",
            "machine/20wpm/-12dB",      "machine/40wpm/+0dB",
            "hand/10pct/+10dB",         "fading/+0dB",
            "phase-per-element/+0dB",   "clean/20wpm/700hz",
            "drift/30hz-per-60s/+10dB", "neighbour/80hz-6dB-weaker/+10dB",
            "hand-air/20pct/+10dB",     "change/650-720hz/+10dB/refound_s",
        };
        if (std::find(std::begin(kKept), std::end(kKept), c.name) != std::end(kKept))
            cases.push_back(std::move(c));
    }
    return cases;
}

struct Outcome final {
    double cer = 0; // a share (printed in percent); a figure of another unit over 100
    double soundSeconds = 0;
};

// Prosigns in the text ("<SOS>" and the like).
std::size_t prosignsIn(const std::u16string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), u'<'));
}

Outcome decodeCase(const Case& c, std::size_t characters, std::uint64_t seed)
{
    std::string reference;
    std::vector<float> samples;
    int rate = 0;
    AirSound air;
    if (c.air) {
        air = c.air(characters, seed);
        reference = air.reference;
        samples = test::air::makeSound(air.recipe);
        rate = air.recipe.sampleRate;
    } else {
        test::SignalRecipe recipe = c.recipe;
        recipe.seed = seed;
        reference = test::randomGroups(characters, seed);
        recipe.parts[0].text = reference;
        samples = test::makeSignal(recipe);
        rate = recipe.sampleRate;
    }
    decoder::SoundDecoder decoder(rate);
    decoder.setControls(c.controls);
    std::u16string text;
    // Small blocks where the moment the tone is found again is timed.
    const std::size_t block = c.measure == Measure::Refound ? 64 : kBlock;
    double refound = -1;
    for (std::size_t i = 0; i < samples.size(); i += block) {
        decoder.feed(
            std::span<const float>(samples).subspan(i, std::min(block, samples.size() - i)));
        text += decoder.takeText();
        const double now = static_cast<double>(i + block) / rate;
        if (c.measure == Measure::Refound && refound < 0 && now > air.changeSeconds &&
            std::abs(decoder.toneHz() - air.newToneHz) < 10)
            refound = now - air.changeSeconds;
    }
    decoder.finish();
    text += decoder.takeText();
    const double seconds = static_cast<double>(samples.size()) / rate;
    switch (c.measure) {
    case Measure::FirstCer:
        return {test::firstCharactersErrorRate(reference, text, kFirstCharacters), seconds};
    case Measure::Refound:
        // Never found: the rest of the file.
        return {(refound < 0 ? seconds - air.changeSeconds : refound) / 100, seconds};
    case Measure::Prosigns:
        return {static_cast<double>(prosignsIn(text)) / static_cast<double>(reference.size()) *
                    1000 / 100,
                seconds};
    case Measure::Cer:
        break;
    }
    return {test::characterErrorRate(reference, text), seconds};
}

[[noreturn]] void usage()
{
    std::fputs("usage: decoder_baseline [--short] [--seeds FIRST-LAST] [--jobs N] [--only TEXT]\n",
               stderr);
    std::exit(2); // NOLINT(concurrency-mt-unsafe)
}

} // namespace

int main(int argc, char** argv)
{
    bool brief = false;
    std::uint64_t firstSeed = 1;
    std::uint64_t lastSeed = 7;
    bool seedsGiven = false;
    unsigned jobs = 1;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--short") {
            brief = true;
        } else if (arg == "--seeds" && hasValue) {
            const std::string value = argv[++i];
            const std::size_t dash = value.find('-');
            firstSeed = std::strtoull(value.c_str(), nullptr, 10);
            lastSeed = dash == std::string::npos
                           ? firstSeed
                           : std::strtoull(value.c_str() + dash + 1, nullptr, 10);
            seedsGiven = true;
            if (firstSeed == 0 || lastSeed < firstSeed)
                usage();
        } else if (arg == "--jobs" && hasValue) {
            jobs = static_cast<unsigned>(std::max(1L, std::strtol(argv[++i], nullptr, 10)));
        } else if (arg == "--only" && hasValue) {
            only = argv[++i];
        } else {
            usage();
        }
    }
    if (brief && !seedsGiven)
        lastSeed = 3;
    const std::size_t characters = brief ? 500 : 1000;
    std::vector<Case> cases = brief ? shortCases() : fullCases();
    std::erase_if(cases, [&](const Case& c) { return c.name.find(only) == std::string::npos; });
    const std::size_t seeds = lastSeed - firstSeed + 1;

    // Every case and seed is one job; the longest (slow speeds, 48 kHz)
    // take their turn like the rest.
    std::vector<Outcome> outcomes(cases.size() * seeds);
    std::atomic<std::size_t> next = 0;
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < jobs; ++w) {
        workers.emplace_back([&] {
            for (std::size_t job = next++; job < outcomes.size(); job = next++)
                outcomes[job] = decodeCase(cases[job / seeds], characters, firstSeed + job % seeds);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf(
        "# case\tcharacters\tseeds\tmean_cer_pct\tworst_cer_pct\tspread_pct\tby_seed_pct\n");
    double sound = 0;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        double sum = 0;
        double worst = 0;
        std::string bySeed;
        for (std::size_t s = 0; s < seeds; ++s) {
            const Outcome& outcome = outcomes[c * seeds + s];
            const double percent = outcome.cer * 100;
            sum += percent;
            worst = std::max(worst, percent);
            sound += outcome.soundSeconds;
            char figure[32];
            std::snprintf(figure, sizeof figure, "%s%.1f", s > 0 ? "," : "", percent);
            bySeed += figure;
        }
        const double mean = sum / static_cast<double>(seeds);
        double squares = 0;
        for (std::size_t s = 0; s < seeds; ++s) {
            const double d = outcomes[c * seeds + s].cer * 100 - mean;
            squares += d * d;
        }
        const double spread = seeds > 1 ? std::sqrt(squares / static_cast<double>(seeds - 1)) : 0;
        std::printf("%s\t%zu\t%llu-%llu\t%.2f\t%.2f\t%.2f\t%s\n", cases[c].name.c_str(), characters,
                    static_cast<unsigned long long>(firstSeed),
                    static_cast<unsigned long long>(lastSeed), mean, worst, spread, bySeed.c_str());
    }
    std::fprintf(stderr, "%zu decodes, %.0f s of sound in %.1f s with %u jobs\n", outcomes.size(),
                 sound, elapsed, jobs);
    return 0;
}
