// The texts the stations send, the exchange read from what was typed, and how long keying takes.

#include <gtest/gtest.h>

#include "contest/messages.h"

namespace tinkvell::contest {
namespace {

TEST(ContestMessagesTest, OperatorMessagesReadAsOnTheAir)
{
    const OperatorTexts texts{.myCall = "BG1ABC", .hisCall = "JA1XYZ", .serial = 7};
    struct Case {
        Message message;
        const char* text;
    };
    const Case cases[] = {
        {Message::Cq, "CQ TEST BG1ABC"}, {Message::Exchange, "5NN 007"}, {Message::Tu, "TU BG1ABC"},
        {Message::MyCall, "BG1ABC"},     {Message::HisCall, "JA1XYZ"},   {Message::QsoB4, "QSO B4"},
        {Message::Query, "?"},           {Message::Again, "AGN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messageText(c.message, texts), c.text) << c.text;
    }
    EXPECT_EQ(transmissionText({Message::HisCall, Message::Exchange}, texts), "JA1XYZ 5NN 007");
    EXPECT_EQ(serialText(1234), "1234");
    EXPECT_EQ(serialText(90, true), "TNT");
}

TEST(ContestMessagesTest, ExchangeIsReadFromWhatWasTyped)
{
    struct Case {
        const char* typed;
        std::optional<ReceivedExchange> read;
    };
    const Case cases[] = {
        {"5nn 012", ReceivedExchange{"5NN", 12}},
        {"  12 ", ReceivedExchange{"5NN", 12}},
        {"599 1", ReceivedExchange{"599", 1}},
        {"5NN TTN", ReceivedExchange{"5NN", 9}},
        {"5NN A2T", ReceivedExchange{"5NN", 120}},
        {"", std::nullopt},
        {"5NN 12X", std::nullopt},
        {"5NN 1 2", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readExchange(c.typed), c.read) << '"' << c.typed << '"';
    }
}

TEST(ContestMessagesTest, CallsignsAreToldFromOtherText)
{
    for (const char* call : {"BG1ABC", "k1x", "BA7AA/P", "JA1XYZ"}) {
        EXPECT_TRUE(isCallsign(call)) << call;
    }
    for (const char* text : {"", "AB", "ABCDEF", "123", "BG1 ABC", "BG1ABC?", "/BG1A"}) {
        EXPECT_FALSE(isCallsign(text)) << text;
    }
}

TEST(ContestMessagesTest, KeyingTakesTheStandardUnits)
{
    // "PARIS" and the word gap after it are 50 units.
    EXPECT_EQ(keyingUnits("PARIS"), 43);
    EXPECT_EQ(keyingUnits("PARIS PARIS"), 43 + 7 + 43);
    EXPECT_EQ(keyingUnits("e"), 1);
    EXPECT_EQ(keyingUnits("?"), 15);
    EXPECT_EQ(keyingPattern("ET"), (std::vector<int>{1, 3, 3}));
    EXPECT_DOUBLE_EQ(keyingMs("PARIS", 20), 43 * 60.0);
}

} // namespace
} // namespace tinkvell::contest
