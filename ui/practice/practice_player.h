#pragma once

// What the listening-practice window asks of the sound: play a text of
// characters at given speeds and tone, say when all of it has been heard,
// tell how far it has got, and stop. The window is written against this
// interface; the program's player sounds the text, tests use a stand-in.

#include <cstddef>
#include <memory>

#include <QObject>
#include <QString>

#include "codec/morse_timing.h"
#include "sound/band_conditions.h"
#include "sound/on_air.h"
#include "sound/timeline.h"
// noSoundDeviceMessage(): the warning shown when a session cannot be sounded.
#include "ui/sound_output/sound_output_loader.h"

namespace tinkvell::ui {

// One session's sound: Koch characters in groups separated by single spaces,
// each group sent as a word.
struct PracticeSound final {
    QString text;
    int characterWpm = 20;
    int effectiveWpm = 10; // Farnsworth spacing when below characterWpm
    int toneHz = codec::kDefaultToneHz;
    bool shortDigits = false; // digits in their short forms (code groups: 1 "·—" … 0 "—")
    sound::BandConditions band = {}; // noise and fading on the air; both off by default
    // QRM, QRN, chirp, flutter and the sender's fist; all off by default, and then the sound is
    // sample for sample what it is without them.
    sound::OnAirConditions onAir = {};
};

class PracticePlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts sounding the text from its beginning, replacing anything playing;
    // returns at once, without waiting for the sound server. False, with
    // nothing started, when there is no sound output device; should it turn
    // out later that the sound cannot start, failed() follows, else started().
    virtual bool play(const PracticeSound& sound) = 0;

    // Stops at once; no finished() follows. Does nothing when not playing.
    virtual void stop() = 0;

    // Seconds of the text's timeline heard so far (its first element starts at 0).
    [[nodiscard]] virtual double position() const = 0;

signals:
    // The sound of the last play() has begun (its first element is on its way).
    void started();

    // The sound of the last play() could not start after all (no sound output
    // device, or a sound server that did not answer); nothing was heard, and
    // no finished() or interrupted() follows.
    void failed();

    // The whole text has been heard.
    void finished();

    // The sound broke off before its end (the sound server failed or stopped
    // taking samples); position() stays at what was heard. No finished() follows.
    void interrupted();
};

// The elements of the sound as the listener hears them (keyed by the fist when one is on the
// air): every character, a procedure signal's one character too, is one code.
[[nodiscard]] sound::Timeline practiceTimeline(const PracticeSound& sound);

// Seconds of the sound's timeline, from its first element to the end of the gap after the last
// group.
[[nodiscard]] double practiceSoundSeconds(const PracticeSound& sound);

// How many of the sound's groups (its words) have begun to sound `seconds`
// into its timeline: read on the timeline the player sounds.
[[nodiscard]] std::size_t groupsBegun(const PracticeSound& sound, double seconds);

// The program's player: the sound engine's, made when a session first starts.
[[nodiscard]] std::unique_ptr<PracticePlayer> makeProgramPracticePlayer();

} // namespace tinkvell::ui
