#include "ui/sound_output/plugin/pulse_clip_stream.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

#include <QCoreApplication>

#include <pulse/pulseaudio.h>

namespace tinkvell::sound_output {

namespace {

using End = ui::SoundPlayer::End;

// The samples queued at the server for the stream. Since a stop writes its
// fade over them, their length no longer delays a stop: it only keeps the
// sound going while this process waits for the processor on a loaded machine.
constexpr int kClipBufferMilliseconds = 100;

// The server asks for samples as soon as this much of the queue has been
// played, and sets the sink's own latency (the part a stop cannot take back,
// where the sink cannot rewind) to it.
constexpr int kClipRequestMilliseconds = 10;

// The fade of a stopped clip: short enough to feel at once, long enough not to click.
constexpr double kFadeSeconds = 0.010;

// How far past the server's read position the fade starts: the time for the
// fade to reach the server before it reads on. Samples of the fade that it
// has read already are dropped; the raised cosine's gain hardly falls in its
// first tenth, so even then nothing clicks.
constexpr double kFadeLeadSeconds = 0.002;

// The stream's processed time is the server's read position less the sink's
// latency; the clip is followed by silence and the stream ends only this
// long after that time has passed the clip's (or the fade's) end, so that
// nothing still on its way to the speaker is cut.
constexpr int kEndMarginMilliseconds = 250;

// How long a stream may make no progress before the sound is taken to have
// broken off (a sound server suspended or stalled).
constexpr qint64 kStallMilliseconds = 3000;

// libpulse's description of a sample format (format, rate, channels), named
// here after the parameter of pa_stream_new that takes it.
template <typename Function>
struct FormatParameter;
template <typename Result, typename Context, typename Name, typename Format, typename... Rest>
struct FormatParameter<Result (*)(Context, Name, Format, Rest...)> {
    using Type = std::remove_cv_t<std::remove_pointer_t<Format>>;
};
using SampleFormat = FormatParameter<decltype(&pa_stream_new)>::Type;

} // namespace

// The module's connection to the sound server: a PulseAudio context on a
// thread of its own (libpulse's threaded main loop), whose lock guards every
// use of the context and of its streams.
class PulseConnection final {
public:
    PulseConnection() = default;

    ~PulseConnection()
    {
        if (m_loop == nullptr) {
            return;
        }
        if (m_context != nullptr) {
            pa_threaded_mainloop_lock(m_loop);
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            pa_threaded_mainloop_unlock(m_loop);
        }
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // The connection of the moment: the last one while it holds, else a new
    // one (the server may be back); null with `failure` set when none can be made.
    // Called in the audio thread only.
    static std::shared_ptr<PulseConnection> get(QString& failure)
    {
        static std::shared_ptr<PulseConnection> shared;
        if (shared != nullptr && shared->ready()) {
            return shared;
        }
        shared.reset(); // the streams still on the broken one keep it until they go
        auto connection = std::make_shared<PulseConnection>();
        failure = connection->open();
        if (failure.isEmpty()) {
            shared = connection;
        }
        return shared;
    }

    [[nodiscard]] pa_context* context() const noexcept { return m_context; }

    // Wakes a thread waiting in wait().
    void signal() { pa_threaded_mainloop_signal(m_loop, 0); }

    // Waits for a callback's signal; only with the lock held.
    void wait() { pa_threaded_mainloop_wait(m_loop); }

    // True while the context is connected; only with the lock held.
    [[nodiscard]] bool connected() const
    {
        return pa_context_get_state(m_context) == PA_CONTEXT_READY;
    }

    // The connection's lock, for a scope.
    class Lock final {
    public:
        explicit Lock(PulseConnection& connection) : m_loop(connection.m_loop)
        {
            pa_threaded_mainloop_lock(m_loop);
        }
        ~Lock() { pa_threaded_mainloop_unlock(m_loop); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

private:
    [[nodiscard]] bool ready()
    {
        const Lock lock(*this);
        return connected();
    }

    QString open()
    {
        m_loop = pa_threaded_mainloop_new();
        if (m_loop == nullptr) {
            return QStringLiteral("cannot make a PulseAudio main loop");
        }
        QByteArray name = QCoreApplication::applicationName().toUtf8();
        if (name.isEmpty()) {
            name = "Tinkvell";
        }
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), name.constData());
        if (m_context == nullptr) {
            return QStringLiteral("cannot make a PulseAudio context");
        }
        pa_context_set_state_callback(
            m_context,
            [](pa_context*, void* self) { static_cast<PulseConnection*>(self)->signal(); }, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
            return failure(QStringLiteral("cannot connect to the sound server"));
        }
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            return QStringLiteral("cannot start the PulseAudio main loop");
        }
        const Lock lock(*this);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY) {
                return {};
            }
            if (!PA_CONTEXT_IS_GOOD(state)) {
                return failure(QStringLiteral("cannot connect to the sound server"));
            }
            wait();
        }
    }

    [[nodiscard]] QString failure(const QString& what) const
    {
        return QStringLiteral("%1: %2").arg(
            what, QString::fromUtf8(pa_strerror(pa_context_errno(m_context))));
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};

