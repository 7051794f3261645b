#include "ui/sound_output/plugin/sound_output_plugin.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "ui/sound_output/plugin/audio_thread.h"
#include "ui/sound_output/plugin/pulse_clip_stream.h"
#include "ui/sound_output/plugin/pulse_sidetone_stream.h"

namespace tinkvell::sound_output {

namespace {

using ui::SoundPlayer;
using End = SoundPlayer::End;

// How often the audio thread looks how far each clip has been heard.
constexpr int kWatchMilliseconds = 2;

// The microphone: 16-bit mono at this rate, whatever the device records
// (the sound server converts), handed over in blocks of this length.
constexpr int kMicrophoneRate = 48000;
constexpr int kMicrophoneBlockMilliseconds = 40;

// Why an opening was given up.
QString noAnswer()
{
    return QStringLiteral("the sound server did not answer within %1 ms").arg(kOpenMilliseconds);
}

QString threadStopped() { return QStringLiteral("the audio thread has stopped"); }

// A timer of the audio thread that gives an opening its time.
void armDeadline(QTimer& deadline)
{
    deadline.setSingleShot(true);
    deadline.setInterval(kOpenMilliseconds);
}

// What the audio thread tells the player's own thread without a queued call:
// how far the clip of `serial` has got.
struct ClipProgress final {
    std::atomic<std::uint64_t> serial{0};
    std::atomic<std::size_t> heard{0};
    std::atomic<std::size_t> handed{0};
};

// The audio-thread side of a player: its clip (opening, then playing), and
// clips fading out after a new start.
class ClipWorker final : public QObject {
public:
    // `ended` is called in the audio thread with the serial of the clip that
    // ended, `began` with that of the clip whose stream the server took.
    using Ended = std::function<void(std::uint64_t serial, End, const QString& why)>;
    using Began = std::function<void(std::uint64_t serial)>;

    ClipWorker(std::shared_ptr<ClipProgress> progress, Ended ended, Began began)
        : m_progress(std::move(progress)), m_ended(std::move(ended)), m_began(std::move(began))
    {
        m_watch.setTimerType(Qt::PreciseTimer);
        m_watch.setInterval(kWatchMilliseconds);
        connect(&m_watch, &QTimer::timeout, this, [this] { watch(); });
        armDeadline(m_deadline);
        connect(&m_deadline, &QTimer::timeout, this, [this] { giveUp(); });
    }

    void start(SoundPlayer::Render render, std::size_t total, int rate, std::uint64_t serial)
    {
        if (m_current != nullptr) {
            m_current->fadeOut();
            m_retiring.push_back(std::move(m_current));
        }
        m_opening.reset(); // one still opening is dropped: the new start replaces it
        m_deadline.stop();
        m_serial = serial;
        m_progress->serial = serial;
        m_progress->heard = 0;
        m_progress->handed = 0;
        auto clip = std::make_unique<PulseClipStream>(std::move(render), total, rate);
        const QString failure = clip->open([this, serial](const QString& why) {
            // In the connection's thread; this worker outlives its clips.
            queuedCall(this, [this, serial, why] { opened(serial, why); });
        });
        if (!failure.isEmpty()) {
            fail(failure);
        } else {
            m_opening = std::move(clip);
            m_deadline.start();
        }
        if (!m_retiring.empty()) {
            m_watch.start();
        }
    }

    void fadeOut()
    {
        if (m_opening != nullptr) {
            m_opening.reset();
            m_deadline.stop();
            m_ended(m_serial, End::Stopped, {});
        } else if (m_current != nullptr) {
            m_current->fadeOut();
        }
    }

private:
    void opened(std::uint64_t serial, const QString& why)
    {
        if (serial != m_serial || m_opening == nullptr) {
            return;
        }
        m_deadline.stop();
        if (!why.isEmpty()) {
            m_opening.reset();
            fail(why);
            return;
        }
        m_current = std::move(m_opening);
        m_current->started();
        m_began(m_serial);
        m_watch.start();
    }

