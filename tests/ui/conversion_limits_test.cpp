// Conversions and transforms whose result would not fit in memory are
// refused with a warning and change no box; symbol sets that cannot be read
// back get a warning naming the problem after the result.

#include <limits>
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest/QTest>

#include "app/window_registry.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/stub_window.h"
#include "ui/framework/app_setup.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/kit_button.h"
#include "ui/windows/form2.h"
#include "ui/windows/transform_window.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::PromptResponder;

Q_DECLARE_METATYPE(WindowId)

namespace {

const QString kTooLarge = u"结果太长，内存不足，无法转换。请缩短输入或符号。"_s;
const QString kTransformTooLarge = u"结果太长，内存不足，无法转换。请缩短输入。"_s;
const QString kCheckInput = u"请检查是否输入错误或暂不支持标点符号！"_s;
const QString kSpaceInSymbol =
    u"注意：点或划中含有空格，空格会把电码切开，电码无法准确译回明文。"_s;
const QString kDotDashAlike =
    u"注意：点和划会拼出相同的电码（“点划”与“划点”一样），不同的字母会被译成同一个字母。"_s;
const QString kSeparatorInside =
    u"注意：间隔符会出现在字母的电码之中，译回明文时字母会被拆开或丢失。"_s;
const QString kSeparatorSpace =
    u"注意：间隔符含有空格，会与电码之间的空格混淆，译回明文时会多出空格或拆错字母。"_s;

// The translation window's boxes.
struct Form2Boxes final {
    QWidget* window = nullptr;
    QPlainTextEdit* T1 = nullptr;
    QPlainTextEdit* T2 = nullptr;
    QLineEdit* T3 = nullptr;
    QLineEdit* T4 = nullptr;
    QLineEdit* T5 = nullptr;

    [[nodiscard]] bool complete() const { return window && T1 && T2 && T3 && T4 && T5; }
    [[nodiscard]] QStringList texts() const
    {
        return {T1->toPlainText(), T2->toPlainText(), T3->text(), T4->text(), T5->text()};
    }
};

// Records the text of one box each time a message box appears.
class MessageWatch final : public QObject {
public:
    explicit MessageWatch(QPlainTextEdit* box) : m_box(box) { qApp->installEventFilter(this); }
    ~MessageWatch() override { qApp->removeEventFilter(this); }
    MessageWatch(const MessageWatch&) = delete;
    MessageWatch& operator=(const MessageWatch&) = delete;

    [[nodiscard]] const QStringList& boxTexts() const noexcept { return m_texts; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched) != nullptr) {
            m_texts.append(m_box->toPlainText());
        }
        return false;
    }

private:
    QPlainTextEdit* m_box;
    QStringList m_texts;
};

} // namespace

class ConversionLimitsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tooLongResultIsRefused_data();
    void tooLongResultIsRefused();
    void ambiguousSetIsNamedAfterTheResult_data();
    void ambiguousSetIsNamedAfterTheResult();
    void ordinarySetsShowNoWarning_data();
    void ordinarySetsShowNoWarning();
    void tooLongTransformIsRefused_data();
    void tooLongTransformIsRefused();

private:
    Form2Boxes openForm2();

    std::unique_ptr<WindowManager> m_manager;
};

void ConversionLimitsTest::initTestCase() { installFontSubstitutions(); }

void ConversionLimitsTest::init()
{
    m_manager = std::make_unique<WindowManager>();
    registerWindows(*m_manager);
}

void ConversionLimitsTest::cleanup()
{
    m_manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Form2Boxes ConversionLimitsTest::openForm2()
{
    Form2Boxes c;
    c.window = m_manager->show(WindowId::Form2);
    if (c.window == nullptr || !QTest::qWaitForWindowExposed(c.window)) {
        return {};
    }
    c.T1 = c.window->findChild<QPlainTextEdit*>(u"T1"_s);
    c.T2 = c.window->findChild<QPlainTextEdit*>(u"T2"_s);
    c.T3 = c.window->findChild<QLineEdit*>(u"T3"_s);
    c.T4 = c.window->findChild<QLineEdit*>(u"T4"_s);
    c.T5 = c.window->findChild<QLineEdit*>(u"T5"_s);
    return c;
}

void ConversionLimitsTest::tooLongResultIsRefused_data()
{
    QTest::addColumn<QString>("dot");
    QTest::addColumn<QString>("dash");
    QTest::addColumn<QString>("plain");
    // Each result is over 128 Mi units: a thousand codes of 150,000 units or more.
    const QString longDot(30000, u'·');
    const QString longDash(30000, u'—');
    QTest::newRow("five long dashes per digit") << u"·"_s << longDash << QString(1000, u'0');
    QTest::newRow("five long dots per digit") << longDot << u"—"_s << QString(1000, u'5');
    QTest::newRow("words of long codes") << longDot << longDash << u"0h5 "_s.repeated(400);
}

void ConversionLimitsTest::tooLongResultIsRefused()
{
    QFETCH(QString, dot);
    QFETCH(QString, dash);
    QFETCH(QString, plain);
    const Form2Boxes c = openForm2();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"earlier Morse text"_s);
    c.T2->setPlainText(plain);
    c.T3->setText(dot);
    c.T4->setText(dash);
    const QStringList before = c.texts();

    PromptResponder responder({QMessageBox::Ok});
    c.window->findChild<KitButton*>(u"jcbutton2"_s)->click();
    QCOMPARE(responder.texts(), QStringList{kTooLarge});
    QCOMPARE(responder.unexpected(), 0);
    QVERIFY2(c.texts() == before, "a refused conversion changed a box");
}

