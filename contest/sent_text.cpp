#include "contest/sent_text.h"

#include <algorithm>
#include <initializer_list>

namespace tinkvell::contest {

namespace {

bool isDigit(char character) { return character >= '0' && character <= '9'; }

// An RST as contests send it: readability 1 to 5, strength and tone 1 to 9 or the cut N.
bool isRst(std::string_view word)
{
    const auto figure = [](char character) {
        return (character >= '1' && character <= '9') || character == 'N';
    };
    return word.size() == 3 && word[0] >= '1' && word[0] <= '5' && figure(word[1]) &&
           figure(word[2]);
}

// A serial number: up to five digits, or three figures with cut numbers (at least one digit,
// so that no word of letters reads as a number). Nothing for any other word.
std::optional<int> serialOf(std::string_view word)
{
    const bool digitsOnly =
        !word.empty() && word.size() <= 5 && std::all_of(word.begin(), word.end(), isDigit);
    const bool cut = word.size() == 3 && std::any_of(word.begin(), word.end(), isDigit);
    if (!digitsOnly && !cut) {
        return std::nullopt;
    }
    const std::optional<ReceivedExchange> exchange = readExchange(word);
    return exchange ? std::optional(exchange->serial) : std::nullopt;
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

} // namespace

SentReading readSentText(std::string_view text, std::string_view myCall)
{
    SentReading reading;
    const auto add = [&reading](Message message) {
        if (std::find(reading.messages.begin(), reading.messages.end(), message) ==
            reading.messages.end()) {
            reading.messages.push_back(message);
        }
    };
    const std::string upper = normalised(text);
    // My call after CQ or TU belongs to that message.
    bool myCallTaken = false;
    std::size_t at = 0;
    while (at < upper.size()) {
        const std::size_t end = std::min(upper.find(' ', at), upper.size());
        const std::string_view word = std::string_view(upper).substr(at, end - at);
        at = end + 1;
        if (word.empty()) {
            continue;
        }
        if (word == "CQ") {
            add(Message::Cq);
            myCallTaken = true;
        } else if (isOneOf(word, {"TU", "TNX", "TKS", "R", "RR", "QSL"})) {
            add(Message::Tu);
            myCallTaken = true;
        } else if (word == myCall) {
            if (!myCallTaken) {
                add(Message::MyCall);
            }
        } else if (word == "AGN") {
            add(Message::Again);
        } else if (word == "B4") {
            add(Message::QsoB4);
        } else if (word.back() == '?') {
            add(Message::Query);
        } else if (isRst(word)) {
            // The exchange is sent when its number is.
        } else if (const std::optional<int> serial = serialOf(word)) {
            if (!reading.serial) {
                reading.serial = serial;
                add(Message::Exchange);
            }
        } else if (isCallsign(word) && reading.hisCall.empty()) {
            reading.hisCall = std::string(word);
            add(Message::HisCall);
        }
    }
    return reading;
}

} // namespace tinkvell::contest
