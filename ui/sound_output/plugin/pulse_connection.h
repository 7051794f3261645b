#pragma once

// The sound output module's own PulseAudio client: one connection to the
// sound server, on a thread of its own, and the playback streams on it.
//
// Qt 6.4's PulseAudio backend keeps one connection for the whole process and
// gives up on it for good once the server has been away for more than a few
// seconds. Here a stream opened while the connection is broken connects
// anew, so that sound works again once the server is back.
//
// The server pulls the samples: a stream asks for them (its write callback,
// in the connection's thread) whenever it has room, and they are rendered then.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include <QString>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace tinkvell::sound_output {

// The module's connection to the sound server: a PulseAudio context on a
// thread of its own (libpulse's threaded main loop), whose lock guards every
// use of the context and of its streams.
class PulseConnection final {
public:
    PulseConnection() = default;
    ~PulseConnection();

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // The connection of the moment: the last one while it holds, else a new
    // one (the server may be back); null with `failure` set when none can be made.
    // Called in the audio thread only.
    [[nodiscard]] static std::shared_ptr<PulseConnection> get(QString& failure);

    [[nodiscard]] pa_context* context() const noexcept { return m_context; }

    // Wakes a thread waiting in wait().
    void signal();

    // Waits for a callback's signal; only with the lock held.
    void wait();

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
    [[nodiscard]] bool ready();
    QString open();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};

// One playback stream of 16-bit mono samples on the connection of the
// moment. Its calls come from the audio thread; its callbacks run in the
// connection's thread with the connection's lock held.
class PulsePlayback final {
public:
    // How much the server keeps queued for the stream, and how soon it asks
    // for more once that much has been played.
    struct Buffering final {
        int queuedMilliseconds = 0;
        int requestMilliseconds = 0;
        // The queue stands for the whole latency, the sink's own part included:
        // the server lowers the sink's latency to fit (a live tone); else the
        // queue comes on top of what the sink keeps.
        bool wholeLatency = false;
    };

    // Asked for `samples` more samples, to be handed over with write().
    using Wanted = std::function<void(std::size_t samples)>;
    // The stream failed or ended on its own (the server went away).
    using Broken = std::function<void()>;

    PulsePlayback(int rate, Buffering buffering);
    ~PulsePlayback();

    PulsePlayback(const PulsePlayback&) = delete;
    PulsePlayback& operator=(const PulsePlayback&) = delete;

    // Connects (anew when the server went away since) and starts the stream;
    // the empty text when it plays, else why not.
    [[nodiscard]] QString open(const char* name, Wanted wanted, Broken broken = {});

    [[nodiscard]] bool opened() const noexcept { return m_stream != nullptr; }

    // Only when opened.
    [[nodiscard]] PulseConnection& connection() const noexcept { return *m_connection; }
    [[nodiscard]] pa_stream* stream() const noexcept { return m_stream; }

    // Hands samples over: after those handed so far, or, with `at`, in place
    // from sample `at` on. Only with the connection's lock held.
    void write(std::span<const std::int16_t> samples, std::optional<std::size_t> at = {});

    // The stream's processed time in samples (the server's read position less
    // its sink's latency), interpolated to now; none before the server has
    // told it. Only with the connection's lock held.
    [[nodiscard]] std::optional<std::size_t> processed() const;

    // True once the stream or its connection failed. Only with the
    // connection's lock held.
    [[nodiscard]] bool broken() const;

private:
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onState(pa_stream* stream, void* self);

    int m_rate;
    Buffering m_buffering;
    Wanted m_wanted;
    Broken m_broken;
    std::shared_ptr<PulseConnection> m_connection;
    pa_stream* m_stream = nullptr;
};

} // namespace tinkvell::sound_output
