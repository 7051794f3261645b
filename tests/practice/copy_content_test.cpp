// What "抄收练习" sends: the word list drawn by frequency, abbreviations with
// meanings, contacts with their structure and each station's own speed, the
// Chinese phrases through the telegraph code and back, and text files read
// or refused.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codec/telegraph_code.h"
#include "practice/copy_content.h"
#include "practice/koch.h"
#include "practice/prosigns.h"
#include "practice/score_report.h"

namespace {

using namespace tinkvell::practice;

// Builds a readable failure message: a procedure-signal character is replaced by its written form
// from signalText, appended one code unit at a time, an ASCII character is kept as it is, and any
// other character prints as '?', so each non-signal character gives exactly one byte.
std::string narrow(std::u32string_view text)
{
    std::string out;
    for (const char32_t c : text) {
        const std::u16string_view signal = signalText(c);
        if (!signal.empty()) {
            out.append(signal.begin(), signal.end());
        } else {
            out += c < 0x80 ? static_cast<char>(c) : '?';
        }
    }
    return out;
}

// Every character of a sent text is one the practice sounds, words split by single spaces.
bool isSendable(std::u32string_view text)
{
    // Refusing empty text, a space at either end and any double space means that splitting on
    // single spaces can never produce an empty word.
    if (text.empty() || text.front() == U' ' || text.back() == U' ' ||
        text.find(U"  ") != std::u32string_view::npos) {
        return false;
    }
    // Apart from the single spaces between words, every character must have a Morse pattern, which
    // is the test for whether a practice can sound it.
    return std::all_of(text.begin(), text.end(),
                       [](char32_t c) { return c == U' ' || !morsePattern(c).empty(); });
}

TEST(CopyContent, CommonWordsAreDrawnByFrequency)
{
    const std::span<const CommonWord> words = commonWords();
    // The list must hold between 500 and 1000 words.
    ASSERT_GE(words.size(), 500U);
    ASSERT_LE(words.size(), 1000U);
    std::set<std::u32string_view> distinct;
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_TRUE(isSendable(words[i].word)) << narrow(words[i].word);
        // Counts may tie but never rise, so the list runs from the most frequent word down and
        // words[0] is the most frequent.
        EXPECT_TRUE(i == 0 || words[i - 1].count >= words[i].count) << narrow(words[i].word);
        distinct.insert(words[i].word);
    }
    // If the set is smaller than the list, some word appears twice.
    EXPECT_EQ(distinct.size(), words.size());
    // The most frequent word comes about as often as its share of the counts says.
    long long total = 0;
    for (const CommonWord& word : words) {
        total += word.count;
    }
    // A fixed seed makes the 40000 draws the same on every run, so the statistical checks below
    // cannot pass on one run and fail on the next.
    Pcg32 random(7);
    std::map<std::u32string, int> drawn;
    constexpr int kDraws = 40000;
    for (int i = 0; i < kDraws; ++i) {
        ++drawn[drawCommonWord(random)];
    }
    // The expected share is the first word's count divided by the total of all counts. For
    // example, a share of 0.05 over 40000 draws expects 2000 draws, and the 10 % tolerance then
    // accepts any count from 1800 to 2200.
    const double expected = static_cast<double>(words[0].count) / static_cast<double>(total);
    const double seen = static_cast<double>(drawn[std::u32string(words[0].word)]) / kDraws;
    EXPECT_NEAR(seen, expected, expected * 0.1);
    // With a uniform draw, the rarest word would come up about as often as the first. Requiring
    // fewer than a twentieth of the first word's draws shows that the counts weight the draw.
    EXPECT_LT(drawn[std::u32string(words.back().word)], drawn[std::u32string(words[0].word)] / 20);
}

