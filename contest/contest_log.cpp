#include "contest/contest_log.h"

#include <cmath>
#include <cstddef>
#include <optional>

namespace tinkvell::contest {

std::vector<CheckedQso> checkLog(const std::vector<LoggedQso>& log,
                                 const std::vector<CallerQso>& callerLog)
{
    std::vector<CheckedQso> checked(log.size());
    std::vector<bool> taken(callerLog.size(), false);
    std::vector<bool> done(log.size(), false);

    // First the QSOs whose call is right, so a busted call never takes another's match.
    for (std::size_t i = 0; i < log.size(); ++i) {
        checked[i].qso = log[i];
        for (std::size_t j = 0; j < callerLog.size(); ++j) {
            if (!taken[j] && callerLog[j].call == log[i].call) {
                taken[j] = true;
                done[i] = true;
                checked[i].trueCall = callerLog[j].call;
                checked[i].trueSerial = callerLog[j].serial;
                const bool numberRight = callerLog[j].serial == log[i].serialReceived &&
                                         log[i].rstReceived == std::string(kRst);
                checked[i].check = numberRight ? QsoCheck::Right : QsoCheck::WrongNumber;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (done[i]) {
            continue;
        }
        std::optional<std::size_t> nearest;
        for (std::size_t j = 0; j < callerLog.size(); ++j) {
            const double apart = std::abs(callerLog[j].atMs - log[i].atMs);
            if (!taken[j] && apart <= kSameQsoMs &&
                (!nearest || apart < std::abs(callerLog[*nearest].atMs - log[i].atMs))) {
                nearest = j;
            }
        }
        if (nearest) {
            taken[*nearest] = true;
            checked[i].check = QsoCheck::WrongCall;
            checked[i].trueCall = callerLog[*nearest].call;
            checked[i].trueSerial = callerLog[*nearest].serial;
        } else {
            checked[i].check = QsoCheck::NotInLog;
        }
    }
    return checked;
}

Score scoreOf(const std::vector<CheckedQso>& checked, double runMs)
{
    Score score;
    score.qsos = static_cast<int>(checked.size());
    const auto steps = static_cast<std::size_t>(std::max(1.0, std::ceil(runMs / kRateStepMs)));
    std::vector<int> perStep(steps, 0);
    for (const CheckedQso& qso : checked) {
        if (qso.check != QsoCheck::Right) {
            continue;
        }
        ++score.right;
        const auto step = static_cast<std::size_t>(std::max(0.0, qso.qso.atMs) / kRateStepMs);
        ++perStep[std::min(step, steps - 1)];
    }
    score.points = score.right;
    if (runMs > 0) {
        score.qsosPerHour = score.right * 3'600'000.0 / runMs;
    }
    for (std::size_t step = 0; step < steps; ++step) {
        const double length =
            std::min(kRateStepMs, runMs - static_cast<double>(step) * kRateStepMs);
        score.rateSteps.push_back(length > 0 ? perStep[step] * 3'600'000.0 / length : 0.0);
    }
    return score;
}

} // namespace tinkvell::contest
