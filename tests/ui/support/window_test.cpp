#include "tests/ui/support/window_test.h"

#include <memory>

#include <QApplication>
#include <QRandomGenerator>
#include <QStringList>
#include <QWidget>
#include <QtTest/QTest>

#include "app/window_registry.h"
#include "ui/audio/live_audio.h"
#include "ui/framework/app_setup.h"
#include "ui/framework/log.h"
#include "ui/practice/sending_clock.h"
#include "ui/windows/contest_window.h"
#include "ui/windows/sending_practice_window.h"

using namespace Qt::StringLiterals;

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

// What the program logged in its own category during the running test function.
QStringList& programMessages()
{
    static QStringList messages;
    return messages;
}

QtMessageHandler& testLibHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// Notes the program's own messages, then hands every message on to Qt Test,
// which prints it or matches it against the messages a test expects.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category != nullptr &&
        QLatin1StringView(context.category) == QLatin1StringView(ui::lcTinkvell().categoryName())) {
        programMessages().append(message);
    }
    if (testLibHandler() != nullptr) {
        testLibHandler()(type, context, message);
    }
}

// The sending window's sidetone in window tests: it opens and follows the
// key without a sound, so that showing the window never depends on a sound
// server (the window opens its sidetone as it shows).
class SilentSidetone final : public ui::Sidetone {
public:
    QString open(double /*toneHz*/, double /*volume*/, Failed /*failed*/) override { return {}; }
    void setKeyDown(bool /*down*/) override {}
    void close() override {}
};

// The contest window's air in window tests: silent, so that a run never needs a sound server.
class SilentAir final : public ui::ContestAir {
public:
    QString start(const ui::AirConditions& /*conditions*/, double /*nowMs*/,
                  Failed /*failed*/) override
    {
        return {};
    }
    void transmit(const contest::Transmission& /*transmission*/) override {}
    void stopOperator(double /*atMs*/) override {}
    void stop() override {}
};

} // namespace

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void WindowTest::registerTestWindows(ui::WindowManager& manager)
{
    ui::registerWindows(manager);
    manager.registerWindow(ui::WindowId::SendingPractice, [](ui::WindowManager& windows) {
        return new ui::SendingPracticeWindow(
            windows, [] { return std::make_unique<SilentSidetone>(); }, ui::makeProgramClock(),
            QRandomGenerator::global()->generate64());
    });
    manager.registerWindow(ui::WindowId::Contest, [](ui::WindowManager& windows) {
        return new ui::ContestWindow(
            windows, [] { return std::make_unique<SilentAir>(); }, ui::makeProgramClock(),
            QRandomGenerator::global()->generate64());
    });
}

void WindowTest::expectLogged(const QRegularExpression& message)
{
    QTest::ignoreMessage(QtWarningMsg, message);
    ++m_expectedLogs;
}

void WindowTest::initTestCase()
{
    testLibHandler() = qInstallMessageHandler(recordMessage);
    ui::installFontSubstitutions();
    setUpTestCase();
}

void WindowTest::init()
{
    programMessages().clear();
    m_expectedLogs = 0;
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
    QVERIFY2(programMessages().size() == m_expectedLogs,
             qPrintable(u"the program logged: "_s + programMessages().join(u" | ")));
}

void WindowTest::cleanupTestCase() { qInstallMessageHandler(testLibHandler()); }

} // namespace tinkvell::test