TEST(CopyContent, AbbreviationsHaveMeaningsShownAfterScoring)
{
    std::set<std::u32string_view> seen;
    for (const Abbreviation& entry : abbreviations()) {
        EXPECT_TRUE(isSendable(entry.text)) << narrow(entry.text);
        EXPECT_FALSE(entry.meaning.empty()) << narrow(entry.text);
        // The insert returns false when the text is already in the set, which flags a duplicate
        // abbreviation.
        EXPECT_TRUE(seen.insert(entry.text).second) << narrow(entry.text);
    }
    // These common abbreviations must all be in the table.
    for (const char32_t* code : {U"cq", U"qth", U"qrm", U"qrn", U"qsl", U"73", U"rst"}) {
        EXPECT_TRUE(seen.contains(code)) << narrow(code);
    }
    Pcg32 random(3);
    // Twenty items are drawn at 20 wpm over one minute. Every drawn text must come from the table,
    // and its note must contain that entry's meaning, possibly along with other text.
    for (const CopyItem& item :
         drawCopyItems(random, CopyContent::Abbreviations, {20, 20}, 1, 20)) {
        const auto entry = std::find_if(abbreviations().begin(), abbreviations().end(),
                                        [&](const Abbreviation& a) { return a.text == item.text; });
        ASSERT_NE(entry, abbreviations().end()) << narrow(item.text);
        EXPECT_NE(item.note.find(entry->meaning), std::u16string::npos) << narrow(item.text);
    }
}

TEST(CopyContent, TelegraphPhrasesRoundTripThroughTheCode)
{
    ASSERT_GE(telegraphPhrases().size(), 20U);
    for (const std::u16string_view phrase : telegraphPhrases()) {
        // The item sends the code digits and keeps the phrase itself as its note.
        const CopyItem item = telegraphPhraseItem(phrase);
        EXPECT_EQ(item.note, phrase);
        EXPECT_TRUE(isSendable(item.text));
        // Four digits a character, every character there, and back to the phrase.
        std::u16string back;
        // Each group is four digits followed by a separating space, so the loop steps by five. The
        // last group has no space after it, but substr(at, 4) still takes all four of its digits.
        for (std::size_t at = 0; at < item.text.size(); at += 5) {
            const std::u32string digits = item.text.substr(at, 4);
            // A slice shorter than four means the text did not end on a whole group.
            ASSERT_EQ(digits.size(), 4U);
            const std::int32_t code = std::stoi(narrow(digits));
            // Each code maps back to one character, and that character is appended as a single
            // UTF-16 unit so the result can be compared with the phrase.
            back += static_cast<char16_t>(tinkvell::codec::characterOfTelegraphCode(code));
        }
        EXPECT_EQ(back, phrase);
    }
}