ClipSource::ClipSource(ui::SoundPlayer::Render render, std::size_t totalSamples)
    : m_render(std::move(render)), m_total(totalSamples)
{
}

void ClipSource::fadeOut(std::size_t from, std::size_t fadeSamples)
{
    if (m_fadeStart.has_value()) {
        return;
    }
    m_fadeStart = from;
    m_fadeEnd = std::min(m_total, from + fadeSamples);
}

bool ClipSource::fading() const noexcept { return m_fadeStart.has_value(); }

std::size_t ClipSource::end() const noexcept
{
    return m_fadeStart.has_value() ? std::max(m_fadeEnd, *m_fadeStart) : m_total;
}

void ClipSource::fill(std::span<std::int16_t> out)
{
    renderAt(m_next, out);
    m_next += out.size();
}

void ClipSource::renderAt(std::size_t first, std::span<std::int16_t> out) const
{
    std::fill(out.begin(), out.end(), std::int16_t{0});
    const std::size_t stop = end();
    if (first < stop && m_render) {
        m_render(first, out);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t n = first + i;
        if (n >= stop) {
            out[i] = 0;
        } else if (m_fadeStart.has_value() && n >= *m_fadeStart) {
            const double x = static_cast<double>(n - *m_fadeStart) /
                             static_cast<double>(m_fadeEnd - *m_fadeStart);
            const double gain = 0.5 + 0.5 * std::cos(std::numbers::pi * x);
            out[i] = static_cast<std::int16_t>(std::lround(out[i] * gain));
        }
    }
}

PulseClipStream::PulseClipStream(ui::SoundPlayer::Render render, std::size_t totalSamples, int rate)
    : m_source(std::move(render), totalSamples), m_rate(rate)
{
}

PulseClipStream::~PulseClipStream()
{
    if (m_connection == nullptr) {
        return;
    }
    const PulseConnection::Lock lock(*m_connection);
    if (m_timing != nullptr) {
        pa_operation_cancel(m_timing);
        pa_operation_unref(m_timing);
    }
    if (m_stream != nullptr) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
}

QString PulseClipStream::open()
{
    QString failure;
    m_connection = PulseConnection::get(failure);
    if (m_connection == nullptr) {
        return failure;
    }
    const PulseConnection::Lock lock(*m_connection);
    const SampleFormat format{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(m_rate), 1};
    m_stream = pa_stream_new(m_connection->context(), "Morse", &format, nullptr);
    if (m_stream == nullptr) {
        return QStringLiteral("cannot make a stream: %1")
            .arg(QString::fromUtf8(pa_strerror(pa_context_errno(m_connection->context()))));
    }
    pa_stream_set_state_callback(m_stream, &PulseClipStream::onState, this);
    pa_stream_set_write_callback(m_stream, &PulseClipStream::onWrite, this);
    constexpr auto kDefault = static_cast<std::uint32_t>(-1);
    pa_buffer_attr buffer{};
    buffer.maxlength = kDefault;
    buffer.tlength = static_cast<std::uint32_t>(m_rate * 2 * kClipBufferMilliseconds / 1000);
    buffer.prebuf = kDefault;
    buffer.minreq = static_cast<std::uint32_t>(m_rate * 2 * kClipRequestMilliseconds / 1000);
    buffer.fragsize = kDefault;
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_EARLY_REQUESTS);
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        return QStringLiteral("cannot start a stream: %1")
            .arg(QString::fromUtf8(pa_strerror(pa_context_errno(m_connection->context()))));
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY) {
            break;
        }
        if (!PA_STREAM_IS_GOOD(state)) {
            return QStringLiteral("the stream failed: %1")
                .arg(QString::fromUtf8(pa_strerror(pa_context_errno(m_connection->context()))));
        }
        m_connection->wait();
    }
    m_clock.start();
    return {};
}

