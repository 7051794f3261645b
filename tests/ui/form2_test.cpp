// The translation window driven as a user drives it: typing or pasting into
// its boxes, clicking its buttons, reading the other box, the messages and
// the clipboard; hide and close.

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QtTest/QTest>

#include "app/window_registry.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/stub_window.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/form2.h"
#include "ui/windows/form6.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::PromptResponder;
using tinkvell::test::registerStubWindows;

Q_DECLARE_METATYPE(WindowId)

namespace {

const QString kCheckInput = u"请检查是否输入错误或暂不支持标点符号！"_s;

// The controls the tests drive.
struct Controls final {
    QPointer<Form2> window;
    QPlainTextEdit* T1 = nullptr;
    QPlainTextEdit* T2 = nullptr;
    QLineEdit* T3 = nullptr;
    QLineEdit* T4 = nullptr;
    QLineEdit* T5 = nullptr;

    [[nodiscard]] bool complete() const
    {
        return window != nullptr && T1 != nullptr && T2 != nullptr && T3 != nullptr &&
               T4 != nullptr && T5 != nullptr;
    }

    // The box of that name.
    [[nodiscard]] QPlainTextEdit* box(const QString& name) const { return name == u"T1" ? T1 : T2; }

    // The button of that name.
    [[nodiscard]] KitButton* button(const QString& name) const
    {
        return window->findChild<KitButton*>(name);
    }
};

Controls controlsOf(Form2* window)
{
    Controls c;
    c.window = window;
    if (window != nullptr) {
        c.T1 = window->findChild<QPlainTextEdit*>(u"T1"_s);
        c.T2 = window->findChild<QPlainTextEdit*>(u"T2"_s);
        c.T3 = window->findChild<QLineEdit*>(u"T3"_s);
        c.T4 = window->findChild<QLineEdit*>(u"T4"_s);
        c.T5 = window->findChild<QLineEdit*>(u"T5"_s);
    }
    return c;
}

// What the box shows, with its paragraph breaks as line feeds and every other character as it is.
QString seen(const QPlainTextEdit* box)
{
    return box->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// Types the text into the widget one character at a time, as a keyboard or input method would.
void type(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, width),
                            Qt::NoModifier);
        i += width - 1;
    }
}

// Pastes the text into the box from the clipboard with Ctrl+V.
void paste(QWidget* box, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Replaces the line box's text as a user would: select all, then type.
void retype(QLineEdit* box, const QString& text)
{
    box->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Delete);
    } else {
        type(box, text);
    }
}

// Every text of the window, in the order T1 to T5.
QStringList allTexts(const Controls& c)
{
    return {seen(c.T1), seen(c.T2), c.T3->text(), c.T4->text(), c.T5->text()};
}

// Records, in order, each paint of one box and each message box appearing,
// with the box's text at that moment.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QPlainTextEdit* box) : m_box(box) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    [[nodiscard]] const QStringList& events() const noexcept { return m_events; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == m_box->viewport()) {
            m_events.append(u"painted: "_s + seen(m_box));
        } else if (event->type() == QEvent::Show &&
                   qobject_cast<QMessageBox*>(watched) != nullptr) {
            m_events.append(u"message over: "_s + seen(m_box));
        }
        return false;
    }

private:
    QPlainTextEdit* m_box;
    QStringList m_events;
};

const auto kStubbed = {WindowId::Form3, WindowId::Form4, WindowId::Form7, WindowId::Form8};

} // namespace

class Form2Test final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void createdHiddenWithItsContents();
    void refusalsShowTheirMessageAndChangeNothing_data();
    void refusalsShowTheirMessageAndChangeNothing();
    void conversionsWriteTheOtherBox_data();
    void conversionsWriteTheOtherBox();
    void pastedCharactersReachTheCodecAsTheyAre_data();
    void pastedCharactersReachTheCodecAsTheyAre();
    void resultIsOnScreenBeforeTheCheckMessage_data();
    void resultIsOnScreenBeforeTheCheckMessage();
    void copyButtonsPutTheWholeBoxOnTheClipboard_data();
    void copyButtonsPutTheWholeBoxOnTheClipboard();
    void buttonsShowTheirWindows_data();
    void buttonsShowTheirWindows();
    void menuOpensTheTranslationWindow();
    void hideKeepsEveryTextAndCloseDiscardsThem();

