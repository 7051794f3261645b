#include "ui/windows/form3.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "ui/framework/resources.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/kit_button.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

Form3::Form3(WindowManager& manager) : ManagedWindow(manager, WindowId::Form3)
{
    setUpFrame(u"摩尔斯电码表"_s, 9570, 6315);

    m_Label1 =
        addLabel(this, "Label1", {3000, 120, 3855, 615}, u"摩尔斯电码表"_s, {.points = 26.25});
    m_Text1 = addTextBox(this, "Text1", {360, 840, 8895, 4695},
                         resourceText(QString::fromLatin1(resource::kMorseReference)),
                         {.points = 12}, m_Label1->text());
    m_jcbutton1 =
        addKitButton(this, "jcbutton1", {3000, 5640, 3735, 495}, u"返回"_s, {.points = 21.75});

    connect(m_jcbutton1, &QPushButton::clicked, this,
            [this] { this->manager().hide(WindowId::Form3); });

    centreOnScreen();
}

} // namespace tinkvell::ui
