#pragma once

// Calls that hand work to another thread's event loop, told to
// ThreadSanitizer. Qt orders a queued call after what its caller did before
// it, through its event queue's lock and its own reference counts; but Qt is
// built without the sanitizer, which cannot see them and would take
// everything the caller handed over for a race. So the work, once made,
// releases its own address to the sanitizer, and acquires it before it runs
// and before it goes; a caller that waits for the work acquires what the
// work released on the target's address as it ended. Outside a
// ThreadSanitizer build these are plain queued calls.

#include <type_traits>
#include <utility>

#include <QObject>

#if defined(__SANITIZE_THREAD__)
#define TINKVELL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TINKVELL_THREAD_SANITIZER 1
#endif
#endif

#ifdef TINKVELL_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address); // NOLINT(bugprone-reserved-identifier)
extern "C" void __tsan_release(void* address); // NOLINT(bugprone-reserved-identifier)
#endif

namespace tinkvell::sound_output {

// What the calling thread did so far happens before whatever acquires `address` next.
inline void handOver([[maybe_unused]] const void* address)
{
#ifdef TINKVELL_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(address)); // NOLINT(cppcoreguidelines-pro-type-const-cast)
#endif
}

// What was handed over on `address` happens before what this thread does next.
inline void takeOver([[maybe_unused]] const void* address)
{
#ifdef TINKVELL_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(address)); // NOLINT(cppcoreguidelines-pro-type-const-cast)
#endif
}

// The work of a queued call, wherever Qt moves it, runs it and lets it go
// (in the thread that ran it or in the caller's, whichever lets go last).
template <typename Work>
class HandedWork final {
public:
    HandedWork(QObject* target, Work work) : m_target(target), m_work(std::move(work))
    {
        handOver(this);
    }
    HandedWork(HandedWork&& other) noexcept(std::is_nothrow_move_constructible_v<Work>)
        : m_target(other.m_target), m_work(std::move(other.m_work))
    {
        handOver(this);
    }
    HandedWork(const HandedWork&) = delete;
    HandedWork& operator=(const HandedWork&) = delete;
    HandedWork& operator=(HandedWork&&) = delete;
    ~HandedWork() { takeOver(this); }

    void operator()()
    {
        takeOver(this);
        m_work();
        handOver(this);
        handOver(m_target);
    }

private:
    QObject* m_target;
    Work m_work;
};

// Runs `work` in the thread of `target` soon, from its event loop.
template <typename Work>
void queuedCall(QObject* target, Work&& work)
{
    QMetaObject::invokeMethod(target,
                              HandedWork<std::decay_t<Work>>(target, std::forward<Work>(work)),
                              Qt::QueuedConnection);
}

// Runs `work` in the thread of `target` and waits until it has run.
template <typename Work>
void blockingCall(QObject* target, Work&& work)
{
    QMetaObject::invokeMethod(target,
                              HandedWork<std::decay_t<Work>>(target, std::forward<Work>(work)),
                              Qt::BlockingQueuedConnection);
    takeOver(target);
}

} // namespace tinkvell::sound_output