private:
    void registerTestWindows(WindowManager& manager) override;

    // Shows the translation window and waits until it is on screen.
    Controls open();

private slots:
    void conversionIsUndoneWithCtrlZ_data();
    void conversionIsUndoneWithCtrlZ();
    void longConversionShowsItsStartFirst_data();
    void longConversionShowsItsStartFirst();
};

void Form2Test::registerTestWindows(WindowManager& manager)
{
    registerWindows(manager);
    registerStubWindows(manager, kStubbed);
}

Controls Form2Test::open()
{
    auto* window = qobject_cast<Form2*>(m_manager->show(WindowId::Form2));
    if (window == nullptr || !QTest::qWaitForWindowExposed(window)) {
        return {};
    }
    return controlsOf(window);
}

void Form2Test::createdHiddenWithItsContents()
{
    auto* window = qobject_cast<Form2*>(m_manager->ensureCreated(WindowId::Form2));
    QVERIFY(window != nullptr);
    QVERIFY(!window->isVisible());

    const Controls c = controlsOf(window);
    QVERIFY(c.complete());
    QCOMPARE(allTexts(c), (QStringList{QString(), QString(), u"\u00B7"_s, u"\u2014"_s, u"/"_s}));
    QCOMPARE(c.T3->maxLength(), std::numeric_limits<int>::max());
    QVERIFY(!c.T1->isReadOnly());
    QVERIFY(!c.T2->isReadOnly());

    auto* toggle = c.button(u"jcbutton10"_s);
    QVERIFY(toggle != nullptr);
    QCOMPARE(toggle->text(), u"中英文翻译不会？去百度翻译吧--》"_s);
    QCOMPARE(toggle->tag(), u"0"_s);
    QCOMPARE(toggle->buttonStyle(), 13);
}

void Form2Test::refusalsShowTheirMessageAndChangeNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("symbols"); // dot, dash, separator
    QTest::addColumn<QString>("message");

    const QString encode = u"jcbutton2"_s;
    const QString decode = u"jcbutton1"_s;
    const QString symbolsFirst = u"请先输入点、划或间隔符！"_s;
    const QString symbolsDecode = u"请先输入点、划或间隔符"_s; // no closing mark in this direction
    const QString inputEmpty = u"请输入！"_s;
    const QStringList defaults{u"·"_s, u"—"_s, u"/"_s};

    QTest::newRow("encode, separator cleared")
        << encode << u"T2"_s << u"sos"_s << QStringList{u"·"_s, u"—"_s, QString()} << symbolsFirst;
    QTest::newRow("encode, dot cleared")
        << encode << u"T2"_s << u"sos"_s << QStringList{QString(), u"—"_s, u"/"_s} << symbolsFirst;
    QTest::newRow("encode, dash cleared, input empty too")
        << encode << u"T2"_s << QString() << QStringList{u"·"_s, QString(), u"/"_s} << symbolsFirst;
    QTest::newRow("encode, input empty")
        << encode << u"T2"_s << QString() << defaults << inputEmpty;
    QTest::newRow("decode, separator cleared")
        << decode << u"T1"_s << u"··· ——— ···/"_s << QStringList{u"·"_s, u"—"_s, QString()}
        << symbolsDecode;
    QTest::newRow("decode, dash cleared")
        << decode << u"T1"_s << u"···"_s << QStringList{u"·"_s, QString(), u"/"_s} << symbolsDecode;
    QTest::newRow("decode, dot cleared, input empty too")
        << decode << u"T1"_s << QString() << QStringList{QString(), u"—"_s, u"/"_s}
        << symbolsDecode;
    QTest::newRow("decode, input empty")
        << decode << u"T1"_s << QString() << defaults << inputEmpty;
}

