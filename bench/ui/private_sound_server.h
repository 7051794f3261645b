#pragma once

// The private PulseAudio server a sound benchmark starts for itself
// (tests/sound_server/pulse_server.sh, its path in
// TINKVELL_PULSE_SERVER_SCRIPT), in a temporary folder, with PULSE_SERVER
// pointing the program at it; stopped again by stop().

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace tinkvell::bench {

class PrivateSoundServer final {
public:
    // Starts the server; started() tells whether it runs.
    PrivateSoundServer() : m_folder(m_dir.path() + QStringLiteral("/server"))
    {
        m_started = m_dir.isValid() && run(QStringLiteral("start"));
        if (m_started) {
            qputenv("PULSE_SERVER",
                    (QStringLiteral("unix:") + m_folder + QStringLiteral("/native")).toLocal8Bit());
        }
    }

    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
    ~PrivateSoundServer() = default;

    [[nodiscard]] bool started() const { return m_started; }

    // The server's folder (its sink's samples are in sink.raw there).
    [[nodiscard]] const QString& folder() const { return m_folder; }

    // Stops the server; true when it stopped cleanly.
    [[nodiscard]] bool stop() { return !m_started || run(QStringLiteral("stop")); }

    // Stalls the server (SIGSTOP: it takes connections but answers nothing)
    // or lets it go on; true when that worked.
    [[nodiscard]] bool pause() const { return m_started && run(QStringLiteral("pause")); }
    [[nodiscard]] bool resume() const { return m_started && run(QStringLiteral("resume")); }

private:
    [[nodiscard]] bool run(const QString& action) const
    {
        return QProcess::execute(QStringLiteral(TINKVELL_PULSE_SERVER_SCRIPT),
                                 {action, m_folder}) == 0;
    }

    QTemporaryDir m_dir;
    QString m_folder;
    bool m_started = false;
};

} // namespace tinkvell::bench
