#include "tests/smoke/probe/window_probe.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace tinkvell::probe {

namespace {

// Qt hands over the plugin's option text as Latin-1; the bytes are really UTF-8.
QString fromOptionBytes(const QString& optionText)
{
    for (const QChar c : optionText) {
        if (c.unicode() > 0xFF) {
            return optionText;
        }
    }
    return QString::fromUtf8(optionText.toLatin1());
}

// The titles of the visible top-level windows, in Qt's order.
QStringList visibleTitles()
{
    QStringList titles;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            titles.append(window->title());
        }
    }
    return titles;
}

// The process's own /proc status text.
QByteArray ownStatus()
{
    QFile status(QStringLiteral("/proc/self/status"));
    return status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
}

} // namespace

ProbeOptions parseOptions(const QString& optionText)
{
    ProbeOptions options;
    const QString text = fromOptionBytes(optionText);
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        const QString key = item.left(equals);
        const QString value = equals < 0 ? QString() : item.mid(equals + 1);
        if (key == u"title") {
            options.title = value;
        } else if (key == u"report") {
            options.reportPath = value;
        } else if (key == u"close") {
            options.close = true;
        }
    }
    return options;
}

QByteArray reportText(const Sighting& sighting)
{
    QByteArray text = "shown_ns=" + QByteArray::number(sighting.shownNs) + '\n';
    text += "cpu_ns=" + QByteArray::number(sighting.cpuNs) + '\n';
    text += "vm_hwm_kb=" + QByteArray::number(sighting.vmHwmKb) + '\n';
    for (const QString& title : sighting.windows) {
        text += "window=" + title.toUtf8() + '\n';
    }
    return text;
}

qint64 peakResidentKb(const QByteArray& procStatus)
{
    for (const QByteArray& line : procStatus.split('\n')) {
        if (line.startsWith("VmHWM:")) {
            QByteArray value = line.mid(6).trimmed();
            value.chop(value.endsWith(" kB") ? 3 : 0);
            bool ok = false;
            const qint64 kb = value.trimmed().toLongLong(&ok);
            return ok ? kb : -1;
        }
    }
    return -1;
}

WindowProbe::WindowProbe(ProbeOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool WindowProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (m_seen || event->type() != QEvent::Expose) {
        return false;
    }
    auto* window = qobject_cast<QWindow*>(watched);
    if (window == nullptr || !window->isTopLevel() || !window->isExposed()) {
        return false;
    }
    if (!m_options.title.isEmpty() && window->title() != m_options.title) {
        return false;
    }
    m_seen = true;
    // The window paints its first frame while this event is handled; report after that.
    QMetaObject::invokeMethod(
        this, [this, guarded = QPointer<QWindow>(window)] { report(guarded); },
        Qt::QueuedConnection);
    return false;
}

void WindowProbe::report(QWindow* window)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const Sighting sighting{
        .shownNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(),
        .cpuNs = qint64(cpu.tv_sec) * 1'000'000'000 + cpu.tv_nsec,
        .vmHwmKb = peakResidentKb(ownStatus()),
        .windows = visibleTitles(),
    };
    const QByteArray text = reportText(sighting);

    QFile file(m_options.reportPath);
    const bool toFile =
        !m_options.reportPath.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (toFile) {
        file.write(text);
        file.close();
    } else {
        std::fputs(text.constData(), stderr);
    }

    if (m_options.close && window != nullptr) {
        // The same road as the close button of the window's title bar.
        window->close();
    }
}

QObject* WindowProbePlugin::create(const QString& key, const QString& optionText)
{
    if (key.compare(u"tinkvellprobe", Qt::CaseInsensitive) != 0) {
        return nullptr;
    }
    return new WindowProbe(parseOptions(optionText));
}

} // namespace tinkvell::probe
