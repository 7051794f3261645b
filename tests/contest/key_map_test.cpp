// The operator's keys: every key in the states of the entry fields that change what it does.

#include <gtest/gtest.h>

#include "contest/key_map.h"

namespace tinkvell::contest {
namespace {

TEST(ContestKeyMapTest, EveryKeyDoesWhatLoggersDo)
{
    const EntryState empty{};
    const EntryState callIn{.callTyped = true};
    const EntryState exchangeSent{.callTyped = true, .exchangeSent = true};
    const EntryState allIn{.callTyped = true, .exchangeTyped = true, .exchangeSent = true};
    const EntryState copiedBeforeSending{.callTyped = true, .exchangeTyped = true};

    const auto send = [](std::vector<Message> messages) {
        KeyAction action;
        action.send = std::move(messages);
        return action;
    };
    KeyAction cqToCall = send({Message::Cq});
    cqToCall.focus = Field::Call;
    KeyAction callAndExchange = send({Message::HisCall, Message::Exchange});
    callAndExchange.exchangeSent = true;
    callAndExchange.focus = Field::Exchange;
    KeyAction again = send({Message::Again});
    again.focus = Field::Exchange;
    KeyAction tuAndLog = send({Message::Tu});
    tuAndLog.log = true;
    tuAndLog.focus = Field::Call;
    KeyAction stop;
    stop.stopSending = true;
    KeyAction faster;
    faster.speedChange = kSpeedStep;
    KeyAction slower;
    slower.speedChange = -kSpeedStep;

    struct Case {
        const char* name;
        Key key;
        EntryState state;
        KeyAction action;
    };
    const Case cases[] = {
        {"F1", Key::F1, allIn, send({Message::Cq})},
        {"F2", Key::F2, empty, send({Message::Exchange})},
        {"F3", Key::F3, empty, send({Message::Tu})},
        {"F4", Key::F4, callIn, send({Message::MyCall})},
        {"F5", Key::F5, callIn, send({Message::HisCall})},
        {"F5 without a call", Key::F5, empty, {}},
        {"F6", Key::F6, callIn, send({Message::QsoB4})},
        {"F7", Key::F7, callIn, send({Message::Query})},
        {"F8", Key::F8, callIn, send({Message::Again})},
        {"Enter, nothing typed", Key::Enter, empty, cqToCall},
        {"Enter, a call typed", Key::Enter, callIn, callAndExchange},
        {"Enter, the exchange copied before it was sent", Key::Enter, copiedBeforeSending,
         callAndExchange},
        {"Enter, exchange sent, none copied", Key::Enter, exchangeSent, again},
        {"Enter, all in", Key::Enter, allIn, tuAndLog},
        {"Insert", Key::Insert, callIn, callAndExchange},
        {"Insert without a call", Key::Insert, empty, {}},
        {"+ with all in", Key::Plus, allIn, tuAndLog},
        {"+ without the exchange", Key::Plus, exchangeSent, send({Message::Tu})},
        {"Esc", Key::Escape, allIn, stop},
        {"Page Up", Key::PageUp, empty, faster},
        {"Page Down", Key::PageDown, empty, slower},
    };
    for (const Case& c : cases) {
        const KeyAction got = actionFor(c.key, c.state);
        EXPECT_EQ(got.send, c.action.send) << c.name;
        EXPECT_EQ(got, c.action) << c.name;
    }
}

} // namespace
} // namespace tinkvell::contest
