#include "ui/sound_output/plugin/sound_output_plugin.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

namespace tinkvell::sound_output {

namespace {

using ui::SoundPlayer;

// The sink's buffer. Below about 40 ms the sound server lets the stream run
// dry now and then; at 100 ms it still did on a heavily loaded machine. Its
// length is also how long a stopped clip goes on before its fade, since what
// is queued cannot be taken back.
constexpr int kBufferMilliseconds = 150;

// The fade of a stopped clip: short enough to feel at once, long enough not to click.
constexpr double kFadeSeconds = 0.010;

// How often the player refills the sink and looks whether the clip has been
// heard to its end.
constexpr int kPollMilliseconds = 5;

// The sink's processed time is the server's read position less a latency
// it estimates, and runs up to tens of milliseconds ahead of what has been
// heard; stopping the sink drops what the server still holds. So the clip
// is followed by silence and the sink is stopped only this long after the
// processed time has passed the clip's (or the fade's) end.
constexpr int kEndMarginMilliseconds = 250;

// Extra time allowed past the clip's length before a sink that stopped
// reporting progress (a sound server that went away) is given up.
constexpr qint64 kStallMilliseconds = 3000;

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// The clip as an endless stream: the rendered samples, then silence. It
// never runs dry, so the sink never goes idle while the last samples are
// still queued; the player stops the sink once they have been heard.
class ClipSource final {
public:
    void begin(SoundPlayer::Render render, std::size_t totalSamples)
    {
        m_render = std::move(render);
        m_total = totalSamples;
        m_next = 0;
        m_fadeStart = kNone;
        m_fadeEnd = kNone;
    }

    // Fades out from the next sample handed over.
    void fadeOut(std::size_t fadeSamples)
    {
        if (m_fadeStart != kNone) {
            return;
        }
        m_fadeStart = m_next;
        m_fadeEnd = std::min(m_total, m_next + fadeSamples);
    }

    // The last sample that will ever sound, plus one.
    [[nodiscard]] std::size_t end() const noexcept
    {
        return m_fadeEnd != kNone ? std::max(m_fadeEnd, m_fadeStart) : m_total;
    }

    [[nodiscard]] std::size_t handed() const noexcept { return m_next; }

    // The next samples of the stream.
    void fill(std::span<std::int16_t> out)
    {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        const std::size_t stop = end();
        if (m_next < stop && m_render) {
            m_render(m_next, out);
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::size_t n = m_next + i;
            if (n >= stop) {
                out[i] = 0;
            } else if (m_fadeStart != kNone && n >= m_fadeStart) {
                const double x = static_cast<double>(n - m_fadeStart) /
                                 static_cast<double>(m_fadeEnd - m_fadeStart);
                const double gain = 0.5 + 0.5 * std::cos(std::numbers::pi * x);
                out[i] = static_cast<std::int16_t>(std::lround(out[i] * gain));
            }
        }
        m_next += out.size();
    }

private:
    SoundPlayer::Render m_render;
    std::size_t m_total = 0;
    std::size_t m_next = 0;
    std::size_t m_fadeStart = kNone;
    std::size_t m_fadeEnd = kNone;
};

// One clip on its own sink, from start until it has been heard to its end.
class Playback final {
public:
    Playback(QAudioSink* sink, QIODevice* output, SoundPlayer::Render render,
             std::size_t totalSamples, int rate)
        : m_sink(sink), m_output(output), m_rate(rate)
    {
        m_source.begin(std::move(render), totalSamples);
        m_clock.start();
    }

    ~Playback()
    {
        m_sink->stop();
        delete m_sink;
    }

    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    void fadeOut()
    {
        m_source.fadeOut(static_cast<std::size_t>(std::lround(kFadeSeconds * m_rate)));
    }

    // Hands the sink as many samples as it has room for.
    void feed(std::vector<std::int16_t>& buffer)
    {
        const qsizetype room = m_sink->bytesFree() / 2;
        if (room <= 0) {
            return;
        }
        buffer.resize(static_cast<std::size_t>(room));
        m_source.fill(buffer);
        m_output->write(reinterpret_cast<const char*>(buffer.data()), room * 2);
    }