    // The server has not answered in time: it hung. The next clip connects afresh.
    void giveUp()
    {
        if (m_opening != nullptr) {
            m_opening->abandonConnection();
            m_opening.reset();
            fail(noAnswer());
        }
    }

    void fail(const QString& why) { m_ended(m_serial, End::Failed, why); }

    void watch()
    {
        std::erase_if(m_retiring, [](const std::unique_ptr<PulseClipStream>& p) {
            return p->over().has_value();
        });
        if (m_current != nullptr) {
            m_progress->heard = m_current->heard();
            m_progress->handed = m_current->handed();
            if (const std::optional<End> end = m_current->over()) {
                m_current.reset();
                m_ended(m_serial, *end, {});
            }
        }
        if (m_current == nullptr && m_retiring.empty()) {
            m_watch.stop();
        }
    }

    std::shared_ptr<ClipProgress> m_progress;
    Ended m_ended;
    Began m_began;
    QTimer m_watch;
    QTimer m_deadline;          // the opening clip's
    std::uint64_t m_serial = 0; // the latest clip's
    // The clips go before the timers and the object: no callback of theirs comes then.
    std::unique_ptr<PulseClipStream> m_opening;
    std::unique_ptr<PulseClipStream> m_current;
    std::vector<std::unique_ptr<PulseClipStream>> m_retiring;
};

// The player as its own thread sees it: every call returns at once.
class QtSoundPlayer final : public QObject, public SoundPlayer {
public:
    QtSoundPlayer() : m_progress(std::make_shared<ClipProgress>())
    {
        AudioThread::instance().runAndWait([this] {
            m_worker = new ClipWorker(
                m_progress,
                [this](std::uint64_t serial, End end, const QString& why) {
                    post(serial, end, why);
                },
                [this](std::uint64_t serial) {
                    queuedCall(this, [this, serial] { began(serial); });
                });
            m_worker->setParent(AudioThread::instance().home());
        });
    }

    ~QtSoundPlayer() override { AudioThread::instance().destroy(m_worker); }

    QtSoundPlayer(const QtSoundPlayer&) = delete;
    QtSoundPlayer& operator=(const QtSoundPlayer&) = delete;

    // A clip still playing fades out on its own stream while the new one starts.
    QString start(Render render, std::size_t totalSamples, int sampleRate) override
    {
        m_playing = false;
        m_failure.clear();
        if (!AudioThread::instance().running() || m_worker == nullptr) {
            return threadStopped();
        }
        const std::uint64_t serial = ++m_serial;
        AudioThread::instance().post(m_worker, [worker = m_worker, render = std::move(render),
                                                totalSamples, sampleRate, serial]() mutable {
            worker->start(std::move(render), totalSamples, sampleRate, serial);
        });
        m_playing = true;
        return {};
    }

    QString failure() const override { return m_failure; }

    void stop() override
    {
        if (m_playing) {
            AudioThread::instance().post(m_worker, [worker = m_worker] { worker->fadeOut(); });
        }
    }

    bool playing() const override { return m_playing; }

    // Both stay at the last clip's figures after it ended, until the next start.
    std::size_t heardSamples() const override
    {
        return m_progress->serial.load() == m_serial ? m_progress->heard.load() : 0;
    }

    std::size_t handedSamples() const override
    {
        return m_progress->serial.load() == m_serial ? m_progress->handed.load() : 0;
    }

    void setFinishedHandler(std::function<void(End)> handler) override
    {
        m_finished = std::move(handler);
    }

    void setStartedHandler(std::function<void()> handler) override
    {
        m_started = std::move(handler);
    }

private:
    void began(std::uint64_t serial)
    {
        if (serial == m_serial && m_playing && m_started) {
            m_started();
        }
    }

    // Called in the audio thread: tells this thread that a clip ended.
    void post(std::uint64_t serial, End end, const QString& why)
    {
        queuedCall(this, [this, serial, end, why] { ended(serial, end, why); });
    }

