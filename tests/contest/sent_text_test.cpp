// Keyed text read as the function keys' messages: a table of what learners
// key, each with the messages, the call and the number the callers hear.

#include <gtest/gtest.h>

#include "contest/sent_text.h"

namespace tinkvell::contest {
namespace {

TEST(ContestSentTextTest, KeyedWordsAreTheFunctionKeysMessages)
{
    using enum Message;
    struct Case {
        const char* keyed;
        SentReading reading;
    };
    const Case cases[] = {
        // F1, as sent and shortened; TEST and K are part of it.
        {"cq test bg1abc", {{Cq}, "", std::nullopt}},
        {"CQ", {{Cq}, "", std::nullopt}},
        {"cq cq de bg1abc bg1abc k", {{Cq}, "", std::nullopt}},
        // F4 alone; my call after TU belongs to the TU.
        {"bg1abc", {{MyCall}, "", std::nullopt}},
        {"tu bg1abc", {{Tu}, "", std::nullopt}},
        {"tu", {{Tu}, "", std::nullopt}},
        {"r", {{Tu}, "", std::nullopt}},
        {"tnx", {{Tu}, "", std::nullopt}},
        // A call alone (F5), and with the exchange (Insert); the first call keyed counts.
        {"k1xyz", {{HisCall}, "K1XYZ", std::nullopt}},
        {"k1xyz 5nn 001", {{HisCall, Exchange}, "K1XYZ", 1}},
        {"ja1abc ja1abc 599 12", {{HisCall, Exchange}, "JA1ABC", 12}},
        {"k1xyz 5nn tt7", {{HisCall, Exchange}, "K1XYZ", 7}},
        {"k1xyz 5nn 1tn", {{HisCall, Exchange}, "K1XYZ", 109}},
        // The exchange alone (F2); an RST without a number is none.
        {"5nn 014", {{Exchange}, "", 14}},
        {"5nn", {{}, "", std::nullopt}},
        // Queries and repeats (F7, F8), QSO B4 (F6).
        {"?", {{Query}, "", std::nullopt}},
        {"nr?", {{Query}, "", std::nullopt}},
        {"k1x?", {{Query}, "", std::nullopt}},
        {"agn", {{Again}, "", std::nullopt}},
        {"qso b4", {{QsoB4}, "", std::nullopt}},
        // A TU with the next CQ in one transmission.
        {"tu bg1abc cq", {{Tu, Cq}, "", std::nullopt}},
        // What reads as nothing: unreadable letters, words of no meaning here, a short call.
        {"(错误)", {{}, "", std::nullopt}},
        {"test", {{}, "", std::nullopt}},
        {"", {{}, "", std::nullopt}},
        {"  ", {{}, "", std::nullopt}},
        {"k1a", {{HisCall}, "K1A", std::nullopt}},
        {"ab", {{}, "", std::nullopt}},
        // A word of cut-number letters alone is no number.
        {"tan", {{}, "", std::nullopt}},
    };
    for (const Case& c : cases) {
        const SentReading read = readSentText(c.keyed, "BG1ABC");
        EXPECT_EQ(read.messages, c.reading.messages) << c.keyed;
        EXPECT_EQ(read.hisCall, c.reading.hisCall) << c.keyed;
        EXPECT_EQ(read.serial, c.reading.serial) << c.keyed;
    }
}

} // namespace
} // namespace tinkvell::contest
