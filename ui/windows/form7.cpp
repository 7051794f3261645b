#include "ui/windows/form7.h"

#include <QLabel>

#include "transforms/text_transforms.h"
#include "ui/framework/text_view.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/prompt_box.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

Form7::Form7(WindowManager& manager) : TransformWindow(manager, WindowId::Form7)
{
    setUpFrame(u"明文加密"_s, 8340, 4725);

    m_Label1 = addLabel(this, "Label1", {2880, 120, 2295, 495}, u"明文加密"_s, kTitleFont);
    m_Label5 = addLabel(this, "Label5", {360, 600, 1935, 375}, u"明文："_s, kBoxLabelFont);
    m_T1 = addTextBox(this, "T1", {360, 960, 7335, 975}, {}, kBoxFont, m_Label5->text());
    m_jcbutton6 = addKitButton(this, "jcbutton6", {7800, 960, 375, 975}, u"复制明文"_s, kCopyFont);
    m_Label4 = addLabel(this, "Label4", {360, 2040, 1935, 375}, u"暗文："_s, kBoxLabelFont);
    m_T2 = addTextBox(this, "T2", {360, 2400, 7335, 975}, {}, kBoxFont, m_Label4->text());
    m_jcbutton7 = addKitButton(this, "jcbutton7", {7800, 2400, 375, 975}, u"复制暗文"_s, kCopyFont);
    m_Label2 = addLabel(this, "Label2", {360, 3600, 2055, 495}, u"凯撒移位法："_s, kBoxLabelFont);
    m_O1 = addOptionButton(this, "O1", {2040, 3600, 1095, 255}, u"向前"_s, kOptionFont);
    m_O2 = addOptionButton(this, "O2", {2880, 3600, 735, 255}, u"向后"_s, kOptionFont, true);
    m_Label3 = addLabel(this, "Label3", {3720, 3600, 1575, 375}, u"移动几位："_s, kBoxFont);
    m_T3 = addLineBox(this, "T3", {5160, 3600, 375, 375}, {}, {}, m_Label3->text());
    m_jcbutton8 =
        addKitButton(this, "jcbutton8", {7680, 3600, 495, 975}, u"返回"_s, {.points = 15});
    m_jcbutton5 = addKitButton(this, "jcbutton5", {5640, 3720, 1935, 375}, u"将暗文复制到明文"_s,
                               kCopyBackFont);
    m_jcbutton1 =
        addKitButton(this, "jcbutton1", {360, 4200, 1575, 375}, u"前后倒置"_s, kTransformFont);
    m_jcbutton2 =
        addKitButton(this, "jcbutton2", {2040, 4200, 1575, 375}, u"恺撒移位"_s, kTransformFont);
    m_jcbutton3 =
        addKitButton(this, "jcbutton3", {3720, 4200, 1575, 375}, u"栅栏易位"_s, kTransformFont);
    m_jcbutton4 = addKitButton(this, "jcbutton4", {5400, 4200, 2175, 375}, u"十进制转二进制"_s,
                               kTransformFont);

    // "栅栏易位" and "十进制转二进制" ask with a full-width mark, the others with an ASCII one.
    connect(m_jcbutton1, &QPushButton::clicked, this,
            [this] { transformInput(u"请输入!"_s, transforms::reverseText); });
    connect(m_jcbutton2, &QPushButton::clicked, this, [this] { rotateInput(u"请输入!"_s); });
    connect(m_jcbutton3, &QPushButton::clicked, this,
            [this] { transformInput(u"请输入！"_s, transforms::railFenceInterleave); });
    connect(m_jcbutton4, &QPushButton::clicked, this, &Form7::decimalToBinaryInput);
    connect(m_jcbutton5, &QPushButton::clicked, this, &Form7::copyBack);
    copyOnClick(m_jcbutton6, m_T1);
    copyOnClick(m_jcbutton7, m_T2);
    hideOnClick(m_jcbutton8);

    centreOnScreen();
}

void Form7::decimalToBinaryInput()
{
    guardMemory([this] {
        const std::optional<QString> input = inputOrWarn(u"请输入！"_s);
        if (!input) {
            return;
        }
        const std::optional<transforms::DecimalNumber> number =
            transforms::readDecimalNumber(u16View(*input));
        if (!number) {
            PromptBox::warning(this, u"请输入一个整数！"_s);
            return;
        }
        // GMP ends the program when its memory runs out: refused before it runs.
        if (refuseTooLarge(transforms::binaryLength(*number))) {
            return;
        }
        showResult(transforms::decimalToBinary(*number));
    });
}

} // namespace tinkvell::ui
