#include "ui/windows/form2.h"

#include <cstddef>
#include <variant>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

#include "codec/morse_codec.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/prompt_box.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/side_panel.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

// The messages of one conversion direction for the two refused outcomes.
struct RefusalMessages final {
    const char16_t* symbolsMissing;
    const char16_t* inputEmpty;
};

constexpr RefusalMessages kEncodeRefusals{u"请先输入点、划或间隔符！", u"请输入！"};
constexpr RefusalMessages kDecodeRefusals{u"请先输入点、划或间隔符", u"请输入！"};

// Shown after a result in which something could not be converted.
constexpr auto kCheckInput = u"请检查是否输入错误或暂不支持标点符号！";

// A view of the text's UTF-16 units, without copying them.
codec::TextView viewOf(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.constData()),
            static_cast<std::size_t>(text.size())};
}

// The symbol strings as the three boxes hold them.
codec::SymbolSet symbolSetOf(const QLineEdit& dot, const QLineEdit& dash,
                             const QLineEdit& separator)
{
    return {dot.text().toStdU16String(), dash.text().toStdU16String(),
            separator.text().toStdU16String()};
}

// Reports a conversion's outcome: a refusal as its message, a result as the
// whole new text of `target`, followed by the check message when part of it
// could not be converted.
void showOutcome(QWidget* window, const codec::Outcome& outcome, TextBox& target,
                 const RefusalMessages& refusals)
{
    if (std::holds_alternative<codec::SymbolsMissing>(outcome)) {
        PromptBox::warning(window, QString::fromUtf16(refusals.symbolsMissing));
        return;
    }
    if (std::holds_alternative<codec::InputEmpty>(outcome)) {
        PromptBox::warning(window, QString::fromUtf16(refusals.inputEmpty));
        return;
    }
    const codec::ConversionResult& result = std::get<codec::Done>(outcome).result;
    target.setText(QString::fromStdU16String(result.text));
    if (result.hadError) {
        target.viewport()->repaint(); // the result is on screen before the message
        PromptBox::warning(window, QString::fromUtf16(kCheckInput));
    }
}

} // namespace

Form2::Form2(WindowManager& manager) : ManagedWindow(manager, WindowId::Form2)
{
    setUpFrame(u"翻译区"_s, 8370, 5430);

    const FontSpec heading{.points = 15};
    const FontSpec boxes{.points = 14.25};
    m_Label1 = addLabel(this, "Label1", {240, 120, 1935, 375}, u"摩尔斯电码："_s, heading);
    m_T1 = addTextBox(this, "T1", {240, 480, 7455, 1695}, QString(), boxes, m_Label1->text());
    // Song-style fonts draw a run of em dashes as one unbroken bar; a little
    // room between the characters keeps every dash of "———" countable.
    QFont morseFont = m_T1->font();
    morseFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_T1->setFont(morseFont);
    m_T1->setTextDirection(Qt::LeftToRight);
    m_jcbutton3 =
        addKitButton(this, "jcbutton3", {7800, 480, 375, 1695}, u"复制电码"_s, {.points = 12});
    m_Label2 = addLabel(this, "Label2", {240, 2160, 1815, 375}, u"明文："_s, heading);
    m_T2 = addTextBox(this, "T2", {240, 2520, 7455, 1215}, QString(), boxes, m_Label2->text());
    m_jcbutton4 =
        addKitButton(this, "jcbutton4", {7800, 2520, 375, 1215}, u"复制明文"_s, {.points = 10.5});
    m_jcbutton1 = addKitButton(this, "jcbutton1", {240, 3960, 1815, 495}, u"电码转明文"_s, heading);
    m_jcbutton2 =
        addKitButton(this, "jcbutton2", {2160, 3960, 1815, 495}, u"明文转电码"_s, heading);

    m_Label4 = addLabel(this, "Label4", {4080, 4080, 615, 495}, u"点："_s, boxes);
    m_T3 = addLineBox(this, "T3", {4560, 4080, 375, 375}, u"·"_s, boxes, m_Label4->text());
    m_Label5 = addLabel(this, "Label5", {5040, 4080, 615, 495}, u"划："_s, boxes);
    m_T4 = addLineBox(this, "T4", {5520, 4080, 375, 375}, u"—"_s, {.points = 12}, m_Label5->text());
    m_Label3 = addLabel(this, "Label3", {6000, 4080, 1335, 495}, u"间隔符："_s, boxes);
    m_T5 = addLineBox(this, "T5", {7080, 4080, 375, 375}, u"/"_s, boxes, m_Label3->text());

    m_jcbutton10 = addKitButton(this, "jcbutton10", {4800, 4560, 3255, 295},
                                u"中英文翻译不会？去百度翻译吧--》"_s);
    m_jcbutton10->setTag(u"0"_s);

    const FontSpec navigation{.points = 12};
    const FontSpec references{.points = 10.5};
    m_jcbutton5 = addKitButton(this, "jcbutton5", {240, 4800, 1335, 375}, u"返回"_s, navigation);
    m_jcbutton6 =
        addKitButton(this, "jcbutton6", {1680, 4800, 1455, 375}, u"解密界面"_s, navigation);
    m_jcbutton7 =
        addKitButton(this, "jcbutton7", {3240, 4800, 1455, 375}, u"加密界面"_s, navigation);
    m_jcbutton8 =
        addKitButton(this, "jcbutton8", {4800, 4920, 1575, 375}, u"摩尔斯电码表"_s, references);
    m_jcbutton9 =
        addKitButton(this, "jcbutton9", {6480, 4920, 1575, 375}, u"加密方法表"_s, references);

    connect(m_jcbutton2, &QPushButton::clicked, this, &Form2::encodePlainText);
    connect(m_jcbutton1, &QPushButton::clicked, this, &Form2::decodeMorseText);
    copies(m_jcbutton3, m_T1);
    copies(m_jcbutton4, m_T2);
    connect(m_jcbutton5, &QPushButton::clicked, this,
            [this] { this->manager().hide(WindowId::Form2); });
    opens(m_jcbutton6, WindowId::Form8);
    opens(m_jcbutton7, WindowId::Form7);
    opens(m_jcbutton8, WindowId::Form3);
    opens(m_jcbutton9, WindowId::Form4);
    connect(m_jcbutton10, &QPushButton::clicked, this,
            [this] { togglePanel(this->manager(), *m_jcbutton10); });

    moveToTwips(5190, 4740);
}

void Form2::encodePlainText()
{
    const QString plain = m_T2->text();
    const codec::Outcome outcome = codec::encode(viewOf(plain), symbolSetOf(*m_T3, *m_T4, *m_T5));
    showOutcome(this, outcome, *m_T1, kEncodeRefusals);
}

void Form2::decodeMorseText()
{
    const QString morse = m_T1->text();
    const codec::Outcome outcome = codec::decode(viewOf(morse), symbolSetOf(*m_T3, *m_T4, *m_T5));
    showOutcome(this, outcome, *m_T2, kDecodeRefusals);
}

void Form2::opens(QPushButton* button, WindowId target)
{
    connect(button, &QPushButton::clicked, this, [this, target] { manager().show(target); });
}

void Form2::copies(QPushButton* button, const TextBox* box)
{
    connect(button, &QPushButton::clicked, this,
            [box] { QGuiApplication::clipboard()->setText(box->text()); });
}

} // namespace tinkvell::ui
