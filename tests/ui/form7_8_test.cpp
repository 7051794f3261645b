// The encryption window Form7 and the decryption window Form8 as a user drives
// them: their state at creation, every button's reaction and message, the rail
// fence across the two windows, the real clipboard, and hide and close.

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/form7.h"
#include "ui/windows/form8.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::flushDeletes;
using tinkvell::test::PromptResponder;

// Registers WindowId with Qt's meta-type system so it can serve as a QTest data column type and be
// read back with QFETCH.
Q_DECLARE_METATYPE(WindowId)

namespace {

// Short aliases that keep the data rows on one line.
const WindowId f7 = WindowId::Form7;
const WindowId f8 = WindowId::Form8;

// A 26-character text, so that the valid counts are 0 to 26.
const QString kAlphabet = u"abcdefghijklmnopqrstuvwxyz"_s;

// What T2 holds before a reaction, to see whether the reaction wrote it.
const QString kPrevious = u"previous result"_s;

// The controls every reaction reads or writes.
struct Controls final {
    // Pointers into the shown window, found by object name; each stays null when the window lacks
    // a child with that name.
    ManagedWindow* window = nullptr;
    QPlainTextEdit* T1 = nullptr;
    QPlainTextEdit* T2 = nullptr;
    QLineEdit* T3 = nullptr;
    QRadioButton* O1 = nullptr;
    QRadioButton* O2 = nullptr;

    // Every test checks this first, so a missing control fails the test cleanly instead of
    // dereferencing a null pointer later.
    [[nodiscard]] bool complete() const { return window && T1 && T2 && T3 && O1 && O2; }
};

// Everything a reaction may change: T1, T2, T3 and the selected direction.
QStringList state(const Controls& c)
{
    // The direction is captured as a label and only O1 is read, so any state where O1 is unchecked
    // counts as O2. This presumes the two options stay mutually exclusive.
    return {c.T1->toPlainText(), c.T2->toPlainText(), c.T3->text(),
            c.O1->isChecked() ? u"O1 向前"_s : u"O2 向后"_s};
}

// Types into the window as a user would set it up before pressing a button.
void fill(const Controls& c, const QString& t1, const QString& t3 = {}, bool forward = false,
          const QString& t2 = kPrevious)
{
    // T2 defaults to kPrevious, so a reaction that refuses its input leaves a visible non-empty
    // lower box, and comparing state shows it untouched. The default direction is O2, which
    // matches a freshly created window.
    c.T1->setPlainText(t1);
    c.T2->setPlainText(t2);
    c.T3->setText(t3);
    (forward ? c.O1 : c.O2)->setChecked(true);
}

} // namespace

// Each test opens its windows through m_manager from WindowTest. The return and close tests read
// that manager back to see whether a window survives.
class Form78Test final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void windowsStartAsCreated_data();
    void windowsStartAsCreated();

    void emptyInputShowsThatButtonsMessage_data();
    void emptyInputShowsThatButtonsMessage();
    void rotationMovesByTheCount_data();
    void rotationMovesByTheCount();
    void refusedCountChangesNothing_data();
    void refusedCountChangesNothing();
    void eachTransformWritesTheLowerBoxOnce_data();
    void eachTransformWritesTheLowerBoxOnce();
    void railFenceRoundTripsAcrossTheWindows_data();
    void railFenceRoundTripsAcrossTheWindows();
    void decimalToBinary_data();
    void decimalToBinary();
    void copyBackChainsTransforms_data();
    void copyBackChainsTransforms();
    void copyButtonsFillTheClipboard_data();
    void copyButtonsFillTheClipboard();
    void replacementIsUndoneWithCtrlZ_data();
    void replacementIsUndoneWithCtrlZ();

    void returnHidesAndKeepsEverything_data();
    void returnHidesAndKeepsEverything();
    void titleBarCloseDiscardsEverything_data();
    void titleBarCloseDiscardsEverything();

private:
    // Shows the window and finds its boxes and options.
    Controls open(WindowId id);

    // Clicks the window's kit button; false when there is none.
    static bool click(const Controls& c, const QString& button);
};

