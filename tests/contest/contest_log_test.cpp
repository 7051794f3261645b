// The operator's log checked against the callers' logs, and its score.

#include <gtest/gtest.h>

#include "contest/contest_log.h"

namespace tinkvell::contest {
namespace {

CallerQso callerQso(const char* call, int serial, double atMs)
{
    return {.callerId = 0,
            .call = call,
            .serial = serial,
            .receivedSerial = 1,
            .heardCall = call,
            .atMs = atMs};
}

LoggedQso logged(const char* call, int serial, double atMs, const char* rst = "5NN")
{
    LoggedQso qso;
    qso.atMs = atMs;
    qso.call = call;
    qso.rstReceived = rst;
    qso.serialReceived = serial;
    return qso;
}

TEST(ContestLogTest, EachQsoIsCheckedAgainstTheCallersLogs)
{
    const std::vector<CallerQso> truth = {
        callerQso("JA1XYZ", 12, 10'000), callerQso("BG4ABC", 345, 40'000),
        callerQso("DL2AB", 7, 70'000),   callerQso("K1ABC", 99, 100'000),
        callerQso("BH7XY", 1, 200'000),
    };
    struct Case {
        LoggedQso qso;
        QsoCheck check;
        const char* trueCall;
    };
    const Case cases[] = {
        {logged("JA1XYZ", 12, 10'500), QsoCheck::Right, "JA1XYZ"},
        {logged("BG4ABC", 354, 41'000), QsoCheck::WrongNumber, "BG4ABC"},
        {logged("DL2AB", 7, 70'200, "599"), QsoCheck::WrongNumber, "DL2AB"},
        // A busted call: the station worked at that time was K1ABC.
        {logged("K1ABD", 99, 100'400), QsoCheck::WrongCall, "K1ABC"},
        // Nobody worked at that time.
        {logged("W5XY", 5, 150'000), QsoCheck::NotInLog, ""},
        // Logged far from when BH7XY was worked, with another call: not that QSO.
        {logged("BH7XZ", 1, 300'000), QsoCheck::NotInLog, ""},
    };
    std::vector<LoggedQso> log;
    for (const Case& c : cases) {
        log.push_back(c.qso);
    }
    const std::vector<CheckedQso> checked = checkLog(log, truth);
    ASSERT_EQ(checked.size(), std::size(cases));
    for (std::size_t i = 0; i < checked.size(); ++i) {
        EXPECT_EQ(checked[i].check, cases[i].check) << cases[i].qso.call;
        EXPECT_EQ(checked[i].trueCall, cases[i].trueCall) << cases[i].qso.call;
    }
}

TEST(ContestLogTest, BustedCallNeverTakesTheMatchOfARightOne)
{
    // Two stations worked a second apart; the busted one is logged first and nearer in time to
    // the right one's QSO.
    const std::vector<CallerQso> truth = {callerQso("JA1XYZ", 5, 10'000),
                                          callerQso("BG1AA", 6, 11'000)};
    const std::vector<CheckedQso> checked =
        checkLog({logged("BG1AB", 6, 10'000), logged("JA1XYZ", 5, 10'100)}, truth);
    EXPECT_EQ(checked[0].check, QsoCheck::WrongCall);
    EXPECT_EQ(checked[0].trueCall, "BG1AA");
    EXPECT_EQ(checked[1].check, QsoCheck::Right);
}

TEST(ContestLogTest, ADuplicateIsNotInLog)
{
    const std::vector<CheckedQso> checked =
        checkLog({logged("JA1XYZ", 5, 10'000), logged("JA1XYZ", 5, 200'000)},
                 {callerQso("JA1XYZ", 5, 10'000)});
    EXPECT_EQ(checked[0].check, QsoCheck::Right);
    EXPECT_EQ(checked[1].check, QsoCheck::NotInLog);
}

TEST(ContestLogTest, ScoreCountsRightQsosAndRatesTenMinuteSteps)
{
    std::vector<CheckedQso> checked;
    const auto add = [&checked](double atMinutes, QsoCheck check) {
        CheckedQso qso;
        qso.qso.atMs = atMinutes * 60'000;
        qso.check = check;
        checked.push_back(qso);
    };
    for (int i = 0; i < 10; ++i) {
        add(1 + i * 0.5, QsoCheck::Right); // 10 in the first step
    }
    add(12, QsoCheck::Right);
    add(13, QsoCheck::WrongCall);
    add(14, QsoCheck::NotInLog);
    add(25, QsoCheck::Right);
    add(26, QsoCheck::WrongNumber);

    // A 25-minute run... with a QSO logged as the run ends: 30 minutes, three steps.
    const Score score = scoreOf(checked, 30 * 60'000.0);
    EXPECT_EQ(score.qsos, 15);
    EXPECT_EQ(score.right, 12);
    EXPECT_EQ(score.points, 12);
    EXPECT_DOUBLE_EQ(score.qsosPerHour, 24);
    EXPECT_EQ(score.rateSteps, (std::vector<double>{60, 6, 6}));

    // A 5-minute run has one step, rated over its 5 minutes.
    const Score shortRun = scoreOf({checked.front()}, 5 * 60'000.0);
    EXPECT_EQ(shortRun.rateSteps, (std::vector<double>{12}));
}

} // namespace
} // namespace tinkvell::contest
