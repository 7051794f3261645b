#include "tests/ui/support/window_test.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>
#include <QtTest/QTest>

#include "ui/framework/app_setup.h"
#include "ui/framework/window_registry.h"

namespace tinkvell::test {

namespace {

// The class and object name of every top-level widget, for the failure message.
QString topLevelNames()
{
    QStringList names;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        names.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                     widget->objectName());
    }
    return names.join(u", ");
}

} // namespace

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void WindowTest::registerTestWindows(ui::WindowManager& manager) { ui::registerWindows(manager); }

void WindowTest::initTestCase()
{
    ui::installFontSubstitutions();
    setUpTestCase();
}

void WindowTest::init()
{
    m_manager = std::make_unique<ui::WindowManager>();
    registerTestWindows(*m_manager);
}

void WindowTest::cleanup()
{
    tearDownTest();
    m_manager.reset();
    flushDeletes();
    // As Qt's own widget tests do: a platform may take a moment to let go of a window.
    QTRY_VERIFY2(QApplication::topLevelWidgets().isEmpty(), qPrintable(topLevelNames()));
}

} // namespace tinkvell::test
