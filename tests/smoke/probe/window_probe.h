#pragma once

// The window probe: a Qt generic plugin that the smoke test and the start-up
// benchmark load into an unchanged program through Qt's own variables
//
//   QT_PLUGIN_PATH=<directory holding generic/>
//   QT_QPA_GENERIC_PLUGINS='tinkvellprobe:title=使用须知;report=/tmp/r.txt;close'
//
// Inside the program it waits for the first top-level window to be exposed
// (with the given title, when one is given) and, once that window's first
// frame is painted, writes a report: the moment (steady clock, so that the
// starting process can subtract its own start time), the processor time used
// so far, the peak memory so far, and the titles of every visible top-level
// window. With "close" it then
// closes that window the way the window system's close button does.
//
// Report, one "key=value" per line, UTF-8:
//   shown_ns=<steady clock nanoseconds>
//   cpu_ns=<processor time of the process so far, user and system, nanoseconds>
//   vm_hwm_kb=<peak resident memory in KiB>
//   window=<title>          (one line per visible top-level window)

#include <QGenericPlugin>
#include <QObject>
#include <QString>
#include <QStringList>

class QWindow;

namespace tinkvell::probe {

// What the probe was asked to do.
struct ProbeOptions final {
    QString title;      // wait for a window with this title; empty: any top-level window
    QString reportPath; // where the report goes; empty: standard error
    bool close = false; // close the window after the report
};

// The probe's options, written "key=value;key;...": title, report, close.
[[nodiscard]] ProbeOptions parseOptions(const QString& optionText);

// What the probe saw when the window had painted.
struct Sighting final {
    qint64 shownNs = 0;
    qint64 cpuNs = 0;
    qint64 vmHwmKb = -1;
    QStringList windows; // titles of the visible top-level windows
};

// The report text of a sighting.
[[nodiscard]] QByteArray reportText(const Sighting& sighting);

// The "VmHWM:" value of a /proc/<pid>/status text in KiB; -1 when missing.
[[nodiscard]] qint64 peakResidentKb(const QByteArray& procStatus);

class WindowProbe final : public QObject {
    Q_OBJECT

public:
    explicit WindowProbe(ProbeOptions options, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Writes the report for the exposed window and closes it when asked.
    void report(QWindow* window);

    ProbeOptions m_options;
    bool m_seen = false;
};

class WindowProbePlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_probe.json")

public:
    QObject* create(const QString& key, const QString& optionText) override;
};

} // namespace tinkvell::probe
