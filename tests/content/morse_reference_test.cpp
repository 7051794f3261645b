// Facts of the Morse reference article (resources/morse_reference.txt).
//
// Format the article keeps so that these readers stay simple:
// - A section starts with a heading line "【name】" and runs to the next empty
//   line. The code sections are "【字母】", "【数字】", "【标点符号】",
//   "【其他语言字母】", "【特殊符号（同一符号）】" and "【特殊符号（非同一符号）】";
//   the abbreviations are in "【常用缩略语】".
// - Every line of a code section is one entry whose fields are separated by two
//   or more spaces: the symbol (or the letters of a signal), the code, and an
//   optional note. A code is written with "·" (U+00B7) for a dot and "—"
//   (U+2014) for a dash; in "特殊符号（非同一符号）" the letters' codes are
//   separated by single spaces. Example: "A  ·—", "?  ··——··  问号".
// - Punctuation outside the ITU recommendation carries "非ITU标准" in its note.
// - An abbreviation line is "abbreviation  meaning".
// - The worked timing example is a line "示例报文：<message>" followed by the
//   timing line ('=' one unit of signal, '.' one unit of silence), and a
//   sentence naming the units of signal, of the three kinds of gap, and the total.

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "codec/extended_alphabet.h"
#include "codec/extended_codec.h"
#include "codec/morse_codec.h"
#include "codec/telegraph_code.h"
#include "tests/content/content_text.h"

