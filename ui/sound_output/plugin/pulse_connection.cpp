#include "ui/sound_output/plugin/pulse_connection.h"

#include <type_traits>
#include <utility>

#include <QCoreApplication>

#include <pulse/pulseaudio.h>

namespace tinkvell::sound_output {

namespace {

// libpulse's description of a sample format (format, rate, channels), named
// here after the parameter of pa_stream_new that takes it.
template <typename Function>
struct FormatParameter;
template <typename Result, typename Context, typename Name, typename Format, typename... Rest>
struct FormatParameter<Result (*)(Context, Name, Format, Rest...)> {
    using Type = std::remove_cv_t<std::remove_pointer_t<Format>>;
};
using SampleFormat = FormatParameter<decltype(&pa_stream_new)>::Type;

constexpr std::size_t kBytesPerSample = 2;

} // namespace

PulseConnection::~PulseConnection()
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

std::shared_ptr<PulseConnection> PulseConnection::get(QString& failure)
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

void PulseConnection::signal() { pa_threaded_mainloop_signal(m_loop, 0); }

void PulseConnection::wait() { pa_threaded_mainloop_wait(m_loop); }

bool PulseConnection::connected() const
{
    return pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

QString PulseConnection::failure(const QString& what) const
{
    return QStringLiteral("%1: %2").arg(
        what, QString::fromUtf8(pa_strerror(pa_context_errno(m_context))));
}

PulseConnection::Lock::Lock(PulseConnection& connection) : m_loop(connection.m_loop)
{
    pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Lock::~Lock() { pa_threaded_mainloop_unlock(m_loop); }

bool PulseConnection::ready()
{
    const Lock lock(*this);
    return connected();
}

QString PulseConnection::open()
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
        m_context, [](pa_context*, void* self) { static_cast<PulseConnection*>(self)->signal(); },
        this);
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

PulsePlayback::PulsePlayback(int rate, Buffering buffering) : m_rate(rate), m_buffering(buffering)
{
}

PulsePlayback::~PulsePlayback()
{
    if (m_stream == nullptr) {
        return;
    }
    const PulseConnection::Lock lock(*m_connection);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
}

QString PulsePlayback::open(const char* name, Wanted wanted, Broken broken)
{
    m_wanted = std::move(wanted);
    m_broken = std::move(broken);
    QString failure;
    std::shared_ptr<PulseConnection> connection = PulseConnection::get(failure);
    if (connection == nullptr) {
        return failure;
    }
    const PulseConnection::Lock lock(*connection);
    const SampleFormat format{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(m_rate), 1};
    pa_stream* stream = pa_stream_new(connection->context(), name, &format, nullptr);
    if (stream == nullptr) {
        return connection->failure(QStringLiteral("cannot make a stream"));
    }
    m_connection = std::move(connection);
    m_stream = stream;
    pa_stream_set_state_callback(m_stream, &PulsePlayback::onState, this);
    pa_stream_set_write_callback(m_stream, &PulsePlayback::onWrite, this);
    const auto bytes = [this](int milliseconds) {
        return static_cast<std::uint32_t>(m_rate * kBytesPerSample * milliseconds / 1000);
    };
    constexpr auto kDefault = static_cast<std::uint32_t>(-1);
    pa_buffer_attr buffer{};
    buffer.maxlength = kDefault;
    buffer.tlength = bytes(m_buffering.queuedMilliseconds);
    buffer.prebuf = kDefault;
    buffer.minreq = bytes(m_buffering.requestMilliseconds);
    buffer.fragsize = kDefault;
    auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_EARLY_REQUESTS);
    if (m_buffering.wholeLatency) {
        flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    }
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        return m_connection->failure(QStringLiteral("cannot start a stream"));
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY) {
            return {};
        }
        if (!PA_STREAM_IS_GOOD(state)) {
            return m_connection->failure(QStringLiteral("the stream failed"));
        }
        m_connection->wait();
    }
}

void PulsePlayback::onState(pa_stream* stream, void* self)
{
    auto* playback = static_cast<PulsePlayback*>(self);
    playback->m_connection->signal();
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) && playback->m_broken) {
        playback->m_broken();
    }
}

void PulsePlayback::onWrite(pa_stream* /*stream*/, std::size_t bytes, void* self)
{
    auto* playback = static_cast<PulsePlayback*>(self);
    if (playback->m_wanted && bytes >= kBytesPerSample) {
        playback->m_wanted(bytes / kBytesPerSample);
    }
}

void PulsePlayback::write(std::span<const std::int16_t> samples, std::optional<std::size_t> at)
{
    if (samples.empty()) {
        return;
    }
    if (at.has_value()) {
        pa_stream_write(m_stream, samples.data(), samples.size_bytes(), nullptr,
                        static_cast<std::int64_t>(*at * kBytesPerSample), PA_SEEK_ABSOLUTE);
    } else {
        pa_stream_write(m_stream, samples.data(), samples.size_bytes(), nullptr, 0,
                        PA_SEEK_RELATIVE);
    }
}

std::optional<std::size_t> PulsePlayback::processed() const
{
    pa_usec_t time = 0;
    if (pa_stream_get_time(m_stream, &time) != 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(time * static_cast<pa_usec_t>(m_rate) / PA_USEC_PER_SEC);
}

bool PulsePlayback::broken() const
{
    return pa_stream_get_state(m_stream) != PA_STREAM_READY || !m_connection->connected();
}

} // namespace tinkvell::sound_output