// Returns an empty Controls when the manager gives no window or the window never becomes exposed.
// Callers detect that through complete().
Controls Form78Test::open(WindowId id)
{
    Controls c;
    c.window = m_manager->show(id);
    // Waiting for exposure before looking up children keeps clicks and key presses from reaching a
    // window that is not yet on screen.
    if (c.window == nullptr || !QTest::qWaitForWindowExposed(c.window)) {
        return {};
    }
    c.T1 = c.window->findChild<QPlainTextEdit*>(u"T1"_s);
    c.T2 = c.window->findChild<QPlainTextEdit*>(u"T2"_s);
    c.T3 = c.window->findChild<QLineEdit*>(u"T3"_s);
    c.O1 = c.window->findChild<QRadioButton*>(u"O1"_s);
    c.O2 = c.window->findChild<QRadioButton*>(u"O2"_s);
    return c;
}

// Looks the button up by object name, so the same name can mean different reactions in the two
// windows. For example, jcbutton4 converts to binary in Form7 but returns in Form8.
bool Form78Test::click(const Controls& c, const QString& button)
{
    // Returning false rather than asserting lets the caller's QVERIFY fail at the call site for a
    // missing button.
    auto* pressed = c.window->findChild<KitButton*>(button);
    if (pressed == nullptr) {
        return false;
    }
    QTest::mouseClick(pressed, Qt::LeftButton);
    return true;
}

void Form78Test::windowsStartAsCreated_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("caption");
    // The expected caption pins which window the manager actually created for each id.
    QTest::newRow("Form7") << f7 << u"明文加密"_s;
    QTest::newRow("Form8") << f8 << u"解密区"_s;
}

void Form78Test::windowsStartAsCreated()
{
    QFETCH(WindowId, id);
    QFETCH(QString, caption);

    const Controls c = open(id);
    QVERIFY(c.complete());
    QCOMPARE(c.window->windowTitle(), caption);
    // A new window has all three boxes empty and the backward option O2 selected.
    QCOMPARE(state(c), (QStringList{{}, {}, {}, u"O2 向后"_s}));
    QVERIFY(!c.T1->isReadOnly());
    // The lower box is editable too, which copy-back, the copy buttons and the undo test rely on.
    QVERIFY(!c.T2->isReadOnly());
}

void Form78Test::emptyInputShowsThatButtonsMessage_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");

    // The two empty-input messages differ only in the exclamation mark. In Form7 the rotation and
    // reverse buttons use the ASCII one, while the rail fence and binary buttons use the
    // full-width one. In Form8 every button uses the ASCII one.
    const QString ascii = u"请输入!"_s;
    const QString fullWidth = u"请输入！"_s;
    QTest::newRow("Form7 前后倒置") << f7 << u"jcbutton1"_s << QString() << ascii;
    QTest::newRow("Form7 恺撒移位") << f7 << u"jcbutton2"_s << QString() << ascii;
    // Even with an invalid count, the empty-text warning appears alone. So emptiness is checked
    // before the count, and only one message is shown.
    QTest::newRow("Form7 恺撒移位, bad count") << f7 << u"jcbutton2"_s << u"abc"_s << ascii;
    QTest::newRow("Form7 栅栏易位") << f7 << u"jcbutton3"_s << QString() << fullWidth;
    QTest::newRow("Form7 十进制转二进制") << f7 << u"jcbutton4"_s << QString() << fullWidth;
    QTest::newRow("Form8 前后倒置") << f8 << u"jcbutton1"_s << QString() << ascii;
    QTest::newRow("Form8 恺撒移位") << f8 << u"jcbutton2"_s << QString() << ascii;
    QTest::newRow("Form8 恺撒移位, bad count") << f8 << u"jcbutton2"_s << u"99"_s << ascii;
    QTest::newRow("Form8 栅栏易位") << f8 << u"jcbutton3"_s << QString() << ascii;
}

void Form78Test::emptyInputShowsThatButtonsMessage()
{
    QFETCH(WindowId, id);
    QFETCH(QString, button);
    QFETCH(QString, count);
    QFETCH(QString, message);

    const Controls c = open(id);
    QVERIFY(c.complete());
    // T1 is empty here. Forward is selected so that the check against the unchanged state also
    // covers the option.
    fill(c, {}, count, true);
    const QStringList before = state(c);

    // Answers each message box with Ok, so a warning does not block the click and its text, title
    // and icon can be inspected.
    PromptResponder responder({QMessageBox::Ok});
    QVERIFY(click(c, button));
    QCOMPARE(responder.texts(), QStringList{message});
    QCOMPARE(responder.shown().front().title, u"提示"_s);
    QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
    // A warning must leave all four parts of the state as they were, including kPrevious in T2.
    QCOMPARE(state(c), before);
}

