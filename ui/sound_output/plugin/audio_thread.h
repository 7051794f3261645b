#pragma once

// The sound output module's one audio thread: a QThread with its own event
// loop, started when the first player, sidetone or microphone is made, and
// stopped before the application goes. Every stream and source of the
// module is made and destroyed there, and the microphone is read there; the
// samples of clips and of the sidetone are rendered in the thread of the
// PulseAudio connection, when the server asks for them. The other threads
// talk to it through queued calls and atomics.

#include <utility>

#include <QObject>
#include <QThread>

namespace tinkvell::sound_output {

class AudioThread final {
public:
    // The thread, started on the first call.
    [[nodiscard]] static AudioThread& instance();

    // An object living in the thread: the parent of the objects made there,
    // which go with it when the thread stops.
    [[nodiscard]] QObject* home() const noexcept { return m_home; }

    // Runs `work` in the audio thread and waits for it; nothing once the thread has stopped.
    template <typename Work>
    void runAndWait(Work&& work)
    {
        if (m_running) {
            QMetaObject::invokeMethod(m_control, std::forward<Work>(work),
                                      Qt::BlockingQueuedConnection);
        }
    }

    // Has `work` run in the audio thread soon, without waiting; `target` is
    // an object of the thread that must still exist.
    template <typename Work>
    void post(QObject* target, Work&& work)
    {
        if (m_running && target != nullptr) {
            QMetaObject::invokeMethod(target, std::forward<Work>(work), Qt::QueuedConnection);
        }
    }

    // Destroys an object made in the audio thread (already gone with its home
    // when the thread has stopped).
    void destroy(QObject* object);

    // Destroys every object of the thread and stops it (the application is going).
    void shutDown();

    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

private:
    AudioThread();
    ~AudioThread();

    QThread m_thread;
    QObject* m_control = nullptr; // runs the work handed over
    QObject* m_home = nullptr;
    bool m_running = false;
};

} // namespace tinkvell::sound_output
