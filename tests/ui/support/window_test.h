#pragma once

// The base of every window test: each test function gets a fresh
// WindowManager with the program's windows registered, and afterwards the
// manager is torn down and no top-level widget may be left, so that one test
// cannot leak a window (or a message box) into the next.
//
//   class Form3Test final : public tinkvell::test::WindowTest {
//       Q_OBJECT
//   private slots:
//       void buttonHidesTheWindow() { manager().show(WindowId::Form3); ... }
//   };
//
// A test that needs more set-up overrides the hooks: setUpTestCase() runs once
// before the first test function, registerTestWindows() replaces or adds
// factories, tearDownTest() runs before the manager goes.
//
// The program logs only failures, so a test function in which it logs
// anything fails, unless the test said beforehand which warnings to expect:
//
//   expectLogged(QRegularExpression(u"no web view module at .*"_s));

#include <memory>

#include <QObject>
#include <QRegularExpression>

#include "ui/framework/window_manager.h"

namespace tinkvell::test {

class WindowTest : public QObject {
    Q_OBJECT

protected:
    // Once, after the fonts are set up as the program sets them up.
    virtual void setUpTestCase() {}

    // The factories of this test's windows; by default the program's own,
    // the sending window's with a silent sidetone (no sound server needed).
    virtual void registerTestWindows(ui::WindowManager& manager);

    // After each test function, before the manager and its windows go.
    virtual void tearDownTest() {}

    [[nodiscard]] ui::WindowManager& manager() const { return *m_manager; }

    // The program is to log this warning (once more) in the running test function.
    void expectLogged(const QRegularExpression& message);

    // The manager of the running test function; a test may reset it to see its windows go.
    std::unique_ptr<ui::WindowManager> m_manager;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

private:
    int m_expectedLogs = 0;
};

// Runs the destructions the manager deferred.
void flushDeletes();

} // namespace tinkvell::test
