#include "ui/sound_output/plugin/sound_output_plugin.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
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
// (the sound server converts).
constexpr int kMicrophoneRate = 48000;
constexpr int kMicrophoneBufferMilliseconds = 40;

QAudioFormat monoFormat(int rate)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// What the audio thread tells the player's own thread without waiting.
struct ClipProgress final {
    std::atomic<std::size_t> heard{0};
    std::atomic<std::size_t> handed{0};
};

// The audio-thread side of a player: its clip, and clips fading out after a new start.
class ClipWorker final : public QObject {
public:
    // `ended` is called in the audio thread with the serial of the clip that ended.
    using Ended = std::function<void(std::uint64_t serial, End)>;

    ClipWorker(std::shared_ptr<ClipProgress> progress, Ended ended)
        : m_progress(std::move(progress)), m_ended(std::move(ended))
    {
        m_watch.setTimerType(Qt::PreciseTimer);
        m_watch.setInterval(kWatchMilliseconds);
        connect(&m_watch, &QTimer::timeout, this, [this] { watch(); });
    }

    QString start(SoundPlayer::Render render, std::size_t total, int rate, std::uint64_t serial)
    {
        if (m_current != nullptr) {
            m_current->fadeOut();
            m_retiring.push_back(std::move(m_current));
        }
        m_progress->heard = 0;
        m_progress->handed = 0;
        auto playback = std::make_unique<PulseClipStream>(std::move(render), total, rate);
        QString failure = playback->open();
        if (failure.isEmpty()) {
            m_current = std::move(playback);
            m_serial = serial;
        }
        if (m_current != nullptr || !m_retiring.empty()) {
            m_watch.start();
        }
        return failure;
    }

    void fadeOut()
    {
        if (m_current != nullptr) {
            m_current->fadeOut();
        }
    }

private:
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
                m_ended(m_serial, *end);
            }
        }
        if (m_current == nullptr && m_retiring.empty()) {
            m_watch.stop();
        }
    }

    std::shared_ptr<ClipProgress> m_progress;
    Ended m_ended;
    std::unique_ptr<PulseClipStream> m_current;
    std::uint64_t m_serial = 0; // the current clip's
    std::vector<std::unique_ptr<PulseClipStream>> m_retiring;
    QTimer m_watch;
};

// The player as its own thread sees it: every call returns at once but start().
class QtSoundPlayer final : public QObject, public SoundPlayer {
public:
    QtSoundPlayer() : m_progress(std::make_shared<ClipProgress>())
    {
        AudioThread::instance().runAndWait([this] {
            m_worker = new ClipWorker(m_progress,
                                      [this](std::uint64_t serial, End end) { post(serial, end); });
            m_worker->setParent(AudioThread::instance().home());
        });
    }

    ~QtSoundPlayer() override { AudioThread::instance().destroy(m_worker); }

    QtSoundPlayer(const QtSoundPlayer&) = delete;
    QtSoundPlayer& operator=(const QtSoundPlayer&) = delete;

    // A clip still playing fades out on its own sink while the new one starts.
    QString start(Render render, std::size_t totalSamples, int sampleRate) override
    {
        const std::uint64_t serial = ++m_serial;
        m_playing = false;
        QString failure = QStringLiteral("the audio thread has stopped");
        AudioThread::instance().runAndWait([&] {
            if (m_worker != nullptr) {
                failure = m_worker->start(std::move(render), totalSamples, sampleRate, serial);
            }
        });
        m_playing = failure.isEmpty();
        return failure;
    }

    void stop() override
    {
        if (m_playing) {
            AudioThread::instance().post(m_worker, [worker = m_worker] { worker->fadeOut(); });
        }
    }

    bool playing() const override { return m_playing; }

    // Both stay at the last clip's figures after it ended, until the next start.
    std::size_t heardSamples() const override { return m_progress->heard.load(); }

    std::size_t handedSamples() const override { return m_progress->handed.load(); }

    void setFinishedHandler(std::function<void(End)> handler) override
    {
        m_finished = std::move(handler);
    }

private:
    // Called in the audio thread: tells this thread that a clip ended.
    void post(std::uint64_t serial, End end)
    {
        QMetaObject::invokeMethod(
            this, [this, serial, end] { ended(serial, end); }, Qt::QueuedConnection);
    }

