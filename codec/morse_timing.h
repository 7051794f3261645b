#pragma once

// The speed and tone words that every part keying, playing or hearing Morse
// shares: how long a unit lasts at a speed, the speeds and tones a user may
// choose and the program reads, and the tone it starts with.

namespace tinkvell::codec {

// "PARIS " is 50 units, and a speed of w words per minute sends it w times a
// minute, so a unit lasts 60 / (50 w) = 1.2 / w seconds.
inline constexpr double kUnitSecondsAtOneWpm = 1.2;

// Seconds of one unit (a dot) at a speed in words per minute (字/分).
[[nodiscard]] constexpr double unitSeconds(double wpm) noexcept
{
    return kUnitSecondsAtOneWpm / wpm;
}

// The speed in words per minute whose unit lasts this many seconds.
[[nodiscard]] constexpr double wpmOfUnitSeconds(double seconds) noexcept
{
    return kUnitSecondsAtOneWpm / seconds;
}

// The speeds, in words per minute, that can be chosen for playing and for the
// keyer, and that the sound decoder reads: one range, so that whatever one
// window sends another can play and read back.
inline constexpr int kMinimumWpm = 5;
inline constexpr int kMaximumWpm = 60;
// The lowest effective (Farnsworth) speed of the listening practice: only the
// gaps between characters and words are stretched, the characters keep their
// own speed, so a beginner may hear them far apart.
inline constexpr int kMinimumEffectiveWpm = 2;

// The tones, in Hz, that can be chosen and that the sound decoder looks for,
// and the tone the program starts with.
inline constexpr int kMinimumToneHz = 300;
inline constexpr int kMaximumToneHz = 1200;
inline constexpr int kDefaultToneHz = 600;

} // namespace tinkvell::codec
