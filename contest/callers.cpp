#include "contest/callers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "practice/callsigns.h"

namespace tinkvell::contest {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// How far back the CQs and TUs that swell a pile-up are counted.
constexpr double kInvitationWindowMs = 60'000;
// A call sent this many edits (or fewer) from a caller's is taken as that caller's, sent wrong.
constexpr int kNearCall = 2;

bool isActive(const Caller& caller)
{
    return caller.state == CallerState::Calling || caller.state == CallerState::Correcting ||
           caller.state == CallerState::Answered;
}

bool has(const OperatorSent& sent, Message message)
{
    return std::find(sent.messages.begin(), sent.messages.end(), message) != sent.messages.end();
}

} // namespace

int callDistance(std::string_view a, std::string_view b)
{
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = static_cast<int>(j);
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

Pileup::Pileup(PileupSettings settings) : m_settings(std::move(settings)), m_random(m_settings.seed)
{
}

void Pileup::operatorSends(const OperatorSent& sent, double startMs, double endMs)
{
    // A message sent over one under way cuts it, as a logger's function keys do.
    m_pending = sent;
    m_pendingStartMs = startMs;
    m_pendingEndMs = endMs;
    m_keyingSinceMs.reset();
}

void Pileup::operatorStops(double atMs)
{
    if (m_pending && atMs < m_pendingEndMs) {
        m_pending.reset();
    }
    if (m_keyingSinceMs) {
        // Those who waited for the keying to end start now, as after a message.
        for (Caller& caller : m_callers) {
            if (isActive(caller) && caller.nextAtMs >= *m_keyingSinceMs && caller.nextAtMs < atMs) {
                caller.nextAtMs = atMs + reactionMs();
            }
        }
        m_keyingSinceMs.reset();
    }
}

void Pileup::operatorKeys(double atMs)
{
    if (m_pending && atMs < m_pendingEndMs) {
        m_pending.reset(); // keyed over a message under way, which is cut
    }
    if (!m_keyingSinceMs) {
        m_keyingSinceMs = atMs;
    }
}

int Pileup::activeCallers() const
{
    return static_cast<int>(std::count_if(m_callers.begin(), m_callers.end(), isActive));
}

double Pileup::nextEventMs() const
{
    double next = kInfinity;
    if (m_pending) {
        next = m_pendingEndMs;
    }
    for (const Caller& caller : m_callers) {
        if (isActive(caller) && !(m_keyingSinceMs && caller.nextAtMs >= *m_keyingSinceMs)) {
            next = std::min(next, caller.nextAtMs);
        }
    }
    return next;
}

std::vector<Transmission> Pileup::advance(double nowMs)
{
    std::vector<Transmission> out;
    for (;;) {
        Caller* due = nullptr;
        for (Caller& caller : m_callers) {
            if (isActive(caller) && caller.nextAtMs <= nowMs &&
                (due == nullptr || caller.nextAtMs < due->nextAtMs)) {
                due = &caller;
            }
        }
        const bool heardDue = m_pending && m_pendingEndMs <= nowMs;
        if (heardDue && (due == nullptr || m_pendingEndMs <= due->nextAtMs)) {
            const OperatorSent sent = *m_pending;
            m_pending.reset();
            hear(sent, m_pendingEndMs);
            continue;
        }
        if (due == nullptr || (m_keyingSinceMs && due->nextAtMs >= *m_keyingSinceMs)) {
            break; // the rest wait for the operator's keying to end
        }
        if (m_pending && due->nextAtMs >= m_pendingStartMs) {
            // Nobody starts while the operator sends; what the operator sends decides anew.
            schedule(*due, due->say, m_pendingEndMs + reactionMs(), due->nextIsRepeat);
            continue;
        }
        act(*due, out);
    }
    std::stable_sort(out.begin(), out.end(), [](const Transmission& a, const Transmission& b) {
        return a.startMs < b.startMs;
    });
    return out;
}

void Pileup::act(Caller& caller, std::vector<Transmission>& out)
{
    if (caller.nextIsRepeat && caller.sent >= caller.patience) {
        caller.state = CallerState::Gone;
        caller.nextAtMs = kInfinity;
        return;
    }
    Transmission transmission;
    transmission.station = caller.id;
    transmission.text = textOf(caller);
    transmission.startMs = caller.nextAtMs;
    transmission.endMs = caller.nextAtMs + keyingMs(transmission.text, caller.voice.wpm);
    transmission.voice = caller.voice;
    ++caller.sent;
    schedule(caller, caller.say, transmission.endMs + waitMs(), true);
    out.push_back(std::move(transmission));
}

Caller* Pileup::partner()
{
    for (Caller& caller : m_callers) {
        if (caller.state == CallerState::Answered || caller.state == CallerState::Correcting) {
            return &caller;
        }
    }
    return nullptr;
}

Caller* Pileup::addressed(const std::string& call)
{
    if (call.empty()) {
        return nullptr;
    }
    Caller* nearest = nullptr;
    int nearestDistance = kNearCall + 1;
    for (Caller& caller : m_callers) {
        if (!isActive(caller)) {
            continue;
        }
        const int distance = callDistance(call, caller.call);
        if (distance < nearestDistance) {
            nearest = &caller;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void Pileup::hear(const OperatorSent& sent, double atMs)
{
    const bool callSent = has(sent, Message::HisCall) && !sent.hisCall.empty();
    const bool exchange = has(sent, Message::Exchange);
    const bool tu = has(sent, Message::Tu);
    const bool query = has(sent, Message::Query) || has(sent, Message::Again);
    const bool cq = has(sent, Message::Cq) || (has(sent, Message::MyCall) && !callSent && !tu);

    Caller* current = partner();
    if (callSent) {
        Caller* meant = addressed(sent.hisCall);
        if (current != nullptr && current != meant) {
            // Another station is answered: the one before goes back to calling, and waits.
            current->state = CallerState::Calling;
            current->nextAtMs = kInfinity;
        }
        current = meant;
        if (current != nullptr) {
            if (current->state == CallerState::Calling) {
                current->sent = 0;
            }
            current->heardCall = sent.hisCall;
            const bool right = sent.hisCall == current->call;
            current->state = right ? CallerState::Answered : CallerState::Correcting;
            schedule(*current, right ? Say::Exchange : Say::Correction, atMs + reactionMs(), false);
        }
        // The others keep quiet while a QSO is under way; a TU or CQ calls them again.
        for (Caller& caller : m_callers) {
            if (&caller != current && caller.state == CallerState::Calling) {
                caller.nextAtMs = kInfinity;
            }
        }
    }
    if (current != nullptr && exchange) {
        current->gotExchange = true;
        current->receivedSerial = sent.serial;
    }
    if (current != nullptr && has(sent, Message::QsoB4)) {
        current->state = CallerState::Gone;
        current->nextAtMs = kInfinity;
        current = nullptr;
    }
    if (query && !callSent) {
        if (current != nullptr) {
            schedule(*current, current->say, atMs + reactionMs(), false);
        } else {
            for (Caller& caller : m_callers) {
                if (caller.state == CallerState::Calling) {
                    schedule(caller, Say::Call, atMs + reactionMs(), false);
                }
            }
        }
    }
    if (tu && current != nullptr) {
        if (current->gotExchange) {
            current->state = CallerState::Worked;
            current->nextAtMs = kInfinity;
            m_worked.push_back({.callerId = current->id,
                                .call = current->call,
                                .serial = current->serial,
                                .receivedSerial = current->receivedSerial,
                                .heardCall = current->heardCall,
                                .atMs = atMs});
        } else {
            schedule(*current, Say::AskNumber, atMs + reactionMs(), false);
        }
    }
    if (cq && current != nullptr) {
        // A CQ over a QSO: the station answered calls again with the rest.
        current->state = CallerState::Calling;
    }
    if (tu || cq) {
        for (Caller& caller : m_callers) {
            if (caller.state == CallerState::Calling) {
                schedule(caller, Say::Call, atMs + reactionMs(), false);
            }
        }
        bringCallers(atMs);
    }
}

void Pileup::bringCallers(double atMs)
{
    m_invitations.push_back(atMs);
    std::erase_if(m_invitations, [atMs](double at) { return at < atMs - kInvitationWindowMs; });
    const int active = activeCallers();
    if (m_settings.mode == RunMode::Single) {
        if (active == 0) {
            addCaller(atMs);
        }
        return;
    }
    // The more often the operator calls, the more callers the calls bring.
    const auto invitations = static_cast<std::uint32_t>(m_invitations.size());
    int arriving = static_cast<int>(m_random.below(invitations / 2 + 2));
    if (active == 0) {
        arriving = std::max(arriving, 1);
    }
    arriving = std::min(arriving, kMostCallers - active);
    for (int i = 0; i < arriving; ++i) {
        addCaller(atMs);
    }
}

void Pileup::addCaller(double atMs)
{
    std::string call;
    for (;;) {
        call.clear();
        for (const char32_t character : practice::drawCallsign(m_random)) {
            call += static_cast<char>(character);
        }
        call = normalised(call);
        const bool taken =
            call == m_settings.myCall ||
            std::any_of(m_callers.begin(), m_callers.end(), [&call](const Caller& caller) {
                return isActive(caller) && caller.call == call;
            });
        if (!taken) {
            break;
        }
    }
    Caller caller;
    caller.id = m_nextId++;
    caller.call = std::move(call);
    caller.serial = 1 + static_cast<int>(m_random.below(400));
    caller.voice = drawVoice();
    caller.patience = 3 + static_cast<int>(m_random.below(4));
    schedule(caller, Say::Call, atMs + reactionMs(), false);
    m_callers.push_back(std::move(caller));
}

Voice Pileup::drawVoice()
{
    const auto uniform = [this](double low, double high) {
        return low + (high - low) * (m_random.next() / 4294967296.0);
    };
    Voice voice;
    // Within 300 Hz of the operator's tone, never on it, so that each caller can be told apart.
    const double offset = uniform(40, 300);
    voice.pitchHz = m_settings.toneHz + (m_random.below(2) == 0 ? -offset : offset);
    voice.wpm = m_settings.wpm * uniform(0.8, 1.2);
    voice.level = uniform(0.3, 1.0);
    if (m_settings.fading) {
        voice.fadingDepth = uniform(0.3, 0.9);
        voice.fadingPeriodS = uniform(3, 15);
    }
    voice.fist = uniform(0, 0.08);
    // About one caller in four keys badly when poor fists are on.
    if (m_settings.lids && m_random.below(4) == 0) {
        voice.lids = true;
        voice.fist = uniform(0.2, 0.35);
    }
    return voice;
}

double Pileup::reactionMs()
{
    return m_settings.mode == RunMode::Single ? 200.0 + m_random.below(600)
                                              : 150.0 + m_random.below(1200);
}

double Pileup::waitMs() { return 1500.0 + m_random.below(2000); }

std::string Pileup::textOf(const Caller& caller) const
{
    switch (caller.say) {
    case Say::Call:
        return caller.call;
    case Say::Correction:
        return caller.call + ' ' + caller.call;
    case Say::Exchange:
        return exchangeText(caller.serial);
    case Say::AskNumber:
        return "NR?";
    }
    return caller.call;
}

void Pileup::schedule(Caller& caller, Say say, double atMs, bool repeat)
{
    caller.say = say;
    caller.nextAtMs = atMs;
    caller.nextIsRepeat = repeat;
}

} // namespace tinkvell::contest
