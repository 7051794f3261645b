// The WindowManager's lifecycle with stand-in windows: create on show, keep on
// hide, start afresh after close, and report when no window is left.

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "tests/ui/support/stub_window.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/managed_window.h"
#include "ui/framework/window_manager.h"

using namespace Qt::StringLiterals;
using tinkvell::test::flushDeletes;
using tinkvell::test::registerStubWindows;
using tinkvell::test::stubText;
using tinkvell::test::StubWindow;
using tinkvell::ui::ManagedWindow;
using tinkvell::ui::WindowId;
using tinkvell::ui::WindowManager;

using WindowList = QList<WindowId>;
Q_DECLARE_METATYPE(WindowId)

namespace {

// Types into the stand-in's text box.
void type(WindowManager& manager, WindowId id, const QString& text)
{
    manager.windowAs<StubWindow>(id)->textBox()->setPlainText(text);
}

} // namespace

class WindowManagerTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void hideKeepsContentsAndShowRestoresThem();
    void closeDestroysAndShowStartsAfresh();
    void showOfAVisibleWindowChangesNothing();
    void ensureCreatedLeavesTheWindowHidden();
    void windowsWithoutFactoryAreNeverCreated();
    void titleBarCloseClosesOnlyThatWindow();
    void noWindowsLeftOnlyWhenTheLastIsClosed_data();
    void noWindowsLeftOnlyWhenTheLastIsClosed();
    void destroyingTheManagerDestroysItsWindows();

private:
    // Stand-ins only: the lifecycle does not depend on what a window holds.
    void registerTestWindows(WindowManager& manager) override;
};

void WindowManagerTest::registerTestWindows(WindowManager& manager)
{
    registerStubWindows(manager, {WindowId::Form2, WindowId::Form3, WindowId::Form7});
}

void WindowManagerTest::hideKeepsContentsAndShowRestoresThem()
{
    ManagedWindow* shown = m_manager->show(WindowId::Form2);
    QVERIFY(shown != nullptr);
    QVERIFY(shown->isVisible());
    type(*m_manager, WindowId::Form2, u"hi there"_s);

    m_manager->hide(WindowId::Form2);
    QVERIFY(!m_manager->isVisible(WindowId::Form2));
    QCOMPARE(m_manager->window(WindowId::Form2), shown);

    QCOMPARE(m_manager->show(WindowId::Form2), shown);
    QVERIFY(shown->isVisible());
    QCOMPARE(stubText(*m_manager, WindowId::Form2), u"hi there"_s);
}

void WindowManagerTest::closeDestroysAndShowStartsAfresh()
{
    QPointer<ManagedWindow> first = m_manager->show(WindowId::Form2);
    type(*m_manager, WindowId::Form2, u"sos"_s);

    m_manager->close(WindowId::Form2);
    QCOMPARE(m_manager->window(WindowId::Form2), nullptr);
    QVERIFY(!first.isNull() && !first->isVisible()); // destroyed once control returns to the loop
    flushDeletes();
    QVERIFY(first.isNull());

    ManagedWindow* second = m_manager->show(WindowId::Form2);
    QVERIFY(second != nullptr);
    QCOMPARE(stubText(*m_manager, WindowId::Form2), QString());
}

void WindowManagerTest::showOfAVisibleWindowChangesNothing()
{
    ManagedWindow* window = m_manager->show(WindowId::Form3);
    type(*m_manager, WindowId::Form3, u"abc"_s);
    auto* box = m_manager->windowAs<StubWindow>(WindowId::Form3)->textBox();
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(1);
    box->setTextCursor(cursor);
    const QRect geometry = window->geometry();

    QCOMPARE(m_manager->show(WindowId::Form3), window);
    QVERIFY(window->isVisible());
    QCOMPARE(stubText(*m_manager, WindowId::Form3), u"abc"_s);
    QCOMPARE(box->textCursor().position(), 1);
    QCOMPARE(window->geometry(), geometry);
}

void WindowManagerTest::ensureCreatedLeavesTheWindowHidden()
{
    ManagedWindow* created = m_manager->ensureCreated(WindowId::Form7);
    QVERIFY(created != nullptr);
    QVERIFY(!created->isVisible());
    QCOMPARE(m_manager->window(WindowId::Form7), created);

    type(*m_manager, WindowId::Form7, u"kept"_s);
    QCOMPARE(m_manager->ensureCreated(WindowId::Form7), created);
    QVERIFY(!created->isVisible());
    QCOMPARE(stubText(*m_manager, WindowId::Form7), u"kept"_s);
}