void Form2Test::refusalsShowTheirMessageAndChangeNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, source);
    QFETCH(QString, input);
    QFETCH(QStringList, symbols);
    QFETCH(QString, message);

    const Controls c = open();
    QVERIFY(c.complete());
    const QString target = source == u"T1" ? u"T2"_s : u"T1"_s;
    c.box(target)->setPlainText(u"earlier result"_s);
    paste(c.box(source), input);
    retype(c.T3, symbols.at(0));
    retype(c.T4, symbols.at(1));
    retype(c.T5, symbols.at(2));
    const QStringList before = allTexts(c);

    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(c.button(button), Qt::LeftButton);
    QCOMPARE(responder.texts(), QStringList{message});
    QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
    QCOMPARE(responder.shown().front().title, u"提示"_s);
    QCOMPARE(allTexts(c), before);
}

void Form2Test::conversionsWriteTheOtherBox_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("pasted"); // else typed
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("symbols"); // dot, dash, separator
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("hadError");

    const QString encode = u"jcbutton2"_s;
    const QString decode = u"jcbutton1"_s;
    const QStringList defaults{u"·"_s, u"—"_s, u"/"_s};
    const QStringList ascii{u"."_s, u"-"_s, u"/"_s};

    // Plain text to Morse code.
    QTest::newRow("encode sos") << encode << u"T2"_s << false << u"sos"_s << defaults
                                << u"··· ——— ···/"_s << false;
    QTest::newRow("encode hi there") << encode << u"T2"_s << true << u"hi there"_s << defaults
                                     << u"···· ··/— ···· · ·—· ·/"_s << false;
    QTest::newRow("encode a b") << encode << u"T2"_s << false << u"a b"_s << defaults
                                << u"·—/—···/"_s << false;
    QTest::newRow("encode two spaces")
        << encode << u"T2"_s << false << u"a  b"_s << defaults << u"·—//—···/"_s << false;
    QTest::newRow("encode leading space")
        << encode << u"T2"_s << false << u" a"_s << defaults << u"/·—/"_s << false;
    QTest::newRow("encode trailing space")
        << encode << u"T2"_s << true << u"a "_s << defaults << u"·—/"_s << false;
    QTest::newRow("encode spaces only")
        << encode << u"T2"_s << false << u"   "_s << defaults << u"///"_s << false;
    QTest::newRow("encode 2013") << encode << u"T2"_s << false << u"2013"_s << defaults
                                 << u"··——— ————— ·———— ···——/"_s << false;
    QTest::newRow("encode A1") << encode << u"T2"_s << false << u"A1"_s << defaults
                               << u"A(错误) ·————/"_s << true;
    QTest::newRow("encode a,b") << encode << u"T2"_s << true << u"a,b"_s << defaults
                                << u"·— ,(错误) —···/"_s << true;
    QTest::newRow("encode a?") << encode << u"T2"_s << false << u"a?"_s << defaults
                               << u"·— ?(错误)/"_s << true;
    QTest::newRow("encode Hello") << encode << u"T2"_s << false << u"Hello"_s << defaults
                                  << u"H(错误) · ·—·· ·—·· ———/"_s << true;
    QTest::newRow("encode sos with . and -")
        << encode << u"T2"_s << false << u"sos"_s << ascii << u"... --- .../"_s << false;
    QTest::newRow("encode with separator ' / '")
        << encode << u"T2"_s << false << u"a b"_s << QStringList{u"·"_s, u"—"_s, u" / "_s}
        << u"·— / —··· / "_s << false;

    // Morse code to plain text.
    QTest::newRow("decode sos") << decode << u"T1"_s << false << u"··· ——— ···/"_s << defaults
                                << u"sos "_s << false;
    QTest::newRow("decode hi there") << decode << u"T1"_s << true << u"···· ··/— ···· · ·—· ·/"_s
                                     << defaults << u"hi there "_s << false;
    QTest::newRow("decode without closing separator")
        << decode << u"T1"_s << false << u"···· ··"_s << defaults << u"hi "_s << false;
    QTest::newRow("decode trailing space")
        << decode << u"T1"_s << false << u"··· ——— ··· "_s << defaults << u"sos "_s << false;
    QTest::newRow("decode a b") << decode << u"T1"_s << true << u"·—/—···"_s << defaults
                                << u"a b "_s << false;
    QTest::newRow("decode two separators")
        << decode << u"T1"_s << false << u"·—//—···"_s << defaults << u"a  b "_s << false;
    QTest::newRow("decode two spaces")
        << decode << u"T1"_s << false << u"·—  —···"_s << defaults << u"a b "_s << false;
    QTest::newRow("decode leading separator and space")
        << decode << u"T1"_s << false << u"/ ·—"_s << defaults << u"  a "_s << false;
    QTest::newRow("decode unknown code")
        << decode << u"T1"_s << false << u"·—·—·—/"_s << defaults << u"·—·—·—(错误) "_s << true;
    QTest::newRow("decode unknown code before a space")
        << decode << u"T1"_s << true << u"x ·—/"_s << defaults << u"x(错误)a "_s << true;
    QTest::newRow("decode with separator ' '")
        << decode << u"T1"_s << false << u"·— —···"_s << QStringList{u"·"_s, u"—"_s, u" "_s}
        << u"a b "_s << false;
    QTest::newRow("decode . and - with the default symbols")
        << decode << u"T1"_s << true << u"... --- .../"_s << defaults
        << u"...(错误)---(错误)...(错误) "_s << true;
    QTest::newRow("decode . and - with . and -")
        << decode << u"T1"_s << false << u"... --- .../"_s << ascii << u"sos "_s << false;
}

