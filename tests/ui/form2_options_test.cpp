// The translation window's two options "扩展字符" and "中文电码": their place in
// the strip right of "摩尔斯电码：", their names and tips, both off when the
// window is created, and what each conversion writes with them on and off.

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QtTest/QTest>

#include "app/window_registry.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/stub_window.h"
#include "tests/ui/support/window_test.h"
#include "ui/widgets/kit_button.h"
#include "ui/windows/form2.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::PromptResponder;
using tinkvell::test::registerStubWindows;

namespace {

// This warning is expected whenever a conversion marks any part of the input with (错误).
const QString kCheckInput = u"请检查是否输入错误或暂不支持标点符号！"_s;
// This warning is expected when the separator's code can occur inside codes that the enabled
// options produce.
const QString kSeparatorInside =
    u"注意：间隔符会出现在字母的电码之中，译回明文时字母会被拆开或丢失。"_s;
// Holds Chinese characters, lower-case letters, a comma, digits and an exclamation mark, so it
// converts without errors only with both options on.
const QString kGreeting = u"你好世界 sos, 2026!"_s;
// 你 0132, 好 1170, 世 0013, 界 3954, each a word of its four digit codes.
const QString kGreetingMorse =
    u"————— ·———— ···—— ··———/·———— ·———— ——··· —————/————— ————— ·———— ···——/"
    u"···—— ————· ····· ····—/··· ——— ··· ——··——/··——— ————— ··——— —···· —·—·——/"_s;
// %1 takes the four digits. %2 is empty when one number is found and 等 when the rows expect more
// than one.
const QString kNumberWarning =
    u"注意：明文中的四位数字“%1”%2与汉字的中文电码无法区分，译回时会被当作汉字。"_s;

QString seen(const QPlainTextEdit* box)
{
    // toRawText keeps characters that toPlainText would change, such as non-breaking spaces.
    // Paragraph separators become newlines so the text compares with what was pasted.
    return box->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// Pastes the text into the box from the clipboard with Ctrl+V.
void paste(QWidget* box, const QString& text)
{
    // Focus comes first so the key clicks reach this box. Ctrl+A and Delete empty the box, so
    // pasting an empty string leaves it clear.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Sets the check box as a user would: a click when it is not yet as wanted.
void setOption(QCheckBox* box, bool on)
{
    if (box->isChecked() != on) {
        // The click lands six pixels from the left edge at half the box's height, on the check
        // indicator rather than the caption.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }
}

} // namespace

class Form2OptionsTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void optionsAreOffInTheFreeStrip();
    void conversionsFollowTheOptions_data();
    void conversionsFollowTheOptions();
    void textsRoundTripWithTheOptions_data();
    void textsRoundTripWithTheOptions();
    void numberWarningComesLast_data();
    void numberWarningComesLast();
    void refusalsAreUnchangedWithTheOptions();
    void symbolWarningFollowsTheOptions_data();
    void symbolWarningFollowsTheOptions();
    void closingResetsTheOptions();

private:
    // Holds the window and the four widgets found by object name. If any is missing, complete() is
    // false, and each test checks it before using them.
    struct Controls final {
        Form2* window = nullptr;
        QPlainTextEdit* T1 = nullptr;
        QPlainTextEdit* T2 = nullptr;
        QCheckBox* extended = nullptr;
        QCheckBox* telegraph = nullptr;
        [[nodiscard]] bool complete() const { return window && T1 && T2 && extended && telegraph; }
        [[nodiscard]] KitButton* button(const QString& name) const
        {
            // jcbutton2 turns the plain text in T2 into Morse in T1, and jcbutton1 turns T1 back
            // into T2, as conversionsFollowTheOptions shows.
            return window->findChild<KitButton*>(name);
        }
    };
    Controls open();
    void registerTestWindows(WindowManager& manager) override;
};

void Form2OptionsTest::registerTestWindows(WindowManager& manager)
{
    // The application's windows are registered first, and then Form3, Form4, Form7 and Form8 are
    // given stub windows.
    registerWindows(manager);
    registerStubWindows(manager,
                        {WindowId::Form3, WindowId::Form4, WindowId::Form7, WindowId::Form8});
}

Form2OptionsTest::Controls Form2OptionsTest::open()
{
    Controls c;
    c.window = qobject_cast<Form2*>(m_manager->show(WindowId::Form2));
    // Returns an empty Controls when the window is missing or never exposed, so complete() fails
    // instead of a test using a null pointer.
    if (c.window == nullptr || !QTest::qWaitForWindowExposed(c.window)) {
        return {};
    }
    c.T1 = c.window->findChild<QPlainTextEdit*>(u"T1"_s);
    c.T2 = c.window->findChild<QPlainTextEdit*>(u"T2"_s);
    c.extended = c.window->findChild<QCheckBox*>(u"Check1"_s);
    c.telegraph = c.window->findChild<QCheckBox*>(u"Check2"_s);
    return c;
}

void Form2OptionsTest::optionsAreOffInTheFreeStrip()
{
    const Controls c = open();
    QVERIFY(c.complete());
    // The strip: right of Label1's caption, above T1 (top 480 twips = 32 px),
    // from left 6120 to 8160 twips (408 to 544 px), at most 360 twips high.
    const QRect strip(408, 8, 136, 24);
    auto* label1 = c.window->findChild<QLabel*>(u"Label1"_s);
    QVERIFY(label1 != nullptr);
    struct Expected {
        QCheckBox* box;
        QString caption;
    };
    for (const Expected& e :
         {Expected{c.extended, u"扩展字符"_s}, Expected{c.telegraph, u"中文电码"_s}}) {
        QCOMPARE(e.box->text(), e.caption);
        QCOMPARE(e.box->accessibleName(), e.caption);
        QVERIFY2(!e.box->isChecked(), qPrintable(e.caption));
        // Each box must lie wholly inside the strip and must not overlap Label1.
        QVERIFY2(strip.contains(e.box->geometry()), qPrintable(e.caption));
        QVERIFY2(!e.box->geometry().intersects(label1->geometry()), qPrintable(e.caption));
        // The caption must fit: the size hint's width may not exceed the box's width, and the
        // failure message reports the width needed.
        QVERIFY2(e.box->sizeHint().width() <= e.box->width(),
                 qPrintable(e.caption + u" needs "_s + QString::number(e.box->sizeHint().width())));
        // Each tip must be non-empty and a single line.
        QVERIFY2(!e.box->toolTip().isEmpty() && !e.box->toolTip().contains(u'\n'),
                 qPrintable(e.caption));
        QVERIFY(e.box->isVisible());
    }
    // The two boxes must not overlap each other.
    QVERIFY(!c.extended->geometry().intersects(c.telegraph->geometry()));
    // The tips say how texts come back.
    QVERIFY(c.extended->toolTip().contains(u"小写"_s));
    QVERIFY(c.extended->toolTip().contains(u"半角"_s));
    QVERIFY(c.telegraph->toolTip().contains(u"0022"_s));
}

void Form2OptionsTest::conversionsFollowTheOptions_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("telegraph");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("hadError");

    const QString encode = u"jcbutton2"_s;
    const QString decode = u"jcbutton1"_s;
    // Rows give the exact output. Refused characters carry (错误), encoded words end with a slash,
    // and decoded text ends with a space.
    QTest::newRow("off: upper case and marks are errors")
        << false << false << encode << u"Hi，A"_s << u"H(错误) ·· ，(错误) A(错误)/"_s << true;
    QTest::newRow("off: Chinese is an error")
        << false << false << encode << u"中"_s << u"中(错误)/"_s << true;
    QTest::newRow("off: a mark's code is an error")
        << false << false << decode << u"·—·—·—/"_s << u"·—·—·—(错误) "_s << true;
    QTest::newRow("off: a character's group is an error")
        << false << false << decode << u"——————————··———··———/"_s
        << u"——————————··———··———(错误) "_s << true;
    QTest::newRow("extended: upper case, full-width marks, a signal")
        << true << false << encode << u"SOS！<SK>"_s << u"··· ——— ··· —·—·—— ···—·—/"_s << false;
    QTest::newRow("extended: Chinese is still an error")
        << true << false << encode << u"中"_s << u"中(错误)/"_s << true;
    QTest::newRow("extended: marks and signals come back")
        << true << false << decode << u"·—·—·/···—·—/—···—/"_s << u"+ <SK> = "_s << false;
    // With the telegraph option, each Chinese character becomes its four-digit code written as
    // Morse digits, forming one word, while Latin letters still use their own codes.
    QTest::newRow("telegraph: each character a word of four digit codes")
        << false << true << encode << u"中文 cq"_s
        << u"————— ————— ··——— ··———/··——— ····— ··——— ————·/—·—· ——·—/"_s << false;
    QTest::newRow("telegraph: a traditional character")
        << false << true << encode << u"電"_s << u"——··· ·———— ————· ···——/"_s << false;
    // 㐀 has no telegraph code, so it alone is refused while 中 still converts.
    QTest::newRow("telegraph: a character without a code")
        << false << true << encode << u"㐀中"_s << u"㐀(错误)/————— ————— ··——— ··———/"_s << true;
    QTest::newRow("telegraph: characters come back")
        << false << true << decode << u"——··· ·———— ————· ···——/····— ···—— ·———— —····/"_s
        << u"电码 "_s << false;
    // The code 0000 belongs to no character, so decoding refuses it.
    QTest::newRow("telegraph: a code no character has")
        << false << true << decode << u"————— ————— ————— —————/"_s << u"0000(错误) "_s << true;
    QTest::newRow("both: the greeting")
        << true << true << encode << kGreeting << kGreetingMorse << false;
    QTest::newRow("both: the greeting back")
        << true << true << decode << kGreetingMorse << kGreeting + u" "_s << false;
}

void Form2OptionsTest::conversionsFollowTheOptions()
{
    QFETCH(bool, extended);
    QFETCH(bool, telegraph);
    QFETCH(QString, button);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(bool, hadError);

    const Controls c = open();
    QVERIFY(c.complete());
    setOption(c.extended, extended);
    setOption(c.telegraph, telegraph);
    QCOMPARE(c.extended->isChecked(), extended);
    QCOMPARE(c.telegraph->isChecked(), telegraph);
    // The button sets the direction: encoding reads T2 and writes T1, and decoding reads T1 and
    // writes T2.
    const bool encoding = button == u"jcbutton2";
    QPlainTextEdit* from = encoding ? c.T2 : c.T1;
    QPlainTextEdit* to = encoding ? c.T1 : c.T2;
    paste(from, input);
    // Confirms that the clipboard paste delivered the input unchanged before any conversion runs.
    QCOMPARE(seen(from), input);

    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(c.button(button), Qt::LeftButton);
    QCOMPARE(seen(to), expected);
    QCOMPARE(responder.texts(), hadError ? QStringList{kCheckInput} : QStringList{});
    // The source box must keep its text after the conversion.
    QCOMPARE(seen(from), input);
}

void Form2OptionsTest::textsRoundTripWithTheOptions_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("back");