void Form78Test::rotationMovesByTheCount_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("expected");

    // Forward 2 on abcdef moves the first two characters to the end, giving cdefab. Backward 2
    // moves the last two to the front, giving efabcd. Both windows behave the same way.
    QTest::newRow("Form7 向前 2") << f7 << u"abcdef"_s << u"2"_s << true << u"cdefab"_s;
    QTest::newRow("Form7 向后 2") << f7 << u"abcdef"_s << u"2"_s << false << u"efabcd"_s;
    QTest::newRow("Form8 向前 2") << f8 << u"abcdef"_s << u"2"_s << true << u"cdefab"_s;
    QTest::newRow("Form8 向后 2") << f8 << u"abcdef"_s << u"2"_s << false << u"efabcd"_s;
    // Counts 0 and the full text length both give back the unchanged text, so both ends of the
    // valid range are accepted.
    QTest::newRow("count 0") << f7 << u"abcdef"_s << u"0"_s << true << u"abcdef"_s;
    QTest::newRow("count = length") << f8 << u"abcdef"_s << u"6"_s << false << u"abcdef"_s;
    // The count is trimmed and may use full-width digits or a leading zero. For example, １２ on a
    // 14-character text moves ab through l behind mn.
    QTest::newRow("spaces around") << f7 << u"abcdef"_s << u" 3 "_s << false << u"defabc"_s;
    QTest::newRow("full-width digits")
        << f8 << u"abcdefghijklmn"_s << u"１２"_s << true << u"mnabcdefghijkl"_s;
    QTest::newRow("leading zero") << f7 << u"abcdef"_s << u"01"_s << true << u"bcdefa"_s;
    // Characters are counted as code points, so the emoji moves as one unit. Forward 3 on the four
    // characters a, 😀, b, c puts a😀b behind c, giving ca😀b.
    QTest::newRow("surrogate pair") << f8 << u"a😀bc"_s << u"3"_s << true << u"ca😀b"_s;
    // A newline is an ordinary character. Backward 2 on a, b, newline, c, d brings cd to the
    // front, giving cd, ab, newline.
    QTest::newRow("two lines") << f7 << u"ab\ncd"_s << u"2"_s << false << u"cdab\n"_s;
}

void Form78Test::rotationMovesByTheCount()
{
    QFETCH(WindowId, id);
    QFETCH(QString, text);
    QFETCH(QString, count);
    QFETCH(bool, forward);
    QFETCH(QString, expected);

    const Controls c = open(id);
    QVERIFY(c.complete());
    fill(c, text, count, forward);

    PromptResponder responder({});
    QVERIFY(click(c, u"jcbutton2"_s));
    // An empty answer list is enough because no message box is expected. Any message that does
    // appear is printed in the failure text.
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
    QCOMPARE(c.T2->toPlainText(), expected);
    QCOMPARE(c.T1->toPlainText(), text);
    QCOMPARE(c.T3->text(), count);
    QCOMPARE(c.O1->isChecked(), forward);
}

void Form78Test::refusedCountChangesNothing_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");

    const QString askForCount = u"请输入移动几位！"_s;
    const QString upTo26 = u"移动位数应为 0 到 26 之间的整数！"_s;
    // An empty or all-space count gets its own prompt. Any other invalid count gets the range
    // message.
    QTest::newRow("empty") << f7 << kAlphabet << QString() << askForCount;
    QTest::newRow("empty, Form8") << f8 << kAlphabet << QString() << askForCount;
    QTest::newRow("only spaces") << f8 << kAlphabet << u"   "_s << askForCount;
    // Signs, decimals, inner spaces and letters are refused rather than partly parsed.
    QTest::newRow("-1") << f7 << kAlphabet << u"-1"_s << upTo26;
    QTest::newRow("+3") << f7 << kAlphabet << u"+3"_s << upTo26;
    QTest::newRow("2.5") << f8 << kAlphabet << u"2.5"_s << upTo26;
    QTest::newRow("abc") << f7 << kAlphabet << u"abc"_s << upTo26;
    QTest::newRow("3 4") << f8 << kAlphabet << u"3 4"_s << upTo26;
    QTest::newRow("27") << f7 << kAlphabet << u"27"_s << upTo26;
    QTest::newRow("27, Form8") << f8 << kAlphabet << u"27"_s << upTo26;
    // A 20-digit count must give the range message rather than wrap around to a value inside the
    // range.
    QTest::newRow("20 digits") << f8 << kAlphabet << u"99999999999999999999"_s << upTo26;
    // The upper limit is the text length in code points, not a fixed 26. Here a😀b has three code
    // points, so 4 is refused and the message names 3.
    QTest::newRow("above a surrogate text")
        << f7 << u"a😀b"_s << u"4"_s << u"移动位数应为 0 到 3 之间的整数！"_s;
}

