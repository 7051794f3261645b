// The side panel "百度翻译" and the translation window's panel button: the
// slides of the translation window, the panel's place, hide and show keeping
// the page, the title-bar close, the real web view loading local pages
// (the machines have no internet), a missing module, and the program
// starting without the web engine.

#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>

#include "app/window_registry.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/twips.h"
#include "ui/framework/window_manager.h"
#include "ui/web_view/web_view_loader.h"
#include "ui/widgets/kit_button.h"
#include "ui/windows/form9.h"
#include "ui/windows/side_panel.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::flushDeletes;
using tinkvell::test::PromptResponder;

namespace {

// Waits for the web engine: its first start and each page load run in other processes.
constexpr int kLoadTimeoutMs = 60000;

// The local pages the panel loads instead of the translation page.
const QString kFirstTitle = u"Tinkvell first page"_s;
const QString kSecondTitle = u"Tinkvell second page"_s;

struct LocalPage final {
    const char* file;
    QString html;
};

const LocalPage kPages[] = {
    {"first.html", u"<!doctype html><html><head><meta charset=\"utf-8\"><title>"_s + kFirstTitle +
                       u"</title></head><body><h1>翻译</h1></body></html>"_s},
    {"second.html", u"<!doctype html><html><head><meta charset=\"utf-8\"><title>"_s + kSecondTitle +
                        u"</title></head><body><p>second</p></body></html>"_s},
    // Asks for a dialog and a new window as soon as it loads.
    {"opener.html",
     u"<!doctype html><html><head><meta charset=\"utf-8\"><title>opener</title></head><body>"
     "<script>alert('from the page'); confirm('really?'); window.open('second.html');</script>"
     "</body></html>"_s},
};

// Pixels of a left edge in twips; every slide is a whole number of pixels.
constexpr int px(int twips) { return twipsToPixels(twips); }

// The lines of a process's memory map that name a library.
QByteArray mappedFiles(qint64 pid)
{
    QFile maps(u"/proc/%1/maps"_s.arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

class SidePanelTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void panelStateReadsAsANumber_data();
    void panelStateReadsAsANumber();
    void panelHasItsFrameViewAndTimer();
    void firstPressOpensThePanelAndLoadsThePage();
    void twoPressesReturnTheTranslationWindow();
    void pressAfterAMoveSlidesFromTheNewPlace();
    void hideAndShowKeepThePage();
    void closeAndOpenLoadThePageAnew();
    void unreachablePageShowsNoMessage();
    void titleBarClosePutsTheTranslationWindowBack_data();
    void titleBarClosePutsTheTranslationWindowBack();
    void titleBarCloseRecreatesAClosedTranslationWindow();
    void newWindowsAndDialogsStayInTheView();
    void unloadableModuleWarnsAndChangesNothing_data();
    void unloadableModuleWarnsAndChangesNothing();
    void programStartsWithoutTheWebEngine();

private:
    void setUpTestCase() override;
    void registerTestWindows(WindowManager& manager) override;
    void tearDownTest() override;

    // Points the timer of every new panel at a local page.
    void loadPanelsFrom(const QString& file);
    // Shows the translation window and returns it; nullptr when it or its panel button is missing.
    ManagedWindow* showTranslationWindow();
    // The translation window's panel button, or nullptr.
    KitButton* toggle() const;
    // The created panel, or nullptr.
    ManagedWindow* panel() const { return m_manager->window(WindowId::Form9); }
    // The panel's web view, or nullptr.
    QWidget* view() const;
    // Presses the panel button.
    void press();

    QTemporaryDir m_pages;
    QUrl m_pageUrl;
    // The loads of the newest panel's view, counted from its creation.
    std::unique_ptr<QSignalSpy> m_started;
    std::unique_ptr<QSignalSpy> m_finished;
};

void SidePanelTest::setUpTestCase()
{
    QVERIFY(m_pages.isValid());
    for (const LocalPage& page : kPages) {
        QFile file(m_pages.filePath(QString::fromLatin1(page.file)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page.html.toUtf8());
    }
}

void SidePanelTest::registerTestWindows(WindowManager& manager)
{
    registerWindows(manager);
    loadPanelsFrom(u"first.html"_s);
}

void SidePanelTest::tearDownTest()
{
    m_started.reset();
    m_finished.reset();
    setWebViewModulePath({});
}

void SidePanelTest::loadPanelsFrom(const QString& file)
{
    m_pageUrl = QUrl::fromLocalFile(m_pages.filePath(file));
    // The factory runs inside the press, before the timer can tick.
    m_manager->registerWindow(WindowId::Form9, [this](WindowManager& manager) {
        ManagedWindow* made = makeForm9(manager);
        if (made != nullptr) {
            made->findChild<QTimer*>(u"Timer1"_s)->setProperty("Tag", m_pageUrl.toString());
            QWidget* web = made->findChild<QWidget*>(u"WebBrowser1"_s);
            m_started = std::make_unique<QSignalSpy>(web, SIGNAL(loadStarted()));
            m_finished = std::make_unique<QSignalSpy>(web, SIGNAL(loadFinished(bool)));
        }
        return made;
    });
}

ManagedWindow* SidePanelTest::showTranslationWindow()
{
    ManagedWindow* form2 = m_manager->show(WindowId::Form2);
    return toggle() != nullptr ? form2 : nullptr;
}

KitButton* SidePanelTest::toggle() const
{
    ManagedWindow* form2 = m_manager->window(WindowId::Form2);
    return form2 != nullptr ? form2->findChild<KitButton*>(u"jcbutton10"_s) : nullptr;
}

QWidget* SidePanelTest::view() const
{
    return panel() != nullptr ? panel()->findChild<QWidget*>(u"WebBrowser1"_s) : nullptr;
}

void SidePanelTest::press()
{
    QVERIFY(toggle() != nullptr);
    QTest::mouseClick(toggle(), Qt::LeftButton);
}

void SidePanelTest::panelStateReadsAsANumber_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("shown");
    QTest::newRow("0") << u"0"_s << false;
    QTest::newRow("1") << u"1"_s << true;
    QTest::newRow("2") << u"2"_s << true;
    QTest::newRow("-1") << u"-1"_s << true;
    QTest::newRow("0.0") << u"0.0"_s << false;
    QTest::newRow("spaced 1") << u" 1 "_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("not a number") << u"yes"_s << false;
}

void SidePanelTest::panelStateReadsAsANumber()
{
    QFETCH(QString, state);
    QFETCH(bool, shown);
    QCOMPARE(panelStateIsShown(state), shown);
}

void SidePanelTest::panelHasItsFrameViewAndTimer()
{
    m_manager->registerWindow(WindowId::Form9, makeForm9);
    ManagedWindow* made = m_manager->ensureCreated(WindowId::Form9);
    QVERIFY2(made != nullptr, qPrintable(webViewModulePath()));
    TINKVELL_FIND_CONTROL(QTimer, timer1, made, "Timer1");
    // The translation page is the tag's at creation; point it home before the first tick.
    QCOMPARE(timer1->property("Tag").toString(), Form9::translationPage());
    QVERIFY(QUrl(Form9::translationPage()).scheme().startsWith(u"http"_s));
    timer1->setProperty("Tag", m_pageUrl.toString());
    QVERIFY(timer1->isActive());
    QVERIFY(timer1->isSingleShot());
    QCOMPARE(timer1->interval(), 1);

    QVERIFY(!made->isVisible());
    QCOMPARE(made->windowTitle(), u"百度翻译"_s);
    QCOMPARE(made->pos(), QPoint(px(13695), px(2745)));
    QCOMPARE(made->size(), QSize(579, 500));
    QCOMPARE(made->maximumSize(), QSize(579, 500));
    const Qt::WindowFlags flags = made->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    TINKVELL_FIND_CONTROL(QWidget, webBrowser1, made, "WebBrowser1");
    QVERIFY(webBrowser1->inherits("QWebEngineView"));
    QCOMPARE(webBrowser1->geometry(), QRect(0, 0, 577, 505));

    // Hidden, it still loads: the timer does not wait for the panel to be shown.
    QTRY_COMPARE_WITH_TIMEOUT(webBrowser1->property("title").toString(), kFirstTitle,
                              kLoadTimeoutMs);
    QVERIFY(!timer1->isActive());
}

void SidePanelTest::firstPressOpensThePanelAndLoadsThePage()
{
    ManagedWindow* form2 = showTranslationWindow();
    QVERIFY(form2 != nullptr);
    QCOMPARE(form2->pos(), QPoint(px(5190), px(4740)));
    QCOMPARE(toggle()->tag(), u"0"_s);

    press();
    QVERIFY(panel() != nullptr);
    QVERIFY(panel()->isVisible());
    QCOMPARE(toggle()->tag(), u"1"_s);
    QCOMPARE(form2->pos(), QPoint(px(5190 - 3000), px(4740)));
    QCOMPARE(panel()->pos(), QPoint(px(5190 - 3000 + 8460), px(2745)));

    QVERIFY(view() != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(m_finished->size(), 1, kLoadTimeoutMs);
    QCOMPARE(m_finished->front().front().toBool(), true);
    QCOMPARE(m_started->size(), 1);
    QCOMPARE(view()->property("title").toString(), kFirstTitle);
    QCOMPARE(view()->property("url").toUrl(), m_pageUrl);
}

void SidePanelTest::twoPressesReturnTheTranslationWindow()
{
    ManagedWindow* form2 = showTranslationWindow();
    QVERIFY(form2 != nullptr);
    const QPoint start = form2->pos();

    press();
    QVERIFY(panel() != nullptr);
    const QPoint panelPlace = panel()->pos();
    press();
    QCOMPARE(form2->pos(), start);
    QCOMPARE(toggle()->tag(), u"0"_s);
    QVERIFY(panel() != nullptr); // hidden, not closed
    QVERIFY(!panel()->isVisible());
    QCOMPARE(panel()->pos(), panelPlace);
    QVERIFY(form2->isVisible());
}

void SidePanelTest::pressAfterAMoveSlidesFromTheNewPlace()
{
    ManagedWindow* form2 = showTranslationWindow();
    QVERIFY(form2 != nullptr);
    press();
    QVERIFY(panel() != nullptr);
    const QPoint panelPlace = panel()->pos();

    const QPoint moved(px(9000), px(1500)); // the user drags the translation window
    form2->move(moved);
    press(); // hides the panel
    QCOMPARE(form2->pos(), moved + QPoint(px(3000), 0));
    QCOMPARE(panel()->pos(), panelPlace);

    form2->move(moved);
    press(); // shows it again beside the translation window, at the panel's own height
    QCOMPARE(form2->pos(), moved - QPoint(px(3000), 0));
    QCOMPARE(panel()->pos(), QPoint(moved.x() - px(3000) + px(8460), panelPlace.y()));
    QCOMPARE(toggle()->tag(), u"1"_s);
}

void SidePanelTest::hideAndShowKeepThePage()
{
    QVERIFY(showTranslationWindow() != nullptr);
    press();
    QWidget* shown = view();
    QVERIFY(shown != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(m_finished->size(), 1, kLoadTimeoutMs);

    // The user follows a link; hiding and showing keeps the page they last saw.
    shown->setProperty("url", QUrl::fromLocalFile(m_pages.filePath(u"second.html"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(m_finished->size(), 2, kLoadTimeoutMs);
    QCOMPARE(shown->property("title").toString(), kSecondTitle);

    press();
    press();
    QVERIFY(panel()->isVisible());
    QCOMPARE(view(), shown);
    QVERIFY(QTest::qWaitForWindowExposed(panel()));
    QCoreApplication::processEvents();
    QVERIFY(!panel()->findChild<QTimer*>(u"Timer1"_s)->isActive());
    QCOMPARE(m_started->size(), 2);
    QCOMPARE(shown->property("title").toString(), kSecondTitle);
}

void SidePanelTest::closeAndOpenLoadThePageAnew()
{
    QVERIFY(showTranslationWindow() != nullptr);
    press();
    QPointer<QWidget> first = view();
    QVERIFY(first != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(first->property("title").toString(), kFirstTitle, kLoadTimeoutMs);
    first->setProperty("url", QUrl::fromLocalFile(m_pages.filePath(u"second.html"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(first->property("title").toString(), kSecondTitle, kLoadTimeoutMs);

    panel()->close(); // the title-bar close
    flushDeletes();
    QVERIFY(first.isNull());

    press();
    QVERIFY(view() != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(m_finished->size(), 1, kLoadTimeoutMs);
    QCOMPARE(m_started->size(), 1);
    QCOMPARE(view()->property("title").toString(), kFirstTitle);
}

void SidePanelTest::unreachablePageShowsNoMessage()
{
    loadPanelsFrom(u"no such page.html"_s);
    ManagedWindow* form2 = showTranslationWindow();
    QVERIFY(form2 != nullptr);

    PromptResponder responder({});
    press();
    QVERIFY(panel() != nullptr);
    // The failed load is followed by the view's own page that says so.
    QTRY_VERIFY_WITH_TIMEOUT(!m_finished->isEmpty(), kLoadTimeoutMs);
    QCOMPARE(m_finished->front().front().toBool(), false);
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
    QVERIFY(panel()->isVisible());
    QCOMPARE(toggle()->tag(), u"1"_s);
    QCOMPARE(form2->x(), px(5190 - 3000));
}

void SidePanelTest::titleBarClosePutsTheTranslationWindowBack_data()
{
    // Where the user drags the translation window while the panel is open; null: nowhere.
    QTest::addColumn<QPoint>("moveTo");
    QTest::newRow("where the press put it") << QPoint();
    QTest::newRow("dragged right") << QPoint(px(10005), px(300));
    QTest::newRow("dragged left") << QPoint(px(15), px(4740));
}

void SidePanelTest::titleBarClosePutsTheTranslationWindowBack()
{
    QFETCH(QPoint, moveTo);
    ManagedWindow* form2 = showTranslationWindow();
    QVERIFY(form2 != nullptr);
    press();
    QVERIFY(panel() != nullptr);
    if (!moveTo.isNull()) {
        form2->move(moveTo);
    }
    const int top = form2->y();

    PromptResponder responder({});
    panel()->close(); // the title-bar close
    flushDeletes();
    QVERIFY(responder.shown().isEmpty());
    QCOMPARE(panel(), nullptr);
    QCOMPARE(form2->pos(), QPoint(px(6200), top));
    QCOMPARE(toggle()->tag(), u"0"_s);
    QVERIFY(form2->isVisible());

    // The next press opens a new panel from there.
    press();
    QVERIFY(panel() != nullptr);
    QCOMPARE(form2->x(), px(6200) - px(3000));
    QCOMPARE(toggle()->tag(), u"1"_s);
}

void SidePanelTest::titleBarCloseRecreatesAClosedTranslationWindow()
{
    ManagedWindow* form2 = showTranslationWindow();
    QVERIFY(form2 != nullptr);
    press();
    QVERIFY(panel() != nullptr);
    TINKVELL_FIND_CONTROL(QPlainTextEdit, typedBox, form2, "T1");
    typedBox->setPlainText(u"··· ——— ···/"_s);
    form2->close(); // the translation window's title-bar close; the panel stays
    flushDeletes();
    QCOMPARE(m_manager->window(WindowId::Form2), nullptr);
    QVERIFY(panel()->isVisible());

    panel()->close();
    flushDeletes();
    ManagedWindow* fresh = m_manager->window(WindowId::Form2);
    QVERIFY(fresh != nullptr);
    QVERIFY(!fresh->isVisible());
    QCOMPARE(fresh->pos(), QPoint(px(6200), px(4740)));
    QCOMPARE(toggle()->tag(), u"0"_s);
    TINKVELL_FIND_CONTROL(QPlainTextEdit, t1, fresh, "T1");
    QCOMPARE(t1->toPlainText(), QString());
    TINKVELL_FIND_CONTROL(QLineEdit, t3, fresh, "T3");
    QCOMPARE(t3->text(), u"·"_s);
}

void SidePanelTest::newWindowsAndDialogsStayInTheView()
{
    loadPanelsFrom(u"opener.html"_s);
    QVERIFY(showTranslationWindow() != nullptr);
    const qsizetype windowsBefore = QApplication::topLevelWidgets().size();

    PromptResponder responder({});
    press();
    QWidget* shown = view();
    QVERIFY(shown != nullptr);
    // The page's window.open() loads the second page into this same view.
    QTRY_COMPARE_WITH_TIMEOUT(shown->property("title").toString(), kSecondTitle, kLoadTimeoutMs);
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore + 1); // the panel itself
}

void SidePanelTest::unloadableModuleWarnsAndChangesNothing_data()
{
    QTest::addColumn<QString>("file");     // the module file, in the pages' directory
    QTest::addColumn<QByteArray>("bytes"); // its content; null: the file is missing
    QTest::addColumn<QString>("logged");   // the warning, with its reason
    QTest::newRow("missing") << u"absent/libtinkvell_web_view.so"_s << QByteArray()
                             << u"^no web view module at .*/absent/libtinkvell_web_view\\.so: "_s;
    QTest::newRow("not a library")
        << u"libtinkvell_web_view.so"_s << QByteArray("this is not a library\n")
        << u"^cannot load the web view module .*/libtinkvell_web_view\\.so: .+"_s;
}

void SidePanelTest::unloadableModuleWarnsAndChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, logged);
    const QString path = m_pages.filePath(file);
    if (!bytes.isNull()) {
        QFile module(path);
        QVERIFY(module.open(QIODevice::WriteOnly));
        module.write(bytes);
    }
    setWebViewModulePath(path);

    ManagedWindow* form2 = showTranslationWindow();
    QVERIFY(form2 != nullptr);
    const QPoint start = form2->pos();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        PromptResponder responder({QMessageBox::Ok});
        expectLogged(QRegularExpression(logged));
        press();
        QCOMPARE(responder.shown().size(), 1);
        QCOMPARE(responder.shown().front().text, u"百度翻译侧边栏无法加载，其他功能不受影响。"_s);
        QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
        QCOMPARE(responder.shown().front().title, u"提示"_s);
        QCOMPARE(form2->pos(), start);
        QCOMPARE(toggle()->tag(), u"0"_s);
        QCOMPARE(panel(), nullptr);
        QVERIFY(form2->isVisible());
    }

    // With the module back in its place the same button works.
    setWebViewModulePath({});
    press();
    QVERIFY(panel() != nullptr);
    QCOMPARE(toggle()->tag(), u"1"_s);
}

void SidePanelTest::programStartsWithoutTheWebEngine()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(environment);
    program.start(QDir(QCoreApplication::applicationDirPath()).filePath(u"tinkvell"_s));
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    // Once the platform plugin is in, every library the program links is too.
    QTRY_VERIFY_WITH_TIMEOUT(mappedFiles(program.processId()).contains("libqoffscreen"),
                             kLoadTimeoutMs);
    const QByteArray maps = mappedFiles(program.processId());
    QVERIFY(maps.contains("libQt6Widgets"));
    QVERIFY2(!maps.contains("WebEngine"), "the program loads the web engine at start");
    QVERIFY(!maps.contains(webViewModuleFileName().toLatin1()));

    program.kill();
    QVERIFY(program.waitForFinished());
}

QTEST_MAIN(SidePanelTest)
#include "side_panel_test.moc"