    void ended(std::uint64_t serial, End end)
    {
        if (serial != m_serial || !m_playing) {
            return;
        }
        m_playing = false;
        if (m_finished) {
            m_finished(end);
        }
    }

    std::shared_ptr<ClipProgress> m_progress;
    ClipWorker* m_worker = nullptr; // in the audio thread, a child of its home
    std::uint64_t m_serial = 0;
    bool m_playing = false;
    std::function<void(End)> m_finished;
};

// What the sidetone's two sides share: the key, where the stream stands,
// and whether it broke (the server went away) and is to be opened anew.
struct SidetoneState final {
    std::atomic<bool> key{false};
    std::atomic<bool> broken{false};
    std::atomic<bool> reopening{false};
    ui::SidetoneTiming timing;
};

// The sidetone's stream in the audio thread, opened anew when it broke.
class SidetoneWorker final : public QObject {
public:
    explicit SidetoneWorker(std::shared_ptr<SidetoneState> state) : m_state(std::move(state)) {}

    QString open(double toneHz, double volume)
    {
        m_toneHz = toneHz;
        m_volume = volume;
        m_open = true;
        return start();
    }

    // After a key-down on a broken stream: the server may be back. While it
    // is away, the tone stays silent and the next key-down tries again.
    void reopen()
    {
        if (m_open && m_state->broken) {
            (void)start();
        }
        m_state->reopening = false;
    }

    void close()
    {
        m_open = false;
        m_stream.reset();
    }

private:
    QString start()
    {
        m_stream.reset();
        m_state->broken = false;
        // The key and the timing live as long as the state that holds them.
        const std::shared_ptr<const std::atomic<bool>> key(m_state, &m_state->key);
        const std::shared_ptr<ui::SidetoneTiming> timing(m_state, &m_state->timing);
        auto stream = std::make_unique<PulseSidetoneStream>(
            key, timing, [state = m_state] { state->broken = true; });
        QString failure = stream->open(m_toneHz, m_volume);
        if (failure.isEmpty()) {
            m_stream = std::move(stream);
        } else {
            m_state->broken = true;
        }
        return failure;
    }

    std::shared_ptr<SidetoneState> m_state;
    std::unique_ptr<PulseSidetoneStream> m_stream;
    double m_toneHz = 0;
    double m_volume = 0;
    bool m_open = false;
};

class QtSidetone final : public ui::SidetoneOutput {
public:
    QtSidetone() : m_state(std::make_shared<SidetoneState>())
    {
        AudioThread::instance().runAndWait([this] {
            m_worker = new SidetoneWorker(m_state);
            m_worker->setParent(AudioThread::instance().home());
        });
    }

    ~QtSidetone() override { AudioThread::instance().destroy(m_worker); }

    QtSidetone(const QtSidetone&) = delete;
    QtSidetone& operator=(const QtSidetone&) = delete;

    QString open(double toneHz, double volume) override
    {
        QString failure = QStringLiteral("the audio thread has stopped");
        AudioThread::instance().runAndWait([&] {
            if (m_worker != nullptr) {
                failure = m_worker->open(toneHz, volume);
            }
        });
        return failure;
    }

    // A key-down on a broken stream also has it opened anew, in the audio thread.
    void setKeyDown(bool down) override
    {
        m_state->key.store(down, std::memory_order_relaxed);
        if (down && m_state->broken && !m_state->reopening.exchange(true)) {
            AudioThread::instance().post(m_worker, [worker = m_worker] { worker->reopen(); });
        }
    }

    void close() override
    {
        m_state->key.store(false);
        AudioThread::instance().runAndWait([this] {
            if (m_worker != nullptr) {
                m_worker->close();
            }
        });
    }

    [[nodiscard]] const ui::SidetoneTiming& timing() const override { return m_state->timing; }

private:
    std::shared_ptr<SidetoneState> m_state;
    SidetoneWorker* m_worker = nullptr;
};

// The microphone's source in the audio thread; each block read goes to
// `deliver`, and why, when the source stops by itself, to `lost`.
class MicrophoneWorker final : public QObject {
public:
    MicrophoneWorker(std::function<void(std::vector<float>)> deliver,
                     std::function<void(QString)> lost)
        : m_deliver(std::move(deliver)), m_lost(std::move(lost))
    {
    }

    ~MicrophoneWorker() override { stop(); }