    void ended(std::uint64_t serial, End end, const QString& why)
    {
        if (serial != m_serial || !m_playing) {
            return;
        }
        m_playing = false;
        m_failure = why;
        if (m_finished) {
            m_finished(end);
        }
    }

    std::shared_ptr<ClipProgress> m_progress;
    ClipWorker* m_worker = nullptr; // in the audio thread, a child of its home
    std::uint64_t m_serial = 0;
    bool m_playing = false;
    QString m_failure;
    std::function<void(End)> m_finished;
    std::function<void()> m_started;
};

// What the sidetone's two sides share: the key, where the stream stands,
// and whether it broke (the server went away) and is to be opened anew.
struct SidetoneState final {
    std::shared_ptr<SidetoneKey> key = std::make_shared<SidetoneKey>();
    std::atomic<bool> broken{false};
    std::atomic<bool> reopening{false};
    ui::SidetoneTiming timing;
};

// The sidetone's stream in the audio thread, opened anew when it broke.
class SidetoneWorker final : public QObject {
public:
    // `failed` is called in the audio thread, with the number open() was
    // given, when the stream it asked for cannot sound.
    using Failed = std::function<void(QString why, std::uint64_t open)>;

    SidetoneWorker(std::shared_ptr<SidetoneState> state, Failed failed)
        : m_state(std::move(state)), m_failed(std::move(failed))
    {
        armDeadline(m_deadline);
        connect(&m_deadline, &QTimer::timeout, this, [this] { giveUp(); });
    }

    void open(double toneHz, double volume, std::uint64_t number)
    {
        m_number = number;
        m_toneHz = toneHz;
        m_volume = volume;
        m_open = true;
        start(true);
    }

    // After a key-down on a broken stream: the server may be back. While it
    // is away, the tone stays silent and the next key-down tries again.
    void reopen()
    {
        if (m_open && m_state->broken && m_opening == nullptr) {
            start(false);
        }
        m_state->reopening = false;
    }

    void close()
    {
        m_open = false;
        m_deadline.stop();
        m_opening.reset();
        m_stream.reset();
    }

private:
    // `tell`: a failure goes to the window (the first opening, not a retry).
    void start(bool tell)
    {
        m_stream.reset();
        m_opening.reset();
        m_state->broken = false;
        m_tell = tell;
        const std::uint64_t serial = ++m_serial;
        // The timing lives as long as the state that holds it.
        const std::shared_ptr<ui::SidetoneTiming> timing(m_state, &m_state->timing);
        auto stream = std::make_unique<PulseSidetoneStream>(m_state->key, timing);
        const QString failure = stream->open(
            m_toneHz, m_volume,
            [this, serial](const QString& why) {
                queuedCall(this, [this, serial, why] { opened(serial, why); });
            },
            [state = m_state] { state->broken = true; });
        if (!failure.isEmpty()) {
            fail(failure);
            return;
        }
        m_opening = std::move(stream);
        m_deadline.start();
    }

    void opened(std::uint64_t serial, const QString& why)
    {
        if (serial != m_serial || m_opening == nullptr) {
            return;
        }
        m_deadline.stop();
        if (why.isEmpty()) {
            m_stream = std::move(m_opening);
        } else {
            m_opening.reset();
            fail(why);
        }
    }

    void giveUp()
    {
        if (m_opening != nullptr) {
            m_opening->abandonConnection();
            m_opening.reset();
            fail(noAnswer());
        }
    }

    void fail(const QString& why)
    {
        m_state->broken = true;
        if (m_tell && m_failed) {
            m_failed(why, m_number);
        }
    }