// The structure of a contact as sent: who calls, who answers, what each over holds.
TEST(CopyContent, ContactsAreSentAsOnTheAir)
{
    bool chinese = false;
    bool foreign = false;
    std::set<int> speeds;
    const std::u32string ar(1, signalCharacter(u"<AR>"));
    const std::u32string kn(1, signalCharacter(u"<KN>"));
    const std::u32string sk(1, signalCharacter(u"<SK>"));
    // Forty seeds give forty contacts of each kind, enough to see both kinds of callsign and
    // several speeds.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Pcg32 random(seed);
        const std::vector<CopyItem> chat = drawContact(random, ContactKind::RagChew, 20);
        ASSERT_EQ(chat.size(), 6U);
        for (const CopyItem& over : chat) {
            EXPECT_TRUE(isSendable(over.text)) << narrow(over.text);
            // Each over of a 20 wpm contact is sent at 17 to 23 wpm, within three of the requested
            // speed.
            EXPECT_GE(over.characterWpm, 17);
            EXPECT_LE(over.characterWpm, 23);
        }
        // A calls CQ, B answers, and each keeps its own speed in every over.
        const std::u32string& cq = chat[0].text;
        ASSERT_TRUE(cq.starts_with(U"cq cq cq de ")) << narrow(cq);
        // Station A's call starts after the 12 characters of "cq cq cq de " and runs to the next
        // space. For example, "cq cq cq de bg1abc k" gives "bg1abc".
        const std::u32string a = cq.substr(12, cq.find(U' ', 12) - 12);
        const std::u32string& answer = chat[1].text;
        ASSERT_TRUE(answer.starts_with(a + U" de ")) << narrow(answer);
        // B's call starts after A's call and " de " (four characters) and runs to the next space.
        const std::u32string b =
            answer.substr(a.size() + 4, answer.find(U' ', a.size() + 4) - a.size() - 4);
        EXPECT_NE(a, b);
        for (std::size_t i = 0; i < chat.size(); ++i) {
            // Even overs are A's and odd overs are B's, so each over must match the speed of its
            // station's first over, chat[0] or chat[1].
            EXPECT_EQ(chat[i].characterWpm, chat[i % 2].characterWpm) << i;
        }
        speeds.insert(chat[0].characterWpm);
        speeds.insert(chat[1].characterWpm);
        // A's report (over 2) carries the report, name, location and a question back. B's reply
        // (over 3) adds rig, power and weather.
        for (const char32_t* part : {U"rst", U"name", U"qth", U"hw?"}) {
            EXPECT_NE(chat[2].text.find(part), std::u32string::npos) << narrow(part);
        }
        for (const char32_t* part : {U"rst", U"name", U"qth", U"rig", U"pwr", U"wx"}) {
            EXPECT_NE(chat[3].text.find(part), std::u32string::npos) << narrow(part);
        }
        EXPECT_NE(chat[4].text.find(U"73"), std::u32string::npos);
        // The prosigns are each one character (one code on the air), never two letters.
        EXPECT_TRUE(answer.ends_with(U" " + ar)) << narrow(answer);
        // Overs alternate "called de caller", so each over names the other station first: A's
        // overs end "b de a" and B's overs end "a de b". Overs 2 and 3 close with KN, and the last
        // two close with SK, with B adding " ee" at the very end.
        EXPECT_TRUE(chat[2].text.ends_with(b + U" de " + a + U" " + kn)) << narrow(chat[2].text);
        EXPECT_TRUE(chat[3].text.ends_with(a + U" de " + b + U" " + kn)) << narrow(chat[3].text);
        EXPECT_TRUE(chat[4].text.ends_with(b + U" de " + a + U" " + sk)) << narrow(chat[4].text);
        EXPECT_TRUE(chat[5].text.ends_with(a + U" de " + b + U" " + sk + U" ee"))
            << narrow(chat[5].text);
        for (const CopyItem& over : chat) {
            // No word of any over may be the letters of a prosign, which shows the prosigns were
            // sent as single characters.
            for (const std::u32string& word : wordsOf(std::span(&over, 1))) {
                EXPECT_TRUE(word != U"sk" && word != U"kn" && word != U"ar") << narrow(over.text);
            }
        }
        // A call starting with 'b' sets chinese and any other call sets foreign. Both flags must
        // be set by the end, so both kinds of call must appear across the seeds.
        for (const std::u32string& call : {a, b}) {
            (call.starts_with(U'b') ? chinese : foreign) = true;
        }

        // Draws a contest contact at 30 wpm, continuing from the same generator.
        const std::vector<CopyItem> test = drawContact(random, ContactKind::Contest, 30);
        ASSERT_TRUE(test[0].text.starts_with(U"cq test ")) << narrow(test[0].text);
        // The runner's call follows the eight characters of "cq test ".
        const std::u32string runner = test[0].text.substr(8, test[0].text.find(U' ', 8) - 8);
        // After the CQ, the overs come in exchanges of four, and there are at least two of them (1
        // + 2 × 4 = 9).
        ASSERT_EQ((test.size() - 1) % 4, 0U);
        ASSERT_GE(test.size(), 9U);
        // In each exchange, the caller sends only its call. The runner answers with that call and
        // "5nn" at the runner's own speed, test[0]'s. The caller replies "tu 5nn" at its own
        // speed. The runner closes with "tu" and its call.
        for (std::size_t i = 1; i < test.size(); i += 4) {
            const std::u32string& caller = test[i].text;
            EXPECT_TRUE(test[i + 1].text.starts_with(caller + U" 5nn "))
                << narrow(test[i + 1].text);
            EXPECT_TRUE(test[i + 2].text.starts_with(U"tu 5nn ")) << narrow(test[i + 2].text);
            EXPECT_EQ(test[i + 3].text, U"tu " + runner);
            EXPECT_EQ(test[i + 1].characterWpm, test[0].characterWpm);
            EXPECT_EQ(test[i + 2].characterWpm, test[i].characterWpm);
        }
    }
    EXPECT_TRUE(chinese);
    EXPECT_TRUE(foreign);
    EXPECT_GE(speeds.size(), 4U);
}

