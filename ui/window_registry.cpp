#include "window_registry.h"

#include "form1.h"
#include "form6.h"
#include "window_manager.h"

namespace tinkvell::ui {

// One line per window.
void registerWindows(WindowManager& manager)
{
    manager.registerWindow(WindowId::Form1, makeWindow<Form1>);
    manager.registerWindow(WindowId::Form6, makeWindow<Form6>);
}

} // namespace tinkvell::ui
