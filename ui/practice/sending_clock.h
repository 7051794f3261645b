#pragma once

// The time of the sending practice: a monotonic clock in milliseconds and one
// pending wake-up on it. The keyer's elements and the reading of the key run
// on it, so the window's tests drive the window on exact times with a clock of
// their own, and the program's clock wakes on time with a precise timer.

#include <functional>
#include <memory>

namespace tinkvell::ui {

class SendingClock {
public:
    virtual ~SendingClock() = default;

    // Milliseconds since some fixed start; never goes back.
    [[nodiscard]] virtual double nowMs() const = 0;

    // Calls `wake` once when the clock reaches `atMs` (at once when that has
    // passed), in place of any wake-up asked for before.
    virtual void wakeAt(double atMs, std::function<void()> wake) = 0;

    // Forgets the pending wake-up, if any.
    virtual void cancelWake() = 0;

protected:
    SendingClock() = default;
    SendingClock(const SendingClock&) = default;
    SendingClock& operator=(const SendingClock&) = default;
};

// The program's clock: the monotonic clock of the system, woken by a precise timer.
[[nodiscard]] std::unique_ptr<SendingClock> makeProgramClock();

} // namespace tinkvell::ui
