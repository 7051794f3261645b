#include "ui/windows/form8.h"

#include <QLabel>

#include "transforms/text_transforms.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/kit_button.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

Form8::Form8(WindowManager& manager) : TransformWindow(manager, WindowId::Form8)
{
    setUpFrame(u"解密区"_s, 8220, 4755);

    m_Label1 = addLabel(this, "Label1", {2760, 120, 2295, 495}, u"暗文解密"_s, kTitleFont);
    m_Label4 = addLabel(this, "Label4", {240, 600, 1935, 375}, u"暗文："_s, kBoxLabelFont);
    m_T1 = addTextBox(this, "T1", {240, 960, 7455, 975}, {}, kBoxFont, m_Label4->text());
    m_jcbutton6 = addKitButton(this, "jcbutton6", {7800, 960, 375, 975}, u"复制暗文"_s, kCopyFont);
    m_Label5 = addLabel(this, "Label5", {240, 2040, 1935, 375}, u"明文："_s, kBoxLabelFont);
    m_T2 = addTextBox(this, "T2", {240, 2400, 7455, 975}, {}, kBoxFont, m_Label5->text());
    m_jcbutton7 = addKitButton(this, "jcbutton7", {7800, 2400, 375, 975}, u"复制明文"_s, kCopyFont);
    m_Label2 = addLabel(this, "Label2", {240, 3600, 2055, 495}, u"凯撒移位法："_s, kBoxLabelFont);
    m_O1 = addOptionButton(this, "O1", {1920, 3600, 1095, 255}, u"向前"_s, kOptionFont);
    m_O2 = addOptionButton(this, "O2", {2760, 3600, 735, 255}, u"向后"_s, kOptionFont, true);
    m_Label3 = addLabel(this, "Label3", {3600, 3600, 1575, 375}, u"移动几位："_s, kBoxFont);
    m_T3 = addLineBox(this, "T3", {5040, 3600, 375, 375}, {}, {}, m_Label3->text());
    m_jcbutton5 = addKitButton(this, "jcbutton5", {5640, 3600, 2175, 375}, u"将明文复制到暗文"_s,
                               kCopyBackFont);
    m_jcbutton4 =
        addKitButton(this, "jcbutton4", {5640, 4080, 2415, 495}, u"返回"_s, {.points = 14.25});
    m_jcbutton1 =
        addKitButton(this, "jcbutton1", {240, 4200, 1575, 375}, u"前后倒置"_s, kTransformFont);
    m_jcbutton2 =
        addKitButton(this, "jcbutton2", {2040, 4200, 1575, 375}, u"恺撒移位"_s, kTransformFont);
    m_jcbutton3 =
        addKitButton(this, "jcbutton3", {3840, 4200, 1575, 375}, u"栅栏易位"_s, kTransformFont);

    connect(m_jcbutton1, &QPushButton::clicked, this,
            [this] { transformInput(u"请输入!"_s, transforms::reverseText); });
    connect(m_jcbutton2, &QPushButton::clicked, this, [this] { rotateInput(u"请输入!"_s); });
    connect(m_jcbutton3, &QPushButton::clicked, this,
            [this] { transformInput(u"请输入!"_s, transforms::railFenceSplit); });
    connect(m_jcbutton5, &QPushButton::clicked, this, &Form8::copyBack);
    copyOnClick(m_jcbutton6, m_T1);
    copyOnClick(m_jcbutton7, m_T2);
    hideOnClick(m_jcbutton4);

    centreOnScreen();
}

} // namespace tinkvell::ui
