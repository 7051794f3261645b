#include "ui/sound_output/plugin/realtime.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLoggingCategory>

namespace tinkvell::sound_output {

namespace {

Q_LOGGING_CATEGORY(lcRealtime, "tinkvell.sound.realtime", QtInfoMsg)

// The priority asked for: low among real-time ones, as audio clients ask
// (above every normal thread, below the system's own).
constexpr int kPriority = 5;

// RealtimeKit grants a thread only where the process limits its real-time
// CPU time without a pause; a thread that never sleeps this long is stopped.
constexpr rlim_t kRealtimeMicroseconds = 200000;

// How long the system bus may take to answer before RealtimeKit counts as absent.
constexpr int kBusMilliseconds = 500;

bool askRealtimeKit(pid_t thread)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return false;
    }
    const QString service = QStringLiteral("org.freedesktop.RealtimeKit1");
    const QString path = QStringLiteral("/org/freedesktop/RealtimeKit1");
    // What RealtimeKit grants at most (a property; older versions lack it).
    int priority = kPriority;
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.RealtimeKit1") << QStringLiteral("MaxRealtimePriority");
    const QDBusMessage most = bus.call(get, QDBus::Block, kBusMilliseconds);
    if (most.type() == QDBusMessage::ErrorMessage && most.errorName().endsWith(u"ServiceUnknown")) {
        return false;
    }
    if (most.type() == QDBusMessage::ReplyMessage && !most.arguments().isEmpty()) {
        const int granted = qvariant_cast<QDBusVariant>(most.arguments().front()).variant().toInt();
        if (granted > 0) {
            priority = std::min(priority, granted);
        }
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0) {
        return false;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kRealtimeMicroseconds) {
        limit.rlim_cur = kRealtimeMicroseconds;
        limit.rlim_max = std::min(limit.rlim_max, kRealtimeMicroseconds);
        if (setrlimit(RLIMIT_RTTIME, &limit) != 0) {
            return false;
        }
    }
    QDBusMessage make = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.RealtimeKit1"),
        QStringLiteral("MakeThreadRealtime"));
    make << static_cast<qulonglong>(thread) << static_cast<uint>(priority);
    return bus.call(make, QDBus::Block, kBusMilliseconds).type() == QDBusMessage::ReplyMessage;
}

bool setRoundRobin()
{
    rlimit limit{};
    int priority = kPriority;
    if (geteuid() != 0) {
        if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) {
            return false;
        }
        if (limit.rlim_cur != RLIM_INFINITY) {
            priority = std::min(priority, static_cast<int>(limit.rlim_cur));
        }
    }
    sched_param parameter{};
    parameter.sched_priority = std::max(priority, sched_get_priority_min(SCHED_RR));
    return pthread_setschedparam(pthread_self(), SCHED_RR, &parameter) == 0;
}

} // namespace

Scheduling makeThreadRealtime(const char* name)
{
    const auto thread = static_cast<pid_t>(syscall(SYS_gettid));
    Scheduling got = Scheduling::Normal;
    if (askRealtimeKit(thread)) {
        got = Scheduling::RealtimeKit;
    } else if (setRoundRobin()) {
        got = Scheduling::RoundRobin;
    }
    static const char* const kNames[] = {"real-time through RealtimeKit", "real-time (SCHED_RR)",
                                         "normal priority (real-time not granted)"};
    qCDebug(lcRealtime).noquote() << QStringLiteral("%1 thread %2: %3")
                                         .arg(QString::fromUtf8(name))
                                         .arg(thread)
                                         .arg(QString::fromUtf8(kNames[static_cast<int>(got)]));
    return got;
}

} // namespace tinkvell::sound_output
