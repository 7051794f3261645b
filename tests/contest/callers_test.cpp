// The callers as a table of states: what the operator sends, the state the
// caller goes to and what it sends back; and the crowd of a pile-up.

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "contest/callers.h"

namespace tinkvell::contest {
namespace {

// What the operator sends in a step of a script.
enum class Op {
    Cq,
    CallAndExchange,      // the first caller's call, right, and the exchange
    WrongCallAndExchange, // its call with the last character changed, and the exchange
    CallOnly,
    Tu,
    Again,
    Query,
    QsoB4,
    Silence, // nothing for a minute
};

// What the first caller sends back.
enum class Reply { None, Call, CallTwice, Exchange, AskNumber };

struct Step {
    Op op;
    CallerState state; // the first caller's after the step
    Reply reply;       // its first transmission after the step
};

struct Script {
    const char* name;
    std::vector<Step> steps;
};

constexpr double kWpm = 25;

// Drives a 单台呼叫 pile-up through a script, the operator sending as soon as the caller is done.
class Driver {
public:
    explicit Driver(std::uint64_t seed)
        : m_pileup({.mode = RunMode::Single, .myCall = "BG1ABC", .wpm = kWpm, .seed = seed})
    {
    }

    // The first caller's transmissions in answer to the step.
    std::vector<Transmission> step(Op op)
    {
        if (op == Op::Silence) {
            return collect(m_now + 60'000);
        }
        OperatorSent sent;
        sent.serial = 1;
        std::string call = first() != nullptr ? first()->call : std::string("K1ABC");
        if (op == Op::WrongCallAndExchange) {
            call.back() = call.back() == 'X' ? 'Y' : 'X';
        }
        switch (op) {
        case Op::Cq:
            sent.messages = {Message::Cq};
            break;
        case Op::CallAndExchange:
        case Op::WrongCallAndExchange:
            sent.messages = {Message::HisCall, Message::Exchange};
            break;
        case Op::CallOnly:
            sent.messages = {Message::HisCall};
            break;
        case Op::Tu:
            sent.messages = {Message::Tu};
            break;
        case Op::Again:
            sent.messages = {Message::Again};
            break;
        case Op::Query:
            sent.messages = {Message::Query};
            break;
        case Op::QsoB4:
            sent.messages = {Message::QsoB4};
            break;
        case Op::Silence:
            break;
        }
        sent.hisCall = call;
        const OperatorTexts texts{.myCall = "BG1ABC", .hisCall = call, .serial = 1};
        const double end = m_now + keyingMs(transmissionText(sent.messages, texts), kWpm);
        m_pileup.operatorSends(sent, m_now, end);
        // A caller answers within 0.8 s; it repeats only after 1.5 s of silence.
        return collect(end + 1'000);
    }

    [[nodiscard]] const Caller* first() const
    {
        return m_pileup.callers().empty() ? nullptr : &m_pileup.callers().front();
    }

    [[nodiscard]] const Pileup& pileup() const { return m_pileup; }

private:
    std::vector<Transmission> collect(double untilMs)
    {
        std::vector<Transmission> mine;
        for (Transmission& transmission : m_pileup.advance(untilMs)) {
            m_now = std::max(m_now, transmission.endMs);
            if (first() != nullptr && transmission.station == first()->id) {
                mine.push_back(std::move(transmission));
            }
        }
        m_now = std::max(m_now, untilMs) + 100;
        return mine;
    }

    Pileup m_pileup;
    double m_now = 0;
};

std::string expectedText(Reply reply, const Caller& caller)
{
    switch (reply) {
    case Reply::None:
        return {};
    case Reply::Call:
        return caller.call;
    case Reply::CallTwice:
        return caller.call + ' ' + caller.call;
    case Reply::Exchange:
        return exchangeText(caller.serial);
    case Reply::AskNumber:
        return "NR?";
    }
    return {};
}

TEST(ContestCallersTest, CallersAnswerAsOperatorsDo)
{
    using S = CallerState;
    const Script scripts[] = {
        {"a CQ brings a caller", {{Op::Cq, S::Calling, Reply::Call}}},
        {"his call and the exchange bring its exchange",
         {{Op::Cq, S::Calling, Reply::Call}, {Op::CallAndExchange, S::Answered, Reply::Exchange}}},
        {"a call sent wrong brings a correction",
         {{Op::Cq, S::Calling, Reply::Call},
          {Op::WrongCallAndExchange, S::Correcting, Reply::CallTwice},
          {Op::CallAndExchange, S::Answered, Reply::Exchange}}},
        {"AGN brings the exchange again",
         {{Op::Cq, S::Calling, Reply::Call},
          {Op::CallAndExchange, S::Answered, Reply::Exchange},
          {Op::Again, S::Answered, Reply::Exchange}}},
        {"? brings the call again",
         {{Op::Cq, S::Calling, Reply::Call}, {Op::Query, S::Calling, Reply::Call}}},
        {"the TU after the exchange: worked, gone",
         {{Op::Cq, S::Calling, Reply::Call},
          {Op::CallAndExchange, S::Answered, Reply::Exchange},
          {Op::Tu, S::Worked, Reply::None}}},
        {"a TU without the exchange brings NR?",
         {{Op::Cq, S::Calling, Reply::Call},
          {Op::CallOnly, S::Answered, Reply::Exchange},
          {Op::Tu, S::Answered, Reply::AskNumber}}},
        {"QSO B4 sends it away",
         {{Op::Cq, S::Calling, Reply::Call},
          {Op::CallOnly, S::Answered, Reply::Exchange},
          {Op::QsoB4, S::Gone, Reply::None}}},
        {"unanswered, it calls again and then leaves",
         {{Op::Cq, S::Calling, Reply::Call}, {Op::Silence, S::Gone, Reply::Call}}},
        {"unanswered after its exchange, it repeats it and then leaves",
         {{Op::Cq, S::Calling, Reply::Call},
          {Op::CallAndExchange, S::Answered, Reply::Exchange},
          {Op::Silence, S::Gone, Reply::Exchange}}},
    };
    for (const Script& script : scripts) {
        for (std::uint64_t seed = 1; seed <= 5; ++seed) {
            Driver driver(seed);
            int number = 0;
            for (const Step& step : script.steps) {
                ++number;
                const std::vector<Transmission> replies = driver.step(step.op);
                const Caller* caller = driver.first();
                ASSERT_NE(caller, nullptr) << script.name;
                const std::string where = std::string(script.name) + ", step " +
                                          std::to_string(number) + ", seed " + std::to_string(seed);
                EXPECT_EQ(caller->state, step.state) << where;
                if (step.reply == Reply::None) {
                    EXPECT_TRUE(replies.empty()) << where << ": " << replies.front().text;
                } else {
                    ASSERT_FALSE(replies.empty()) << where;
                    EXPECT_EQ(replies.front().text, expectedText(step.reply, *caller)) << where;
                }
            }
        }
    }
}

TEST(ContestCallersTest, WorkedCallerLogsWhatItHeard)
{
    Driver driver(3);
    driver.step(Op::Cq);
    driver.step(Op::WrongCallAndExchange);
    driver.step(Op::Tu);
    const Caller& caller = *driver.first();
    ASSERT_EQ(driver.pileup().callerLog().size(), 1U);
    const CallerQso& qso = driver.pileup().callerLog().front();
    EXPECT_EQ(qso.call, caller.call);
    EXPECT_NE(qso.heardCall, caller.call);
    EXPECT_EQ(qso.serial, caller.serial);
    EXPECT_EQ(qso.receivedSerial, 1);
}

TEST(ContestCallersTest, SingleModeBringsTheNextCallerAfterEachQso)
{
    Driver driver(4);
    driver.step(Op::Cq);
    driver.step(Op::CallAndExchange);
    const std::vector<Transmission> afterTu = driver.step(Op::Tu);
    EXPECT_TRUE(afterTu.empty());
    ASSERT_EQ(driver.pileup().callers().size(), 2U);
    EXPECT_EQ(driver.pileup().activeCallers(), 1);
    EXPECT_EQ(driver.pileup().callers().back().state, CallerState::Calling);
}

OperatorSent cq()
{
    OperatorSent sent;
    sent.messages = {Message::Cq};
    return sent;
}

// The callers on the air, summed over the CQs of the second minute, with a CQ every `everyMs`.
int callersOnTheAir(std::uint64_t seed, double everyMs, Pileup* keep = nullptr)
{
    Pileup pileup({.mode = RunMode::Pileup, .toneHz = 700, .seed = seed});
    int onTheAir = 0;
    for (double at = 0; at < 120'000; at += everyMs) {
        pileup.operatorSends(cq(), at, at + 1'000);
        (void)pileup.advance(at + everyMs - 1);
        if (at >= 60'000) {
            onTheAir += pileup.activeCallers();
        }
    }
    if (keep != nullptr) {
        *keep = std::move(pileup);
    }
    return onTheAir;
}

TEST(ContestCallersTest, PileupGrowsWithTheCqRateWithinItsBounds)
{
    double slow = 0;
    double fast = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        slow += callersOnTheAir(seed, 20'000) / 3.0;
        fast += callersOnTheAir(seed, 5'000) / 12.0;
    }
    // Four times the CQs keep over twice the callers calling at once.
    EXPECT_GT(fast, 2 * slow) << "slow " << slow << ", fast " << fast;

    Pileup pileup({.mode = RunMode::Pileup, .seed = 1});
    (void)callersOnTheAir(7, 4'000, &pileup);
    std::set<std::string> calls;
    int chinese = 0;
    for (const Caller& caller : pileup.callers()) {
        const Voice& voice = caller.voice;
        EXPECT_LE(std::abs(voice.pitchHz - 700), 300) << caller.call;
        EXPECT_GE(std::abs(voice.pitchHz - 700), 40) << caller.call;
        EXPECT_GE(voice.wpm, 0.8 * 25) << caller.call;
        EXPECT_LE(voice.wpm, 1.2 * 25) << caller.call;
        EXPECT_TRUE(isCallsign(caller.call)) << caller.call;
        chinese += caller.call.front() == 'B' ? 1 : 0;
        calls.insert(caller.call);
    }
    EXPECT_GT(chinese, 0);
    EXPECT_LT(chinese, static_cast<int>(pileup.callers().size()));
    EXPECT_LE(pileup.activeCallers(), Pileup::kMostCallers);
}

TEST(ContestCallersTest, NobodyStartsWhileTheOperatorSends)
{
    Pileup pileup({.mode = RunMode::Pileup, .seed = 9});
    pileup.operatorSends(cq(), 0, 1'000);
    std::vector<Transmission> calls = pileup.advance(1'900);
    // The operator starts again over the callers' replies; those not yet begun wait for its end.
    pileup.operatorSends(cq(), 1'900, 4'000);
    for (const Transmission& transmission : pileup.advance(3'999)) {
        EXPECT_LT(transmission.startMs, 1'900) << transmission.text;
    }
    EXPECT_FALSE(pileup.advance(6'000).empty());
    (void)calls;
}

// Keying by hand has no known end: nobody starts after its first key-down until the keyed
// text is told (or dropped), however long the keying; then the callers answer as to a message.
TEST(ContestCallersTest, CallersWaitForKeyingByHand)
{
    Pileup pileup({.mode = RunMode::Pileup, .seed = 9});
    pileup.operatorSends(cq(), 0, 1'000);
    (void)pileup.advance(1'000);
    pileup.operatorKeys(1'100);
    for (const Transmission& transmission : pileup.advance(30'000)) {
        EXPECT_LT(transmission.startMs, 1'100) << transmission.text;
    }
    EXPECT_EQ(pileup.nextEventMs(), std::numeric_limits<double>::infinity());
    const int callers = pileup.activeCallers();
    ASSERT_GT(callers, 0);

    // The keyed CQ ends at 31 s: the callers held come after it, and the CQ calls more.
    pileup.operatorSends(cq(), 1'100, 31'000);
    const std::vector<Transmission> after = pileup.advance(32'500);
    ASSERT_FALSE(after.empty());
    for (const Transmission& transmission : after) {
        EXPECT_GE(transmission.startMs, 31'000) << transmission.text;
    }

    // Keying dropped (Esc): those who waited start once it is dropped.
    pileup.operatorKeys(32'500);
    EXPECT_TRUE(pileup.advance(50'000).empty());
    pileup.operatorStops(50'000);
    const std::vector<Transmission> afterStop = pileup.advance(55'000);
    ASSERT_FALSE(afterStop.empty());
    EXPECT_GE(afterStop.front().startMs, 50'000);
}

TEST(ContestCallersTest, CallDistanceCountsEdits)
{
    EXPECT_EQ(callDistance("BG1ABC", "BG1ABC"), 0);
    EXPECT_EQ(callDistance("BG1ABC", "BG1ABD"), 1);
    EXPECT_EQ(callDistance("BG1ABC", "BG1AB"), 1);
    EXPECT_EQ(callDistance("BG1ABC", "G1ABCX"), 2);
    EXPECT_EQ(callDistance("K1ABC", "JA1XYZ"), 5);
}

} // namespace
} // namespace tinkvell::contest
