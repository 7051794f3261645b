#pragma once

// The sound output module's one audio thread: a QThread with its own event
// loop, started when the first player, sidetone or microphone is made, and
// stopped before the application goes. Every stream of the module is made
// and destroyed there; the samples of clips and of the sidetone are
// rendered, and the microphone's taken, in the thread of the PulseAudio
// connection, as the server asks for them or hands them over. The other threads
// talk to it through queued calls and atomics. Nothing in it waits for the
// sound server: connecting and opening streams are started there, and their
// outcome comes back as a queued call.

#include <utility>

#include <QObject>
#include <QThread>

#include "ui/sound_output/plugin/queued_call.h"

namespace tinkvell::sound_output {

class AudioThread final {
public:
    // The thread, started on the first call.
    [[nodiscard]] static AudioThread& instance();

    // An object living in the thread: the parent of the objects made there,
    // which go with it when the thread stops.
    [[nodiscard]] QObject* home() const noexcept { return m_home; }

    // True until the thread has stopped (the application is going).
    [[nodiscard]] bool running() const noexcept { return m_running; }

    // Runs `work` in the audio thread and waits for it; nothing once the
    // thread has stopped. The thread never waits for the sound server, so
    // this returns as soon as the thread has done the work.
    template <typename Work>
    void runAndWait(Work&& work)
    {
        if (m_running) {
            blockingCall(m_control, std::forward<Work>(work));
        }
    }

    // Has `work` run in the audio thread soon, without waiting; `target` is
    // an object of the thread that must still exist.
    template <typename Work>
    void post(QObject* target, Work&& work)
    {
        if (m_running && target != nullptr) {
            queuedCall(target, std::forward<Work>(work));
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
