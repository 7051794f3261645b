#include "ui/sound_output/plugin/pulse_connection.h"

#include <type_traits>
#include <utility>

#include <QCoreApplication>

#include <pulse/pulseaudio.h>

#include "ui/sound_output/plugin/realtime.h"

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
    if (shared != nullptr && shared->usable()) {
        return shared;
    }
    shared.reset(); // the streams still on the old one keep it until they go
    auto connection = std::make_shared<PulseConnection>();
    failure = connection->start();
    if (failure.isEmpty()) {
        shared = connection;
    }
    return shared;
}

pa_mainloop_api* PulseConnection::api() const { return pa_threaded_mainloop_get_api(m_loop); }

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

bool PulseConnection::usable()
{
    if (m_abandoned) {
        return false;
    }
    const Lock lock(*this);
    return PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
}

void PulseConnection::whenReady(const void* owner, Ready ready)
{
    const pa_context_state_t state = pa_context_get_state(m_context);
    if (state == PA_CONTEXT_READY) {
        ready({});
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        ready(failure(QStringLiteral("cannot connect to the sound server")));
    } else {
        m_waiting.emplace_back(owner, std::move(ready));
    }
}

void PulseConnection::forget(const void* owner)
{
    std::erase_if(m_waiting, [owner](const auto& wish) { return wish.first == owner; });
}

void PulseConnection::onState(pa_context* context, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state)) {
        return;
    }
    const QString failure =
        state == PA_CONTEXT_READY
            ? QString()
            : connection->failure(QStringLiteral("cannot connect to the sound server"));
    // A wish granted may make or drop others.
    std::vector<std::pair<const void*, Ready>> waiting = std::move(connection->m_waiting);
    connection->m_waiting.clear();
    for (auto& wish : waiting) {
        wish.second(failure);
    }
}

QString PulseConnection::start()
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
    pa_context_set_state_callback(m_context, &PulseConnection::onState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        return failure(QStringLiteral("cannot connect to the sound server"));
    }
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        return QStringLiteral("cannot start the PulseAudio main loop");
    }
    // The samples are rendered in this thread, as the server asks for them.
    const Lock lock(*this);
    pa_threaded_mainloop_once_unlocked(
        m_loop, [](pa_threaded_mainloop*, void*) { (void)makeThreadRealtime("PulseAudio"); },
        nullptr);
    return {};
}

PulseStream::PulseStream(Direction direction, int rate, Buffering buffering)
    : m_direction(direction), m_rate(rate), m_buffering(buffering)
{
}

PulseStream::~PulseStream()
{
    if (m_connection == nullptr) {
        return;
    }
    const PulseConnection::Lock lock(*m_connection);
    m_connection->forget(this);
    if (m_stream == nullptr) {
        return;
    }
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    if (pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        pa_stream_disconnect(m_stream);
    }
    pa_stream_unref(m_stream);
}

QString PulseStream::open(const char* name, Handlers handlers)
{
    m_name = name;
    m_handlers = std::move(handlers);
    QString failure;
    m_connection = PulseConnection::get(failure);
    if (m_connection == nullptr) {
        return failure;
    }
    const PulseConnection::Lock lock(*m_connection);
    m_connection->whenReady(this, [this](const QString& why) {
        if (why.isEmpty()) {
            create();
        } else {
            tellOpened(why);
        }
    });
    return {};
}

void PulseStream::abandonConnection()
{
    if (m_connection != nullptr) {
        m_connection->abandon();
    }
}

