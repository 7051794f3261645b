#pragma once

// The program's one sound engine: every sound of the program (the
// translation window's code, the practice sessions, the sidetone and the
// microphone) is played or recorded by the sound output module on its one
// audio thread (see sound_output_module.h). The module is loaded when sound
// is first needed, so starting the program never pays for the sound system.
//
// Window tests put in a null player (makeNullSoundPlayer) so that only the
// few tests that mean to play through a sound server need one.

#include <functional>
#include <memory>

#include "ui/sound_output/sound_output_module.h"

namespace tinkvell::ui {

using SoundPlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

// A new clip player: the engine's, or what setSoundPlayerFactory() put in.
// nullptr, with the reason logged, when the sound output module cannot be loaded.
[[nodiscard]] std::unique_ptr<SoundPlayer> makeSoundPlayer();

// Makes players with `factory` from now on (tests); an empty one restores the engine's.
void setSoundPlayerFactory(SoundPlayerFactory factory);

// A player that plays into nothing: it takes the clip's samples at the pace
// of the clock, as a sink would, and says when they have been heard.
[[nodiscard]] std::unique_ptr<SoundPlayer> makeNullSoundPlayer();

// Logs why sound could not start (the text for the user says less).
void logSoundFailure(const QString& what, const QString& reason);

} // namespace tinkvell::ui