    QTest::newRow("greeting") << true << kGreeting << kGreeting + u" "_s;
    QTest::newRow("a call, telegraph only")
        << false << u"电码 cq de bg1abc k"_s << u"电码 cq de bg1abc k "_s;
    QTest::newRow("upper case comes back lower case")
        << true << u"Morse 电码"_s << u"morse 电码 "_s;
    QTest::newRow("full-width marks, letters and digits come back plain")
        << true << u"你好 （2026）“ok”，ＡＢＣ１２３！"_s << u"你好 (2026)\"ok\",abc123! "_s;
    QTest::newRow("a number among other codes stays a number")
        << true << u"中 no0022 2026! 文"_s << u"中 no0022 2026! 文 "_s;
    QTest::newRow("two spaces between characters") << false << u"中  文 a"_s << u"中  文 a "_s;
    QTest::newRow("signals") << true << u"<CT> 中文 <AR> <SK>"_s << u"<CT> 中文 + <SK> "_s;
    QTest::newRow("beyond the basic plane") << true << u"𠉰 a"_s << u"𠉰 a "_s;
}

void Form2OptionsTest::textsRoundTripWithTheOptions()
{
    QFETCH(bool, extended);
    QFETCH(QString, plain);
    QFETCH(QString, back);

    const Controls c = open();
    QVERIFY(c.complete());
    setOption(c.extended, extended);
    // The telegraph option is always on here. T2 is emptied before decoding, so the result must
    // come from the Morse in T1 alone.
    setOption(c.telegraph, true);
    paste(c.T2, plain);

    // No answers are prepared, so any prompt makes shown() non-empty, and the failure message
    // prints the Morse for diagnosis.
    PromptResponder responder({});
    QTest::mouseClick(c.button(u"jcbutton2"_s), Qt::LeftButton);
    const QString morse = seen(c.T1);
    paste(c.T2, QString());
    QTest::mouseClick(c.button(u"jcbutton1"_s), Qt::LeftButton);
    QCOMPARE(seen(c.T2), back);
    QVERIFY2(responder.shown().isEmpty(), qPrintable(morse));
}

