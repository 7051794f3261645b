#pragma once

// The callers of a contest: a table of stations, each in a state, answering
// what the operator sends as operators on the air do.
//
// A CQ (or the operator's call alone) and a TU bring callers: one at a time
// in 单台呼叫 (the next only when nobody is left calling), several in 堆叫,
// more the more often the operator calls (CQs and TUs in the last minute).
// A caller whose call the operator sends answers with its exchange; one whose
// call was sent a little wrong sends its call again, twice, as a correction;
// "?" and "AGN" bring a repeat of what was last sent; "QSO B4" sends the
// addressed caller away. A caller answered and given the exchange logs the
// QSO at the TU and leaves (it asks "NR?" when no exchange reached it). Callers
// repeat what they sent when the operator stays silent, and go away after a
// number of unanswered calls of their own.
//
// The time is given by the caller of every function (milliseconds on any
// clock that never goes back); nothing here reads a clock. A seed makes the
// calls, voices and delays the same run after run.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "contest/messages.h"
#include "practice/random.h"

namespace tinkvell::contest {

enum class RunMode {
    Single, // 单台呼叫
    Pileup, // 堆叫
};

// How a station sounds; the mixer plays it so.
struct Voice final {
    double pitchHz = 600;
    double wpm = 25;
    double level = 1;          // amplitude, 0 to 1 of the loudest station
    double fadingDepth = 0;    // 0 (none) to 1 of the amplitude
    double fadingPeriodS = 10; // one fade's period
    double fist = 0;           // spread of the element lengths, as a share of their length
    bool lids = false;         // a poor fist: uneven timing and weights
};

struct PileupSettings final {
    RunMode mode = RunMode::Single;
    std::string myCall = "BG1ABC"; // upper case
    double wpm = 25;               // the operator's speed
    double toneHz = 600;           // the operator's tone
    bool fading = false;           // QSB: callers fade
    bool lids = false;             // a share of callers have poor fists
    std::uint64_t seed = 1;
};

enum class CallerState {
    Calling,    // sends its call, waiting to be answered
    Correcting, // its call was sent wrong: sends its call again
    Answered,   // its call was sent right: sends its exchange, waits for the TU
    Worked,     // got the TU after the exchange; logged the QSO and left
    Gone,       // gave up, or was told QSO B4
};

// What a caller sends when its turn comes.
enum class Say {
    Call,       // its call
    Correction, // its call twice
    Exchange,   // "5NN 012"
    AskNumber,  // "NR?": a TU came without the operator's exchange
};

struct Caller final {
    int id = 0;
    std::string call; // upper case
    int serial = 1;   // the number it sends
    Voice voice;
    CallerState state = CallerState::Calling;
    int sent = 0;     // its transmissions since it was last answered
    int patience = 5; // transmissions it makes unanswered before it leaves
    bool gotExchange = false;
    int receivedSerial = 0; // the operator's number it heard
    std::string heardCall;  // the call the operator sent it
    Say say = Say::Call;
    double nextAtMs = std::numeric_limits<double>::infinity(); // when it sends next
    bool nextIsRepeat = false;                                 // sent because nobody answered
};

// One station's transmission: the operator (station 0) or a caller.
struct Transmission final {
    int station = 0;
    std::string text;
    double startMs = 0;
    double endMs = 0;
    Voice voice;
};

// What the operator sent, as the callers hear it.
struct OperatorSent final {
    std::vector<Message> messages;
    std::string hisCall; // the call field when HisCall was sent, upper case
    int serial = 1;      // the number in the exchange sent
};

// A QSO as the caller logged it: the truth the operator's log is checked against.
struct CallerQso final {
    int callerId = 0;
    std::string call; // its real call
    int serial = 0;   // the number it sent
    int receivedSerial = 0;
    std::string heardCall; // the call the operator sent it
    double atMs = 0;
};

// How far apart two calls are: the edits (a character changed, added or removed) from one to the
// other.
[[nodiscard]] int callDistance(std::string_view a, std::string_view b);

class Pileup final {
public:
    explicit Pileup(PileupSettings settings);

    // The operator sends from startMs to endMs; the callers hear it when it ends.
    void operatorSends(const OperatorSent& sent, double startMs, double endMs);

    // The operator stopped sending at atMs (Esc): the message under way is not heard as such.
    void operatorStops(double atMs);

    // The operator began keying by hand at atMs; what is keyed is told by operatorSends() once
    // the transmission has ended, or it is dropped by operatorStops(). Until then nobody starts
    // after atMs: the callers wait for the operator, however long that takes.
    void operatorKeys(double atMs);

    // Moves the callers on to nowMs; the transmissions that began by then, in order of start.
    [[nodiscard]] std::vector<Transmission> advance(double nowMs);

    // When something happens next (a caller sends, or the operator's message ends); infinity
    // when nothing is due.
    [[nodiscard]] double nextEventMs() const;

    // Every caller so far, the ones gone too.
    [[nodiscard]] const std::vector<Caller>& callers() const noexcept { return m_callers; }

    // The callers still on the air (calling, correcting or answered).
    [[nodiscard]] int activeCallers() const;

    // The QSOs as the callers logged them.
    [[nodiscard]] const std::vector<CallerQso>& callerLog() const noexcept { return m_worked; }

    [[nodiscard]] const PileupSettings& settings() const noexcept { return m_settings; }

    // The operator's speed changed (Page Up/Down); new callers follow it.
    void setOperatorWpm(double wpm) noexcept { m_settings.wpm = wpm; }

    // The most callers on the air at once in 堆叫.
    static constexpr int kMostCallers = 10;

private:
    void hear(const OperatorSent& sent, double atMs);
    void bringCallers(double atMs);
    void addCaller(double atMs);
    [[nodiscard]] Voice drawVoice();
    [[nodiscard]] double reactionMs();
    [[nodiscard]] double waitMs();
    [[nodiscard]] std::string textOf(const Caller& caller) const;
    void schedule(Caller& caller, Say say, double atMs, bool repeat);
    // The caller answered or correcting, if any.
    [[nodiscard]] Caller* partner();
    // The caller the operator's call is meant for: its own call, else the nearest one within two
    // edits.
    [[nodiscard]] Caller* addressed(const std::string& call);
    // The caller sends now, or leaves when a repeat has run out of patience.
    void act(Caller& caller, std::vector<Transmission>& out);

    PileupSettings m_settings;
    practice::Pcg32 m_random;
    std::vector<Caller> m_callers;
    std::vector<CallerQso> m_worked;
    std::vector<double> m_invitations; // times of the CQs and TUs
    std::optional<OperatorSent> m_pending;
    double m_pendingStartMs = 0;
    double m_pendingEndMs = 0;
    std::optional<double> m_keyingSinceMs; // the operator keys by hand from then on
    int m_nextId = 1;
};

} // namespace tinkvell::contest
