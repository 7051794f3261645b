#pragma once

// Every signal in the band read at once (the 多信号 list): the power spectrum
// of the sound, smoothed over a few seconds, is searched for narrow peaks
// between kLowHz and kHighHz; each peak gets a decoder of its own held on
// its tone, and a decoder whose peak has gone for a while is dropped.
//
// Not thread-safe: one thread feeds it and asks it.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tinkvell::decoder {

// One signal being read.
struct BandSignal final {
    double toneHz = 0;
    double wpm = 0;      // 0 until known
    double snrDb = 0;    // the tone over the noise in its decoder's filter
    std::u16string text; // all read since it appeared
    int id = 0;          // the same for one signal while it is read, never used again
};

class BandReader final {
public:
    static constexpr double kLowHz = 200;
    static constexpr double kHighHz = 3000;
    // The most signals read at once; the strongest peaks win.
    static constexpr std::size_t kMostSignals = 30;

    // `sampleRate` as SoundDecoder takes it, else std::invalid_argument;
    // tones above a little under half of it are not looked for.
    explicit BandReader(int sampleRate);
    ~BandReader();
    BandReader(const BandReader&) = delete;
    BandReader& operator=(const BandReader&) = delete;

    // Listens to the next samples (full scale -1 to 1).
    void feed(std::span<const float> samples);

    // The input ended: each decoder reads what is pending.
    void finish();

    // The signals being read, lowest tone first (not "signals", which Qt takes
    // for a keyword in every file that includes its headers first).
    [[nodiscard]] std::vector<BandSignal> signalsRead() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tinkvell::decoder