TEST(CopyContent, RunsFillTheirMinutes)
{
    for (const CopyContent content :
         {CopyContent::CommonWords, CopyContent::Abbreviations, CopyContent::Callsigns,
          CopyContent::Contacts, CopyContent::TelegraphPhrases}) {
        // Every content kind starts from the same seed.
        Pcg32 random(11);
        const Speeds speeds{20, 15};
        // Two minutes of items, so the run must take at most 120 seconds.
        const std::vector<CopyItem> items = drawCopyItems(random, content, speeds, 2);
        ASSERT_FALSE(items.empty());
        const double seconds = itemsSeconds(items, speeds);
        // A contact is kept whole, so the first may run over.
        if (content != CopyContent::Contacts) {
            // At most 120 seconds and more than 100 seconds means the draw stopped before going
            // over but left less than 20 seconds unused. Contacts skip this check, as the comment
            // above says.
            EXPECT_LE(seconds, 120.0);
            EXPECT_GT(seconds, 100.0);
        }
        for (const CopyItem& item : items) {
            EXPECT_TRUE(isSendable(item.text)) << narrow(item.text);
        }
        // A fresh generator with the same seed and a fifth argument of 3 must yield exactly three
        // items.
        Pcg32 counted(11);
        EXPECT_EQ(drawCopyItems(counted, content, speeds, 2, 3).size(), 3U);
    }
}

TEST(CopyContent, TextFilesAreReadOrRefused)
{
    // Each case gives the raw bytes, the expected problem, the words that will be sent, and the
    // skipped characters.
    struct Case {
        const char* name;
        std::string bytes;
        TextFileProblem problem;
        std::vector<std::u32string> words;
        std::u32string skipped;
    };
    // The cases show that words are lowercased with their sendable punctuation kept. Skipped
    // characters are listed once each, in the order they are met. A file holding only skipped
    // characters reports NothingToSend but still lists them. Any byte problem (binary content,
    // invalid UTF-8, or one byte over kMaximumTextFileBytes) returns no words and no skipped
    // characters.
    const std::vector<Case> cases{
        {"plain",
         "CQ de BG1ABC, 73.",
         TextFileProblem::None,
         {U"cq", U"de", U"bg1abc,", U"73."},
         U""},
        {"byte-order mark and lines",
         "\xEF\xBB\xBFhello\r\nworld\n",
         TextFileProblem::None,
         {U"hello", U"world"},
         U""},
        {"full-width and Chinese punctuation",
         "\xEF\xBC\xA1\xEF\xBC\xA2\xE3\x80\x82",
         TextFileProblem::None,
         {U"ab."},
         U""},
        {"skipped, each once",
         "it's (me) 'ok' \xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0 \xC3\xA9",
         TextFileProblem::None,
         {U"it's", U"(me)", U"'ok'"},
         U"\u4F60\u597D\u00E9"},
        {"empty", "", TextFileProblem::Empty, {}, U""},
        {"only white space", " \n\t ", TextFileProblem::Empty, {}, U""},
        {"nothing to send",
         "\xE4\xBD\xA0\xE5\xA5\xBD",
         TextFileProblem::NothingToSend,
         {},
         U"\u4F60\u597D"},
        {"binary: NUL", std::string("ab\0cd", 5), TextFileProblem::Binary, {}, U""},
        {"binary: control",
         "ab\x01"
         "cd",
         TextFileProblem::Binary,
         {},
         U""},
        {"not UTF-8: Latin-1", "caf\xE9", TextFileProblem::NotUtf8, {}, U""},
        {"not UTF-8: cut sequence", "ab\xE4\xBD", TextFileProblem::NotUtf8, {}, U""},
        {"not UTF-8: overlong", "\xC0\xAF", TextFileProblem::NotUtf8, {}, U""},
        {"not UTF-8: surrogate", "\xED\xA0\x80", TextFileProblem::NotUtf8, {}, U""},
        {"huge", std::string(kMaximumTextFileBytes + 1, 'a'), TextFileProblem::TooLarge, {}, U""},
    };
    for (const Case& c : cases) {
        const CopyText text = readCopyText(c.bytes);
        EXPECT_EQ(text.problem, c.problem) << c.name;
        EXPECT_EQ(text.words, c.words) << c.name;
        EXPECT_EQ(text.skipped, c.skipped) << c.name;
    }
    // At the limit a file is still read; a run of letters is cut into words of 48.
    const CopyText largest = readCopyText(std::string(kMaximumTextFileBytes, 'e'));
    EXPECT_EQ(largest.problem, TextFileProblem::None);
    EXPECT_EQ(largest.words.size(), kMaximumTextFileBytes / 48 + 1);
}

