// The sound decoder's character error rates over several seeds per case: the
// cases of decoder_bench (machine-sent by SNR and speed, clean by speed and
// tone, hand-sent, fading, a tone keyed afresh at every element, Farnsworth,
// 48 kHz), each decoded once per seed, written as a table (tab-separated,
// one row a case) of the mean, the worst and the spread (the seeds' standard
// deviation) in percent, with the seeds' own figures. A change to the decoder
// is compared against the committed table by scripts/decoder_baseline.py.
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
#include "tests/decoder/test_signal.h"

namespace {

using namespace tinkvell;

constexpr std::size_t kBlock = 4096;

struct Case final {
    std::string name;
    test::SignalRecipe recipe;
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

// The cases of decoder_bench, in its order.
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
    return cases;
}

// A few cases that cover the weak, fading, keyed-afresh and clean paths.
std::vector<Case> shortCases()
{
    std::vector<Case> cases;
    for (Case& c : fullCases()) {
        static constexpr std::string_view kKept[] = {
            "machine/20wpm/-6dB",     "machine/20wpm/-10dB", "machine/20wpm/-12dB",
            "machine/40wpm/+0dB",     "hand/10pct/+10dB",    "fading/+0dB",
            "phase-per-element/+0dB", "clean/20wpm/700hz",
        };
        if (std::find(std::begin(kKept), std::end(kKept), c.name) != std::end(kKept))
            cases.push_back(std::move(c));
    }
    return cases;
}

struct Outcome final {
    double cer = 0;
    double soundSeconds = 0;
};

Outcome decodeCase(test::SignalRecipe recipe, std::size_t characters, std::uint64_t seed)
{
    recipe.seed = seed;
    const std::string reference = test::randomGroups(characters, seed);
    recipe.parts[0].text = reference;
    const std::vector<float> samples = test::makeSignal(recipe);
    decoder::SoundDecoder decoder(recipe.sampleRate);
    std::u16string text;
    for (std::size_t i = 0; i < samples.size(); i += kBlock) {
        decoder.feed(
            std::span<const float>(samples).subspan(i, std::min(kBlock, samples.size() - i)));
        text += decoder.takeText();
    }
    decoder.finish();
    text += decoder.takeText();
    return {test::characterErrorRate(reference, text),
            static_cast<double>(samples.size()) / recipe.sampleRate};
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
                outcomes[job] =
                    decodeCase(cases[job / seeds].recipe, characters, firstSeed + job % seeds);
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
