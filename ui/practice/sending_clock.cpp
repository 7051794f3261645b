#include "ui/practice/sending_clock.h"

#include <cmath>

#include <QElapsedTimer>
#include <QTimer>

namespace tinkvell::ui {

namespace {

class ProgramClock final : public SendingClock {
public:
    ProgramClock()
    {
        m_started.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The callback may ask for the next wake-up.
            const std::function<void()> wake = std::move(m_wake);
            m_wake = nullptr;
            if (wake) {
                wake();
            }
        });
    }

    [[nodiscard]] double nowMs() const override
    {
        return static_cast<double>(m_started.nsecsElapsed()) / 1e6;
    }

    void wakeAt(double atMs, std::function<void()> wake) override
    {
        m_wake = std::move(wake);
        const double wait = std::ceil(atMs - nowMs());
        m_timer.start(wait > 0 ? static_cast<int>(wait) : 0);
    }

    void cancelWake() override
    {
        m_timer.stop();
        m_wake = nullptr;
    }

private:
    QElapsedTimer m_started;
    QTimer m_timer;
    std::function<void()> m_wake;
};

} // namespace

std::unique_ptr<SendingClock> makeProgramClock() { return std::make_unique<ProgramClock>(); }

} // namespace tinkvell::ui
