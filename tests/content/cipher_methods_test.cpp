// Facts of the cipher-methods article (resources/cipher_methods.txt).
//
// Format the article keeps so that these readers stay simple:
// - The first line is "几种常见密码形式："; each method starts with a line
//   "1、" … "5、"; the newer forms start at the line "一些新兴的密码形式：".
// - Worked examples are lines "key：value" (full-width colon); spaces inside a
//   value are ignored. Keys used: 1 密文, 第一行, 第二行, 明文; 2 明文字母,
//   密文字母, 明文, 密文; 3 明文, 序号 (decimal, space separated), 二进制 (space
//   separated); 5 密钥单词, 明文, 密钥, 密文; newer forms 键盘右移, 键盘顺序,
//   九宫格, 字形, 倒看, each written "input → output", and the lines 字母表 and 键盘.
// - The letter frequency table of 4 is rows of "letter percent%" cells.
// - The Vigenère square of 5 is a header row of four spaces and the spaced
//   alphabet, then 26 rows "X   X Y Z …".
// - Table rows (lines aligned with runs of spaces, and lines of ASCII only) fit
//   in 60 columns, counting two for a non-ASCII character.

#include <algorithm>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/content/content_text.h"
#include "transforms/text_transforms.h"

namespace tinkvell::content_test {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kNewerForms = "一些新兴的密码形式：";

// Position of an upper-case letter, A = 0.
int letterIndex(char letter) { return static_cast<int>(kAlphabet.find(letter)); }

// Every letter moved `shift` places on through the alphabet, wrapping after Z.
std::string shiftLetters(std::string_view text, int shift)
{
    std::string out;
    for (const char c : text) {
        out += kAlphabet[static_cast<std::size_t>((letterIndex(c) + shift) % 26)];
    }
    return out;
}

// The alphabet starting at the letter with the given position.
std::string alphabetFrom(int start) { return shiftLetters(kAlphabet, start); }

// Binary digits of a positive number, most significant first.
std::string toBinary(int n)
{
    std::string digits;
    for (; n > 0; n /= 2) {
        digits.insert(digits.begin(), static_cast<char>('0' + n % 2));
    }
    return digits;
}

// The words of a text separated by single spaces.
std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    std::string current;
    for (const char c : text) {
        if (c == ' ') {
            if (!current.empty()) {
                out.push_back(current);
            }
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        out.push_back(current);
    }
    return out;
}

constexpr std::string_view kKeyboardOrder = "QWERTYUIOPASDFGHJKLZXCVBNM";

// Each letter replaced by the key to its right on a QWERTY keyboard ('?' at a row's end).
std::string keyToTheRight(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        char right = '?';
        for (const std::string_view row : {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"}) {
            const auto at = row.find(c);
            if (at != std::string_view::npos && at + 1 < row.size()) {
                right = row[at + 1];
            }
        }
        out += right;
    }
    return out;
}

// Each letter replaced by the keyboard letter at its alphabet position (A by Q, B by W …).
std::string keyboardOrder(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        out += kKeyboardOrder[static_cast<std::size_t>(letterIndex(c))];
    }
    return out;
}

// Each letter as its phone key digit and its place on that key ("S" is "74").
std::string phoneKeypad(std::string_view text)
{
    constexpr std::string_view keys[] = {"ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
    std::string out;
    for (const char c : text) {
        for (std::size_t k = 0; k < std::size(keys); ++k) {
            if (const auto at = keys[k].find(c); at != std::string_view::npos) {
                out += std::to_string(k + 2) + std::to_string(at + 1);
            }
        }
    }
    return out;
}

// Digits that stand for letters of a similar shape read as those letters.
std::string readLetterShapes(std::string_view text)
{
    const std::map<char, char> shapes = {{'0', 'O'}, {'1', 'I'}, {'3', 'E'}, {'4', 'A'},
                                         {'5', 'S'}, {'7', 'T'}, {'8', 'B'}};
    std::string out;
    for (const char c : text) {
        out += shapes.contains(c) ? shapes.at(c) : c;
    }
    return out;
}

// Digits as they look turned upside down: order reversed, each read as a letter.
std::string readUpsideDown(std::string_view digits)
{
    const std::map<char, char> turned = {{'0', 'O'}, {'1', 'I'}, {'2', 'Z'}, {'3', 'E'},
                                         {'4', 'h'}, {'5', 'S'}, {'7', 'L'}, {'8', 'B'}};
    std::string out;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        out += turned.contains(*it) ? turned.at(*it) : '?';
    }
    return out;
}

