#include "contest/messages.h"

#include <algorithm>
#include <cctype>

#include "codec/extended_alphabet.h"
#include "codec/morse_timing.h"

namespace tinkvell::contest {

namespace {

bool isSpace(char character) { return character == ' ' || character == '\t'; }

char upper(char character)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
}

bool isDigit(char character) { return character >= '0' && character <= '9'; }

bool isLetter(char character) { return character >= 'A' && character <= 'Z'; }

// A cut number's digit, or -1.
int cutDigit(char character)
{
    switch (character) {
    case 'T':
    case 'O':
        return 0;
    case 'A':
        return 1;
    case 'N':
        return 9;
    default:
        return -1;
    }
}

} // namespace

std::string serialText(int serial, bool cutNumbers)
{
    std::string digits = std::to_string(std::max(serial, 0));
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    if (cutNumbers) {
        std::replace(digits.begin(), digits.end(), '0', 'T');
        std::replace(digits.begin(), digits.end(), '9', 'N');
    }
    return digits;
}

std::string exchangeText(int serial, bool cutNumbers)
{
    return std::string(kRst) + ' ' + serialText(serial, cutNumbers);
}

std::string messageText(Message message, const OperatorTexts& texts)
{
    switch (message) {
    case Message::Cq:
        return "CQ TEST " + texts.myCall;
    case Message::Exchange:
        return exchangeText(texts.serial, texts.cutNumbers);
    case Message::Tu:
        return "TU " + texts.myCall;
    case Message::MyCall:
        return texts.myCall;
    case Message::HisCall:
        return texts.hisCall;
    case Message::QsoB4:
        return "QSO B4";
    case Message::Query:
        return "?";
    case Message::Again:
        return "AGN";
    }
    return {};
}

std::string transmissionText(const std::vector<Message>& messages, const OperatorTexts& texts)
{
    std::string text;
    for (const Message message : messages) {
        const std::string part = messageText(message, texts);
        if (part.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += part;
    }
    return text;
}

std::string normalised(std::string_view text)
{
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), upper);
    return result;
}

std::optional<ReceivedExchange> readExchange(std::string_view typed)
{
    // Words: an RST, when there are two, then the number.
    std::vector<std::string> words;
    std::string word;
    for (const char character : normalised(typed) + ' ') {
        if (isSpace(character)) {
            if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        } else {
            word += character;
        }
    }
    if (words.empty() || words.size() > 2) {
        return std::nullopt;
    }
    ReceivedExchange exchange;
    exchange.rst = words.size() == 2 ? words.front() : std::string(kRst);
    int serial = 0;
    for (const char character : words.back()) {
        const int digit = isDigit(character) ? character - '0' : cutDigit(character);
        if (digit < 0 || serial > 99999) {
            return std::nullopt;
        }
        serial = serial * 10 + digit;
    }
    exchange.serial = serial;
    return exchange;
}

bool isCallsign(std::string_view text)
{
    const std::string call = normalised(text);
    if (call.size() < 3 || call.size() > 12) {
        return false;
    }
    const bool allowed = std::all_of(call.begin(), call.end(), [](char character) {
        return isDigit(character) || isLetter(character) || character == '/';
    });
    return allowed && std::any_of(call.begin(), call.end(), isDigit) &&
           std::any_of(call.begin(), call.end(), isLetter) && call.front() != '/' &&
           call.back() != '/';
}

std::vector<int> keyingPattern(std::string_view text)
{
    std::vector<int> lengths;
    int pendingGap = 0;
    for (const char character : text) {
        if (isSpace(character)) {
            pendingGap = lengths.empty() ? 0 : 7;
            continue;
        }
        const std::string_view pattern =
            codec::morsePatternOf(static_cast<unsigned char>(upper(character)));
        if (pattern.empty()) {
            continue;
        }
        bool first = true;
        for (const char element : pattern) {
            if (!lengths.empty()) {
                lengths.push_back(first ? std::max(pendingGap, 3) : 1);
            }
            lengths.push_back(element == '-' ? 3 : 1);
            first = false;
        }
        pendingGap = 3;
    }
    return lengths;
}

int keyingUnits(std::string_view text)
{
    const std::vector<int> lengths = keyingPattern(text);
    int units = 0;
    for (const int length : lengths) {
        units += length;
    }
    return units;
}

double keyingMs(std::string_view text, double wpm)
{
    return keyingUnits(text) * codec::unitSeconds(wpm) * 1000.0;
}

} // namespace tinkvell::contest
