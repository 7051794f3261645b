#include "ui/windows/form4.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "ui/framework/resources.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/kit_button.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

Form4::Form4(WindowManager& manager) : ManagedWindow(manager, WindowId::Form4)
{
    setUpFrame(u"加密方法表"_s, 10020, 5850);

    m_Label1 = addLabel(this, "Label1", {3600, 120, 2895, 615}, u"加密方法表"_s, {.points = 26.25});
    m_Text1 = addTextBox(this, "Text1", {360, 720, 9375, 4335},
                         resourceText(QString::fromLatin1(resource::kCipherMethods)), {},
                         m_Label1->text());
    m_jcbutton1 =
        addKitButton(this, "jcbutton1", {3000, 5160, 3735, 495}, u"返回"_s, {.points = 21.75});

    connect(m_jcbutton1, &QPushButton::clicked, this,
            [this] { this->manager().hide(WindowId::Form4); });

    centreOnScreen();
}

} // namespace tinkvell::ui