void Form2Test::conversionsWriteTheOtherBox()
{
    QFETCH(QString, button);
    QFETCH(QString, source);
    QFETCH(bool, pasted);
    QFETCH(QString, input);
    QFETCH(QStringList, symbols);
    QFETCH(QString, expected);
    QFETCH(bool, hadError);

    const Controls c = open();
    QVERIFY(c.complete());
    QPlainTextEdit* from = c.box(source);
    QPlainTextEdit* to = c.box(source == u"T1" ? u"T2"_s : u"T1"_s);
    to->setPlainText(u"an earlier\nresult"_s);
    if (pasted) {
        paste(from, input);
    } else {
        type(from, input);
    }
    QCOMPARE(seen(from), input);
    retype(c.T3, symbols.at(0));
    retype(c.T4, symbols.at(1));
    retype(c.T5, symbols.at(2));

    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(c.button(button), Qt::LeftButton);
    QCOMPARE(seen(to), expected);
    QCOMPARE(responder.texts(), hadError ? QStringList{kCheckInput} : QStringList{});
    QCOMPARE(seen(from), input);
    QCOMPARE(c.T3->text() + c.T4->text() + c.T5->text(), symbols.join(QString()));
}

void Form2Test::pastedCharactersReachTheCodecAsTheyAre_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("hadError");

    const QString encode = u"jcbutton2"_s;
    const QString decode = u"jcbutton1"_s;
    // Only U+0020 is a space: a no-break space, a tab, a line separator, an
    // emoji are each one unsupported character.
    QTest::newRow("encode no-break space")
        << encode << u"T2"_s << u"a\u00A0b"_s << u"·— \u00A0(错误) —···/"_s << true;
    QTest::newRow("encode tab") << encode << u"T2"_s << u"a\tb"_s << u"·— \t(错误) —···/"_s << true;
    QTest::newRow("encode line separator")
        << encode << u"T2"_s << u"a\u2028b"_s << u"·— \u2028(错误) —···/"_s << true;
    QTest::newRow("encode emoji") << encode << u"T2"_s << u"a\U0001F600b"_s
                                  << u"·— \U0001F600(错误) —···/"_s << true;
    QTest::newRow("encode ideographic space")
        << encode << u"T2"_s << u"a\u3000b"_s << u"·— \u3000(错误) —···/"_s << true;
    // The box holds a line break as one paragraph break, whichever form it was pasted in.
    QTest::newRow("encode line feed")
        << encode << u"T2"_s << u"a\nb"_s << u"·— \n(错误) —···/"_s << true;
    QTest::newRow("encode CR LF") << encode << u"T2"_s << u"a\r\nb"_s << u"·— \n(错误) —···/"_s
                                  << true;
    QTest::newRow("encode CR") << encode << u"T2"_s << u"a\rb"_s << u"·— \n(错误) —···/"_s << true;
    QTest::newRow("encode two lines of words")
        << encode << u"T2"_s << u"sos\nhi"_s << u"··· ——— ··· \n(错误) ···· ··/"_s << true;
    QTest::newRow("decode no-break space")
        << decode << u"T1"_s << u"·—\u00A0—···/"_s << u"·—\u00A0—···(错误) "_s << true;
    QTest::newRow("decode line separator echoed")
        << decode << u"T1"_s << u"\u2028 ·—/"_s << u"\u2028(错误)a "_s << true;
    QTest::newRow("decode two lines")
        << decode << u"T1"_s << u"···\r\n———/"_s << u"···\n———(错误) "_s << true;
}