// In the connection's thread (or the audio thread), with the lock held.
void PulseStream::create()
{
    const SampleFormat format{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(m_rate), 1};
    m_stream = pa_stream_new(m_connection->context(), m_name, &format, nullptr);
    if (m_stream == nullptr) {
        tellOpened(m_connection->failure(QStringLiteral("cannot make a stream")));
        return;
    }
    pa_stream_set_state_callback(m_stream, &PulseStream::onState, this);
    const auto bytes = [this](int milliseconds) {
        return static_cast<std::uint32_t>(m_rate * kBytesPerSample * milliseconds / 1000);
    };
    constexpr auto kDefault = static_cast<std::uint32_t>(-1);
    pa_buffer_attr buffer{};
    buffer.maxlength = kDefault;
    buffer.tlength = kDefault;
    buffer.prebuf = kDefault;
    buffer.minreq = kDefault;
    buffer.fragsize = kDefault;
    auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (m_buffering.wholeLatency) {
        flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_ADJUST_LATENCY);
    }
    int connected = 0;
    if (m_direction == Direction::Record) {
        pa_stream_set_read_callback(m_stream, &PulseStream::onRead, this);
        buffer.fragsize = bytes(m_buffering.requestMilliseconds);
        connected = pa_stream_connect_record(m_stream, nullptr, &buffer, flags);
    } else {
        pa_stream_set_write_callback(m_stream, &PulseStream::onWrite, this);
        buffer.tlength = bytes(m_buffering.queuedMilliseconds);
        buffer.minreq = bytes(m_buffering.requestMilliseconds);
        if (!m_buffering.wholeLatency) {
            flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_EARLY_REQUESTS);
        }
        connected = pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr);
    }
    if (connected < 0) {
        tellOpened(m_connection->failure(QStringLiteral("cannot start a stream")));
    }
}

void PulseStream::tellOpened(const QString& failure)
{
    if (!m_told) {
        m_told = true;
        if (m_handlers.opened) {
            m_handlers.opened(failure);
        }
    }
}

void PulseStream::onState(pa_stream* stream, void* self)
{
    auto* owner = static_cast<PulseStream*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        owner->m_opened = true;
        owner->tellOpened({});
    } else if (!PA_STREAM_IS_GOOD(state)) {
        if (!owner->m_told) {
            owner->tellOpened(owner->m_connection->failure(QStringLiteral("the stream failed")));
        } else if (owner->m_handlers.broken) {
            owner->m_handlers.broken();
        }
    }
}

void PulseStream::onWrite(pa_stream* /*stream*/, std::size_t bytes, void* self)
{
    auto* owner = static_cast<PulseStream*>(self);
    if (owner->m_handlers.wanted && bytes >= kBytesPerSample) {
        owner->m_handlers.wanted(bytes / kBytesPerSample);
    }
}

void PulseStream::onRead(pa_stream* stream, std::size_t /*bytes*/, void* self)
{
    auto* owner = static_cast<PulseStream*>(self);
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
            return;
        }
        // A hole in the recording (data null) is dropped; samples come whole.
        if (data != nullptr && owner->m_handlers.recorded) {
            owner->m_handlers.recorded(
                {static_cast<const std::int16_t*>(data), bytes / kBytesPerSample});
        }
        pa_stream_drop(stream);
    }
}

void PulseStream::write(std::span<const std::int16_t> samples, std::optional<std::size_t> at)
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

std::size_t PulseStream::writable() const
{
    const std::size_t bytes = pa_stream_writable_size(m_stream);
    return bytes == static_cast<std::size_t>(-1) ? 0 : bytes / kBytesPerSample;
}

void PulseStream::pause()
{
    if (pa_operation* cork = pa_stream_cork(m_stream, 1, nullptr, nullptr)) {
        pa_operation_unref(cork);
    }
}

void PulseStream::resume()
{
    if (pa_operation* uncork = pa_stream_cork(m_stream, 0, nullptr, nullptr)) {
        pa_operation_unref(uncork);
    }
}

std::optional<std::size_t> PulseStream::processed() const
{
    pa_usec_t time = 0;
    if (m_stream == nullptr || pa_stream_get_time(m_stream, &time) != 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(time * static_cast<pa_usec_t>(m_rate) / PA_USEC_PER_SEC);
}

bool PulseStream::broken() const
{
    return m_stream == nullptr || pa_stream_get_state(m_stream) != PA_STREAM_READY ||
           !m_connection->connected();
}

} // namespace tinkvell::sound_output
