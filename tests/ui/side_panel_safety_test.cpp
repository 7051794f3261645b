// The side panel in the real program, started as its own process with the
// panel driver (panel_driver/panel_driver.h) loaded into it: on the offscreen
// platform and on X11 with and without OpenGL the panel opens, loads a local
// page and is drawn, and the program ends cleanly; where the web engine cannot
// start the program warns and goes on. Whatever happens, nothing is written
// to the home folder.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Longest run of the program: the engine's first start and the page load included.
constexpr int kPatienceMs = 120'000;

const QString kTitle = u"Tinkvell local page"_s;
const QString kUnavailable = u"百度翻译侧边栏无法加载，其他功能不受影响。"_s;

// How the program is run.
enum class Display {
    Offscreen,
    X11,             // a private Xvfb, OpenGL through GLX
    X11WithoutOpenGl // a private Xvfb, QT_XCB_GL_INTEGRATION=none
};

// Every file and folder below `root`, relative to it, sorted.
QStringList allEntries(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries.append(QDir(root).relativeFilePath(it.next()));
    }
    entries.sort();
    return entries;
}

// The values of one key in the driver's report.
QStringList reported(const QByteArray& report, const QByteArray& key)
{
    QStringList values;
    for (const QByteArray& line : report.split('\n')) {
        if (line.startsWith(key + '=')) {
            values.append(QString::fromUtf8(line.mid(key.size() + 1)));
        }
    }
    return values;
}

} // namespace

class SidePanelSafetyTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void panelOpensOrWarnsAndNothingIsWritten_data();
    void panelOpensOrWarnsAndNothingIsWritten();

private:
    QTemporaryDir m_pages;
    QString m_page;
};

void SidePanelSafetyTest::initTestCase()
{
    QVERIFY(m_pages.isValid());
    m_page = m_pages.filePath(u"page.html"_s);
    QFile file(m_page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((u"<!doctype html><html><head><meta charset=\"utf-8\"><title>"_s + kTitle +
                u"</title></head><body><h1>翻译</h1><p>Tinkvell</p></body></html>"_s)
                   .toUtf8());
}

void SidePanelSafetyTest::panelOpensOrWarnsAndNothingIsWritten_data()
{
    QTest::addColumn<Display>("display");
    QTest::addColumn<QString>("helperProgram"); // QTWEBENGINEPROCESS_PATH; empty: unset
    QTest::addColumn<bool>("opens");
    QTest::newRow("offscreen") << Display::Offscreen << QString() << true;
    QTest::newRow("X11 with OpenGL") << Display::X11 << QString() << true;
    QTest::newRow("X11 without OpenGL") << Display::X11WithoutOpenGl << QString() << true;
    QTest::newRow("engine helper missing, offscreen")
        << Display::Offscreen << u"/nonexistent/QtWebEngineProcess"_s << false;
    QTest::newRow("engine helper missing, X11 without OpenGL")
        << Display::X11WithoutOpenGl << u"/nonexistent/QtWebEngineProcess"_s << false;
}

void SidePanelSafetyTest::panelOpensOrWarnsAndNothingIsWritten()
{
    QFETCH(Display, display);
    QFETCH(QString, helperProgram);
    QFETCH(bool, opens);

    const QString xvfbRun = QStandardPaths::findExecutable(u"xvfb-run"_s);
    if (display != Display::Offscreen && xvfbRun.isEmpty()) {
        QSKIP("xvfb-run is not installed (Debian package xvfb)");
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
    QTemporaryDir scratch;
    QVERIFY(home.isValid() && runtime.isValid() && scratch.isValid());
    // A home folder with something in it already.
    QVERIFY(QDir(home.path()).mkpath(u".config/other"_s));
    QFile profile(home.filePath(u".profile"_s));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.write("# a user's profile\n");
    profile.close();
    const QStringList before = allEntries(home.path());

    const QString reportPath = scratch.filePath(u"report.txt"_s);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    // Everything the program might keep goes to its defaults inside that home.
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
          "QT_QPA_GENERIC_PLUGINS", "QTWEBENGINEPROCESS_PATH", "QT_XCB_GL_INTEGRATION"}) {
        environment.remove(QString::fromLatin1(variable));
    }
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    environment.insert(u"QT_PLUGIN_PATH"_s, QString::fromUtf8(TINKVELL_PANEL_DRIVER_DIR));
    environment.insert(u"QT_QPA_GENERIC_PLUGINS"_s,
                       u"tinkvellpanel:page=%1;report=%2"_s.arg(
                           QUrl::fromLocalFile(m_page).toString(), reportPath));
    if (!helperProgram.isEmpty()) {
        environment.insert(u"QTWEBENGINEPROCESS_PATH"_s, helperProgram);
    }

    QString program = QString::fromUtf8(TINKVELL_PROGRAM);
    QStringList arguments;
    if (display == Display::Offscreen) {
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    } else {
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.remove(u"DISPLAY"_s);
        if (display == Display::X11WithoutOpenGl) {
            environment.insert(u"QT_XCB_GL_INTEGRATION"_s, u"none"_s);
        }
        // xvfb-run keeps its server's authority file in TMPDIR, away from the home.
        environment.insert(u"TMPDIR"_s, scratch.path());
        arguments = {u"-a"_s, u"-s"_s, u"-screen 0 1280x1024x24"_s, program};
        program = xvfbRun;
    }

    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, arguments);
    QVERIFY2(run.waitForStarted(), qPrintable(run.errorString()));
    const bool finished = run.waitForFinished(kPatienceMs);
    if (!finished) {
        run.kill();
        run.waitForFinished();
    }
    const QByteArray output = run.readAll();
    QFile reportFile(reportPath);
    const QByteArray report =
        reportFile.open(QIODevice::ReadOnly) ? reportFile.readAll() : QByteArray();
    const QByteArray context = "report:\n" + report + "\noutput:\n" + output.right(4000);

    QVERIFY2(finished, context.constData());
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, context.constData());
    QVERIFY2(reported(report, "closing") == QStringList{u"true"_s}, context.constData());
    if (opens) {
        QVERIFY2(reported(report, "message").isEmpty(), context.constData());
        QCOMPARE(reported(report, "loaded"), QStringList{u"true"_s});
        QCOMPARE(reported(report, "title"), QStringList{kTitle});
        QCOMPARE(reported(report, "painted"), QStringList{u"true"_s});
    } else {
        QCOMPARE(reported(report, "message"), QStringList{kUnavailable});
        QVERIFY2(reported(report, "loaded").isEmpty(), context.constData());
    }

    const QStringList after = allEntries(home.path());
    QStringList added;
    for (const QString& entry : after) {
        if (!before.contains(entry)) {
            added.append(entry);
        }
    }
    QVERIFY2(after == before, qPrintable(u"written to the home folder: "_s + added.join(u", "_s)));
}

QTEST_GUILESS_MAIN(SidePanelSafetyTest)
#include "side_panel_safety_test.moc"