void Form2OptionsTest::numberWarningComesLast_data()
{
    QTest::addColumn<bool>("telegraph");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("morse");
    QTest::addColumn<QStringList>("messages");

    // A four-digit number on its own encodes exactly like a telegraph code, so the warning names
    // it with an empty %2.
    QTest::newRow("a number alone") << true << u"0022"_s << u"————— ————— ··——— ··———/"_s
                                    << QStringList{kNumberWarning.arg(u"0022"_s, QString())};
    // The check message comes first, then one number warning naming only the first number, 2026,
    // followed by 等.
    QTest::newRow("after the check message, the first of two numbers")
        << true << u"é 2026 中 1999"_s
        << u"é(错误)/··——— ————— ··——— —····/————— ————— ··——— ··———/·———— ————· ————· ————·/"_s
        << QStringList{kCheckInput, kNumberWarning.arg(u"2026"_s, u"等"_s)};
    // Digits joined to a letter bring no warning.
    QTest::newRow("a number with a letter")
        << true << u"a0022"_s << u"·— ————— ————— ··——— ··———/"_s << QStringList{};
    // With the telegraph option off, digits cannot be mistaken for characters, so no warning
    // appears.
    QTest::newRow("without the telegraph code")
        << false << u"0022"_s << u"————— ————— ··——— ··———/"_s << QStringList{};
}