namespace tinkvell::content_test {
namespace {

namespace detail {

// A symbol with its code in '.'/'-' form, for the tables typed in this file.
struct Code {
    std::string_view symbol;
    std::string_view pattern;
};

// International Morse Code for the letters and digits, typed independently of the codec.
constexpr std::array<Code, 36> kLettersAndDigits = {{
    {"A", ".-"},    {"B", "-..."},  {"C", "-.-."},  {"D", "-.."},   {"E", "."},     {"F", "..-."},
    {"G", "--."},   {"H", "...."},  {"I", ".."},    {"J", ".---"},  {"K", "-.-"},   {"L", ".-.."},
    {"M", "--"},    {"N", "-."},    {"O", "---"},   {"P", ".--."},  {"Q", "--.-"},  {"R", ".-."},
    {"S", "..."},   {"T", "-"},     {"U", "..-"},   {"V", "...-"},  {"W", ".--"},   {"X", "-..-"},
    {"Y", "-.--"},  {"Z", "--.."},  {"0", "-----"}, {"1", ".----"}, {"2", "..---"}, {"3", "...--"},
    {"4", "....-"}, {"5", "....."}, {"6", "-...."}, {"7", "--..."}, {"8", "---.."}, {"9", "----."},
}};

// A punctuation mark, its code and whether the ITU recommendation includes it; the punctuation
// test compares itu with the "非ITU" marking in the article's note.
struct Punctuation {
    std::string_view symbol;
    std::string_view pattern;
    bool itu; // part of the ITU recommendation
};

// Punctuation in use on the air; the ones outside the ITU recommendation are marked.
constexpr auto kPunctuation = std::to_array<Punctuation>({
    {".", ".-.-.-", true},  {",", "--..--", true},  {"?", "..--..", true},   {"'", ".----.", true},
    {"/", "-..-.", true},   {"(", "-.--.", true},   {")", "-.--.-", true},   {":", "---...", true},
    {"=", "-...-", true},   {"+", ".-.-.", true},   {"-", "-....-", true},   {"\"", ".-..-.", true},
    {"@", ".--.-.", true},  {"×", "-..-", true},    {"!", "-.-.--", false},  {"&", ".-...", false},
    {";", "-.-.-.", false}, {"_", "..--.-", false}, {"$", "...-..-", false},
});

// Letters of other languages with the codes in use.
constexpr auto kOtherLetters = std::to_array<Code>({
    {"À", ".--.-"}, {"Å", ".--.-"}, {"Ä", ".-.-"},    {"Æ", ".-.-"},  {"Ą", ".-.-"},
    {"Ç", "-.-.."}, {"Ĉ", "-.-.."}, {"Ć", "-.-.."},   {"Ð", "..--."}, {"É", "..-.."},
    {"Ę", "..-.."}, {"È", ".-..-"}, {"Ł", ".-..-"},   {"Ĝ", "--.-."}, {"Ĥ", "----"},
    {"Š", "----"},  {"Ĵ", ".---."}, {"Ñ", "--.--"},   {"Ń", "--.--"}, {"Ö", "---."},
    {"Ø", "---."},  {"Ó", "---."},  {"Ś", "...-..."}, {"Þ", ".--.."}, {"Ü", "..--"},
    {"Ŭ", "..--"},  {"Ŝ", "...-."}, {"Ź", "--..-."},  {"Ż", "--..-"},
});

} // namespace detail

// One parsed row of a code section; note is empty when the row has only two fields.
struct Entry {
    std::string symbol;
    std::string pattern; // '.' and '-', single spaces between letters
    std::string note;
};

// The entries of one code section; malformed lines are reported as test failures.
std::vector<Entry> readCodeSection(const std::vector<std::string>& lines, std::string_view heading)
{
    // A missing section is one failure and yields no entries, so the callers' own size or presence
    // checks then fail as well.
    const auto body = sectionBody(lines, heading);
    if (!body) {
        ADD_FAILURE() << "missing section " << heading;
        return {};
    }
    std::vector<Entry> entries;
    for (const auto& line : *body) {
        const auto fields = splitFields(line);
        // A row needs two or three fields and a code that converts to a non-empty pattern; "A  ·—"
        // gives symbol A, pattern ".-" and an empty note. Bad rows are reported and skipped, and
        // reading goes on.
        const auto pattern = fields.size() >= 2 ? toAsciiPattern(fields[1]) : std::nullopt;
        if (fields.size() > 3 || !pattern || pattern->empty()) {
            ADD_FAILURE() << "malformed line in " << heading << ": \"" << line << "\"";
            continue;
        }
        entries.push_back({fields[0], *pattern, fields.size() == 3 ? fields[2] : std::string{}});
    }
    return entries;
}

// The letter and digit codes of the independent table.
std::map<std::string, std::string> ituLetterCodes()
{
    // Keys are one-character strings of uppercase letters and digits; map::at on any other key
    // throws std::out_of_range, which gtest reports as an error.
    std::map<std::string, std::string> codes;
    for (const auto& code : detail::kLettersAndDigits) {
        codes.emplace(code.symbol, code.pattern);
    }
    return codes;
}

// A message in the timing notation: '=' per unit of signal, '.' per unit of silence.
std::string timingLine(std::string_view message)
{
    // A dot is '=' and a dash '==='. One '.' goes between elements, three between letters and
    // seven for each space. "AB" gives "=.===...===.=.=.=", 17 units. firstInWord keeps a letter
    // gap from following a space or opening the message.
    const auto codes = ituLetterCodes();
    std::string line;
    bool firstInWord = true;
    for (const char c : message) {
        if (c == ' ') {
            line += ".......";
            firstInWord = true;
            continue;
        }
        if (!firstInWord) {
            line += "...";
        }
        firstInWord = false;
        bool firstElement = true;
        for (const char element : codes.at(std::string(1, c))) {
            line += firstElement ? "" : ".";
            line += element == '.' ? "=" : "===";
            firstElement = false;
        }
    }
    return line;
}

class MorseReference : public ::testing::Test {
protected:
    // Each test reads the article afresh when its fixture is built; an unreadable file yields no
    // lines, so every lookup then fails.
    std::vector<std::string> m_lines = splitLines(readResource("morse_reference.txt"));
};

TEST_F(MorseReference, PartsComeInTheirOrder)
{
    const std::vector<std::string> headings = {"【点和划】",
                                               "【时间规则】",
                                               "【读法】",
                                               "【字母】",
                                               "【数字】",
                                               "【标点符号】",
                                               "【其他语言字母】",
                                               "【特殊符号（同一符号）】",
                                               "【特殊符号（非同一符号）】",
                                               "【常用缩略语】",
                                               "【中文电码】"};
    // Each heading must exist exactly once and come after the previous one; because previous
    // starts at 0, the first heading cannot be the article's first line.
    std::size_t previous = 0;
    for (const auto& heading : headings) {
        const auto at = std::find(m_lines.begin(), m_lines.end(), heading);
        ASSERT_TRUE(at != m_lines.end()) << "missing " << heading;
        const auto index = static_cast<std::size_t>(at - m_lines.begin());
        EXPECT_GT(index, previous) << heading << " is out of order";
        EXPECT_EQ(std::count(m_lines.begin(), m_lines.end(), heading), 1) << heading;
        previous = index;
    }
}

TEST_F(MorseReference, LettersAndDigitsAreTheItuCodesInOrder)
{
    const auto codes = ituLetterCodes();
    const auto check = [&](std::string_view heading, std::string_view expectedOrder) {
        const auto entries = readCodeSection(m_lines, heading);
        // Rows must follow the order string exactly, letters A to Z and then digits 1 to 9 with 0
        // last, each with the independent table's code and no note.
        ASSERT_EQ(entries.size(), expectedOrder.size()) << heading;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string expected(1, expectedOrder[i]);
            EXPECT_EQ(entries[i].symbol, expected) << heading << " row " << i + 1;
            EXPECT_EQ(entries[i].pattern, codes.at(expected)) << "code of " << expected;
            EXPECT_TRUE(entries[i].note.empty()) << expected;
        }
    };
    check("【字母】", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    check("【数字】", "1234567890");
}

TEST_F(MorseReference, LettersAndDigitsAgreeWithTheCodecTable)
{
    // Collects every code the two sections give a symbol, so a symbol listed twice shows up as a
    // list longer than one.
    std::map<std::string, std::vector<std::string>> article;
    for (const auto* heading : {"【字母】", "【数字】"}) {
        for (const auto& entry : readCodeSection(m_lines, heading)) {
            article[entry.symbol].push_back(entry.pattern);
        }
    }
    std::size_t codecEntries = 0;
    for (const auto& entry : codec::MorseAlphabet::entries()) {
        ++codecEntries;
        // The codec's symbol is a single char and may be lowercase, so it is uppercased to match
        // the article's keys.
        const std::string symbol(
            1, static_cast<char>(std::toupper(static_cast<unsigned char>(entry.symbol))));
        ASSERT_TRUE(article.contains(symbol)) << symbol << " is missing from the article";
        const auto& patterns = article.at(symbol);
        ASSERT_EQ(patterns.size(), 1U) << symbol << " appears more than once";
        EXPECT_EQ(patterns.front(), entry.pattern) << "code of " << symbol;
    }
    // Both counts must be 36, so neither side holds a symbol the other lacks.
    EXPECT_EQ(codecEntries, 36U);
    EXPECT_EQ(article.size(), 36U) << "the two sections hold other symbols too";
}

TEST_F(MorseReference, PunctuationIsTheCodeInUseAndNonItuOnesAreMarked)
{
    const auto entries = readCodeSection(m_lines, "【标点符号】");
    ASSERT_GE(entries.size(), 12U);
    std::map<std::string, int> seen;
    for (const auto& entry : entries) {
        const auto known = std::find_if(detail::kPunctuation.begin(), detail::kPunctuation.end(),
                                        [&](const auto& p) { return p.symbol == entry.symbol; });
        ASSERT_TRUE(known != detail::kPunctuation.end())
            << "unknown punctuation \"" << entry.symbol << "\"";
        EXPECT_EQ(entry.pattern, known->pattern) << "code of \"" << entry.symbol << "\"";
        // A row counts as marked when its note contains "非ITU"; the mark must be present exactly
        // for the table's non-ITU entries.
        const bool marked = entry.note.find("非ITU") != std::string::npos;
        EXPECT_EQ(marked, !known->itu) << "marking of \"" << entry.symbol << "\": " << entry.note;
        // Counts each symbol so that a second row for the same mark fails.
        EXPECT_EQ(++seen[entry.symbol], 1) << "\"" << entry.symbol << "\" appears twice";
    }
    // The article may list more marks, but these twelve must be present, matching the size floor
    // above.
    for (const auto* required : {".", ",", "?", "/", "(", ")", ":", "=", "+", "-", "\"", "@"}) {
        EXPECT_TRUE(seen.contains(required)) << "missing \"" << required << "\"";
    }
}

TEST_F(MorseReference, OtherLanguagesLettersAreTheCodesInUse)
{
    const auto entries = readCodeSection(m_lines, "【其他语言字母】");
    ASSERT_GE(entries.size(), 10U);
    for (const auto& entry : entries) {
        const auto known = std::find_if(detail::kOtherLetters.begin(), detail::kOtherLetters.end(),
                                        [&](const auto& c) { return c.symbol == entry.symbol; });
        ASSERT_TRUE(known != detail::kOtherLetters.end())
            << "unknown letter \"" << entry.symbol << "\"";
        EXPECT_EQ(entry.pattern, known->pattern) << "code of " << entry.symbol;
        // The note names the language, so an empty note fails.
        EXPECT_FALSE(entry.note.empty()) << entry.symbol << " names no language";
    }
}

TEST_F(MorseReference, SignalsAreTheirLettersWithOrWithoutTheGap)
{
    const auto codes = ituLetterCodes();
    struct Case {
        std::string_view heading;
        std::string_view letterGap; // between the letters' codes
        std::vector<std::string_view> required;
    };
    // Same-symbol signals run their letters' codes together, such as SOS as "...---..."; the
    // others keep a single-space letter gap, such as CQ as "-.-. --.-".
    const std::vector<Case> cases = {
        {"【特殊符号（同一符号）】", "", {"AR", "AS", "K", "SK", "BT", "KN", "SOS"}},
        {"【特殊符号（非同一符号）】", " ", {"CQ", "DE", "R"}},
    };
    for (const auto& c : cases) {
        const auto entries = readCodeSection(m_lines, c.heading);
        for (const auto& entry : entries) {
            std::string expected;
            // Each byte of the symbol must be a letter or digit of the table; any other byte
            // throws from codes.at.
            for (const char letter : entry.symbol) {
                expected += (expected.empty() ? "" : std::string(c.letterGap)) +
                            codes.at(std::string(1, letter));
            }
            EXPECT_EQ(entry.pattern, expected) << c.heading << " " << entry.symbol;
            EXPECT_FALSE(entry.note.empty())
                << c.heading << " " << entry.symbol << " has no meaning";
        }
        for (const auto required : c.required) {
            EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                    [&](const Entry& e) { return e.symbol == required; }))
                << c.heading << " lacks " << required;
        }
    }
}

