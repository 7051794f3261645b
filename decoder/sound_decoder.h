#pragma once

// Morse code heard in sound, read as text: the decoder behind the 听码识别
// window. Samples go in as they come (a file read in blocks or a microphone),
// text comes out as soon as each character is certain, but for the opening:
// its text is held until a few seconds after the speed was first measured,
// and where the reading strayed from the speed it then settled on, the
// opening is read again with that speed (AcquisitionTuning::openingSeconds).
//
// How it listens: it finds the tone itself (the strongest narrow peak between
// kMinToneHz and kMaxToneHz) unless it is given one, mixes the sound down to
// that tone (I/Q) and low-passes it with a filter one dot long, so that its
// bandwidth follows the speed; a mark is where that envelope stands above a
// threshold halfway between the tracked mark and noise levels (with
// hysteresis); where a hand keys unevenly and the tone stands well clear of
// the noise, the filter is half a dot long, so that its shortest dots and
// gaps still cross the threshold. The marks and spaces go to a
// CharacterReader. Where the tone
// stands only a little above the noise, each character is read again on the
// envelope itself: every character is laid on it dot by dot, and the likeliest
// wins (a character may then be written one character late).
//
// It follows a drifting tone (a frequency-locked loop moves the mixer after
// each mark), and once the tone has stayed quiet for a second it watches the
// band: a signal that came on elsewhere (the station moved, or another one
// began) is read from where the quiet began. Where two signals key side by
// side, the stronger is read, or the one the user picked (DecoderControls).
//
// Not thread-safe: one thread feeds it and asks it.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "codec/morse_timing.h"
#include "decoder/decoder_tuning.h"

namespace tinkvell::decoder {

// The tones and speeds it looks for: those a user may choose.
inline constexpr double kMinToneHz = codec::kMinimumToneHz;
inline constexpr double kMaxToneHz = codec::kMaximumToneHz;
inline constexpr double kMinWpm = codec::kMinimumWpm;
inline constexpr double kMaxWpm = codec::kMaximumWpm;
// Rates below this cannot carry the highest tone.
inline constexpr int kMinSampleRate = 2700;
inline constexpr int kMaxSampleRate = 768000;

struct DecoderOptions final {
    double toneHz = 0;    // the tone to listen to; 0 finds it
    DecoderTuning tuning; // thresholds and rates; the defaults are the decoder's own
};

// What the user set in the window, on top of the decoder's own choices.
struct DecoderControls final {
    double pickedHz = 0;   // the tone the user pointed at; 0: the decoder finds it
    bool lockTone = false; // the tone is held where it is (no frequency tracking)
    // The filter's width: Automatic follows the speed (one dot long); Narrow
    // is twice as long (half the bandwidth, for a crowded band); Wide is half
    // as long (for a drifting or chirping tone).
    enum class Bandwidth { Automatic, Narrow, Wide } bandwidth = Bandwidth::Automatic;
    double lockedWpm = 0; // the speed held at this value; 0: the decoder follows the sender
    double squelchDb =
        0; // 0: off; else no text while the tone stands less than this over the noise

    friend bool operator==(const DecoderControls&, const DecoderControls&) = default;
};

// The key went down (a mark began) or up (a space began) at an input sample,
// counted from the first sample fed, as the decoder's slicer decided it (the
// filter's delay taken off).
struct KeyEdge final {
    std::size_t sample = 0;
    bool down = false;

    friend bool operator==(const KeyEdge&, const KeyEdge&) = default;
};

// Power around a frequency, for a spectrum view.
struct SpectrumView final {
    double lowHz = 0;
    double highHz = 0;
    std::vector<float> levelsDb; // evenly spaced from lowHz to highHz, dB of full scale
};

class SoundDecoder final {
public:
    // `sampleRate` lies in kMinSampleRate .. kMaxSampleRate, else std::invalid_argument.
    explicit SoundDecoder(int sampleRate, DecoderOptions options = {});
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // The user's controls, in effect from the next feed: a picked tone (other
    // than the one being read) starts reading there afresh, and lockTone
    // keeps it there.
    void setControls(const DecoderControls& controls);

    [[nodiscard]] const DecoderControls& controls() const noexcept;

    // Listens to the next samples (full scale is -1 to 1; values that are not
    // finite count as 0).
    void feed(std::span<const float> samples);

    // The input ended: everything still pending is read.
    void finish();

    // The text read since the last call: characters, a space between words,
    // and u"(错误)" for a pattern that is no character.
    [[nodiscard]] std::u16string takeText();

    // The marks and spaces heard since the last call, as edges in time
    // order, alternating, the first one of all a key-down.
    [[nodiscard]] std::vector<KeyEdge> takeKeyEdges();

    // The tone being read, in Hz; 0 until one is found.
    [[nodiscard]] double toneHz() const noexcept;

    // The speed being read, in words per minute; 0 until it is known.
    [[nodiscard]] double wpm() const noexcept;

    // The level of the last tenth of a second, in dB of full scale (at most
    // 0, -120 for silence).
    [[nodiscard]] double levelDb() const noexcept;

    // Whether the decoder hears a mark now.
    [[nodiscard]] bool keyDown() const noexcept;

    // The spectrum of the most recent sound from lowHz to highHz in `bins` steps.
    [[nodiscard]] SpectrumView spectrum(double lowHz, double highHz, std::size_t bins) const;

    // The tone's level over the noise in the filter, in dB, as the decoder
    // measures it; 0 until a tone is read.
    [[nodiscard]] double snrDb() const noexcept;

    // The samples fed so far.
    [[nodiscard]] std::size_t samplesFed() const noexcept;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tinkvell::decoder
