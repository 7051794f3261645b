#pragma once

// What the stations of a contest send: the operator's messages (CQ, the
// exchange, TU and the rest of the function keys), the exchange of RST and
// serial number ("5NN 001"), and how long a text takes to key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tinkvell::contest {

// The operator's messages, one per function key.
enum class Message {
    Cq,       // F1 "CQ TEST <my call>"
    Exchange, // F2 "5NN 001"
    Tu,       // F3 "TU <my call>"
    MyCall,   // F4
    HisCall,  // F5 the call in the call field
    QsoB4,    // F6 "QSO B4"
    Query,    // F7 "?"
    Again,    // F8 "AGN"
};

// The RST every station sends, with the cut nine of contest use.
inline constexpr std::string_view kRst = "5NN";

// The serial number as sent: at least three digits ("007"); with cut numbers 0 is T and 9 is N.
[[nodiscard]] std::string serialText(int serial, bool cutNumbers = false);

// The exchange as sent: "5NN 001".
[[nodiscard]] std::string exchangeText(int serial, bool cutNumbers = false);

// What the operator's station sends for a message, in upper case.
struct OperatorTexts final {
    std::string myCall;  // upper case
    std::string hisCall; // the call field, upper case
    int serial = 1;      // the serial number of the QSO under way
    bool cutNumbers = false;
};
[[nodiscard]] std::string messageText(Message message, const OperatorTexts& texts);

// The messages joined with spaces, as one transmission.
[[nodiscard]] std::string transmissionText(const std::vector<Message>& messages,
                                           const OperatorTexts& texts);

// A received exchange read from what was typed: the RST (as typed, "5NN" when only a number was
// typed) and the number (cut numbers T, O, N and A read as 0, 0, 9 and 1). Nothing when no number
// is in it.
struct ReceivedExchange final {
    std::string rst;
    int serial = 0;
    bool operator==(const ReceivedExchange&) const = default;
};
[[nodiscard]] std::optional<ReceivedExchange> readExchange(std::string_view typed);

// Whether the text can be a callsign: 3 to 12 letters, digits and "/", with at least one letter
// and one digit, case aside.
[[nodiscard]] bool isCallsign(std::string_view text);

// The text in upper case with white space around it removed.
[[nodiscard]] std::string normalised(std::string_view text);

// How long the text takes to key, in dot units: elements, the gaps inside characters, three
// between characters and seven between words; characters without a Morse pattern are skipped.
[[nodiscard]] int keyingUnits(std::string_view text);

// The keying of a text as alternating key-down and key-up lengths in dot units, starting with a
// key-down and ending with the last element (the gap after it is not included).
[[nodiscard]] std::vector<int> keyingPattern(std::string_view text);

// Milliseconds a text takes at a speed in words per minute.
[[nodiscard]] double keyingMs(std::string_view text, double wpm);

} // namespace tinkvell::contest