void Form78Test::refusedCountChangesNothing()
{
    QFETCH(WindowId, id);
    QFETCH(QString, text);
    QFETCH(QString, count);
    QFETCH(QString, message);

    const Controls c = open(id);
    QVERIFY(c.complete());
    fill(c, text, count, true);
    const QStringList before = state(c);

    PromptResponder responder({QMessageBox::Ok});
    QVERIFY(click(c, u"jcbutton2"_s));
    // Only the message text and icon are checked here. The title is already covered by the
    // empty-input test.
    QCOMPARE(responder.texts(), QStringList{message});
    QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
    QCOMPARE(state(c), before);
}

void Form78Test::eachTransformWritesTheLowerBoxOnce_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Reversing keeps a multi-byte character or a surrogate pair whole, so a😀b becomes b😀a instead
    // of splitting the emoji.
    QTest::newRow("Form7 前后倒置") << f7 << u"jcbutton1"_s << u"abc中"_s << u"中cba"_s;
    QTest::newRow("Form7 恺撒移位") << f7 << u"jcbutton2"_s << u"abcdef"_s << u"efabcd"_s;
    // Form7 interleaves the first half, rounded up, with the rest. For abcde it takes abc and de
    // and gives adbec.
    QTest::newRow("Form7 栅栏易位") << f7 << u"jcbutton3"_s << u"abcde"_s << u"adbec"_s;
    QTest::newRow("Form7 十进制转二进制") << f7 << u"jcbutton4"_s << u"18"_s << u"10010"_s;
    QTest::newRow("Form8 前后倒置") << f8 << u"jcbutton1"_s << u"a😀b"_s << u"b😀a"_s;
    QTest::newRow("Form8 恺撒移位") << f8 << u"jcbutton2"_s << u"abcdef"_s << u"efabcd"_s;
    // Form8 takes the even positions and then the odd ones. For abcde it takes ace and bd and
    // gives acebd, which makes it the inverse of Form7's rail fence.
    QTest::newRow("Form8 栅栏易位") << f8 << u"jcbutton3"_s << u"abcde"_s << u"acebd"_s;
}

void Form78Test::eachTransformWritesTheLowerBoxOnce()
{
    QFETCH(WindowId, id);
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const Controls c = open(id);
    QVERIFY(c.complete());
    fill(c, text, u"2"_s);
    // The spies count textChanged signals. A result written in one step emits exactly one on T2,
    // while clearing T2 first and then writing it would emit two.
    QSignalSpy upper(c.T1, &QPlainTextEdit::textChanged);
    QSignalSpy lower(c.T2, &QPlainTextEdit::textChanged);

    PromptResponder responder({});
    QVERIFY(click(c, button));
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
    QCOMPARE(c.T2->toPlainText(), expected);
    // One signal on T2 and none on T1 means the transform writes only the lower box, and writes it
    // once.
    QCOMPARE(lower.size(), 1);
    QCOMPARE(upper.size(), 0);
}

void Form78Test::railFenceRoundTripsAcrossTheWindows_data()
{
    QTest::addColumn<WindowId>("first");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("between");

    // Each window's rail fence undoes the other's, so both orders must come back to the starting
    // text.
    QTest::newRow("Form7, then Form8")
        << f7 << u"TEOGSDYUTAENNHLNETAMSHVAED"_s << u"THELONGESTDAYMUSTHAVEANEND"_s;
    QTest::newRow("Form8, then Form7")
        << f8 << u"THELONGESTDAYMUSTHAVEANEND"_s << u"TEOGSDYUTAENNHLNETAMSHVAED"_s;
    // With odd lengths the halves differ by one, which checks the rounding. For example, adbec
    // passed to Form8 gives back abcde.
    QTest::newRow("odd length, Form7") << f7 << u"abcde"_s << u"adbec"_s;
    QTest::newRow("odd length, Form8") << f8 << u"abcde"_s << u"acebd"_s;
    QTest::newRow("Chinese") << f7 << u"中文栅栏易位法"_s << u"中易文位栅法栏"_s;
    QTest::newRow("one character") << f8 << u"字"_s << u"字"_s;
}

