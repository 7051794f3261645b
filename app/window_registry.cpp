#include "app/window_registry.h"

#include "ui/framework/window_manager.h"
#include "ui/windows/contest_window.h"
#include "ui/windows/decoding_window.h"
#include "ui/windows/form1.h"
#include "ui/windows/form2.h"
#include "ui/windows/form3.h"
#include "ui/windows/form4.h"
#include "ui/windows/form5.h"
#include "ui/windows/form6.h"
#include "ui/windows/form7.h"
#include "ui/windows/form8.h"
#include "ui/windows/form9.h"
#include "ui/windows/learning_record_window.h"
#include "ui/windows/listening_practice_window.h"
#include "ui/windows/sending_practice_window.h"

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
    manager.registerWindow(WindowId::ListeningPractice, makeListeningPracticeWindow);
    manager.registerWindow(WindowId::SendingPractice, makeSendingPracticeWindow);
    manager.registerWindow(WindowId::Decoding, makeDecodingWindow);
    manager.registerWindow(WindowId::LearningRecord, makeWindow<LearningRecordWindow>);
    manager.registerWindow(WindowId::Contest, makeContestWindow);
}

} // namespace tinkvell::ui
