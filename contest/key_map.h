#pragma once

// The operator's keys as contest loggers share them: F1 CQ, F2 the exchange,
// F3 TU, F4 my call, F5 his call, F6 QSO B4, F7 "?", F8 AGN; Enter sends what
// the QSO calls for next and moves the cursor; Insert sends his call and the
// exchange; "+" sends TU and logs; Esc stops sending; Page Up and Page Down
// change the speed. A pure function from the key and the state of the entry
// fields to what is sent and done.

#include <optional>
#include <vector>

#include "contest/messages.h"

namespace tinkvell::contest {

enum class Key { F1, F2, F3, F4, F5, F6, F7, F8, Enter, Insert, Plus, Escape, PageUp, PageDown };

enum class Field { Call, Exchange };

// The entry fields as the key finds them.
struct EntryState final {
    bool callTyped = false;     // the call field holds a call
    bool exchangeTyped = false; // the exchange field holds a number
    bool exchangeSent = false;  // the call in the field has been sent with the exchange
};

struct KeyAction final {
    std::vector<Message> send;  // in this order, as one transmission
    bool log = false;           // log the QSO and clear the fields
    bool stopSending = false;   // cut the transmission under way
    bool exchangeSent = false;  // the call in the field has now been sent with the exchange
    int speedChange = 0;        // in 字/分
    std::optional<Field> focus; // where the cursor goes
    bool operator==(const KeyAction&) const = default;
};

// The speed step of Page Up and Page Down.
inline constexpr int kSpeedStep = 2;

// What the key does in this state.
[[nodiscard]] KeyAction actionFor(Key key, const EntryState& state);

} // namespace tinkvell::contest
