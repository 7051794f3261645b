#include "ui/windows/form2.h"

#include <new>
#include <optional>
#include <variant>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "codec/conversion_steps.h"
#include "codec/extended_codec.h"
#include "codec/morse_codec.h"
#include "codec/symbol_ambiguity.h"
#include "ui/framework/log.h"
#include "ui/framework/text_view.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/sound_strip.h"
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

// Shown instead of a result that would not fit in memory; no box changes.
constexpr auto kTooLarge = u"结果太长，内存不足，无法转换。请缩短输入或符号。";

// Shown last, after a result, when the symbol strings cannot be read back
// unambiguously; nullptr for a set that can.
const char16_t* ambiguityWarning(codec::Ambiguity ambiguity)
{
    switch (ambiguity) {
    case codec::Ambiguity::None:
        break;
    case codec::Ambiguity::SpaceInDotOrDash:
        return u"注意：点或划中含有空格，空格会把电码切开，电码无法准确译回明文。";
    case codec::Ambiguity::DotDashAlike:
        return u"注意：点和划会拼出相同的电码（“点划”与“划点”一样），"
               u"不同的字母会被译成同一个字母。";
    case codec::Ambiguity::SeparatorInsideCode:
        return u"注意：间隔符会出现在字母的电码之中，译回明文时字母会被拆开或丢失。";
    case codec::Ambiguity::SeparatorAcrossSpace:
        return u"注意：间隔符含有空格，会与电码之间的空格混淆，译回明文时会多出空格或拆错字母。";
    }
    return nullptr;
}

// What decoding warns about. A separator with a space is named when
// encoding, where the space that joins two codes of a word turns into a word
// end; decoding reads every space-led separator as a word end by its own rule,
// which is how a single-space separator is meant to decode ("·— —···" gives
// "a b "), so it is not named there.
codec::Ambiguity decodingAmbiguity(const codec::SymbolSet& symbols,
                                   const codec::CodecOptions& options)
{
    const codec::Ambiguity ambiguity = codec::ambiguityOf(symbols, options);
    return ambiguity == codec::Ambiguity::SeparatorAcrossSpace ? codec::Ambiguity::None : ambiguity;
}

// The symbol strings as the three boxes hold them.
codec::SymbolSet symbolSetOf(const QLineEdit& dot, const QLineEdit& dash,
                             const QLineEdit& separator)
{
    return {dot.text().toStdU16String(), dash.text().toStdU16String(),
            separator.text().toStdU16String()};
}

// Shown last after encoding with the telegraph code when the text holds a
// plain four-digit number, which reads back as a Chinese character; empty
// when there is none.
QString numberWarning(const QString& plain, const codec::CodecOptions& options)
{
    const codec::NumbersLikeCharacters numbers =
        codec::numbersReadAsCharacters(u16View(plain), options);
    if (numbers.count == 0) {
        return {};
    }
    const QString number =
        QString::fromUtf16(numbers.first.data(), static_cast<qsizetype>(numbers.first.size()));
    const QString others = numbers.count > 1 ? u"等"_s : QString();
    return u"注意：明文中的四位数字“%1”%2与汉字的中文电码无法区分，译回时会被当作汉字。"_s.arg(
        number, others);
}

// Follows a result in `target` with the check message when part of it could
// not be converted, then with the warning about the symbol set, then with
// `lastWarning` when it is not empty.
void showResultMessages(QWidget* window, bool hadError, codec::Ambiguity ambiguity, TextBox& target,
                        const QString& lastWarning = {})
{
    if (hadError) {
        target.viewport()->repaint(); // the result is on screen before the message
        PromptBox::warning(window, QString::fromUtf16(kCheckInput));
    }
    if (const char16_t* warning = ambiguityWarning(ambiguity)) {
        target.viewport()->repaint();
        PromptBox::warning(window, QString::fromUtf16(warning));
    }
    if (!lastWarning.isEmpty()) {
        target.viewport()->repaint();
        PromptBox::warning(window, lastWarning);
    }
}

// Reports a conversion's outcome: a refusal as its message, a result as the
// whole new text of `target`, followed by its messages.
void showOutcome(QWidget* window, const codec::Outcome& outcome, codec::Ambiguity ambiguity,
                 TextBox& target, const RefusalMessages& refusals, const QString& lastWarning = {})
{
    if (std::holds_alternative<codec::SymbolsMissing>(outcome)) {
        PromptBox::warning(window, QString::fromUtf16(refusals.symbolsMissing));
        return;
    }
    if (std::holds_alternative<codec::InputEmpty>(outcome)) {
        PromptBox::warning(window, QString::fromUtf16(refusals.inputEmpty));
        return;
    }
    if (std::holds_alternative<codec::TooLarge>(outcome)) {
        PromptBox::warning(window, QString::fromUtf16(kTooLarge));
        return;
    }
    const codec::ConversionResult& result = std::get<codec::Done>(outcome).result;
    target.setTextCopy(QStringView(result.text));
    showResultMessages(window, result.hadError, ambiguity, target, lastWarning);
}

// Texts at least this long are converted a part at a time, so that the start
// of the result is on screen at once rather than after the whole conversion.
constexpr qsizetype kConvertInPartsFrom = qsizetype{1} << 18;

// How many units of the input one part of such a conversion reads.
constexpr std::size_t kPartUnits = std::size_t{1} << 16;