    QString start(const QAudioDevice& device)
    {
        stop();
        m_source = std::make_unique<QAudioSource>(device, monoFormat(kMicrophoneRate));
        m_source->setBufferSize(kMicrophoneRate * 2 * kMicrophoneBufferMilliseconds / 1000);
        m_input = m_source->start();
        if (m_input == nullptr || m_source->error() != QAudio::NoError) {
            QString failure = QStringLiteral("the audio input cannot start (error %1)")
                                  .arg(static_cast<int>(m_source->error()));
            m_source.reset();
            m_input = nullptr;
            return failure;
        }
        connect(m_input, &QIODevice::readyRead, this, [this] { read(); });
        // The source stops by itself, with an error, where the device or the
        // sound server goes away. Queued: the source is let go only once it
        // has finished telling it, and the source of the moment is asked.
        connect(
            m_source.get(), &QAudioSource::stateChanged, this,
            [this] {
                if (m_source != nullptr && m_source->state() == QAudio::StoppedState &&
                    m_source->error() != QAudio::NoError) {
                    const QString why = QStringLiteral("the audio input stopped (error %1)")
                                            .arg(static_cast<int>(m_source->error()));
                    stop();
                    m_lost(why);
                }
            },
            Qt::QueuedConnection);
        return {};
    }

    void stop()
    {
        if (m_source != nullptr) {
            m_source->disconnect(this);
            m_source->stop();
        }
        m_source.reset();
        m_input = nullptr;
    }

private:
    void read()
    {
        if (m_input == nullptr) {
            return;
        }
        std::vector<std::int16_t> samples(
            static_cast<std::size_t>(std::max<qsizetype>(m_source->bytesAvailable(), 0) / 2));
        const qint64 read = samples.empty()
                                ? 0
                                : m_input->read(reinterpret_cast<char*>(samples.data()),
                                                static_cast<qint64>(samples.size()) * 2);
        const auto count = static_cast<std::size_t>(std::max<qint64>(read, 0) / 2);
        if (count == 0) {
            return;
        }
        samples.resize(count);
        std::vector<float> mono(count);
        std::transform(samples.begin(), samples.end(), mono.begin(),
                       [](std::int16_t s) { return static_cast<float>(s) / 32768.0F; });
        m_deliver(std::move(mono));
    }

    std::function<void(std::vector<float>)> m_deliver; // called in the audio thread
    std::function<void(QString)> m_lost;               // likewise
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_input = nullptr; // the source's
};

class QtMicrophone final : public QObject, public ui::SoundInput {
public:
    QtMicrophone()
    {
        AudioThread::instance().runAndWait([this] {
            m_worker =
                new MicrophoneWorker([this](std::vector<float> block) { post(std::move(block)); },
                                     [this](QString why) { lose(std::move(why)); });
            m_worker->setParent(AudioThread::instance().home());
        });
    }

    ~QtMicrophone() override { AudioThread::instance().destroy(m_worker); }

    QtMicrophone(const QtMicrophone&) = delete;
    QtMicrophone& operator=(const QtMicrophone&) = delete;

    QString start(Samples onSamples, Lost onLost) override
    {
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            return QStringLiteral("no audio input device");
        }
        QString failure = QStringLiteral("the audio thread has stopped");
        AudioThread::instance().runAndWait([&] {
            if (m_worker != nullptr) {
                failure = m_worker->start(device);
            }
        });
        if (failure.isEmpty()) {
            m_onSamples = std::move(onSamples);
            m_onLost = std::move(onLost);
        }
        return failure;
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
    // Called in the audio thread.
    void post(std::vector<float> block)
    {
        const std::uint64_t serial = m_serial.load();
        QMetaObject::invokeMethod(
            this,
            [this, serial, block = std::move(block)] {
                if (serial == m_serial && m_onSamples) {
                    m_onSamples(block, kMicrophoneRate);
                }
            },
            Qt::QueuedConnection);
    }

    // Called in the audio thread, after the last block.
    void lose(QString why)
    {
        const std::uint64_t serial = m_serial.load();
        QMetaObject::invokeMethod(
            this,
            [this, serial, why = std::move(why)] {
                if (serial != m_serial) {
                    return;
                }
                // The window may stop (and destroy) this input from the call.
                Lost lost = std::move(m_onLost);
                m_onSamples = nullptr;
                m_onLost = nullptr;
                if (lost) {
                    lost(why);
                }
            },
            Qt::QueuedConnection);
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
