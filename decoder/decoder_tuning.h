#pragma once

// Every threshold and rate of the sound decoder, grouped by the stage that
// uses it, in one place: the defaults are the decoder's own figures, and a
// test or a sweep may pass others through DecoderOptions::tuning.
//
// Levels "over the noise's spread" are ratios of amplitudes: the distance
// from the noise level to a level, over the standard deviation of the noise
// in the filter's output (20 log10 of the ratio gives it in dB: 14 is 23 dB).
// Lengths "in dots" are of the current dot; "per sample" means per baseband
// sample (about 1 ms).

#include <array>
#include <cstddef>

namespace tinkvell::decoder {

// Finding the tone in the sound before any is known.
struct ToneFinderTuning final {
    double searchSeconds = 1;     // sound averaged before the first look for a peak
    double giveUpSeconds = 6;     // without a tone, older sound is dropped
    double clearness = 6;         // a tone's peak over the median of the band
    double overQuiet = 10;        // a block's power at the tone where the tone has begun
    double reachBins = 3;         // how far from the first peak the fine search looks
    double coarseStepsPerBin = 8; // steps of the coarse search
    double finestStepHz = 0.05;   // the fine search's step, at least
    double fineStepCycles = 0.25; // and this many cycles over the sound searched
    double rivalSeconds = 3;      // two clear peaks are heard this long before one is taken
    double rivalApartHz = 30;     // peaks this far apart are two signals
};

// Finding a signal again once the one being read has gone quiet.
struct ToneWatchTuning final {
    double quietSeconds = 1; // the tone being read stays under the threshold this long
    double quietDots = 8;    // and this many dots
    double watchSeconds = 1; // the sound searched for another tone
    double clearness = 6;    // its peak over the median of the band
    double sameHz = 12;      // a peak this near the tone being read is that tone
    double oldShare = 0.1;   // the tone being read holds less than this share of the peak's power
    double heardAgainSeconds = 2.5; // at most this much of the quiet sound is read again
    double keyingSeconds = 0.5;     // the tone found still stands clear in the latest this long
};

// Following the carrier: the tone's phase and drift, and whether it keeps
// its phase from mark to mark (then the envelope is its in-phase part).
struct CarrierTuning final {
    double follow = 0.005;        // per sample in a mark
    double driftGainShare = 0.25; // the drift loop's gain over follow squared
    double maxDriftHz = 5;        // the most the loop moves the tone
    double coherentOn = 0.9;      // the carrier's share of the mean magnitude
    double coherentOff = 0.7;
    double phaseFollow = 0.1; // per mark
    double phaseKeptOn = 0.7; // marks that rise in phase, on the mean
    double phaseKeptOff = 0.5;
    double lostPhaseClear = 0.8;   // a mark this far from noise to mark level
    double lostPhaseInPhase = 0.5; // whose in-phase part is under this share is out of phase
};

// The frequency-locked loop that moves the mixer onto a drifting tone.
struct FrequencyLockTuning final {
    double gain = 0.25;        // of the offset a mark shows, moved after it
    double shortestMark = 0.5; // in dots: shorter marks tell nothing
    double mostStepHz = 4;     // the most one mark moves the mixer
    double sureOver = 14;      // a mark this far over the noise's spread moves it by the gain;
                               // a weaker one by the square of its share of this
    double widestShare = 0.5;  // offsets claimed up to this share of the filter's first null
};

// The first look: the first seconds read with filters of a few lengths,
// which set the speed, the levels and the carrier to start with.
struct AcquisitionTuning final {
    double firstLookSeconds = 3;   // sound measured before the first character is read
    double longestLookSeconds = 9; // and at most, where it is weak
    double heardLook = 3.8;        // marks over the noise's spread that noise alone does not reach
    double clearLook = 6;          // marks over the noise's spread that need no longer look
    std::size_t fewestMarks = 6;   // a look with fewer tells no speed
    std::array<double, 6> startDots{0.02, 0.03, 0.045, 0.07, 0.1, 0.15}; // seconds
    int refineRounds = 6;           // each look refined at most this often
    double settledChange = 0.05;    // until its dot moves less than this share
    double nearlyBestRatio = 1.6;   // looks that fit within this of the best fit
    double nearlyBestMargin = 0.04; // or this much over it
    double lowPercentile = 0.25;    // of the envelope, the noise side
    double highPercentile = 0.98;   // and the mark side
    double spreadPercentile = 0.16; // a standard deviation below the median
    // The opening read again: its text is held until this much sound after
    // the first look is read (0: never held), or the opening is this long;
    // where the dot read so far strayed from the one it then stands at by
    // more than this ratio, the opening is read again with that one.
    double openingSeconds = 5;
    double longestOpeningSeconds = 16;
    double rereadRatio = 1.25;
    double rereadAboveDb = 16; // and where the marks stand this far over the noise (snrDb)
};

// The threshold between mark and space.
struct SlicerTuning final {
    double hysteresis = 0.05;   // of the distance between mark and noise level
    double debounce = 0.3;      // marks and spaces shorter than this (in dots) are noise
    double faintDebounce = 0.2; // and marks where the sound is faint
};

// The mark, noise and steady levels, and the regimes they set.
struct LevelTuning final {
    // The regimes, in marks over the noise's spread.
    double weakBelow = 14;   // characters are weighed on the envelope itself
    double faintBelow = 8;   // marks are taken from a shorter run
    double aloneAbove = 10;  // in phase, a mark seen alone sets the level
    double noLevelAbove = 5; // in phase and weak, the noise is taken to have no level above this
    double clearMark = 4;    // a mark's own level that times the speed
    // The noise.
    double noiseFollow = 0.002;        // per sample
    double noiseStepSpreads = 2;       // the most of a step while held to the peaks
    double noiseSpreadFollow = 0.0005; // per sample
    double spreadFromFilters = 1.5;    // filters into a space before its spread is followed
    // The mark level from the marks.
    double markFollow = 0.3;   // per mark
    double strongFollow = 0.8; // per mark the filter saw alone, where the sound is strong
    double returnRatio = 1.5;  // a mark this many times the level (the tone back from a fade)
    double returnFollow = 0.8; // moves it this far at once
    double shortestMark = 0.5; // in dots: shorter marks set no level
    double aloneEdge = 0.45;   // of the filter: the shortest rise of a mark seen alone
    double aloneFlat = 0.6;    // its lowest over its highest inside, seen alone
    double riseLow = 0.2;      // a rise is timed from this share of its height
    double riseHigh = 0.8;     // to this
    std::size_t shortHeld = 8; // marks seen alone after one that was not
    // The trend between marks.
    double trendTurn = 0.3;      // of a strong mark's surprise
    double trendShortest = 0.05; // seconds between marks counted at least
    double fastestFade = 2;      // the steepest trend, natural log per second
    double trendHeld = 1.5;      // seconds a trend goes on without a mark seen alone
    // The peaks of the envelope.
    double peakBlockSeconds = 0.5; // blocks at least this long
    double peakBlockDots = 3;      // and this many dots
    double peakAbove = 8;          // the highest over the noise's spread that holds
    // The in-phase moments.
    double levelDots = 6;       // the time they follow
    double levelClear = 14;     // their mean over its spread from noise alone
    double levelScale = 1.2;    // a mark's level over their ratio (dots and dashes mixed)
    double levelHeldBelow = 40; // marks over the noise's spread below which they hold the level
    // The level the evidence is weighed with, and the fade through the readings.
    double steadyFollow = 0.1;  // per mark
    double steadyReach = 1.2;   // the noise's spreads it may lag the mark level
    double fadeSeconds = 3;     // the readings a fade is drawn through
    std::size_t fadeFewest = 3; // and at least this many
    double fadeDamping = 0.1;   // seconds squared added to their spread in time
    double fadeApart = 0.5;     // the noise's spreads it must part from the mark level
    // The filter.
    double filterChange = 0.15; // remade when the dot moved this much
    // A hand's uneven timing, loud: the filter shortened to this share of a dot
    // where the elements' spread (over the dot) and the marks' SNR (dB, see
    // SoundDecoder::snrDb) reach the first figures, until either falls
    // below the second.
    double unevenFilter = 0.5;
    double unevenFrom = 0.15;
    double unevenUntil = 0.11;
    double unevenLoudDb = 28;
    double unevenLoudUntilDb = 25;
};

// Weighing a reading of a character on the envelope itself.
struct EvidenceTuning final {
    std::array<double, 5> stretches{0.92, 0.96, 1.0, 1.04, 1.08}; // the dot against the speed's
    int shiftSteps = 4;                   // starts either side of the first rise
    double shiftStep = 0.1;               // in dots
    double stretchSpread = 0.04;          // how far a character's dot strays from the speed
    double shiftSpread = 0.2;             // and its start from the first rise, in dots
    std::array<double, 3> leads{0, 2, 4}; // dots of a first mark (and gap) lost in the noise
    double lostLead = 1;                  // the cost of one
    double leadRoom = 2.5;                // dots of space it needs besides itself
    double reachBack = 6;                 // dots kept before a character's start
    double lostTail = 6.5;                // dots a reading may reach past the last fall
    double beforeNextDots = 2; // a reading ends this far before the next character at least
    double negligible = 30;    // a log-likelihood this far under the best adds nothing
};

// The keying's clock: machine-sent characters start a whole number of dots apart.
struct ClockTuning final {
    std::size_t fewest = 8; // character starts it is read from, at least
    double reach = 0.15;    // how far from the speed's its dot is looked for
    double step = 0.001;    // in steps of this much of it
    double holds = 0.7;     // the starts' mean phasor on its ticks where it holds the speed
};

struct DecoderTuning final {
    ToneFinderTuning tone;
    ToneWatchTuning watch;
    CarrierTuning carrier;
    FrequencyLockTuning frequencyLock;
    AcquisitionTuning acquisition;
    SlicerTuning slicer;
    LevelTuning level;
    EvidenceTuning evidence;
    ClockTuning clock;
};

} // namespace tinkvell::decoder