void Form78Test::railFenceRoundTripsAcrossTheWindows()
{
    QFETCH(WindowId, first);
    QFETCH(QString, text);
    QFETCH(QString, between);

    const Controls from = open(first);
    // Opens the other window beside the first, so both exist at once and share the one clipboard.
    const Controls to = open(first == f7 ? f8 : f7);
    QVERIFY(from.complete());
    QVERIFY(to.complete());
    fill(from, text);
    // The target's upper box is emptied so that the paste alone fills it.
    fill(to, {});

    PromptResponder responder({});
    QVERIFY(click(from, u"jcbutton3"_s));
    QCOMPARE(from.T2->toPlainText(), between);

    // Copy the lower box with its button and paste it into the other window's upper box.
    QVERIFY(click(from, u"jcbutton7"_s));
    // paste() inserts at the cursor, and the box is empty, so the result is exactly the copied
    // text.
    to.T1->setFocus();
    to.T1->paste();
    QCOMPARE(to.T1->toPlainText(), between);

    QVERIFY(click(to, u"jcbutton3"_s));
    QCOMPARE(to.T2->toPlainText(), text);
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
}

void Form78Test::decimalToBinary_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("binary");  // empty: refused
    QTest::addColumn<QString>("message"); // empty: no message

    const QString wholeNumber = u"请输入一个整数！"_s;
    // The binary conversion accepts zero and negative numbers, keeping the sign, so -5 becomes
    // -101.
    QTest::newRow("25") << u"25"_s << u"11001"_s << QString();
    QTest::newRow("6") << u"6"_s << u"110"_s << QString();
    QTest::newRow("0") << u"0"_s << u"0"_s << QString();
    QTest::newRow("-5") << u"-5"_s << u"-101"_s << QString();
    QTest::newRow("full-width, spaces around") << u" ２５ "_s << u"11001"_s << QString();
    // Values beyond 64 bits convert exactly. 2^64 + 1 is a 1, then 63 zeros, then a 1, for 65
    // digits in all.
    QTest::newRow("2^32") << u"4294967296"_s << u"1"_s + QString(32, u'0') << QString();
    QTest::newRow("2^64 + 1") << u"18446744073709551617"_s << u"1"_s + QString(63, u'0') + u"1"_s
                              << QString();
    // Letters, decimals, exponents, a lone sign and two numbers all get the same whole-number
    // warning.
    QTest::newRow("abc") << u"abc"_s << QString() << wholeNumber;
    QTest::newRow("2.5") << u"2.5"_s << QString() << wholeNumber;
    QTest::newRow("1e3") << u"1e3"_s << QString() << wholeNumber;
    QTest::newRow("lone sign") << u"-"_s << QString() << wholeNumber;
    QTest::newRow("two numbers") << u"1 2"_s << QString() << wholeNumber;
}

void Form78Test::decimalToBinary()
{
    QFETCH(QString, number);
    QFETCH(QString, binary);
    QFETCH(QString, message);

    const Controls c = open(f7);
    QVERIFY(c.complete());
    fill(c, number);
    const QStringList before = state(c);

    PromptResponder responder({QMessageBox::Ok});
    QVERIFY(click(c, u"jcbutton4"_s));
    // An empty message column marks a row that must convert silently. Any other row must warn and
    // change nothing.
    if (message.isEmpty()) {
        QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
        QCOMPARE(c.T2->toPlainText(), binary);
    } else {
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
        QCOMPARE(state(c), before);
    }
}

void Form78Test::copyBackChainsTransforms_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("railFenced"); // of "dcbafe"

    // Both windows start from dcbafe, the reverse of abcdef rotated forward by 2. Form7 gives dcb
    // and afe interleaved as dacfbe, and Form8 gives dbf and cae as dbfcae.
    QTest::newRow("Form7") << f7 << u"dacfbe"_s;
    QTest::newRow("Form8") << f8 << u"dbfcae"_s;
}

