#pragma once

// Finds and loads the web view module. The module lives in the same place
// relative to the program in the build tree and in the installed tree (for
// example bin/tinkvell and lib/tinkvell/libtinkvell_web_view.so), so it is
// looked up relative to the program's own directory, never through the
// current directory or the environment. Once loaded it stays loaded for the
// rest of the run.

#include <QString>

namespace tinkvell::ui {

class WebViewModule;

// The module's file name, for example "libtinkvell_web_view.so".
[[nodiscard]] QString webViewModuleFileName();

// The module next to this program: <program dir>/<module dir relative to it>/<file name>.
[[nodiscard]] QString defaultWebViewModulePath();

// The file loadWebViewModule() loads: the one set by setWebViewModulePath(), else the default.
[[nodiscard]] QString webViewModulePath();

// Loads the module from another file from now on (tests); an empty path restores the default.
void setWebViewModulePath(const QString& path);

// The module, loaded on the first call; nullptr when its file is missing or
// cannot be loaded (a later call tries again).
[[nodiscard]] WebViewModule* loadWebViewModule();

} // namespace tinkvell::ui
