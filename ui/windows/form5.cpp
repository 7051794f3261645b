#include "ui/windows/form5.h"

#include <QLabel>
#include <QPushButton>

#include "ui/widgets/controls.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

AuthorTexts authorTexts(const MakerDetails& details)
{
    const QString name = orNoneYet(details.name);
    return {name, u"%1（%2）"_s.arg(orNoneYet(details.qq), name),
            u"QQ群："_s + orNoneYet(details.groups)};
}

Form5::Form5(WindowManager& manager) : ManagedWindow(manager, WindowId::Form5)
{
    setUpFrame(u"作者"_s, 6045, 3855);

    const AuthorTexts texts = authorTexts(makerDetails());
    m_Label1 = addLabel(this, "Label1", {360, 240, 1335, 375}, u"制作者："_s,
                        {.points = 14.25, .bold = true});
    m_Label2 = addLabel(this, "Label2", {360, 720, 4815, 735}, texts.name, {.points = 15});
    m_Label3 = addLabel(this, "Label3", {360, 1320, 1215, 375}, u"QQ："_s,
                        {.points = 14.25, .bold = true});
    m_Label4 = addLabel(this, "Label4", {480, 1800, 4575, 495}, texts.messenger, {.points = 14.25});
    m_Label6 = addLabel(this, "Label6", {360, 2280, 4215, 495}, texts.groups,
                        {.points = 14.25, .face = FontFace::KaiTi});
    m_Label5 = addLabel(this, "Label5", {480, 2760, 4935, 375},
                        u"如果有问题，请用加QQ群或加我，我们会尽最大努力帮助你！"_s);
    m_Command1 =
        addPushButton(this, "Command1", {1800, 3240, 2055, 375}, u"关闭"_s, {.points = 14.25});

    hideOnClick(m_Command1);

    centreOnScreen();
}

} // namespace tinkvell::ui