void Form2OptionsTest::numberWarningComesLast()
{
    QFETCH(bool, telegraph);
    QFETCH(QString, plain);
    QFETCH(QString, morse);
    QFETCH(QStringList, messages);

    const Controls c = open();
    QVERIFY(c.complete());
    setOption(c.telegraph, telegraph);
    paste(c.T2, plain);
    // Two answers are ready because one row expects two prompts, and unexpected() must stay zero.
    PromptResponder responder({QMessageBox::Ok, QMessageBox::Ok});
    QTest::mouseClick(c.button(u"jcbutton2"_s), Qt::LeftButton);
    QCOMPARE(seen(c.T1), morse);
    QCOMPARE(responder.texts(), messages);
    QCOMPARE(responder.unexpected(), 0);
}

void Form2OptionsTest::refusalsAreUnchangedWithTheOptions()
{
    const Controls c = open();
    QVERIFY(c.complete());
    setOption(c.extended, true);
    setOption(c.telegraph, true);
    // T1 holds earlier text and T2 is empty, so encoding must refuse with 请输入！ and leave T1 as it
    // was.
    c.T1->setPlainText(u"earlier"_s);
    c.T2->clear();
    PromptResponder responder({QMessageBox::Ok, QMessageBox::Ok});
    QTest::mouseClick(c.button(u"jcbutton2"_s), Qt::LeftButton);
    auto* separator = c.window->findChild<QLineEdit*>(u"T5"_s);
    QVERIFY(separator != nullptr);
    // Clearing the separator makes decoding refuse as well, giving the second prompt and leaving
    // T2 empty.
    separator->clear();
    QTest::mouseClick(c.button(u"jcbutton1"_s), Qt::LeftButton);
    QCOMPARE(responder.texts(), (QStringList{u"请输入！"_s, u"请先输入点、划或间隔符"_s}));
    QCOMPARE(seen(c.T1), u"earlier"_s);
    QCOMPARE(seen(c.T2), QString());
}

