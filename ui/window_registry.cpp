#include "window_registry.h"

#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "form4.h"
#include "form5.h"
#include "form6.h"
#include "form7.h"
#include "form8.h"
#include "form9.h"
#include "window_manager.h"

namespace tinkvell::ui {

// One line per window.
void registerWindows(WindowManager& manager)
{
    manager.registerWindow(WindowId::Form1, makeWindow<Form1>);
    manager.registerWindow(WindowId::Form2, makeWindow<Form2>);
    manager.registerWindow(WindowId::Form3, makeWindow<Form3>);
    manager.registerWindow(WindowId::Form4, makeWindow<Form4>);
    manager.registerWindow(WindowId::Form5, makeWindow<Form5>);
    manager.registerWindow(WindowId::Form6, makeWindow<Form6>);
    manager.registerWindow(WindowId::Form7, makeWindow<Form7>);
    manager.registerWindow(WindowId::Form8, makeWindow<Form8>);
    manager.registerWindow(WindowId::Form9, makeForm9);
}

} // namespace tinkvell::ui