    [[nodiscard]] std::size_t heard() const
    {
        const auto processed =
            static_cast<std::size_t>(m_sink->processedUSecs() * m_rate / 1000000);
        return std::min(processed, m_source.handed());
    }

    [[nodiscard]] std::size_t handed() const noexcept { return m_source.handed(); }

    // True once the clip (or its fade) has been heard to its end with the
    // margin, or the sink failed or stopped making progress.
    [[nodiscard]] bool over()
    {
        const std::size_t now = heard();
        if (now != m_lastHeard) {
            m_lastHeard = now;
            m_lastProgress = m_clock.elapsed();
        }
        const bool stalled = m_clock.elapsed() - m_lastProgress > kStallMilliseconds;
        const auto margin = static_cast<std::size_t>(m_rate) * kEndMarginMilliseconds / 1000;
        return now >= m_source.end() + margin || m_sink->error() == QAudio::FatalError || stalled;
    }

private:
    QAudioSink* m_sink;
    QIODevice* m_output; // the sink's
    int m_rate;
    ClipSource m_source;
    QElapsedTimer m_clock;
    std::size_t m_lastHeard = 0;
    qint64 m_lastProgress = 0;
};

class QtSoundPlayer final : public QObject, public SoundPlayer {
public:
    QtSoundPlayer()
    {
        m_poll.setInterval(kPollMilliseconds);
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
    }

    ~QtSoundPlayer() override
    {
        m_current.reset();
        m_retiring.clear();
    }

    // A clip still playing fades out on its own sink while the new one starts.
    QString start(Render render, std::size_t totalSamples, int sampleRate) override
    {
        if (m_current != nullptr) {
            m_current->fadeOut();
            m_retiring.push_back(std::move(m_current));
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            return QStringLiteral("no audio output device");
        }
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        auto* sink = new QAudioSink(device, format, this);
        sink->setBufferSize(static_cast<qsizetype>(sampleRate) * 2 * kBufferMilliseconds / 1000);
        // Written to by the player rather than read by the sink on its own
        // timer, so that the first samples go out at once.
        QIODevice* output = sink->start();
        if (output == nullptr || sink->error() != QAudio::NoError) {
            sink->stop();
            delete sink;
            return QStringLiteral("the audio output cannot start");
        }
        m_current =
            std::make_unique<Playback>(sink, output, std::move(render), totalSamples, sampleRate);
        m_current->feed(m_buffer);
        m_poll.start();
        return {};
    }

    void stop() override
    {
        if (m_current != nullptr) {
            m_current->fadeOut();
        }
    }

    bool playing() const override { return m_current != nullptr; }

    std::size_t heardSamples() const override
    {
        return m_current != nullptr ? m_current->heard() : 0;
    }

    std::size_t handedSamples() const override
    {
        return m_current != nullptr ? m_current->handed() : 0;
    }

    void setFinishedHandler(std::function<void()> handler) override
    {
        m_finished = std::move(handler);
    }

private:
    void poll()
    {
        for (auto& retiring : m_retiring) {
            retiring->feed(m_buffer);
        }
        std::erase_if(m_retiring, [](const std::unique_ptr<Playback>& p) { return p->over(); });
        if (m_current != nullptr) {
            m_current->feed(m_buffer);
            if (m_current->over()) {
                m_current.reset();
                if (m_finished) {
                    m_finished();
                }
            }
        }
        if (m_current == nullptr && m_retiring.empty()) {
            m_poll.stop();
        }
    }

    std::unique_ptr<Playback> m_current;
    std::vector<std::unique_ptr<Playback>> m_retiring; // fading out after a new start
    std::vector<std::int16_t> m_buffer;
    QTimer m_poll;
    std::function<void()> m_finished;
};

} // namespace

std::unique_ptr<ui::SoundPlayer> SoundOutputPlugin::createPlayer()
{
    return std::make_unique<QtSoundPlayer>();
}

} // namespace tinkvell::sound_output