void Form78Test::copyBackChainsTransforms()
{
    QFETCH(WindowId, id);
    QFETCH(QString, railFenced);

    const Controls c = open(id);
    QVERIFY(c.complete());
    // Forward with count 2 is set once and is still in place after the whole chain, as the state
    // check below confirms.
    fill(c, u"abcdef"_s, u"2"_s, true);
    PromptResponder responder({});

    QVERIFY(click(c, u"jcbutton1"_s));
    QCOMPARE(c.T2->toPlainText(), u"fedcba"_s);
    // Copy-back puts T2's text into T1 and leaves T2 as it is, so the next transform works on the
    // previous result.
    QVERIFY(click(c, u"jcbutton5"_s));
    QCOMPARE(c.T1->toPlainText(), u"fedcba"_s);
    QCOMPARE(c.T2->toPlainText(), u"fedcba"_s);

    QVERIFY(click(c, u"jcbutton2"_s));
    QCOMPARE(c.T2->toPlainText(), u"dcbafe"_s);
    QVERIFY(click(c, u"jcbutton5"_s));
    QCOMPARE(c.T1->toPlainText(), u"dcbafe"_s);

    QVERIFY(click(c, u"jcbutton3"_s));
    QCOMPARE(c.T2->toPlainText(), railFenced);
    QCOMPARE(state(c), (QStringList{u"dcbafe"_s, railFenced, u"2"_s, u"O1 向前"_s}));
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));

    // Copying back an empty lower box empties the upper one.
    c.T2->clear();
    // Copying back an empty T2 clears T1 without showing the empty-input warning.
    QVERIFY(click(c, u"jcbutton5"_s));
    QCOMPARE(c.T1->toPlainText(), QString());
    QVERIFY(responder.shown().isEmpty());
}

void Form78Test::copyButtonsFillTheClipboard_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("copied");

    const QString upper = u"明文 line 1\nline 2"_s;
    const QString lower = u"暗文 text"_s;
    // Rows are named by windowName, and the names are converted to Latin-1 because addRow takes a
    // C format string.
    for (WindowId id : {f7, f8}) {
        const QByteArray name = windowName(id).toLatin1();
        QTest::addRow("%s upper", name.constData())
            << id << upper << lower << u"jcbutton6"_s << upper;
        QTest::addRow("%s lower", name.constData())
            << id << upper << lower << u"jcbutton7"_s << lower;
        QTest::addRow("%s empty upper", name.constData())
            << id << QString() << lower << u"jcbutton6"_s << QString();
        QTest::addRow("%s empty lower", name.constData())
            << id << upper << QString() << u"jcbutton7"_s << QString();
    }
}

void Form78Test::copyButtonsFillTheClipboard()
{
    QFETCH(WindowId, id);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(QString, button);
    QFETCH(QString, copied);

    const Controls c = open(id);
    QVERIFY(c.complete());
    fill(c, upper, {}, false, lower);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is preloaded with other text, so copying an empty box must overwrite it with
    // empty text rather than leave it alone.
    clipboard->setText(u"stale"_s);
    QCOMPARE(clipboard->text(), u"stale"_s);
    const QStringList before = state(c);

    PromptResponder responder({});
    QVERIFY(click(c, button));
    // Copying reads a box without changing any control, as the state comparison that follows
    // checks.
    QCOMPARE(clipboard->text(), copied);
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
    QCOMPARE(state(c), before);
}

void Form78Test::returnHidesAndKeepsEverything_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("returnButton");
    // The return button has a different name in each window.
    QTest::newRow("Form7") << f7 << u"jcbutton8"_s;
    QTest::newRow("Form8") << f8 << u"jcbutton4"_s;
}

void Form78Test::returnHidesAndKeepsEverything()
{
    QFETCH(WindowId, id);
    QFETCH(QString, returnButton);

    const Controls c = open(id);
    QVERIFY(c.complete());
    fill(c, u"abcdef"_s, u"2"_s, true);
    QVERIFY(click(c, u"jcbutton2"_s));
    const QStringList before = state(c);
    QCOMPARE(before, (QStringList{u"abcdef"_s, u"cdefab"_s, u"2"_s, u"O1 向前"_s}));

    QVERIFY(click(c, returnButton));
    QVERIFY(!m_manager->isVisible(id));
    // After return, the manager still holds the same hidden window object instead of deleting it.
    QCOMPARE(m_manager->window(id), c.window);

    const Controls again = open(id);
    // Showing the window again reuses that object, so text, count and direction all survive.
    QCOMPARE(again.window, c.window);
    QCOMPARE(state(again), before);
}

