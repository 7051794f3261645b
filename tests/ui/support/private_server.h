#pragma once

// The private PulseAudio server of the sound tests
// (tests/sound_server/pulse_server.sh, started by ctest as a fixture, its
// folder in TINKVELL_SOUND_SERVER_DIR), and for the tests that take it away
// and bring it back, the script that stops and starts it
// (TINKVELL_PULSE_SERVER_SCRIPT).

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tinkvell::test {

// True when a private server runs in `dir` (not when pulseaudio is missing).
[[nodiscard]] inline bool privateServerRuns(const QString& dir)
{
    return !dir.isEmpty() && !QFile::exists(dir + QStringLiteral("/absent")) &&
           QFile::exists(dir + QStringLiteral("/native"));
}

// Stops the server in `dir` (`action` "stop") or starts it afresh ("start",
// a new sink file); true when the script succeeded.
[[nodiscard]] inline bool runServerScript(const QString& action, const QString& dir)
{
    const QString script = qEnvironmentVariable("TINKVELL_PULSE_SERVER_SCRIPT");
    return !script.isEmpty() && QProcess::execute(script, {action, dir}) == 0;
}

// How many streams of `kind` ("sink-inputs": playing, "source-outputs":
// recording) the server of PULSE_SERVER has open, as pactl lists them; -1
// when pactl cannot tell.
[[nodiscard]] inline int serverStreams(const QString& kind)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), kind});
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0) {
        return -1;
    }
    return static_cast<int>(pactl.readAllStandardOutput().count('\n'));
}

} // namespace tinkvell::test
