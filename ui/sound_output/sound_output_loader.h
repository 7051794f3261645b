#pragma once

// Finds and loads the sound output module, like the web view module: from
// the same place relative to the program in the build tree and in the
// installed tree (for example bin/tinkvell and
// lib/tinkvell/libtinkvell_sound_output.so). Once loaded it stays loaded for
// the rest of the run.

#include <QString>

namespace tinkvell::ui {

class SoundOutputModule;

// The module next to this program: <program dir>/<module dir relative to it>/<file name>.
[[nodiscard]] QString defaultSoundOutputModulePath();

// The file loadSoundOutputModule() loads: the one set by setSoundOutputModulePath(), else the
// default.
[[nodiscard]] QString soundOutputModulePath();

// Loads the module from another file from now on (tests); an empty path restores the default.
void setSoundOutputModulePath(const QString& path);

// The module, loaded on the first call; nullptr when its file is missing or
// cannot be loaded (a later call tries again).
[[nodiscard]] SoundOutputModule* loadSoundOutputModule();

// What a window says when no sound can be played: no device, or no sound server.
[[nodiscard]] QString noSoundDeviceMessage();

} // namespace tinkvell::ui
