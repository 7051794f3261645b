#include "ui/windows/form6.h"

#include <QPushButton>

#include "ui/framework/app_setup.h"
#include "ui/framework/resources.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/picture_box.h"
#include "ui/widgets/prompt_box.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

Form6::Form6(WindowManager& manager) : ManagedWindow(manager, WindowId::Form6)
{
    // As tall as the picture, so that the bottom row of buttons shows whole.
    setUpFrame(u"Tinkvell"_s, 8745, 3375);
    setWindowIcon(programIcon());

    m_Image1 = addPicture(this, "Image1", {0, 0, 8775, 3375},
                          QString::fromLatin1(resource::kMainMenuPicture));

    const FontSpec menuFont{.points = 11.25};
    m_jcbutton2 = addKitButton(this, "jcbutton2", {360, 2640, 1335, 375}, u"翻译界面"_s, menuFont);
    m_jcbutton1 = addKitButton(this, "jcbutton1", {1920, 2640, 1335, 375}, u"加密界面"_s, menuFont);
    m_jcbutton3 = addKitButton(this, "jcbutton3", {3480, 2640, 1335, 375}, u"解密界面"_s, menuFont);
    m_jcbutton4 =
        addKitButton(this, "jcbutton4", {5040, 2640, 1575, 375}, u"摩斯电码表"_s, menuFont);
    m_jcbutton5 =
        addKitButton(this, "jcbutton5", {6840, 2640, 1575, 375}, u"加密方法表"_s, menuFont);
    m_Command6 = addPushButton(this, "Command6", {8160, 3120, 615, 255}, u"作者"_s);
    // The listening practice, in the free bottom-left corner, as wide as its caption needs.
    m_Command7 = addPushButton(this, "Command7", {0, 3120, 975, 255}, u"听音练习"_s);
    // The sending practice, beside it.
    m_Command8 = addPushButton(this, "Command8", {1095, 3120, 975, 255}, u"发报练习"_s);
    // Reading Morse by ear, in the same free bottom row.
    m_Command9 = addPushButton(this, "Command9", {2190, 3120, 975, 255}, u"听码识别"_s);
    // The learner's record, next in the same row.
    m_Command10 = addPushButton(this, "Command10", {3285, 3120, 975, 255}, u"学习记录"_s);
    // The contest simulator, after it in the same row.
    m_Command11 = addPushButton(this, "Command11", {4380, 3120, 975, 255}, u"模拟比赛"_s);

    showOnClick(m_jcbutton2, WindowId::Form2);
    showOnClick(m_jcbutton1, WindowId::Form7);
    showOnClick(m_jcbutton3, WindowId::Form8);
    showOnClick(m_jcbutton4, WindowId::Form3);
    showOnClick(m_jcbutton5, WindowId::Form4);
    showOnClick(m_Command6, WindowId::Form5);
    showOnClick(m_Command7, WindowId::ListeningPractice);
    showOnClick(m_Command8, WindowId::SendingPractice);
    showOnClick(m_Command9, WindowId::Decoding);
    showOnClick(m_Command10, WindowId::LearningRecord);
    showOnClick(m_Command11, WindowId::Contest);

    centreOnScreen();
}

void Form6::titleBarClose()
{
    if (PromptBox::question(this, u"确定要关闭窗体吗？"_s)) {
        manager().closeAll();
    }
}

} // namespace tinkvell::ui