void Form2Test::pastedCharactersReachTheCodecAsTheyAre()
{
    QFETCH(QString, button);
    QFETCH(QString, source);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QFETCH(bool, hadError);

    const Controls c = open();
    QVERIFY(c.complete());
    paste(c.box(source), pasted);

    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(c.button(button), Qt::LeftButton);
    QCOMPARE(seen(c.box(source == u"T1" ? u"T2"_s : u"T1"_s)), expected);
    QCOMPARE(responder.texts(), hadError ? QStringList{kCheckInput} : QStringList{});
}

void Form2Test::resultIsOnScreenBeforeTheCheckMessage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("encode Hello") << u"jcbutton2"_s << u"T2"_s << u"Hello"_s
                                  << u"H(错误) · ·—·· ·—·· ———/"_s;
    QTest::newRow("decode unknown code")
        << u"jcbutton1"_s << u"T1"_s << u"·—·—·—/"_s << u"·—·—·—(错误) "_s;
}

void Form2Test::resultIsOnScreenBeforeTheCheckMessage()
{
    QFETCH(QString, button);
    QFETCH(QString, source);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    const Controls c = open();
    QVERIFY(c.complete());
    QPlainTextEdit* target = c.box(source == u"T1" ? u"T2"_s : u"T1"_s);
    target->setPlainText(u"an earlier result"_s);
    type(c.box(source), input);
    QCoreApplication::processEvents();

    PromptResponder responder({QMessageBox::Ok});
    PaintWatch watch(target);
    QTest::mouseClick(c.button(button), Qt::LeftButton);
    QCOMPARE(responder.texts(), QStringList{kCheckInput});

    const QStringList& events = watch.events();
    const qsizetype message = events.indexOf(u"message over: "_s + expected);
    const qsizetype painted = events.indexOf(u"painted: "_s + expected);
    QVERIFY2(message >= 0, qPrintable(events.join(u" | ")));
    QVERIFY2(painted >= 0 && painted < message, qPrintable(events.join(u" | ")));
}

void Form2Test::copyButtonsPutTheWholeBoxOnTheClipboard_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");

    QTest::newRow("复制电码") << u"jcbutton3"_s << u"T1"_s << u"··· ——— ···/"_s;
    QTest::newRow("复制电码, empty box") << u"jcbutton3"_s << u"T1"_s << QString();
    QTest::newRow("复制电码, two lines") << u"jcbutton3"_s << u"T1"_s << u"···\n———/"_s;
    QTest::newRow("复制明文") << u"jcbutton4"_s << u"T2"_s << u"hi there "_s;
    QTest::newRow("复制明文, empty box") << u"jcbutton4"_s << u"T2"_s << QString();
    QTest::newRow("复制明文, no-break space and emoji")
        << u"jcbutton4"_s << u"T2"_s << u"a\u00A0b \U0001F600"_s;
}

