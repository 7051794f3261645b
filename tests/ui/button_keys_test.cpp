// Every button of the windows, kit or plain, is pressed by Enter, Return,
// keypad Enter and Space while it has the focus, and by no other key.

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/managed_window.h"
#include "ui/framework/window_manager.h"
#include "ui/web_view/web_view_loader.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::PromptResponder;

namespace {

// The buttons of each window, from the windows' control tables.
struct WindowButtons final {
    WindowId window;
    std::initializer_list<const char*> buttons;
};

// Buttons are found by object name at run time; a name a window lacks fails that row with the name
// in the message.
const WindowButtons kButtons[] = {
    {WindowId::Form1, {"jcbutton1"}},
    {WindowId::Form6,
     {"jcbutton1", "jcbutton2", "jcbutton3", "jcbutton4", "jcbutton5", "Command6"}},
    {WindowId::Form2,
     {"jcbutton1", "jcbutton2", "jcbutton3", "jcbutton4", "jcbutton5", "jcbutton6", "jcbutton7",
      "jcbutton8", "jcbutton9", "jcbutton10"}},
    {WindowId::Form3, {"jcbutton1"}},
    {WindowId::Form4, {"jcbutton1"}},
    {WindowId::Form5, {"Command1"}},
    {WindowId::Form7,
     {"jcbutton1", "jcbutton2", "jcbutton3", "jcbutton4", "jcbutton5", "jcbutton6", "jcbutton7",
      "jcbutton8"}},
    {WindowId::Form8,
     {"jcbutton1", "jcbutton2", "jcbutton3", "jcbutton4", "jcbutton5", "jcbutton6", "jcbutton7"}},
};

struct KeyCase final {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // 1 when the key must click the button once, 0 when it must not click it at all.
    int presses; // clicks the key gives
};

// Keypad Enter arrives with KeypadModifier set, as Qt reports it; Ctrl+Return and A check that a
// modifier or another key does not click.
const KeyCase kKeys[] = {
    {"Return", Qt::Key_Return, Qt::NoModifier, 1},
    {"Enter", Qt::Key_Enter, Qt::KeypadModifier, 1},
    {"Space", Qt::Key_Space, Qt::NoModifier, 1},
    {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, 0},
    {"A", Qt::Key_A, Qt::NoModifier, 0},
};

} // namespace

class ButtonKeysTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void focusedButtonIsPressedByItsKeys_data();
    void focusedButtonIsPressedByItsKeys();

protected:
    void setUpTestCase() override
    {
        // The panel button then warns instead of starting the web engine.
        setWebViewModulePath(u"/nonexistent/libtinkvell_web_view.so"_s);
    }
};

void ButtonKeysTest::focusedButtonIsPressedByItsKeys_data()
{
    // Key and modifiers are kept as ints in the table and turned back into Qt types when the key
    // is sent.
    QTest::addColumn<WindowId>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("presses");
    for (const WindowButtons& entry : kButtons) {
        for (const char* button : entry.buttons) {
            for (const KeyCase& key : kKeys) {
                // One row for each window, button and key, named by all three, so a failure names
                // the exact combination.
                QTest::addRow("%s %s %s", qPrintable(windowName(entry.window)), button, key.name)
                    << entry.window << QString::fromLatin1(button) << int(key.key)
                    << int(key.modifiers) << key.presses;
            }
        }
    }
}

void ButtonKeysTest::focusedButtonIsPressedByItsKeys()
{
    QFETCH(WindowId, window);
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, presses);

    ManagedWindow* shown = manager().show(window);
    QVERIFY(shown != nullptr);
    auto* target = shown->findChild<QAbstractButton*>(button);
    QVERIFY2(target != nullptr, qPrintable(button));
    // The window has to be active and the button focused, because the key goes to the focus
    // widget; the comparison proves the focus landed before any key is sent.
    QApplication::setActiveWindow(shown);
    QVERIFY(QTest::qWaitForWindowActive(shown));
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);

    QSignalSpy clicked(target, &QAbstractButton::clicked);
    // Whatever the press shows (input warnings, the panel's warning) is dismissed.
    PromptResponder responder({QMessageBox::Ok, QMessageBox::Ok});
    // Only jcbutton10 on Form2 reaches the missing web view module, and only on a key that clicks,
    // so just those rows declare its warning as expected.
    if (window == WindowId::Form2 && button == u"jcbutton10" && presses > 0) {
        expectLogged(QRegularExpression(u"no web view module at .*"_s));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The spy counts clicked signals, so a key that clicks twice or not at all fails here.
    QCOMPARE(clicked.size(), presses);
}

QTEST_MAIN(ButtonKeysTest)
#include "button_keys_test.moc"