class CipherMethods : public ::testing::Test {
protected:
    // The lines of method n (1 to 5), from its heading to the next method or the newer forms.
    std::vector<std::string> method(int n) const
    {
        const std::string heading = std::to_string(n) + "、";
        const std::string next = std::to_string(n + 1) + "、";
        std::vector<std::string> body;
        bool inside = false;
        for (const auto& line : m_lines) {
            if (inside && (line.starts_with(next) || line == kNewerForms)) {
                break;
            }
            inside = inside || line.starts_with(heading);
            if (inside) {
                body.push_back(line);
            }
        }
        return body;
    }

    // The lines of the newer forms.
    std::vector<std::string> newerForms() const
    {
        const auto at = std::find(m_lines.begin(), m_lines.end(), kNewerForms);
        return {at, m_lines.end()};
    }

    // The value of "key：value" in the given lines; fails the test when missing.
    static std::string value(const std::vector<std::string>& lines, std::string_view key)
    {
        const auto found = findValue(lines, key);
        EXPECT_TRUE(found) << "no line \"" << key << "：\"";
        return found.value_or("");
    }

    std::vector<std::string> m_lines = splitLines(readResource("cipher_methods.txt"));
};

TEST_F(CipherMethods, FiveNumberedMethodsThenTheNewerForms)
{
    ASSERT_FALSE(m_lines.empty());
    EXPECT_EQ(m_lines.front(), "几种常见密码形式：");
    std::vector<int> numbers;
    for (const auto& line : m_lines) {
        for (int n = 1; n <= 9; ++n) {
            if (line.starts_with(std::to_string(n) + "、")) {
                numbers.push_back(n);
            }
        }
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(std::count(m_lines.begin(), m_lines.end(), kNewerForms), 1);
    EXPECT_FALSE(method(5).empty());
    EXPECT_GT(newerForms().size(), 1U);
}

TEST_F(CipherMethods, RailFenceExampleIsWhatTheEncryptionWindowComputes)
{
    const auto lines = method(1);
    const std::string cipher = value(lines, "密文");
    const std::string plain = value(lines, "明文");
    ASSERT_EQ(cipher, "TEOGSDYUTAENNHLNETAMSHVAED");

    // Independently: the first half (one more letter when odd) is the first row.
    const std::size_t firstRowLength = (cipher.size() + 1) / 2;
    EXPECT_EQ(value(lines, "第一行"), cipher.substr(0, firstRowLength));
    EXPECT_EQ(value(lines, "第二行"), cipher.substr(firstRowLength));
    std::string merged;
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        merged += i % 2 == 0 ? cipher[i / 2] : cipher[firstRowLength + i / 2];
    }
    EXPECT_EQ(plain, merged);
    EXPECT_EQ(plain, "THELONGESTDAYMUSTHAVEANEND");

    // The program's two rail-fence buttons.
    EXPECT_EQ(narrowAscii(transforms::railFenceInterleave(widenAscii(cipher))), plain);
    EXPECT_EQ(narrowAscii(transforms::railFenceSplit(widenAscii(plain))), cipher);
}

TEST_F(CipherMethods, CaesarAlphabetsAndWordAreShiftedByThree)
{
    const auto lines = method(2);
    EXPECT_EQ(value(lines, "明文字母"), kAlphabet);
    EXPECT_EQ(value(lines, "密文字母"), "DEFGHIJKLMNOPQRSTUVWXYZABC");
    EXPECT_EQ(value(lines, "密文字母"), alphabetFrom(3));
    const std::string plain = value(lines, "明文");
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(value(lines, "密文"), shiftLetters(plain, 3)) << "plain word " << plain;
}