    std::shared_ptr<SidetoneState> m_state;
    Failed m_failed;
    QTimer m_deadline;
    std::uint64_t m_number = 0; // the latest open()'s
    double m_toneHz = 0;
    double m_volume = 0;
    bool m_open = false;
    bool m_tell = false;
    std::uint64_t m_serial = 0;
    // The streams go before the timer and the object: no callback of theirs comes then.
    std::unique_ptr<PulseSidetoneStream> m_opening;
    std::unique_ptr<PulseSidetoneStream> m_stream;
};

class QtSidetone final : public QObject, public ui::SidetoneOutput {
public:
    QtSidetone() : m_state(std::make_shared<SidetoneState>())
    {
        AudioThread::instance().runAndWait([this] {
            m_worker = new SidetoneWorker(m_state, [this](QString why, std::uint64_t open) {
                queuedCall(this, [this, why = std::move(why), open] { failedToOpen(why, open); });
            });
            m_worker->setParent(AudioThread::instance().home());
        });
    }

    ~QtSidetone() override { AudioThread::instance().destroy(m_worker); }

    QtSidetone(const QtSidetone&) = delete;
    QtSidetone& operator=(const QtSidetone&) = delete;

    QString open(double toneHz, double volume, Failed failed) override
    {
        if (!AudioThread::instance().running() || m_worker == nullptr) {
            return threadStopped();
        }
        const std::uint64_t number = ++m_opens;
        m_failed = std::move(failed);
        AudioThread::instance().post(m_worker, [worker = m_worker, toneHz, volume, number] {
            worker->open(toneHz, volume, number);
        });
        return {};
    }

    // A key-down on a broken stream also has it opened anew, in the audio thread.
    void setKeyDown(bool down) override
    {
        m_state->key->set(down);
        if (down && m_state->broken && !m_state->reopening.exchange(true)) {
            AudioThread::instance().post(m_worker, [worker = m_worker] { worker->reopen(); });
        }
    }

    void close() override
    {
        ++m_opens; // a failure still on its way is not told
        m_failed = nullptr;
        m_state->key->set(false);
        AudioThread::instance().post(m_worker, [worker = m_worker] { worker->close(); });
    }

    [[nodiscard]] const ui::SidetoneTiming& timing() const override { return m_state->timing; }

private:
    void failedToOpen(const QString& why, std::uint64_t open)
    {
        if (open == m_opens && m_failed) {
            const Failed failed = std::move(m_failed);
            m_failed = nullptr;
            failed(why);
        }
    }

    std::shared_ptr<SidetoneState> m_state;
    SidetoneWorker* m_worker = nullptr;
    std::uint64_t m_opens = 0;
    Failed m_failed;
};

// The microphone's record stream in the audio thread. Each block recorded
// goes to `deliver` (in the connection's thread), and why recording could
// not start or broke off to `lost` (in the audio thread).
class MicrophoneWorker final : public QObject {
public:
    MicrophoneWorker(std::function<void(std::vector<float>)> deliver,
                     std::function<void(QString, bool)> lost)
        : m_deliver(std::move(deliver)), m_lost(std::move(lost))
    {
        armDeadline(m_deadline);
        connect(&m_deadline, &QTimer::timeout, this, [this] { giveUp(); });
    }

    void start()
    {
        stop();
        const std::uint64_t serial = ++m_serial;
        m_stream = std::make_unique<PulseStream>(
            PulseStream::Direction::Record, kMicrophoneRate,
            PulseStream::Buffering{kMicrophoneBlockMilliseconds, kMicrophoneBlockMilliseconds,
                                   true});
        const auto later = [this, serial](auto work) {
            queuedCall(this, [this, serial, work = std::move(work)] {
                if (serial == m_serial && m_stream != nullptr) {
                    work();
                }
            });
        };
        PulseStream::Handlers handlers;
        handlers.recorded = [this](std::span<const std::int16_t> samples) {
            std::vector<float> mono(samples.size());
            std::transform(samples.begin(), samples.end(), mono.begin(),
                           [](std::int16_t s) { return static_cast<float>(s) / 32768.0F; });
            m_deliver(std::move(mono));
        };
        handlers.opened = [this, later](const QString& why) {
            later([this, why] {
                m_deadline.stop();
                m_recording = why.isEmpty();
                if (!m_recording) {
                    lose(why, false);
                }
            });
        };
        handlers.broken = [later, this] {
            later([this] {
                lose(QStringLiteral("the recording stream failed (the sound server went away?)"),
                     true);
            });
        };
        const QString failure = m_stream->open("Microphone", std::move(handlers));
        if (!failure.isEmpty()) {
            lose(failure, false);
            return;
        }
        m_deadline.start();
    }

