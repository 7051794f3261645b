#include "ui/sound_output/plugin/audio_thread.h"

#include <QCoreApplication>

#include "ui/sound_output/plugin/realtime.h"

namespace tinkvell::sound_output {

namespace {

// Stops the audio thread when the application object goes, even where the
// event loop never ran (tests); aboutToQuit stops it earlier in the program.
class ShutDownWithApplication final : public QObject {
public:
    using QObject::QObject;
    ~ShutDownWithApplication() override { AudioThread::instance().shutDown(); }
};

} // namespace

AudioThread& AudioThread::instance()
{
    static AudioThread thread;
    return thread;
}

AudioThread::AudioThread()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    m_thread.setObjectName(QStringLiteral("tinkvell audio"));
    m_control = new QObject;
    m_home = new QObject;
    m_control->moveToThread(&m_thread);
    m_home->moveToThread(&m_thread);
    m_thread.start(QThread::TimeCriticalPriority);
    m_running = true;
    QMetaObject::invokeMethod(m_control, [] { (void)makeThreadRealtime("audio"); });
    new ShutDownWithApplication(application);
    QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                     [] { AudioThread::instance().shutDown(); });
}

AudioThread::~AudioThread() { shutDown(); }

void AudioThread::destroy(QObject* object)
{
    if (object != nullptr) {
        runAndWait([object] { delete object; });
    }
}

void AudioThread::shutDown()
{
    if (!m_running) {
        return;
    }
    runAndWait([home = m_home] { delete home; });
    m_running = false;
    m_home = nullptr;
    m_thread.quit();
    m_thread.wait();
    delete m_control;
    m_control = nullptr;
}

} // namespace tinkvell::sound_output