void WindowManagerTest::windowsWithoutFactoryAreNeverCreated()
{
    QSignalSpy noneLeft(m_manager.get(), &WindowManager::noWindowsLeft);
    m_manager->registerWindow(WindowId::Form8,
                              [](WindowManager&) -> ManagedWindow* { return nullptr; });

    for (WindowId id : {WindowId::Form9, WindowId::Form8}) {
        QCOMPARE(m_manager->show(id), nullptr);
        QCOMPARE(m_manager->ensureCreated(id), nullptr);
        m_manager->hide(id);
        m_manager->close(id);
    }
    QVERIFY(!m_manager->isRegistered(WindowId::Form9));
    QCOMPARE(m_manager->windowCount(), 0);
    QCOMPARE(noneLeft.size(), 0);
}

void WindowManagerTest::titleBarCloseClosesOnlyThatWindow()
{
    m_manager->show(WindowId::Form2);
    m_manager->show(WindowId::Form3);
    type(*m_manager, WindowId::Form3, u"stays"_s);
    m_manager->ensureCreated(WindowId::Form7);
    QSignalSpy noneLeft(m_manager.get(), &WindowManager::noWindowsLeft);

    QVERIFY(!m_manager->window(WindowId::Form2)->close()); // the title-bar close
    QCOMPARE(m_manager->window(WindowId::Form2), nullptr);
    QVERIFY(m_manager->isVisible(WindowId::Form3));
    QCOMPARE(stubText(*m_manager, WindowId::Form3), u"stays"_s);
    QVERIFY(m_manager->window(WindowId::Form7) != nullptr);
    QVERIFY(!m_manager->isVisible(WindowId::Form7));
    QCOMPARE(noneLeft.size(), 0);
}

void WindowManagerTest::noWindowsLeftOnlyWhenTheLastIsClosed_data()
{
    QTest::addColumn<WindowList>("visible");
    QTest::addColumn<WindowList>("hidden");
    QTest::addColumn<WindowList>("toClose"); // empty: closeAll()
    QTest::addColumn<int>("emitted");
    QTest::addColumn<int>("left");

    const WindowId f2 = WindowId::Form2;
    const WindowId f3 = WindowId::Form3;
    const WindowId f7 = WindowId::Form7;
    QTest::newRow("close the only window")
        << WindowList{f2} << WindowList{} << WindowList{f2} << 1 << 0;
    QTest::newRow("close one of two")
        << WindowList{f2, f3} << WindowList{} << WindowList{f2} << 0 << 1;
    QTest::newRow("a hidden window still counts")
        << WindowList{f2} << WindowList{f7} << WindowList{f2} << 0 << 1;
    QTest::newRow("closing the hidden one last")
        << WindowList{f2} << WindowList{f7} << WindowList{f2, f7} << 1 << 0;
    QTest::newRow("closing one twice")
        << WindowList{f2} << WindowList{f3} << WindowList{f2, f2} << 0 << 1;
    QTest::newRow("closing one never created")
        << WindowList{f2} << WindowList{} << WindowList{f3} << 0 << 1;
    QTest::newRow("closeAll, visible and hidden")
        << WindowList{f2, f3} << WindowList{f7} << WindowList{} << 1 << 0;
}

void WindowManagerTest::noWindowsLeftOnlyWhenTheLastIsClosed()
{
    QFETCH(WindowList, visible);
    QFETCH(WindowList, hidden);
    QFETCH(WindowList, toClose);
    QFETCH(int, emitted);
    QFETCH(int, left);

    QList<QPointer<ManagedWindow>> created;
    for (WindowId id : visible) {
        created.append(m_manager->show(id));
    }
    for (WindowId id : hidden) {
        created.append(m_manager->ensureCreated(id));
    }
    QSignalSpy noneLeft(m_manager.get(), &WindowManager::noWindowsLeft);
    if (toClose.isEmpty()) {
        m_manager->closeAll();
    } else {
        for (WindowId id : toClose) {
            m_manager->close(id);
        }
    }
    QCOMPARE(noneLeft.size(), emitted);
    QCOMPARE(m_manager->windowCount(), left);

    flushDeletes();
    const auto alive = std::count_if(created.begin(), created.end(),
                                     [](const auto& window) { return !window.isNull(); });
    QCOMPARE(alive, left);
}

void WindowManagerTest::destroyingTheManagerDestroysItsWindows()
{
    QPointer<ManagedWindow> visible = m_manager->show(WindowId::Form2);
    QPointer<ManagedWindow> hidden = m_manager->ensureCreated(WindowId::Form3);
    m_manager->show(WindowId::Form7);
    QPointer<ManagedWindow> closed = m_manager->window(WindowId::Form7);
    m_manager->close(WindowId::Form7);

    m_manager.reset();
    QVERIFY(visible.isNull());
    QVERIFY(hidden.isNull());
    QVERIFY(closed.isNull());
}

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