    void stop()
    {
        ++m_serial;
        m_deadline.stop();
        m_stream.reset();
        m_recording = false;
    }

private:
    void giveUp()
    {
        if (m_stream != nullptr && !m_recording) {
            m_stream->abandonConnection();
            lose(noAnswer(), false);
        }
    }

    void lose(const QString& why, bool recorded)
    {
        stop();
        m_lost(why, recorded);
    }

    std::function<void(std::vector<float>)> m_deliver; // called in the connection's thread
    std::function<void(QString, bool)> m_lost;         // called in the audio thread
    QTimer m_deadline;
    std::uint64_t m_serial = 0;
    bool m_recording = false;
    // Last, so that it goes first: no callback comes once it has gone.
    std::unique_ptr<PulseStream> m_stream;
};

class QtMicrophone final : public QObject, public ui::SoundInput {
public:
    QtMicrophone()
    {
        AudioThread::instance().runAndWait([this] {
            m_worker = new MicrophoneWorker(
                [this](std::vector<float> block) { post(std::move(block)); },
                [this](QString why, bool recorded) { lose(std::move(why), recorded); });
            m_worker->setParent(AudioThread::instance().home());
        });
    }

    ~QtMicrophone() override { AudioThread::instance().destroy(m_worker); }

    QtMicrophone(const QtMicrophone&) = delete;
    QtMicrophone& operator=(const QtMicrophone&) = delete;

    QString start(Samples onSamples, Lost onLost) override
    {
        stop();
        if (!AudioThread::instance().running() || m_worker == nullptr) {
            return threadStopped();
        }
        m_onSamples = std::move(onSamples);
        m_onLost = std::move(onLost);
        AudioThread::instance().post(m_worker, [worker = m_worker] { worker->start(); });
        return {};
    }

    void stop() override
    {
        ++m_serial; // blocks already on their way are dropped
        m_onSamples = nullptr;
        m_onLost = nullptr;
        AudioThread::instance().runAndWait([this] {
            if (m_worker != nullptr) {
                m_worker->stop();
            }
        });
    }

private:
    // Called in the connection's thread.
    void post(std::vector<float> block)
    {
        const std::uint64_t serial = m_serial.load();
        queuedCall(this, [this, serial, block = std::move(block)] {
            if (serial == m_serial && m_onSamples) {
                m_onSamples(block, kMicrophoneRate);
            }
        });
    }

    // Called in the audio thread, after the last block.
    void lose(QString why, bool recorded)
    {
        const std::uint64_t serial = m_serial.load();
        queuedCall(this, [this, serial, why = std::move(why), recorded] {
            if (serial != m_serial) {
                return;
            }
            // The window may stop (and destroy) this input from the call.
            Lost lost = std::move(m_onLost);
            m_onSamples = nullptr;
            m_onLost = nullptr;
            if (lost) {
                lost(why, recorded);
            }
        });
    }

    MicrophoneWorker* m_worker = nullptr;
    std::atomic<std::uint64_t> m_serial{0};
    Samples m_onSamples;
    Lost m_onLost;
};

} // namespace

std::unique_ptr<ui::SoundPlayer> SoundOutputPlugin::createPlayer()
{
    return std::make_unique<QtSoundPlayer>();
}

std::unique_ptr<ui::SidetoneOutput> SoundOutputPlugin::createSidetone()
{
    return std::make_unique<QtSidetone>();
}

std::unique_ptr<ui::SoundInput> SoundOutputPlugin::createMicrophone()
{
    return std::make_unique<QtMicrophone>();
}

} // namespace tinkvell::sound_output