void Form78Test::titleBarCloseDiscardsEverything_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::newRow("Form7") << f7;
    QTest::newRow("Form8") << f8;
}

void Form78Test::titleBarCloseDiscardsEverything()
{
    QFETCH(WindowId, id);

    const Controls c = open(id);
    QVERIFY(c.complete());
    fill(c, u"abcdef"_s, u"2"_s, true);
    QVERIFY(click(c, u"jcbutton1"_s));

    // A QPointer is used because the window is deleted later. A raw pointer could not show that
    // deletion.
    QPointer<ManagedWindow> closed = c.window;
    PromptResponder responder({});
    closed->close(); // the title-bar close
    QVERIFY(responder.shown().isEmpty());
    // The manager forgets the window as soon as it closes, even before the deferred delete runs.
    QCOMPARE(m_manager->window(id), nullptr);
    // flushDeletes lets pending deferred deletions run, after which the guarded pointer must be
    // null.
    flushDeletes();
    QVERIFY(closed.isNull());

    const Controls fresh = open(id);
    QVERIFY(fresh.complete());
    // The reopened window is a new object with the same state as a first creation.
    QCOMPARE(state(fresh), (QStringList{{}, {}, {}, u"O2 向后"_s}));
}

// A transform or a copy-back replaces a box's text as one step: Ctrl+Z in
// that box brings back exactly what the user had typed, Ctrl+Y the result.
void Form78Test::replacementIsUndoneWithCtrlZ_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box"); // the box the button writes

    // Each window gets its three shared transforms plus copy-back, which writes T1 where the
    // others write T2.
    for (const WindowId id : {f7, f8}) {
        const QString window = id == f7 ? u"Form7 "_s : u"Form8 "_s;
        QTest::newRow(qPrintable(window + u"前后倒置"_s)) << id << u"jcbutton1"_s << u"T2"_s;
        QTest::newRow(qPrintable(window + u"恺撒移位"_s)) << id << u"jcbutton2"_s << u"T2"_s;
        QTest::newRow(qPrintable(window + u"栅栏易位"_s)) << id << u"jcbutton3"_s << u"T2"_s;
        QTest::newRow(qPrintable(window + u"copy-back"_s)) << id << u"jcbutton5"_s << u"T1"_s;
    }
}

void Form78Test::replacementIsUndoneWithCtrlZ()
{
    QFETCH(WindowId, id);
    QFETCH(QString, button);
    QFETCH(QString, box);

    const Controls c = open(id);
    QVERIFY(c.complete());
    // T1 starts as 12 with count 1 forward, which stays within the rotation's length limit and
    // leaves no input that the buttons would refuse.
    fill(c, u"12"_s, u"1"_s, true, QString());
    QPlainTextEdit* target = box == u"T1" ? c.T1 : c.T2;
    QPlainTextEdit* other = box == u"T1" ? c.T2 : c.T1;
    // The other box holds the text the button works on. Copy-back moves it into T1, and the
    // transforms read it from T1.
    other->setPlainText(u"the other\u00A0box"_s);
    target->setPlainText(QString());
    target->setFocus();
    // Typing by keys, with a Return and non-breaking spaces, builds the undo history that Ctrl+Z
    // must bring back exactly.
    QTest::keyClicks(target, u"typed by hand"_s);
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClicks(target, u"\u00A0second line"_s);
    const QString typed = u"typed by hand\n\u00A0second line"_s;
    if (box == u"T2") {
        c.T1->setPlainText(u"the other\u00A0box"_s);
    }
    PromptResponder responder({});

    QVERIFY(click(c, button));
    // The result is read through TextBox::text rather than QPlainTextEdit, so this cast presumes
    // both boxes are TextBox instances.
    const QString result = qobject_cast<TextBox*>(target)->text();
    QVERIFY(result != typed);
    target->setFocus();
    // One Ctrl+Z must undo the whole replacement in a single step, bringing back the typed text
    // including its line break.
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(qobject_cast<TextBox*>(target)->text(), typed);
    // Ctrl+Y must then restore exactly the text the button wrote.
    QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(qobject_cast<TextBox*>(target)->text(), result);
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
}

QTEST_MAIN(Form78Test)
#include "form7_8_test.moc"