void PulseClipStream::onState(pa_stream* /*stream*/, void* self)
{
    static_cast<PulseClipStream*>(self)->m_connection->signal();
}

void PulseClipStream::onWrite(pa_stream* /*stream*/, std::size_t bytes, void* self)
{
    auto* clip = static_cast<PulseClipStream*>(self);
    clip->write(clip->m_source.handed(), bytes / 2);
}

// Hands over `count` samples from `first` on: the next ones, or, after a
// fade was set, the ones from the fade on in place of those queued.
void PulseClipStream::write(std::size_t first, std::size_t count)
{
    if (count == 0) {
        return;
    }
    m_buffer.resize(count);
    if (first == m_source.handed()) {
        m_source.fill(m_buffer);
        pa_stream_write(m_stream, m_buffer.data(), count * 2, nullptr, 0, PA_SEEK_RELATIVE);
    } else {
        m_source.renderAt(first, m_buffer);
        pa_stream_write(m_stream, m_buffer.data(), count * 2, nullptr,
                        static_cast<std::int64_t>(first) * 2, PA_SEEK_ABSOLUTE);
    }
}

void PulseClipStream::fadeOut()
{
    if (m_stream == nullptr) {
        return;
    }
    const PulseConnection::Lock lock(*m_connection);
    if (m_fadeAsked) {
        return;
    }
    m_fadeAsked = true;
    // The server's read position as of now, not as of its last report.
    m_timing = pa_stream_update_timing_info(m_stream, &PulseClipStream::onTiming, this);
    if (m_timing == nullptr) {
        writeFade();
    }
}

void PulseClipStream::onTiming(pa_stream* /*stream*/, int /*success*/, void* self)
{
    auto* clip = static_cast<PulseClipStream*>(self);
    if (clip->m_timing != nullptr) {
        pa_operation_unref(clip->m_timing);
        clip->m_timing = nullptr;
    }
    clip->writeFade();
}

void PulseClipStream::writeFade()
{
    const std::size_t handed = m_source.handed();
    std::size_t from = handed; // without the read position: after all that is queued
    const pa_timing_info* timing = pa_stream_get_timing_info(m_stream);
    if (timing != nullptr && timing->read_index_corrupt == 0 && timing->read_index >= 0) {
        const auto read = static_cast<std::size_t>(timing->read_index / 2);
        from = std::min(handed,
                        read + static_cast<std::size_t>(std::lround(kFadeLeadSeconds * m_rate)));
    }
    m_source.fadeOut(from, static_cast<std::size_t>(std::lround(kFadeSeconds * m_rate)));
    write(from, handed - from);
}

std::size_t PulseClipStream::heard()
{
    if (m_stream == nullptr) {
        return m_heard;
    }
    const PulseConnection::Lock lock(*m_connection);
    pa_usec_t time = 0;
    if (pa_stream_get_time(m_stream, &time) == 0) {
        const auto processed =
            static_cast<std::size_t>(time * static_cast<pa_usec_t>(m_rate) / PA_USEC_PER_SEC);
        m_heard = std::max(m_heard, std::min(processed, m_source.handed()));
    }
    return m_heard;
}

std::size_t PulseClipStream::handed() const
{
    if (m_stream == nullptr) {
        return 0;
    }
    const PulseConnection::Lock lock(*m_connection);
    return m_source.handed();
}

std::optional<End> PulseClipStream::over()
{
    const std::size_t now = heard();
    if (now != m_lastHeard) {
        m_lastHeard = now;
        m_lastProgress = m_clock.elapsed();
    }
    const PulseConnection::Lock lock(*m_connection);
    const auto margin = static_cast<std::size_t>(m_rate) * kEndMarginMilliseconds / 1000;
    if (now >= m_source.end() + margin) {
        return m_source.fading() ? End::Stopped : End::Heard;
    }
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY || !m_connection->connected() ||
        m_clock.elapsed() - m_lastProgress > kStallMilliseconds) {
        return End::BrokeOff;
    }
    return std::nullopt;
}

} // namespace tinkvell::sound_output
