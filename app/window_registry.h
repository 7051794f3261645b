#pragma once

namespace tinkvell::ui {

class WindowManager;

// Registers the factory of every window the program has.
void registerWindows(WindowManager& manager);

} // namespace tinkvell::ui