TEST_F(MorseReference, WorkedTimingLineAddsUp)
{
    const auto at = std::find_if(m_lines.begin(), m_lines.end(),
                                 [](const std::string& l) { return l.starts_with("示例报文："); });
    ASSERT_TRUE(at != m_lines.end());
    // The prefix length is counted in UTF-8 bytes, which is what substr on the std::string
    // expects.
    const std::string message = at->substr(std::string_view("示例报文：").size());
    ASSERT_FALSE(message.empty());
    // The example must contain a space so that the seven-unit word gap is checked.
    ASSERT_NE(message.find(' '), std::string::npos) << "the example shows no word gap";
    ASSERT_TRUE(at + 1 != m_lines.end());
    const std::string expected = timingLine(message);
    EXPECT_EQ(*(at + 1), expected) << "timing line of \"" << message << "\"";

    // The sentence that counts the units.
    std::size_t signal = 0, inside = 0, between = 0, words = 0;
    // Recounts the units by kind, apart from timingLine: dots give 1 and dashes 3 units of signal,
    // with one unit between elements, three between letters and seven per space. For "E T" that is
    // signal 4, inside 0, between 0, words 7, total 11.
    const auto codes = ituLetterCodes();
    bool firstInWord = true;
    for (const char c : message) {
        if (c == ' ') {
            words += 7;
            firstInWord = true;
            continue;
        }
        between += firstInWord ? 0 : 3;
        firstInWord = false;
        const auto& pattern = codes.at(std::string(1, c));
        inside += pattern.size() - 1;
        for (const char element : pattern) {
            signal += element == '.' ? 1 : 3;
        }
    }
    // The four kinds must add up to the length of the timing line.
    ASSERT_EQ(signal + inside + between + words, expected.size());
    const std::string text = readResource("morse_reference.txt");
    // The counting phrases are searched across the whole article, not only near the example.
    for (const auto& phrase : {"有信号的部分共" + std::to_string(signal) + "个单位",
                               "字符内部的间隔共" + std::to_string(inside) + "个单位",
                               "字符之间的间隔共" + std::to_string(between) + "个单位",
                               "单词之间的间隔共" + std::to_string(words) + "个单位",
                               "合计" + std::to_string(expected.size()) + "个单位"}) {
        EXPECT_NE(text.find(phrase), std::string::npos) << "missing \"" << phrase << "\"";
    }
}