TEST_F(CipherMethods, BinaryExampleReadsLetterPositions)
{
    const auto lines = method(3);
    const std::string plain = value(lines, "明文");
    // findValue drops the spaces, so the two number lines are read here.
    std::vector<std::string> decimal;
    std::vector<std::string> binary;
    for (const auto& line : lines) {
        if (line.starts_with("序号：")) {
            decimal = words(line.substr(std::string_view("序号：").size()));
        } else if (line.starts_with("二进制：")) {
            binary = words(line.substr(std::string_view("二进制：").size()));
        }
    }
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(decimal.size(), plain.size());
    ASSERT_EQ(binary.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const int position = letterIndex(plain[i]) + 1;
        EXPECT_EQ(decimal[i], std::to_string(position)) << "position of " << plain[i];
        EXPECT_EQ(binary[i], toBinary(position)) << "binary of " << position;
        EXPECT_EQ(std::stoi(binary[i], nullptr, 2), position) << binary[i] << " read back";
    }
}

TEST_F(CipherMethods, StatementsAboutTheProgramsButtonsHold)
{
    const std::string text = readResource("cipher_methods.txt");
    // "25" through decimal-to-binary, and letter 25.
    ASSERT_NE(text.find("“25”得到“11001”，25号字母是Y"), std::string::npos);
    const auto number = transforms::readDecimalNumber(u"25");
    ASSERT_TRUE(number);
    EXPECT_EQ(narrowAscii(transforms::decimalToBinary(*number)), toBinary(25));
    EXPECT_EQ(toBinary(25), "11001");
    EXPECT_EQ(kAlphabet[24], 'Y');
    // Rotation forward by 2.
    ASSERT_NE(text.find("“abcdef”向前移动2位得到“cdefab”"), std::string::npos);
    EXPECT_EQ(
        narrowAscii(transforms::rotateText(u"abcdef", 2, transforms::RotateDirection::Forward)),
        "cdefab");
}

TEST_F(CipherMethods, FrequencyTableIsCompleteAndPlausible)
{
    static const std::regex cell(R"(([A-Z]) +([0-9]+\.[0-9]+)%)");
    std::vector<std::pair<char, double>> table;
    for (const auto& line : method(4)) {
        if (line.empty() || line.front() < 'A' || line.front() > 'Z') {
            continue;
        }
        for (std::sregex_iterator it(line.begin(), line.end(), cell), end; it != end; ++it) {
            table.emplace_back((*it)[1].str().front(), std::stod((*it)[2].str()));
        }
    }
    ASSERT_EQ(table.size(), 26U);
    std::set<char> letters;
    for (const auto& [letter, percent] : table) {
        letters.insert(letter);
    }
    EXPECT_EQ(letters.size(), 26U) << "a letter is missing or repeated";
    EXPECT_EQ(table[0].first, 'E');
    EXPECT_EQ(table[1].first, 'T');
    EXPECT_EQ(table[2].first, 'A');
    EXPECT_NEAR(table[0].second, 12.7, 0.5);
    for (std::size_t i = 1; i < table.size(); ++i) {
        EXPECT_LE(table[i].second, table[i - 1].second)
            << table[i].first << " after " << table[i - 1].first;
    }
    const double sum = std::accumulate(table.begin(), table.end(), 0.0,
                                       [](double s, const auto& row) { return s + row.second; });
    EXPECT_NEAR(sum, 100.0, 1.0);
    for (const char rare : {'J', 'Q', 'X', 'Z'}) {
        const auto row = std::find_if(table.begin(), table.end(),
                                      [&](const auto& r) { return r.first == rare; });
        ASSERT_TRUE(row != table.end());
        EXPECT_LT(row->second, 0.5) << rare;
    }
}