void Form2OptionsTest::symbolWarningFollowsTheOptions_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("telegraph");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("messages");

    const QString encode = u"jcbutton2"_s;
    const QString decode = u"jcbutton1"_s;
    // The code of "!" as the separator: no letter or digit holds it.
    const QString bang = u"-.-.--"_s;
    // With both options off, the code of "!" is used by nothing that is converted, so no warning
    // appears.
    QTest::newRow("mark's code, off")
        << false << false << bang << encode << u"hi"_s << QStringList{};
    // With extended characters on, "!" is a character that can be sent, so its code as the
    // separator warns in both directions.
    QTest::newRow("mark's code, extended, encode")
        << true << false << bang << encode << u"hi"_s << QStringList{kSeparatorInside};
    QTest::newRow("mark's code, extended, decode")
        << true << false << bang << decode << u"...."_s << QStringList{kSeparatorInside};
    // The telegraph option alone adds only digit codes, so the "!" separator still brings no
    // warning.
    QTest::newRow("mark's code, telegraph")
        << false << true << bang << encode << u"hi"_s << QStringList{};
    // The digits 0 and 1 run together: a Chinese character's digits are codes
    // of their own, so nothing the options send holds it.
    const QString zeroOne = u"-----.----"_s;
    QTest::newRow("digits run together, extended")
        << true << false << zeroOne << encode << u"hi"_s << QStringList{};
    QTest::newRow("digits run together, telegraph")
        << false << true << zeroOne << encode << u"hi 中"_s << QStringList{};
    QTest::newRow("digits run together, both, decode")
        << true << true << zeroOne << decode << u"...."_s << QStringList{};
}

void Form2OptionsTest::symbolWarningFollowsTheOptions()
{
    QFETCH(bool, extended);
    QFETCH(bool, telegraph);
    QFETCH(QString, separator);
    QFETCH(QString, button);
    QFETCH(QString, input);
    QFETCH(QStringList, messages);

    const Controls c = open();
    QVERIFY(c.complete());
    setOption(c.extended, extended);
    setOption(c.telegraph, telegraph);
    auto* dot = c.window->findChild<QLineEdit*>(u"T3"_s);
    auto* dash = c.window->findChild<QLineEdit*>(u"T4"_s);
    auto* separatorBox = c.window->findChild<QLineEdit*>(u"T5"_s);
    QVERIFY(dot && dash && separatorBox);
    // Dot and dash are set to "." and "-" so that the separator strings in the rows are written in
    // these symbols.
    dot->setText(u"."_s);
    dash->setText(u"-"_s);
    separatorBox->setText(separator);
    (button == u"jcbutton2" ? c.T2 : c.T1)->setPlainText(input);

    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(c.button(button), Qt::LeftButton);
    QCOMPARE(responder.texts(), messages);
}

void Form2OptionsTest::closingResetsTheOptions()
{
    Controls c = open();
    QVERIFY(c.complete());
    setOption(c.extended, true);
    setOption(c.telegraph, true);
    // Hiding keeps the window, so reopening must show both options still on.
    m_manager->hide(WindowId::Form2);
    c = open();
    QVERIFY(c.complete());
    QVERIFY(c.extended->isChecked() && c.telegraph->isChecked());
    c.window->close();
    // Pending deletions are processed before reopening, and the window opened after the close must
    // show both options off.
    tinkvell::test::flushDeletes();
    c = open();
    QVERIFY(c.complete());
    QVERIFY(!c.extended->isChecked() && !c.telegraph->isChecked());
}

QTEST_MAIN(Form2OptionsTest)
#include "form2_options_test.moc"