void Form2Test::copyButtonsPutTheWholeBoxOnTheClipboard()
{
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, text);

    const Controls c = open();
    QVERIFY(c.complete());
    c.T1->setPlainText(u"the Morse box"_s);
    c.T2->setPlainText(u"the plain-text box"_s);
    c.box(box)->setPlainText(text);
    QGuiApplication::clipboard()->setText(u"something copied before"_s);

    PromptResponder responder({});
    QTest::mouseClick(c.button(button), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QVERIFY(responder.shown().isEmpty());
}

void Form2Test::buttonsShowTheirWindows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<WindowId>("target");

    QTest::newRow("解密界面") << u"jcbutton6"_s << WindowId::Form8;
    QTest::newRow("加密界面") << u"jcbutton7"_s << WindowId::Form7;
    QTest::newRow("摩尔斯电码表") << u"jcbutton8"_s << WindowId::Form3;
    QTest::newRow("加密方法表") << u"jcbutton9"_s << WindowId::Form4;
}

void Form2Test::buttonsShowTheirWindows()
{
    QFETCH(QString, button);
    QFETCH(WindowId, target);

    const Controls c = open();
    QVERIFY(c.complete());
    QTest::mouseClick(c.button(button), Qt::LeftButton);
    QVERIFY(m_manager->isVisible(target));
    QVERIFY(c.window->isVisible());
    QCOMPARE(m_manager->windowCount(), 2);
}

void Form2Test::menuOpensTheTranslationWindow()
{
    m_manager->show(WindowId::Form6);
    auto* menu = m_manager->windowAs<Form6>(WindowId::Form6);
    QVERIFY(menu != nullptr);
    TINKVELL_FIND_CONTROL(KitButton, translation, menu, "jcbutton2");
    QTest::mouseClick(translation, Qt::LeftButton);
    TINKVELL_FIND_WINDOW(Form2, form2, *m_manager, WindowId::Form2);
    QVERIFY(form2->isVisible());
}

void Form2Test::hideKeepsEveryTextAndCloseDiscardsThem()
{
    Controls c = open();
    QVERIFY(c.complete());
    paste(c.T2, u"sos"_s);
    retype(c.T3, u"."_s);
    retype(c.T4, u"-"_s);
    retype(c.T5, u" | "_s);
    QTest::mouseClick(c.button(u"jcbutton2"_s), Qt::LeftButton);
    c.button(u"jcbutton10"_s)->setTag(u"1"_s); // as the side panel keeps its state
    const QStringList typed{u"... --- ... | "_s, u"sos"_s, u"."_s, u"-"_s, u" | "_s};
    QCOMPARE(allTexts(c), typed);

    QTest::mouseClick(c.button(u"jcbutton5"_s), Qt::LeftButton); // 返回
    QVERIFY(!c.window->isVisible());
    QVERIFY(!m_manager->isVisible(WindowId::Form2));
    m_manager->show(WindowId::Form2);
    QCOMPARE(m_manager->window(WindowId::Form2), c.window.data());
    QCOMPARE(allTexts(c), typed);
    QCOMPARE(c.button(u"jcbutton10"_s)->tag(), u"1"_s);

    c.window->close(); // the title-bar close
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(c.window.isNull());
    QVERIFY(m_manager->window(WindowId::Form2) == nullptr);

    const Controls fresh = open();
    QVERIFY(fresh.complete());
    QCOMPARE(allTexts(fresh), (QStringList{QString(), QString(), u"·"_s, u"—"_s, u"/"_s}));
    QCOMPARE(fresh.button(u"jcbutton10"_s)->tag(), u"0"_s);
}

// A conversion replaces the target box's text as one step: Ctrl+Z in that box
// brings back exactly what the user had typed there, Ctrl+Y the result.
void Form2Test::conversionIsUndoneWithCtrlZ_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    QTest::newRow("明文转电码") << u"jcbutton2"_s << u"T2"_s << u"sos"_s << u"··· ——— ···/"_s;
    QTest::newRow("电码转明文") << u"jcbutton1"_s << u"T1"_s << u"··· ——— ···/"_s << u"sos "_s;
}

