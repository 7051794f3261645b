#pragma once

// The sound of 模拟比赛: the band under the chosen conditions, every
// caller's transmission and the operator's own sending, mixed into one
// stream (contest/air_mix.h) that the sound engine's own PulseAudio client
// plays. The contest window is written against this interface and takes a
// factory, so that its tests use a stand-in that records what would sound.
// Times are on the window's clock (SendingClock, in milliseconds).

#include <functional>
#include <memory>

#include <QString>

#include "contest/air_mix.h"

namespace tinkvell::ui {

// The band conditions chosen in the window, each off by default.
using AirConditions = contest::AirConditions;

class ContestAir {
public:
    // Called on the thread that started the air, with a message for the user, when it turned
    // out that it cannot sound.
    using Failed = std::function<void(const QString& message)>;

    virtual ~ContestAir() = default;

    // Starts the band at `nowMs` and returns at once: the empty text when the sound is on its
    // way, else why it cannot sound (for the user).
    [[nodiscard]] virtual QString start(const AirConditions& conditions, double nowMs,
                                        Failed failed) = 0;

    // A station's transmission (station 0 is the operator), keyed from the moment it is given,
    // after what the station still has to send; the window gives each when it is due.
    virtual void transmit(const contest::Transmission& transmission) = 0;

    // The operator's transmission under way ends at `atMs` (Esc, or a new message over it).
    virtual void stopOperator(double atMs) = 0;

    // Ends the sound; nothing when not started.
    virtual void stop() = 0;

protected:
    ContestAir() = default;
    ContestAir(const ContestAir&) = default;
    ContestAir& operator=(const ContestAir&) = default;
};

using ContestAirFactory = std::function<std::unique_ptr<ContestAir>()>;

// The program's air, through the sound engine.
[[nodiscard]] std::unique_ptr<ContestAir> makeProgramAir();

} // namespace tinkvell::ui
