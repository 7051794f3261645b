/*
 * Scores a typed answer against the words sent and turns the score into report text. readWords
 * splits the UTF-16 answer into words, capped in number and length, and counts whatever falls past
 * the caps. readSignalLetters turns letter-only signals back into their one character. alignWords
 * pairs sent and typed words by a banded cost table and aligns each pair's characters. scoreCopy
 * tallies the column marks into a CopyScore, which alignmentSummary and copyReport turn into text
 * whose spans index the finished report.
 */
#include "practice/copy_scoring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "practice/prosigns.h"
#include "practice/score_report.h"
#include "text/utf16.h"

namespace tinkvell::practice {

namespace {

// The band's half width beyond the difference of the word counts.
constexpr std::size_t kBand = 32;
// Each kind in the summary names at most this many characters; the rest are only counted.
constexpr std::size_t kListedPerKind = 30;
constexpr std::size_t kShownWords = 400;
// Stands for an unreachable cell; a quarter of int's range leaves room to add one word's cost to
// it without overflow.
constexpr int kFar = std::numeric_limits<int>::max() / 4;

struct ReadWords final {
    std::vector<std::u32string> words;
    int unaligned = 0; // characters left out of the words
};

// Reads at most `limit` words of at most kCopyWordCharacters characters each; every other
// non-space character only adds to `unaligned`. With limit 2, "ab cd ef" gives the words ab and cd
// and 2 unaligned characters.
ReadWords readWords(std::u16string_view answer, std::size_t limit)
{
    ReadWords read;
    std::u32string word;
    bool counting = false; // past the words aligned: only counting characters
    for (std::size_t i = 0; i < answer.size();) {
        // Past what is aligned only the characters are counted; ASCII needs no decoding.
        if ((counting || word.size() >= kCopyWordCharacters) && answer[i] < 0x80) {
            const char16_t unit = answer[i++];
            // Space and tab through carriage return end a word; any other ASCII unit is counted
            // and not kept.
            if (unit != u' ' && (unit < u'\t' || unit > u'\r')) {
                ++read.unaligned;
            } else if (!word.empty()) {
                read.words.push_back(std::move(word));
                word.clear();
                // Once `limit` words are read this stays true, so the rest of the answer is only
                // counted.
                counting = read.words.size() >= limit;
            }
            continue;
        }
        std::size_t width = text::characterWidthAt(answer, i);
        char32_t c = sentForm(text::codePointAt(answer, i, width));
        // signalAt can claim more units than the one decoded character, so a written-out signal is
        // consumed whole rather than letter by letter.
        width = std::max(width, signalAt(answer, i, c));
        i += width;
        if (isAnswerSpace(c)) {
            if (!word.empty()) {
                read.words.push_back(std::move(word));
                word.clear();
                counting = read.words.size() >= limit;
            }
        } else if (counting || word.size() >= kCopyWordCharacters) {
            ++read.unaligned;
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        read.words.push_back(std::move(word));
    }
    return read;
}

// Levenshtein distance kept in one row of cells; the row lives on the stack unless `b` is longer
// than the cap. For example, "cq" against "cw" gives 1.
int editDistance(std::u32string_view a, std::u32string_view b)
{
    std::array<int, kCopyWordCharacters + 1> row{};
    std::vector<int> longRow;
    int* cells = row.data();
    if (b.size() > kCopyWordCharacters) {
        longRow.resize(b.size() + 1);
        cells = longRow.data();
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        cells[j] = static_cast<int>(j);
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // `diagonal` carries the previous row's value at j - 1 before this row overwrites it.
        int diagonal = cells[0];
        cells[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = cells[j];
            cells[j] =
                std::min({diagonal + (a[i - 1] == b[j - 1] ? 0 : 1), above + 1, cells[j - 1] + 1});
            diagonal = above;
        }
    }
    return cells[b.size()];
}

// One column per character with 0 on the other side; character() prints that 0 as "_".
std::vector<AlignedCharacter> onlyOneSide(std::u32string_view text, bool sent)
{
    std::vector<AlignedCharacter> columns;
    columns.reserve(text.size());
    for (const char32_t c : text) {
        columns.push_back(sent ? AlignedCharacter{c, 0, Mark::Missed}
                               : AlignedCharacter{0, c, Mark::Extra});
    }
    return columns;
}

// The word pairs with the least total cost within the band |i - j| <= half. The costs are
// those of the rest of both lists from each place on, so the walk goes from the start; on a
// tie a pair comes before a missing word, which comes before an extra one.
std::vector<GroupPair> alignWords(std::span<const std::u32string> sent,
                                  std::span<const std::u32string> typed)
{
    const std::size_t n = sent.size();
    const std::size_t m = typed.size();
    // Widening the band by the count difference keeps the end cell (n, m) inside it. With 3 sent
    // and 1 typed word, half is 2 + 32 = 34.
    const std::size_t half = (n > m ? n - m : m - n) + kBand;
    const std::size_t width = 2 * half + 1;
    // Each cell holds the least cost from (i, j) to the end of both lists; cells never written
    // stay kFar.
    std::vector<int> rest((n + 1) * width, kFar);
    // Cell (i, j) lies at i * width + j + half - i when |i - j| <= half.
    const auto inBand = [&](std::size_t i, std::size_t j) {
        return j + half >= i && j <= i + half && j <= m;
    };
    const auto at = [&](std::size_t i, std::size_t j) -> int& {
        return rest[i * width + j + half - i];
    };
    const auto cost = [&](std::size_t i, std::size_t j) { return inBand(i, j) ? at(i, j) : kFar; };
    const auto size = [](const std::u32string& word) { return static_cast<int>(word.size()); };
    std::vector<int> pairCost;
    // Rows are filled from the last one back, so row i + 1 is complete before row i needs it.
    for (std::size_t i = n + 1; i-- > 0;) {
        const std::size_t low = i > half ? i - half : 0;
        const std::size_t high = std::min(m, i + half);
        // Columns run from high down, so (i, j + 1) is filled before (i, j) reads it.
        for (std::size_t j = high + 1; j-- > low;) {
            if (i == n && j == m) {
                at(i, j) = 0;
                continue;
            }
            int best = kFar;
            if (i < n && j < m) {
                best = std::min(best, cost(i + 1, j + 1) + editDistance(sent[i], typed[j]));
            }
            if (i < n) {
                best = std::min(best, cost(i + 1, j) + size(sent[i]));
            }
            if (j < m) {
                best = std::min(best, cost(i, j + 1) + size(typed[j]));
            }
            at(i, j) = best;
        }
    }

    std::vector<GroupPair> pairs;
    std::size_t i = 0;
    std::size_t j = 0;
    // The walk re-derives each step by matching the stored cost, checking in tie order: pair, then
    // missing word, then extra word. The else branch is reached only when a typed word remains.
    while (i < n || j < m) {
        const int here = at(i, j);
        if (i < n && j < m && here == cost(i + 1, j + 1) + editDistance(sent[i], typed[j])) {
            pairs.push_back({sent[i], typed[j], alignCharacters(sent[i], typed[j])});
            ++i;
            ++j;
        } else if (i < n && here == cost(i + 1, j) + size(sent[i])) {
            pairs.push_back({sent[i], {}, onlyOneSide(sent[i], true)});
            ++i;
        } else {
            pairs.push_back({{}, typed[j], onlyOneSide(typed[j], false)});
            ++j;
        }
    }
    return pairs;
}

std::u16string utf16(std::u32string_view text) { return shownText(text); }

std::u16string decimal(long long value)
{
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

std::u16string oneDecimal(double value)
{
    // Rounds to tenths first, so 12.34 gives 123 and shows as "12.3".
    const long long tenths = std::llround(value * 10);
    return decimal(tenths / 10) + u"." + decimal(tenths % 10);
}

std::u16string character(char32_t c) { return c == 0 ? u"_" : utf16(std::u32string_view(&c, 1)); }

} // namespace

int CopyScore::percent() const noexcept
{
    // The denominator counts extra characters too. For example, 9 right of 10 sent with 2 extra
    // gives 9 * 100 / 12 = 75.
    const long long columns = static_cast<long long>(charactersSent) + extra;
    return columns > 0 ? static_cast<int>(static_cast<long long>(right) * 100 / columns) : 0;
}

int CopyScore::wordPercent() const noexcept
{
    return wordsSent > 0 ? static_cast<int>(static_cast<long long>(wordsRight) * 100 / wordsSent)
                         : 0;
}

namespace {

// A signal sent as a word of its own may be typed as its letters alone ("sk" for <SK>), as
// copiers write it down.
void readSignalLetters(std::span<const std::u32string> sent, std::vector<std::u32string>& typed)
{
    std::u32string signals;
    // Collects each distinct signal that was sent as a one-character word. Only these may be typed
    // as bare letters.
    for (const std::u32string& word : sent) {
        if (word.size() == 1 && !signalText(word[0]).empty() &&
            signals.find(word[0]) == std::u32string::npos) {
            signals += word[0];
        }
    }
    for (const char32_t signal : signals) {
        const std::u32string letters = signalLetters(signal);
        for (std::u32string& word : typed) {
            // Every typed word equal to the signal's letters is replaced, wherever it falls in the
            // answer.
            if (word == letters) {
                word = std::u32string(1, signal);
            }
        }
    }
}

} // namespace

CopyScore scoreCopy(std::span<const std::u32string> sent, std::u16string_view answer)
{
    // Reading stops after kCopySpareWords words beyond those sent, which caps the size of the
    // alignment table.
    ReadWords typed = readWords(answer, sent.size() + kCopySpareWords);
    readSignalLetters(sent, typed.words);
    CopyScore score;
    score.words = alignWords(sent, typed.words);
    score.wordsSent = static_cast<int>(sent.size());
    for (const GroupPair& pair : score.words) {
        score.charactersSent += static_cast<int>(pair.sent.size());
        // A pair holding only an extra word has no sent side, so it never counts as a word right.
        if (!pair.sent.empty() && pair.allRight()) {
            ++score.wordsRight;
        }
        for (const AlignedCharacter& column : pair.columns) {
            switch (column.mark) {
            case Mark::Right:
                ++score.right;
                break;
            case Mark::Wrong:
                ++score.wrong;
                break;
            case Mark::Missed:
                ++score.missed;
                break;
            case Mark::Extra:
                ++score.extra;
                break;
            }
        }
    }
    score.unaligned = typed.unaligned;
    // Unaligned characters join the extra count, so percent() charges them as columns.
    score.extra += typed.unaligned;
    return score;
}

double copyingWpm(const CopyScore& score, double seconds) noexcept
{
    // Right characters per minute divided by five. For example, 150 right in 60 seconds gives 30.
    return seconds > 0 ? score.right / 5.0 / (seconds / 60.0) : 0.0;
}

std::u16string alignmentSummary(const CopyScore& score)
{
    struct Kind final {
        Mark mark;
        std::u16string_view title;
        std::u16string line;
        std::size_t count = 0;
    };
    // The lines are written in this order: missed, extra, wrong.
    std::array<Kind, 3> kinds{Kind{Mark::Missed, u"漏抄：", {}}, Kind{Mark::Extra, u"多抄：", {}},
                              Kind{Mark::Wrong, u"抄错：", {}}};
    for (std::size_t w = 0; w < score.words.size(); ++w) {
        for (const AlignedCharacter& column : score.words[w].columns) {
            for (Kind& kind : kinds) {
                if (column.mark != kind.mark) {
                    continue;
                }
                // The count grows for every column of the kind; only the first kListedPerKind are
                // written out.
                if (kind.count++ >= kListedPerKind) {
                    continue;
                }
                kind.line += kind.line.empty() ? u"" : u"、";
                // The number is that of the aligned pair, which counts extra-only pairs too.
                kind.line += u"第 " + decimal(static_cast<long long>(w) + 1) + u" 词 ";
                if (column.mark == Mark::Wrong) {
                    kind.line += character(column.sent) + u" 抄成 " + character(column.typed);
                } else {
                    kind.line +=
                        character(column.mark == Mark::Missed ? column.sent : column.typed);
                }
            }
        }
    }
    // Unaligned characters raise the extra total but are never named one by one.
    kinds[1].count += static_cast<std::size_t>(score.unaligned);
    std::u16string text;
    for (const Kind& kind : kinds) {
        text += kind.title;
        text += kind.count == 0 ? u"无" : kind.line;
        if (kind.count > kListedPerKind) {
            text += u" 等 " + decimal(static_cast<long long>(kind.count)) + u" 处";
        }
        text += u"\n";
    }
    return text;
}

CopyReport copyReport(const CopyScore& score, double wpm, std::span<const std::u16string> notes)
{
    CopyReport report;
    std::u16string& text = report.text;
    // The fraction shown uses the same denominator as percent().
    text += u"字符正确率：" + decimal(score.percent()) + u" %（抄对 " + decimal(score.right) +
            u" / " + decimal(score.charactersSent + score.extra) + u"）\n";
    text += u"词正确率：" + decimal(score.wordPercent()) + u" %（" + decimal(score.wordsRight) +
            u" / " + decimal(score.wordsSent) + u" 词）\n";
    text += u"抄收速度：" + oneDecimal(wpm) + u" 字/分\n";
    text += alignmentSummary(score);
    if (score.unaligned > 0) {
        text +=
            u"（后面多输入的 " + decimal(score.unaligned) + u" 个字符都算多抄，没有逐个对照）\n";
    }
    text += u"\n词  发送 / 抄收\n";
    const std::size_t shown = std::min(score.words.size(), kShownWords);
    for (std::size_t w = 0; w < shown; ++w) {
        const GroupPair& pair = score.words[w];
        std::u16string number = decimal(static_cast<long long>(w) + 1);
        // Numbers are right-aligned to three places; longer numbers are left as they are.
        number.insert(0, number.size() < 3 ? 3 - number.size() : 0, u' ');
        std::u16string sentLine = number + u"  ";
        // The typed line starts with blanks as wide as the number, so its columns sit under the
        // sent line.
        std::u16string typedLine = std::u16string(number.size(), u' ') + u"  ";
        std::vector<MarkedSpan> lineSpans;
        for (const AlignedCharacter& column : pair.columns) {
            const std::u16string sentText = character(column.sent);
            const std::u16string typedText = character(column.typed);
            if (column.mark != Mark::Right) {
                // The typed side carries the mark: the wrong or extra character, or the "_" of
                // a missed one.
                lineSpans.push_back(
                    {typedLine.size(), typedLine.size() + typedText.size(), column.mark});
            }
            sentLine += sentText;
            typedLine += typedText;
            // Wide characters on one side keep the columns of the other in step.
            if (sentText.size() < typedText.size()) {
                sentLine.append(typedText.size() - sentText.size(), u' ');
            } else if (typedText.size() < sentText.size()) {
                typedLine.append(sentText.size() - typedText.size(), u' ');
            }
        }
        text += sentLine + u"\n";
        // Taken after the sent line is appended and before the typed line, so each span lands on
        // the typed line in the final text.
        const std::size_t typedStart = text.size();
        for (MarkedSpan span : lineSpans) {
            span.from += typedStart;
            span.to += typedStart;
            report.spans.push_back(span);
        }
        text += typedLine + u"\n";
    }
    if (shown < score.words.size()) {
        text += u"（另有 " + decimal(static_cast<long long>(score.words.size() - shown)) +
                u" 词未列出）\n";
    }
    std::vector<std::u16string> seen;
    // Empty and repeated notes are skipped; a blank line comes before the first note written.
    for (const std::u16string& note : notes) {
        if (note.empty() || std::find(seen.begin(), seen.end(), note) != seen.end()) {
            continue;
        }
        if (seen.empty()) {
            text += u"\n";
        }
        seen.push_back(note);
        text += note + u"\n";
    }
    return report;
}

} // namespace tinkvell::practice