TEST_F(MorseReference, AbbreviationsHaveMeanings)
{
    const auto body = sectionBody(m_lines, "【常用缩略语】");
    ASSERT_TRUE(body);
    std::map<std::string, std::string> meanings;
    for (const auto& line : *body) {
        const auto fields = splitFields(line);
        // Each row has exactly two fields, and the byte-wise check accepts only ASCII uppercase
        // letters and digits, so a lowercase or non-ASCII abbreviation fails.
        ASSERT_EQ(fields.size(), 2U) << "malformed line \"" << line << "\"";
        EXPECT_TRUE(std::all_of(fields[0].begin(), fields[0].end(), [](unsigned char c) {
            return std::isupper(c) || std::isdigit(c);
        })) << fields[0];
        // emplace returns false for an abbreviation already seen, which marks a duplicate.
        EXPECT_TRUE(meanings.emplace(fields[0], fields[1]).second) << fields[0] << " appears twice";
    }
    for (const auto* required :
         {"73", "88", "CQ", "DE", "QTH", "QRZ", "QSL", "QRM", "QRN", "QSO", "RST", "TNX", "TU",
          "UR", "WX", "FB", "OM", "YL",  "HW",  "PSE", "BK",  "ES",  "GM",  "GA",  "GE",  "GN"}) {
        EXPECT_TRUE(meanings.contains(required)) << "missing " << required;
    }
}

