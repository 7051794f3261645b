#pragma once

// The sound output module's own PulseAudio client: one connection to the
// sound server, on a thread of its own, and the playback and record streams
// on it.
//
// Qt 6.4's PulseAudio backend keeps one connection for the whole process and
// gives up on it for good once the server has been away for more than a few
// seconds. Here a stream opened while the connection is broken connects
// anew, so that sound works again once the server is back.
//
// Nothing here waits for the server: connecting and opening a stream are
// started, and their outcome comes in a callback. A server that hangs (its
// socket takes the connection, but nothing answers) would otherwise hold the
// caller for as long as libpulse's own reply timeout, half a minute; the
// module's audio thread gives an opening kOpenMilliseconds instead
// (abandoning the connection, so that the next stream connects afresh).
//
// The server pulls the samples of a playback stream: it asks for them (the
// write callback, in the connection's thread) whenever the stream has room,
// and they are rendered then. A record stream's samples are handed on as
// they arrive, in the connection's thread too.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <QString>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_mainloop_api;

namespace tinkvell::sound_output {

// How long opening a stream (connecting first where needed) may take before
// it counts as failed: a server that answers not even then has hung.
inline constexpr int kOpenMilliseconds = 1500;

// The module's connection to the sound server: a PulseAudio context on a
// thread of its own (libpulse's threaded main loop), whose lock guards every
// use of the context and of its streams.
class PulseConnection final {
public:
    // Told once whether the context is ready (the empty text) or why it cannot be.
    using Ready = std::function<void(const QString& failure)>;

    PulseConnection() = default;
    ~PulseConnection();

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // The connection of the moment: the last one unless it failed, ended or
    // was abandoned, else a new one, connecting (the server may be back);
    // null with `failure` set when none can be made. Returns at once.
    // Called in the audio thread only.
    [[nodiscard]] static std::shared_ptr<PulseConnection> get(QString& failure);

    [[nodiscard]] pa_context* context() const noexcept { return m_context; }
    [[nodiscard]] pa_mainloop_api* api() const;

    // Calls `ready` once the context is ready or has failed: at once when it
    // is already either, else later in the connection's thread. `owner` names
    // the wish for forget(). Only with the lock held.
    void whenReady(const void* owner, Ready ready);

    // Drops the wishes of `owner` not yet granted. Only with the lock held.
    void forget(const void* owner);

    // The next get() makes a new connection: this one hung.
    void abandon() noexcept { m_abandoned = true; }

    // True while the context is connected; only with the lock held.
    [[nodiscard]] bool connected() const;

    // The context's last error, after `what`.
    [[nodiscard]] QString failure(const QString& what) const;

    // The connection's lock, for a scope.
    class Lock final {
    public:
        explicit Lock(PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

private:
    static void onState(pa_context* context, void* self);
    [[nodiscard]] bool usable();
    QString start();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::vector<std::pair<const void*, Ready>> m_waiting; // guarded by the lock
    bool m_abandoned = false;                             // set and read in the audio thread
};

// One stream of 16-bit mono samples on the connection of the moment, playing
// or recording. Its calls come from the audio thread; its callbacks run in
// the connection's thread with the connection's lock held.
class PulseStream final {
public:
    enum class Direction { Playback, Record };

    // How much the server keeps queued for the stream, and how soon it asks
    // for more once that much has been played (playback); how much it
    // gathers before handing it over (record: the request is the fragment).
    struct Buffering final {
        int queuedMilliseconds = 0;
        int requestMilliseconds = 0;
        // The queue stands for the whole latency, the device's own part
        // included: the server lowers the device's latency to fit (a live
        // tone, the microphone); else the queue comes on top of what the device keeps.
        bool wholeLatency = false;
    };

    struct Handlers final {
        // Playback: asked for `samples` more samples, to be handed over with write().
        std::function<void(std::size_t samples)> wanted;
        // Record: samples recorded.
        std::function<void(std::span<const std::int16_t> samples)> recorded;
        // Once: the stream plays or records (the empty text), or why it cannot.
        std::function<void(const QString& failure)> opened;
        // After it opened: the stream failed or ended on its own (the server went away).
        std::function<void()> broken;
    };

    PulseStream(Direction direction, int rate, Buffering buffering);
    ~PulseStream();

    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // Starts connecting (anew when the server went away since) and opening
    // the stream, and returns at once: the empty text when that is under
    // way, else why it cannot be. The outcome goes to `handlers.opened`.
    [[nodiscard]] QString open(const char* name, Handlers handlers);

    // True once the stream has opened.
    [[nodiscard]] bool opened() const noexcept { return m_opened.load(); }

    // Abandons its connection, which hung while this stream opened.
    void abandonConnection();

    // Only after open() succeeded.
    [[nodiscard]] PulseConnection& connection() const noexcept { return *m_connection; }
    [[nodiscard]] pa_stream* stream() const noexcept { return m_stream; }

    // Hands samples over: after those handed so far, or, with `at`, in place
    // from sample `at` on. Only with the connection's lock held, once opened.
    void write(std::span<const std::int16_t> samples, std::optional<std::size_t> at = {});

    // How many samples the stream has room for now. Only with the lock held, once opened.
    [[nodiscard]] std::size_t writable() const;

    // Pauses the stream (what is queued stays, to be played first) or lets it
    // go on; only with the lock held, once opened.
    void pause();
    void resume();

    // The stream's processed time in samples (the server's read position less
    // its device's latency), interpolated to now; none before the server has
    // told it. Only with the connection's lock held.
    [[nodiscard]] std::optional<std::size_t> processed() const;

    // True once the stream or its connection failed. Only with the
    // connection's lock held.
    [[nodiscard]] bool broken() const;

private:
    void create();
    void tellOpened(const QString& failure);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);
    static void onState(pa_stream* stream, void* self);

    Direction m_direction;
    int m_rate;
    Buffering m_buffering;
    Handlers m_handlers;
    std::shared_ptr<PulseConnection> m_connection;
    const char* m_name = "";
    pa_stream* m_stream = nullptr;
    std::atomic<bool> m_opened{false};
    bool m_told = false; // `opened` has been called
};

} // namespace tinkvell::sound_output