void ConversionLimitsTest::ambiguousSetIsNamedAfterTheResult_data()
{
    QTest::addColumn<QString>("dot");
    QTest::addColumn<QString>("dash");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("messages");

    // Encoding: the Morse text is right, but it cannot be read back.
    QTest::newRow("dot and dash alike, encode")
        << u"."_s << u".."_s << u"/"_s << u"jcbutton2"_s << u"tie"_s << u".. .. ./"_s
        << QStringList{kDotDashAlike};
    QTest::newRow("space as separator, encode")
        << u"·"_s << u"—"_s << u" "_s << u"jcbutton2"_s << u"sos help"_s
        << u"··· ——— ··· ···· · ·—·· ·——· "_s << QStringList{kSeparatorSpace};
    QTest::newRow("separator is the code of o, encode")
        << u"·"_s << u"—"_s << u"———"_s << u"jcbutton2"_s << u"o"_s << u"——————"_s
        << QStringList{kSeparatorInside};
    QTest::newRow("space in the dot, encode") << u"· "_s << u"—"_s << u"/"_s << u"jcbutton2"_s
                                              << u"e"_s << u"· /"_s << QStringList{kSpaceInSymbol};
    QTest::newRow("unsupported character, then the set")
        << u"."_s << u".."_s << u"/"_s << u"jcbutton2"_s << u"e?"_s << u". ?(错误)/"_s
        << QStringList{kCheckInput, kDotDashAlike};
    // Decoding: the wrong text comes out, and the warning says why.
    QTest::newRow("separator inside a code, decode")
        << u"a"_s << u"b"_s << u"ba"_s << u"jcbutton1"_s << u"baaaba"_s << u" i "_s
        << QStringList{kSeparatorInside};
    QTest::newRow("dot and dash alike, decode")
        << u"."_s << u".."_s << u"/"_s << u"jcbutton1"_s << u".. .. ./"_s << u"iie "_s
        << QStringList{kDotDashAlike};
    // A space-led separator is named when encoding only: decoding reads it as
    // a word end by its own rule.
    QTest::newRow("space as separator, decode") << u"·"_s << u"—"_s << u" "_s << u"jcbutton1"_s
                                                << u"··· ——— ···"_s << u"s o s "_s << QStringList{};
    QTest::newRow("space-led separator, decode")
        << u"·"_s << u"—"_s << u" ·"_s << u"jcbutton1"_s << u"· · ·"_s << u"e  "_s << QStringList{};
    QTest::newRow("unknown code, then the set")
        << u"a"_s << u"b"_s << u"ba"_s << u"jcbutton1"_s << u"x"_s << u"x(错误) "_s
        << QStringList{kCheckInput, kSeparatorInside};
}

void ConversionLimitsTest::ambiguousSetIsNamedAfterTheResult()
{
    QFETCH(QString, dot);
    QFETCH(QString, dash);
    QFETCH(QString, separator);
    QFETCH(QString, button);
    QFETCH(QString, input);
    QFETCH(QString, result);
    QFETCH(QStringList, messages);
    const Form2Boxes c = openForm2();
    QVERIFY(c.complete());
    const bool encodes = button == u"jcbutton2";
    QPlainTextEdit* source = encodes ? c.T2 : c.T1;
    QPlainTextEdit* target = encodes ? c.T1 : c.T2;
    source->setPlainText(input);
    target->setPlainText(u"earlier text"_s);
    c.T3->setText(dot);
    c.T4->setText(dash);
    c.T5->setText(separator);

    const MessageWatch watch(target);
    PromptResponder responder({QMessageBox::Ok, QMessageBox::Ok});
    c.window->findChild<KitButton*>(button)->click();
    QCOMPARE(target->toPlainText(), result);
    QCOMPARE(responder.texts(), messages);
    QCOMPARE(responder.unexpected(), 0);
    // Every message comes after the result is in the box.
    QCOMPARE(watch.boxTexts(), QStringList(messages.size(), result));
}

