#pragma once

// What the operator keyed by hand (the reading of the key's timings as text)
// taken as the function keys' messages, so that the callers answer a keyed
// "CQ TEST BG1ABC" as they answer F1. One transmission is read at a time:
// the words keyed until the key stays up for kTransmissionEndUnits.
//
// The words, case aside, in any order:
//   CQ                            CQ (my call, TEST, DE and K with it are part of it)
//   TU, TNX, TKS, R, RR, QSL      TU (my call after it is part of it)
//   my call (without CQ or TU)    my call
//   another callsign              his call, the first one keyed
//   a serial number (digits; three figures with cut numbers T, O, A and N)
//                                 the exchange with that number; an RST (5NN, 599) before
//                                 it is part of it
//   ? and any word ending in ?    a query
//   AGN                           AGN
//   B4 (QSO B4)                   QSO B4
// Anything else (an unreadable letter, a word of no meaning here) is left out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contest/messages.h"

namespace tinkvell::contest {

// A keyed transmission ends when the key stays up this many dots: longer than a word gap
// (seven), so that the words of one transmission stay together.
inline constexpr double kTransmissionEndUnits = 10;

// The messages read in a keyed transmission.
struct SentReading final {
    std::vector<Message> messages; // each once, in the order first keyed
    std::string hisCall;           // with HisCall: the call keyed, upper case
    std::optional<int> serial;     // with Exchange: the number keyed
    bool operator==(const SentReading&) const = default;
};

// The messages of a keyed transmission, `myCall` upper case.
[[nodiscard]] SentReading readSentText(std::string_view text, std::string_view myCall);

} // namespace tinkvell::contest
