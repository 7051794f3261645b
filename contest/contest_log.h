#pragma once

// The operator's log of a run and its check against what the callers really
// sent and logged: each QSO is right, has a wrong call or a wrong number, or
// is not in the other station's log. Right QSOs score one point each; the
// rate is in QSOs per hour, over the run and in 10-minute steps.

#include <string>
#include <vector>

#include "contest/callers.h"

namespace tinkvell::contest {

// One QSO as the operator logged it.
struct LoggedQso final {
    double atMs = 0;  // since the run began
    std::string call; // upper case
    std::string rstSent{kRst};
    int serialSent = 1;
    std::string rstReceived{kRst};
    int serialReceived = 0;
};

enum class QsoCheck {
    Right,
    WrongCall,   // the station worked has another call
    WrongNumber, // the call is right, the number (or RST) received is not what it sent
    NotInLog,    // no station logged this QSO
};

struct CheckedQso final {
    LoggedQso qso;
    QsoCheck check = QsoCheck::Right;
    std::string trueCall; // the call of the station worked, when one was
    int trueSerial = 0;   // the number it sent
};

// Each logged QSO against the callers' logs: a logged call matches the caller QSO of that call
// (not yet matched); a QSO whose call matches none is the busted call of a caller QSO logged
// within kSameQsoMs of it; failing that, not in log.
[[nodiscard]] std::vector<CheckedQso> checkLog(const std::vector<LoggedQso>& log,
                                               const std::vector<CallerQso>& callerLog);

// How near in time a logged QSO and a caller's QSO must be to be one QSO with a busted call.
inline constexpr double kSameQsoMs = 30'000;

// The length of a rate step.
inline constexpr double kRateStepMs = 10 * 60'000.0;

struct Score final {
    int qsos = 0;  // logged
    int right = 0; // checked right
    int points = 0;
    double qsosPerHour = 0;        // right QSOs over the run's length
    std::vector<double> rateSteps; // right QSOs per hour in each 10-minute step
};

// The score of a checked log over a run of runMs (the last step may be shorter and is rated over
// its own length).
[[nodiscard]] Score scoreOf(const std::vector<CheckedQso>& checked, double runMs);

} // namespace tinkvell::contest