TEST_F(CipherMethods, VigenereSquareRowsAreShiftedAlphabets)
{
    const auto lines = method(5);
    std::string spaced;
    for (const char c : kAlphabet) {
        spaced += std::string(spaced.empty() ? "" : " ") + c;
    }
    const auto header = std::find(lines.begin(), lines.end(), "    " + spaced);
    ASSERT_TRUE(header != lines.end()) << "no header row";
    ASSERT_GE(lines.end() - header, 27);
    for (int row = 0; row < 26; ++row) {
        std::string expected(1, kAlphabet[static_cast<std::size_t>(row)]);
        expected += "  ";
        for (const char c : alphabetFrom(row)) {
            expected += std::string(" ") + c;
        }
        EXPECT_EQ(*(header + 1 + row), expected)
            << "row " << kAlphabet[static_cast<std::size_t>(row)];
    }
    const auto after = header + 27;
    EXPECT_TRUE(after == lines.end() || after->empty() || (*after)[0] < 'A' || (*after)[0] > 'Z')
        << "more than 26 rows";
}

TEST_F(CipherMethods, VigenereExampleEncryptsWithTheRepeatedKey)
{
    const auto lines = method(5);
    const std::string keyword = value(lines, "密钥单词");
    const std::string plain = value(lines, "明文");
    const std::string key = value(lines, "密钥");
    ASSERT_FALSE(keyword.empty());
    ASSERT_GT(plain.size(), keyword.size()) << "the key should repeat";
    std::string repeated;
    std::string cipher;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        repeated += keyword[i % keyword.size()];
        cipher += kAlphabet[static_cast<std::size_t>(
            (letterIndex(plain[i]) + letterIndex(repeated.back())) % 26)];
    }
    EXPECT_EQ(key, repeated);
    EXPECT_EQ(value(lines, "密文"), cipher) << plain << " with key " << keyword;

    // Every look-up "X行Y列是Z" quoted in the walk-through.
    static const std::regex lookup("([A-Z])行([A-Z])列是([A-Z])");
    const std::string text = readResource("cipher_methods.txt");
    int lookups = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), lookup), end; it != end;
         ++it, ++lookups) {
        const char row = (*it)[1].str().front();
        const char column = (*it)[2].str().front();
        const char at = (*it)[3].str().front();
        EXPECT_EQ(at, shiftLetters(std::string(1, column), letterIndex(row)).front()) << it->str();
    }
    EXPECT_GT(lookups, 0);
}

TEST_F(CipherMethods, NewerFormsExamplesFollowTheirRules)
{
    const auto lines = newerForms();
    EXPECT_EQ(value(lines, "字母表"), kAlphabet);
    EXPECT_EQ(value(lines, "键盘表"), kKeyboardOrder);

    struct Case {
        std::string_view key;
        std::string (*rule)(std::string_view);
    };
    const Case cases[] = {
        {"键盘右移", keyToTheRight}, {"键盘顺序", keyboardOrder}, {"九宫格", phoneKeypad},
        {"字形", readLetterShapes},  {"倒看", readUpsideDown},
    };
    for (const auto& c : cases) {
        const std::string line = value(lines, c.key); // spaces removed
        const auto arrow = line.find("→");
        ASSERT_NE(arrow, std::string::npos) << c.key;
        const std::string input = line.substr(0, arrow);
        const std::string output = line.substr(arrow + std::string_view("→").size());
        EXPECT_EQ(output, c.rule(input)) << c.key << ": " << input;
    }
}

TEST_F(CipherMethods, TableRowsFitTheBox)
{
    for (const auto& line : m_lines) {
        const bool asciiOnly =
            std::all_of(line.begin(), line.end(), [](unsigned char c) { return c < 0x80; });
        if (asciiOnly || line.find("  ") != std::string::npos) {
            EXPECT_LE(displayWidth(line), 60U) << "\"" << line << "\"";
        }
    }
}

} // namespace
} // namespace tinkvell::content_test