// UTF-16 of a UTF-8 text.
std::u16string utf16(std::string_view utf8)
{
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // The sequence length comes from the lead byte alone, and the input is taken to be valid
        // UTF-8. The mask 0x7F >> length keeps 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4, so "·"
        // (C2 B7) becomes 0xB7.
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += length;
        // A code point above 0xFFFF becomes a surrogate pair: 0x1F600 minus 0x10000 is 0xF600,
        // giving 0xD83D and then 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

TEST_F(MorseReference, ExtendedCharactersAreThePunctuationAndSignalsListed)
{
    // Keys take the form the codec's entries use: a punctuation mark as itself and a signal
    // wrapped in angle brackets, such as "<SK>".
    std::map<std::u16string, std::string> listed;
    for (const auto& entry : readCodeSection(m_lines, "【标点符号】")) {
        listed.emplace(utf16(entry.symbol), entry.pattern);
    }
    for (const auto& entry : readCodeSection(m_lines, "【特殊符号（同一符号）】")) {
        listed.emplace(u"<" + utf16(entry.symbol) + u">", entry.pattern);
        // Other names a note gives: "也写作 KA".
        const auto also = entry.note.find("也写作 ");
        if (also != std::string::npos) {
            // Reads the two bytes after the marker, so only two-letter aliases are picked up;
            // emplace keeps the first code if the key is already listed.
            const std::string other =
                entry.note.substr(also + std::string_view("也写作 ").size(), 2);
            listed.emplace(u"<" + utf16(other) + u">", entry.pattern);
        }
    }
    std::size_t marks = 0;
    for (const codec::ExtendedEntry& entry : codec::extendedEntries()) {
        // entry.text is ASCII, so copying each UTF-16 unit into a char gives a printable name.
        const std::string name(entry.text.begin(), entry.text.end()); // ASCII
        ASSERT_TRUE(listed.contains(std::u16string(entry.text)))
            << name << " is not in the article";
        EXPECT_EQ(entry.pattern, listed.at(std::u16string(entry.text))) << "code of " << name;
        marks += entry.isSignal ? 0 : 1;
        if (!entry.isSignal) {
            // A non-signal entry is looked up by its one character, and the lookup must return
            // this very entry, compared by address.
            const codec::ExtendedEntry* found = codec::extendedPatternOf(entry.text.front());
            EXPECT_EQ(found, &entry) << name;
        }
    }
    // The two counts tie codec and article in both directions: every punctuation row must be a
    // codec mark, and the number of distinct listed keys must equal the number of codec entries.
    EXPECT_EQ(marks, readCodeSection(m_lines, "【标点符号】").size()) << "a mark is left out";
    EXPECT_EQ(codec::extendedEntries().size(), listed.size()) << "a signal is left out";
}

TEST_F(MorseReference, NoteSaysWhatTheOptionsAddAndHowSharedCodesReadBack)
{
    const auto note = std::find_if(m_lines.begin(), m_lines.end(),
                                   [](const std::string& l) { return l.starts_with("说明："); });
    ASSERT_TRUE(note != m_lines.end());
    for (const auto* phrase :
         {"扩展字符", "中文电码", "大写字母", "全角字母和数字", "全角标点", "<SK>"}) {
        EXPECT_NE(note->find(phrase), std::string::npos) << "the note does not name " << phrase;
    }

    // Each shared code reads back as the note says.
    struct Reading {
        std::string signal;
        std::string phrase; // how the note says it
        std::u16string back;
    };
    const std::vector<Reading> readings = {
        {"BT", "BT 译成“=”", u"="},      {"AR", "AR 译成“+”", u"+"},
        {"KN", "KN 译成“(”", u"("},      {"AS", "AS 译成“&”", u"&"},
        {"K", "K 译成 k", u"k"},         {"SN", "SN 译成 <VE>", u"<VE>"},
        {"KA", "KA 译成 <CT>", u"<CT>"},
    };
    // Each reading encodes "<signal>" with extended characters on and then decodes the result;
    // std::get throws if either step does not end in codec::Done.
    const codec::CodecOptions extended{.extendedCharacters = true};
    for (const auto& r : readings) {
        EXPECT_NE(note->find(r.phrase), std::string::npos) << "the note lacks " << r.phrase;
        const auto encoded =
            codec::encode(u"<" + utf16(r.signal) + u">", codec::SymbolSet{}, extended);
        const auto decoded =
            codec::decode(std::get<codec::Done>(encoded).result.text, codec::SymbolSet{}, extended);
        // The decoded text ends with a space after the character, so the expected value adds one.
        EXPECT_EQ(std::get<codec::Done>(decoded).result.text, r.back + u" ") << r.signal;
    }
}

TEST_F(MorseReference, TelegraphCodeExampleAgreesWithTheCodes)
{
    const auto body = sectionBody(m_lines, "【中文电码】");
    ASSERT_TRUE(body);
    const auto digits = ituLetterCodes();
    std::u16string characters;
    std::size_t examples = 0;
    for (const auto& line : *body) {
        const auto fields = splitFields(line);
        // Only three-field rows are examples (character, four-digit code, Morse codes); prose
        // lines are skipped.
        if (fields.size() != 3) {
            continue;
        }
        ++examples;
        const std::u16string character = utf16(fields[0]);
        ASSERT_EQ(character.size(), 1U) << line;
        characters += character;
        // std::stoi drops leading zeros, so "0022" is compared as 22.
        EXPECT_EQ(codec::telegraphCodeOf(character[0]), std::stoi(fields[1])) << line;
        // Four digit codes with letter gaps: one space between them.
        std::string expected;
        // Joins the digits' codes with single spaces; pop_back removes the last space, which
        // exists because splitFields never yields an empty field.
        for (const char digit : fields[1]) {
            expected += digits.at(std::string(1, digit)) + " ";
        }
        expected.pop_back();
        std::string written;
        std::istringstream codes(fields[2]);
        for (std::string code; codes >> code;) {
            // Each whitespace-separated code in the third field is converted, and one that fails
            // appears as "?", so the comparison shows where.
            written += toAsciiPattern(code).value_or("?") + " ";
        }
        if (!written.empty()) {
            written.pop_back();
        }
        EXPECT_EQ(written, expected) << line;
    }
    EXPECT_GE(examples, 2U);
    // The last line is the example's Morse text, as the translation window writes it.
    const auto encoded =
        codec::encode(characters, codec::SymbolSet{}, codec::CodecOptions{.telegraphCode = true});
    // The section's last line must be the codec's output for all the example characters, in row
    // order.
    EXPECT_EQ(std::get<codec::Done>(encoded).result.text, utf16(body->back()));
    const std::string text = readResource("morse_reference.txt");
    for (const auto* phrase : {"中”是 0022", "“文”是 2429", "台湾电码", "照常留字符间隔",
                               "自成一个单词", "单独成词的四位数字", "(错误)"}) {
        EXPECT_NE(text.find(phrase), std::string::npos) << "missing \"" << phrase << "\"";
    }
}

} // namespace
} // namespace tinkvell::content_test
