#include "contest/key_map.h"

namespace tinkvell::contest {

namespace {

KeyAction sending(std::vector<Message> messages)
{
    KeyAction action;
    action.send = std::move(messages);
    return action;
}

// His call and the exchange, the cursor to the exchange field.
KeyAction callAndExchange(const EntryState& state)
{
    if (!state.callTyped) {
        return {};
    }
    KeyAction action = sending({Message::HisCall, Message::Exchange});
    action.exchangeSent = true;
    action.focus = Field::Exchange;
    return action;
}

// TU, and the QSO logged when the call and the exchange are in.
KeyAction thankAndLog(const EntryState& state)
{
    KeyAction action = sending({Message::Tu});
    if (state.callTyped && state.exchangeTyped) {
        action.log = true;
        action.focus = Field::Call;
    }
    return action;
}

} // namespace

KeyAction actionFor(Key key, const EntryState& state)
{
    switch (key) {
    case Key::F1:
        return sending({Message::Cq});
    case Key::F2:
        return sending({Message::Exchange});
    case Key::F3:
        return sending({Message::Tu});
    case Key::F4:
        return sending({Message::MyCall});
    case Key::F5:
        return state.callTyped ? sending({Message::HisCall}) : KeyAction{};
    case Key::F6:
        return sending({Message::QsoB4});
    case Key::F7:
        return sending({Message::Query});
    case Key::F8:
        return sending({Message::Again});
    case Key::Enter:
        if (!state.callTyped) {
            KeyAction action = sending({Message::Cq});
            action.focus = Field::Call;
            return action;
        }
        if (!state.exchangeSent) {
            return callAndExchange(state);
        }
        if (!state.exchangeTyped) {
            KeyAction action = sending({Message::Again});
            action.focus = Field::Exchange;
            return action;
        }
        return thankAndLog(state);
    case Key::Insert:
        return callAndExchange(state);
    case Key::Plus:
        return thankAndLog(state);
    case Key::Escape: {
        KeyAction action;
        action.stopSending = true;
        return action;
    }
    case Key::PageUp: {
        KeyAction action;
        action.speedChange = kSpeedStep;
        return action;
    }
    case Key::PageDown: {
        KeyAction action;
        action.speedChange = -kSpeedStep;
        return action;
    }
    }
    return {};
}

} // namespace tinkvell::contest