void ConversionLimitsTest::ordinarySetsShowNoWarning_data()
{
    QTest::addColumn<QString>("dot");
    QTest::addColumn<QString>("dash");
    QTest::addColumn<QString>("separator");
    QTest::newRow("default") << u"·"_s << u"—"_s << u"/"_s;
    QTest::newRow("ASCII") << u"."_s << u"-"_s << u"/"_s;
    QTest::newRow("spaced separator") << u"·"_s << u"—"_s << u" / "_s;
    QTest::newRow("words") << u"dit"_s << u"dah"_s << u"STOP"_s;
}

void ConversionLimitsTest::ordinarySetsShowNoWarning()
{
    QFETCH(QString, dot);
    QFETCH(QString, dash);
    QFETCH(QString, separator);
    const Form2Boxes c = openForm2();
    QVERIFY(c.complete());
    c.T2->setPlainText(u"hi there 2026"_s);
    c.T3->setText(dot);
    c.T4->setText(dash);
    c.T5->setText(separator);
    PromptResponder responder({});
    c.window->findChild<KitButton*>(u"jcbutton2"_s)->click();
    c.T2->clear();
    c.window->findChild<KitButton*>(u"jcbutton1"_s)->click();
    QCOMPARE(c.T2->toPlainText(), u"hi there 2026 "_s);
    QCOMPARE(responder.shown().size(), 0);
}

void ConversionLimitsTest::tooLongTransformIsRefused_data()
{
    QTest::addColumn<WindowId>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("count");
    // The limit is lowered to 10 units: every result here has 11.
    QTest::newRow("Form7 reversal")
        << WindowId::Form7 << u"jcbutton1"_s << u"abcdefghijk"_s << QString();
    QTest::newRow("Form7 rotation")
        << WindowId::Form7 << u"jcbutton2"_s << u"abcdefghijk"_s << u"2"_s;
    QTest::newRow("Form7 rail fence")
        << WindowId::Form7 << u"jcbutton3"_s << u"abcdefghijk"_s << QString();
    // 1024 has 11 binary digits.
    QTest::newRow("Form7 binary") << WindowId::Form7 << u"jcbutton4"_s << u"1024"_s << QString();
    QTest::newRow("Form8 reversal")
        << WindowId::Form8 << u"jcbutton1"_s << u"abcdefghijk"_s << QString();
    QTest::newRow("Form8 rotation")
        << WindowId::Form8 << u"jcbutton2"_s << u"abcdefghijk"_s << u"3"_s;
    QTest::newRow("Form8 rail fence")
        << WindowId::Form8 << u"jcbutton3"_s << u"abcdefghijk"_s << QString();
}

void ConversionLimitsTest::tooLongTransformIsRefused()
{
    QFETCH(WindowId, window);
    QFETCH(QString, button);
    QFETCH(QString, input);
    QFETCH(QString, count);
    auto* shown = qobject_cast<TransformWindow*>(m_manager->show(window));
    QVERIFY(shown != nullptr && QTest::qWaitForWindowExposed(shown));
    auto* t1 = shown->findChild<QPlainTextEdit*>(u"T1"_s);
    auto* t2 = shown->findChild<QPlainTextEdit*>(u"T2"_s);
    auto* t3 = shown->findChild<QLineEdit*>(u"T3"_s);
    QVERIFY(t1 && t2 && t3);
    t1->setPlainText(input);
    t2->setPlainText(u"earlier result"_s);
    t3->setText(count);

    shown->setResultLimit(10);
    {
        PromptResponder responder({QMessageBox::Ok});
        shown->findChild<KitButton*>(button)->click();
        QCOMPARE(responder.texts(), QStringList{kTransformTooLarge});
        QCOMPARE(responder.unexpected(), 0);
        QCOMPARE(t1->toPlainText(), input);
        QCOMPARE(t2->toPlainText(), u"earlier result"_s);
    }
    // With the usual limit the same press writes its result.
    shown->setResultLimit(std::numeric_limits<std::size_t>::max());
    PromptResponder responder({});
    shown->findChild<KitButton*>(button)->click();
    QCOMPARE(responder.shown().size(), 0);
    QCOMPARE(t2->toPlainText().size(), 11);
}

QTEST_MAIN(ConversionLimitsTest)
#include "conversion_limits_test.moc"