// Writes the result of a conversion run in steps into `target`, which shows
// its start while the rest is made; returns whether part of it could not be
// converted.
bool showInParts(codec::ConversionSteps& steps, TextBox& target)
{
    codec::Text part;
    target.setTextInParts([&](QString& text) {
        if (text.isEmpty()) {
            if (const std::optional<std::size_t> length = steps.resultLength()) {
                text.reserve(static_cast<qsizetype>(*length));
            }
        }
        part.clear();
        steps.next(part, kPartUnits);
        text.append(QStringView(part));
        return !steps.finished();
    });
    return steps.hadError();
}

// Runs a conversion reaction; memory that runs out anywhere in it (in Qt's
// copy of the text or its layout too) ends in the warning, not the program.
template <class Reaction>
void guardMemory(QWidget* window, Reaction reaction)
{
    try {
        reaction();
    } catch (const std::bad_alloc&) {
        qCWarning(lcTinkvell) << "memory ran out while converting: the conversion was refused";
        PromptBox::warning(window, QString::fromUtf16(kTooLarge));
    }
}

// The two options, in the free strip right of "摩尔斯电码：", off at creation.
// With both off every conversion is the plain one.
struct OptionBox final {
    const char* name;
    TwipsRect rect;
    const char16_t* caption;
    const char16_t* toolTip;
};

constexpr OptionBox kExtendedCharactersBox{
    "Check1",
    {6120, 120, 975, 360},
    u"扩展字符",
    u"也转换大写字母、全角字母和数字、标点符号和 <SK> 这类特殊符号；"
    u"大写字母译回为小写，全角字符译回为半角字符"};
constexpr OptionBox kTelegraphCodeBox{
    "Check2",
    {7140, 120, 1020, 360},
    u"中文电码",
    u"每个汉字发成它的四位中文电码（如“中”为0022），四个数字逐个发送，每个汉字自成一个单词；"
    u"译回时，单独成词的四位数字会被当作汉字"};

QCheckBox* addOptionBox(QWidget* parent, const OptionBox& box)
{
    auto* check = new QCheckBox(QString::fromUtf16(box.caption), parent);
    check->setObjectName(QString::fromLatin1(box.name));
    check->setGeometry(toPixels(box.rect));
    check->setFont(makeFont({}));
    // The strip is narrow: little room between the box and its caption.
    check->setStyleSheet(u"QCheckBox { spacing: 2px; }"_s);
    check->setAccessibleName(check->text());
    check->setToolTip(QString::fromUtf16(box.toolTip));
    check->setChecked(false);
    return check;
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
    copyOnClick(m_jcbutton3, m_T1);
    copyOnClick(m_jcbutton4, m_T2);
    hideOnClick(m_jcbutton5);
    showOnClick(m_jcbutton6, WindowId::Form8);
    showOnClick(m_jcbutton7, WindowId::Form7);
    showOnClick(m_jcbutton8, WindowId::Form3);
    showOnClick(m_jcbutton9, WindowId::Form4);
    connect(m_jcbutton10, &QPushButton::clicked, this,
            [this] { togglePanel(this->manager(), *m_jcbutton10); });

    m_Check1 = addOptionBox(this, kExtendedCharactersBox);
    m_Check2 = addOptionBox(this, kTelegraphCodeBox);
    // The sound controls live in the free strip right of Label1.
    m_soundStrip = new SoundStrip(this, m_T1, m_T3, m_T4, m_T5);

    moveToTwips(5190, 4740);
}

codec::CodecOptions Form2::codecOptions() const
{
    return {.extendedCharacters = m_Check1->isChecked(), .telegraphCode = m_Check2->isChecked()};
}

void Form2::encodePlainText()
{
    guardMemory(this, [this] {
        const QString plain = m_T2->text();
        const codec::SymbolSet symbols = symbolSetOf(*m_T3, *m_T4, *m_T5);
        const codec::CodecOptions options = codecOptions();
        const codec::Ambiguity ambiguity = codec::ambiguityOf(symbols, options);
        if (plain.size() >= kConvertInPartsFrom) {
            if (auto steps = codec::encodeInSteps(u16View(plain), symbols, options)) {
                const bool hadError = showInParts(*steps, *m_T1);
                showResultMessages(this, hadError, ambiguity, *m_T1, numberWarning(plain, options));
                return;
            }
        }
        const codec::Outcome outcome = codec::encode(u16View(plain), symbols, options);
        showOutcome(this, outcome, ambiguity, *m_T1, kEncodeRefusals,
                    std::holds_alternative<codec::Done>(outcome) ? numberWarning(plain, options)
                                                                 : QString());
    });
}

void Form2::decodeMorseText()
{
    guardMemory(this, [this] {
        const QString morse = m_T1->text();
        const codec::SymbolSet symbols = symbolSetOf(*m_T3, *m_T4, *m_T5);
        const codec::CodecOptions options = codecOptions();
        const codec::Ambiguity ambiguity = decodingAmbiguity(symbols, options);
        if (morse.size() >= kConvertInPartsFrom) {
            if (auto steps = codec::decodeInSteps(u16View(morse), symbols, options)) {
                showResultMessages(this, showInParts(*steps, *m_T2), ambiguity, *m_T2);
                return;
            }
        }
        const codec::Outcome outcome = codec::decode(u16View(morse), symbols, options);
        showOutcome(this, outcome, ambiguity, *m_T2, kDecodeRefusals);
    });
}

void Form2::setPlainText(const QString& text) { m_T2->setText(text); }

void Form2::showWithPlainText(WindowManager& manager, const QString& text)
{
    if (auto* translation = qobject_cast<Form2*>(manager.show(WindowId::Form2))) {
        translation->setPlainText(text);
    }
}

const SoundSettings& Form2::soundSettings() const { return m_soundStrip->settings(); }

} // namespace tinkvell::ui