void Form2Test::conversionIsUndoneWithCtrlZ()
{
    QFETCH(QString, button);
    QFETCH(QString, source);
    QFETCH(QString, input);
    QFETCH(QString, result);

    const Controls c = open();
    QVERIFY(c.complete());
    QPlainTextEdit* target = c.box(source == u"T1" ? u"T2"_s : u"T1"_s);
    target->setFocus();
    QTest::keyClicks(target, u"typed"_s);
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClicks(target, u"\u00A0by hand"_s);
    const QString typed = u"typed\n\u00A0by hand"_s;
    QCOMPARE(seen(target), typed);
    paste(c.box(source), input);

    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(c.button(button), Qt::LeftButton);
    QCOMPARE(seen(target), result);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(seen(target), typed);
    QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(seen(target), result);
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
}

// A long text is converted a part at a time: the start of the result is
// painted before the rest is made, the message follows the whole result, and
// the box holds exactly what a conversion in one go gives.
void Form2Test::longConversionShowsItsStartFirst_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    const int words = 80000;
    QTest::newRow("明文转电码") << u"jcbutton2"_s << u"T2"_s << u"sos "_s.repeated(words) + u"H"_s
                                << u"··· ——— ···/"_s.repeated(words) + u"H(错误)/"_s;
    QTest::newRow("电码转明文") << u"jcbutton1"_s << u"T1"_s
                                << u"··· ——— ···/"_s.repeated(words) + u"·—·—·—/"_s
                                << u"sos "_s.repeated(words) + u"·—·—·—(错误) "_s;
}

void Form2Test::longConversionShowsItsStartFirst()
{
    QFETCH(QString, button);
    QFETCH(QString, source);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    const Controls c = open();
    QVERIFY(c.complete());
    auto* target = qobject_cast<TextBox*>(c.box(source == u"T1" ? u"T2"_s : u"T1"_s));
    QVERIFY(target != nullptr);
    target->setPlainText(u"an earlier result"_s);
    qobject_cast<TextBox*>(c.box(source))->setText(input);

    // What the box holds when it is first painted and when the message appears.
    struct Moment final {
        QString event;
        qsizetype madeSoFar;
    };
    QList<Moment> moments;
    class Filter final : public QObject {
    public:
        Filter(TextBox* box, QList<Moment>& moments) : m_box(box), m_moments(moments) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched == m_box->viewport()) {
                m_moments.append({u"painted"_s, m_box->document()->characterCount()});
            } else if (event->type() == QEvent::Show &&
                       qobject_cast<QMessageBox*>(watched) != nullptr) {
                m_moments.append({u"message"_s, m_box->text().size()});
            }
            return false;
        }

    private:
        TextBox* m_box;
        QList<Moment>& m_moments;
    } filter(target, moments);
    qApp->installEventFilter(&filter);

    PromptResponder responder({QMessageBox::Ok});
    QTest::mouseClick(c.button(button), Qt::LeftButton);
    qApp->removeEventFilter(&filter);
    QCOMPARE(responder.texts(), QStringList{kCheckInput});
    QCOMPARE(target->text(), expected);

    QVERIFY(moments.size() >= 2);
    QCOMPARE(moments.front().event, u"painted"_s);
    QVERIFY2(moments.front().madeSoFar < expected.size(), "the start was painted first");
    const auto message = std::find_if(moments.cbegin(), moments.cend(),
                                      [](const Moment& m) { return m.event == u"message"; });
    QVERIFY(message != moments.cend());
    QCOMPARE(message->madeSoFar, expected.size());

    target->finishFilling();
    QCOMPARE(target->text(), expected);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(target->text(), u"an earlier result"_s);
}

QTEST_MAIN(Form2Test)
#include "form2_test.moc"
