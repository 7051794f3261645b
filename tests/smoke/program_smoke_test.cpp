// Smoke test of the built program: it starts as its own process on the
// offscreen platform, shows the usage notice and only that, and ends cleanly
// with exit code 0 when the notice is closed before it is accepted. The window
// probe (probe/window_probe.h) is loaded into the unchanged program through
// Qt's generic-plugin variables; it reports the visible windows once the
// notice is on screen and then closes the notice through the window system's
// close road, as the title-bar close button does.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Longest wait for the notice to appear and for the program to end after it is closed.
constexpr int kPatienceMs = 30'000;

// What one run of the program left behind.
struct Run final {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QStringList windows; // the visible windows the probe saw, by title
    bool reported = false;
    QString errorOutput;
};

// The "window=" lines of a probe report.
QStringList reportedWindows(const QByteArray& report)
{
    QStringList windows;
    for (const QByteArray& line : report.split('\n')) {
        if (line.startsWith("window=")) {
            windows.append(QString::fromUtf8(line.mid(7)));
        }
    }
    return windows;
}

// Runs the program with the probe, which waits for `title`, reports and closes that window.
Run runClosing(const QString& title, const QTemporaryDir& scratch)
{
    const QString reportPath = scratch.filePath(u"report.txt"_s);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"QT_PLUGIN_PATH"_s, QString::fromUtf8(TINKVELL_PROBE_PLUGIN_DIR));
    environment.insert(u"QT_QPA_GENERIC_PLUGINS"_s,
                       u"tinkvellprobe:title=%1;report=%2;close"_s.arg(title, reportPath));
    // A private runtime directory, so that the program has no reason to complain.
    environment.insert(u"XDG_RUNTIME_DIR"_s, scratch.path());

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QString::fromUtf8(TINKVELL_PROGRAM), {});

    Run run;
    run.finished = program.waitForStarted(kPatienceMs) && program.waitForFinished(kPatienceMs);
    if (!run.finished) {
        program.kill();
        program.waitForFinished(kPatienceMs);
    }
    run.exitStatus = program.exitStatus();
    run.exitCode = program.exitCode();
    run.errorOutput = QString::fromLocal8Bit(program.readAllStandardError());

    QFile report(reportPath);
    run.reported = report.open(QIODevice::ReadOnly);
    if (run.reported) {
        run.windows = reportedWindows(report.readAll());
    }
    return run;
}

} // namespace

class ProgramSmokeTest final : public QObject {
    Q_OBJECT

private slots:
    void closingTheNoticeEndsTheProgram();
};

void ProgramSmokeTest::closingTheNoticeEndsTheProgram()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QVERIFY2(QFile::exists(QString::fromUtf8(TINKVELL_PROGRAM)), TINKVELL_PROGRAM);

    const Run run = runClosing(u"使用须知"_s, scratch);

    QVERIFY2(run.reported,
             qPrintable(u"the notice never appeared; standard error:\n"_s + run.errorOutput));
    QCOMPARE(run.windows, QStringList{u"使用须知"_s});
    QVERIFY2(run.finished, "the program did not end after its notice was closed");
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.errorOutput.isEmpty(), qPrintable(u"standard error:\n"_s + run.errorOutput));
}

QTEST_GUILESS_MAIN(ProgramSmokeTest)
#include "program_smoke_test.moc"
