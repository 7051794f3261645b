// The usage notice (resources/notice.txt) and the form of all three resource texts.
//
// The notice is one line per paragraph, each starting with its number and a
// full-width colon ("1：" … "8："). The maker's name and numbers are written as
// the placeholders {{MAKER_NAME}}, {{MAKER_QQ}} and {{QQ_GROUPS}}, which the
// program fills from its build settings.

#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/content/content_text.h"

namespace tinkvell::content_test {
namespace {

constexpr std::string_view kResources[] = {"notice.txt", "morse_reference.txt",
                                           "cipher_methods.txt"};

TEST(ResourceTexts, AreUtf8WithLfLineEndsAndNoStrayWhitespace)
{
    for (const auto name : kResources) {
        SCOPED_TRACE(std::string(name));
        const std::string text = readResource(name);
        ASSERT_FALSE(text.empty()) << "missing or empty";
        EXPECT_TRUE(decodeUtf8(text)) << "not valid UTF-8";
        EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF")) << "starts with a byte-order mark";
        EXPECT_EQ(text.find('\r'), std::string::npos) << "has CR line ends";
        EXPECT_EQ(text.find('\t'), std::string::npos) << "has tabs, which break the alignment";
        EXPECT_EQ(text.back(), '\n') << "last line is not ended";
        for (const auto& line : splitLines(text)) {
            EXPECT_FALSE(!line.empty() && line.back() == ' ')
                << "trailing space: \"" << line << "\"";
        }
    }
}

// The paragraph number a line starts with ("3：…" gives 3), or 0.
int paragraphNumber(std::string_view line)
{
    std::size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) {
        ++digits;
    }
    if (digits == 0 || !line.substr(digits).starts_with("：")) {
        return 0;
    }
    return std::stoi(std::string(line.substr(0, digits)));
}

TEST(Notice, HasEightNumberedParagraphsInOrder)
{
    const auto lines = splitLines(readResource("notice.txt"));
    std::vector<int> numbers;
    for (const auto& line : lines) {
        ASSERT_FALSE(line.empty()) << "empty line";
        const int number = paragraphNumber(line);
        EXPECT_NE(number, 0) << "line outside a numbered paragraph: \"" << line << "\"";
        numbers.push_back(number);
        const auto body = line.substr(line.find("：") + std::string_view("：").size());
        EXPECT_GE(displayWidth(body), 10U) << "paragraph " << number << " says nothing";
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Notice, PlaceholdersStandOnceInTheirParagraphs)
{
    const auto lines = splitLines(readResource("notice.txt"));
    // Every "{{NAME}}" in the text, with the paragraph it stands in.
    std::multimap<std::string, int> found;
    for (const auto& line : lines) {
        for (auto open = line.find("{{"); open != std::string::npos;
             open = line.find("{{", open + 2)) {
            const auto close = line.find("}}", open);
            ASSERT_NE(close, std::string::npos) << "unclosed placeholder in \"" << line << "\"";
            found.emplace(line.substr(open + 2, close - open - 2), paragraphNumber(line));
        }
    }
    const std::multimap<std::string, int> expected = {
        {"MAKER_NAME", 4}, {"MAKER_QQ", 4}, {"QQ_GROUPS", 6}};
    EXPECT_EQ(found, expected);
}

// The promise about files names every file the program writes: the sound
// the user exports to a place of their choosing and the learner's record the
// user creates or opens; and every file it reads: the sound files the user
// opens to have them decoded, the text file picked for copying, and the record.
TEST(Notice, FilePromiseNamesEveryFileReadOrWritten)
{
    std::string promise;
    for (const auto& line : splitLines(readResource("notice.txt"))) {
        if (paragraphNumber(line) == 7) {
            promise = line;
        }
    }
    ASSERT_FALSE(promise.empty());
    EXPECT_NE(promise.find("不保存任何内容"), std::string::npos) << promise;
    EXPECT_NE(promise.find("不读取任何文件"), std::string::npos) << promise;
    EXPECT_EQ(promise.find("不读写任何文件"), std::string::npos)
        << "the exported sound is written: " << promise;
    EXPECT_NE(promise.find("唯一会写入的文件"), std::string::npos) << promise;
    EXPECT_NE(promise.find("“导出声音”"), std::string::npos) << promise;
    EXPECT_NE(promise.find("唯一会读取的文件"), std::string::npos) << promise;
    EXPECT_NE(promise.find("“打开声音文件”"), std::string::npos) << promise;
    EXPECT_NE(promise.find("“发报练习”"), std::string::npos) << promise;
    EXPECT_NE(promise.find("“选择文件…”"), std::string::npos) << promise;
    EXPECT_NE(promise.find("“学习记录”"), std::string::npos) << promise;
}

} // namespace
} // namespace tinkvell::content_test