// Every character the codec sends with its extended characters is sent, in its sent form; a
// signal written as the translation window takes it is one character.
TEST(CopyContent, TextFilesSendTheExtendedCharacters)
{
    const std::u32string sk(1, signalCharacter(u"<SK>"));
    const std::u32string ar(1, signalCharacter(u"<AR>"));
    struct Case {
        const char* text;
        std::vector<std::u32string> words;
        std::u32string skipped;
    };
    // Both "<SK>" and "<sk>" become the one signal character, and two signals can share a word. An
    // unknown "<XY>" or an unclosed "<SK" keeps only its letters, and each '<' and '>' is skipped.
    // A word made only of skipped marks is dropped entirely.
    const Case cases[] = {
        {"Hello, World!", {U"hello,", U"world!"}, U""},
        {"a-b_c (d) \"e\" $5 @x &y :z ;w +v =u",
         {U"a-b_c", U"(d)", U"\"e\"", U"$5", U"@x", U"&y", U":z", U";w", U"+v", U"=u"},
         U""},
        // Full-width letters, digits and marks, Chinese marks and typographic quotes.
        {"\xEF\xBC\xA8\xEF\xBC\x91\xEF\xBC\x81\xEF\xBC\x88\xEF\xBC\x89 "
         "\xE3\x80\x81\xE3\x80\x82 \xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x98\xE2\x80\x99",
         {U"h1!()", U",.", U"\"\"''"},
         U""},
        {"73 <SK> <sk>e <AR><ar> <XY> <SK", {U"73", sk, sk + U"e", ar + ar, U"xy", U"sk"}, U"<>"},
        {"# % ^ * 5~", {U"5"}, U"#%^*~"},
    };
    for (const Case& c : cases) {
        const CopyText text = readCopyText(c.text);
        EXPECT_EQ(text.problem, TextFileProblem::None) << c.text;
        EXPECT_EQ(text.words, c.words) << c.text;
        EXPECT_EQ(text.skipped, c.skipped) << c.text;
    }
}

TEST(CopyContent, TextFileItemsGoOnWhereTheLastRunStopped)
{
    const std::vector<std::u32string> words{U"one", U"two", U"three", U"four", U"five"};
    // next is passed by reference and marks the word where the following run will start.
    std::size_t next = 0;
    const Speeds speeds{20, 20};
    // When the fifth argument is true, each item holds one word, and the last argument caps the
    // run at three items.
    std::vector<CopyItem> items = textFileItems(words, next, speeds, 1, true, 3);
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[2].text, U"three");
    // The second run starts at "four" and wraps round to "one" after "five".
    items = textFileItems(words, next, speeds, 1, true, 3);
    EXPECT_EQ(items[0].text, U"four");
    EXPECT_EQ(items[2].text, U"one");
    // A whole run at most once round the file.
    items = textFileItems(words, next, speeds, 5, false);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].text, U"two three four five one");
}

} // namespace
