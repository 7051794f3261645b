/*
 * Formats a scored session as Chinese text in UTF-16: the overall percentage, a per-character
 * table, the weak characters, then each group pair on aligned lines. groupLines lines up sent and
 * typed text column by column and puts '^' under each column not marked right. Each column is
 * widened to its longer side, so a signal such as "<SK>" set against a single letter keeps the
 * columns aligned. All text is built as UTF-32 and converted once by toUtf16.
 */
#include "practice/score_report.h"

#include <algorithm>
#include <string>

#include "practice/prosigns.h"
#include "text/utf16.h"

namespace tinkvell::practice {

namespace {

// Where nothing was sent or typed, and the mark under an error.
constexpr char32_t kGap = U'_';
constexpr char32_t kErrorMark = U'^';

// The narrowest sent column, the width of a whole group.
constexpr std::size_t kGroupWidth = 5;

std::u32string padLeft(std::u32string text, std::size_t width)
{
    if (text.size() < width) {
        text.insert(0, width - text.size(), U' ');
    }
    return text;
}

std::u32string number(long long value)
{
    // to_string yields ASCII digits, so widening each char to char32_t keeps them as they are.
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

// A column's character as shown: a signal as it is written ("<SK>"), "_" for none.
std::u32string shownColumn(char32_t c)
{
    // A zero character means nothing was sent or typed in that column.
    if (c == 0) {
        return {kGap};
    }
    const std::u16string_view signal = signalText(c);
    return signal.empty() ? std::u32string(1, c) : std::u32string(signal.begin(), signal.end());
}

std::u32string groupLines(const GroupPair& pair, std::size_t index, std::u32string_view note)
{
    std::u32string sent;
    std::u32string typed;
    std::u32string marks;
    for (const AlignedCharacter& column : pair.columns) {
        const std::u32string sentText = shownColumn(column.sent);
        const std::u32string typedText = shownColumn(column.typed);
        const std::size_t width = std::max(sentText.size(), typedText.size());
        // A one-letter column against "<SK>" is 4 wide: the letter gets 3 spaces after it, and the
        // mark line gets its mark plus 3 spaces.
        sent += sentText + std::u32string(width - sentText.size(), U' ');
        typed += typedText + std::u32string(width - typedText.size(), U' ');
        marks += column.mark == Mark::Right ? U' ' : kErrorMark;
        marks += std::u32string(width - 1, U' ');
    }
    std::u32string lines = padLeft(number(static_cast<long long>(index)), 3) + U"  ";
    // Sent text is padded to at least a group's width, so the typed text starts in the same place
    // for short groups too.
    sent.resize(std::max<std::size_t>(sent.size(), kGroupWidth), U' ');
    lines += sent + U"  ";
    // The mark line is indented by this length, so each '^' sits under its typed column.
    const std::size_t typedStart = lines.size();
    if (!note.empty()) {
        // Typed text is padded to the sent width before the note, so notes line up when typed text
        // is shorter than sent text.
        typed.resize(std::max(typed.size(), sent.size()), U' ');
        typed += U"  ";
        typed += note;
    }
    lines += typed + U"\n";
    if (!pair.allRight()) {
        // Trailing spaces are trimmed so the mark line ends at its last '^'.
        while (!marks.empty() && marks.back() == U' ') {
            marks.pop_back();
        }
        lines += std::u32string(typedStart, U' ') + marks + U"\n";
    }
    return lines;
}

} // namespace

std::u16string toUtf16(std::u32string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char32_t c : text)
        tinkvell::text::appendCodePoint(out, c);
    return out;
}

std::u16string scoreReport(const SessionScore& score, std::u32string_view weakCharacters,
                           std::span<const std::u32string> notes)
{
    std::u32string text = U"正确率：" + number(score.percent()) + U" %（抄对 " +
                          number(score.right) + U" / " + number(score.columns) + U"）\n";
    if (score.answerCut) {
        text += U"抄收内容过长，已截断：只评前 " + number(kMaximumAnswerCharacters) +
                U" 个字符，每组只评前 " + number(kMaximumGroupCharacters) + U" 个字符。\n";
    }
    text += U"\n";

    text += U"字符  发送  抄对  正确率\n";
    for (const CharacterCount& count : score.characters) {
        text += shownColumn(count.character) + U"   " + padLeft(number(count.sent), 5) + U" " +
                padLeft(number(count.right), 5) + U"  ";
        text +=
            count.sent > 0
                ? padLeft(number(static_cast<long long>(count.right) * 100 / count.sent), 4) + U" %"
                : std::u32string(U"   —");
        text += U"\n";
    }

    if (!weakCharacters.empty()) {
        text += U"\n下次多练：";
        for (std::size_t i = 0; i < weakCharacters.size(); ++i) {
            text += (i > 0 ? U" " : U"") + shownColumn(weakCharacters[i]);
        }
        text += U"\n";
    }

    text += U"\n组  发送   抄收\n";
    std::size_t index = 0;
    std::size_t sentIndex = 0;
    for (const GroupPair& pair : score.groups) {
        std::u32string_view note;
        // Notes are counted over sent groups only: a pair with nothing sent takes no note and does
        // not advance sentIndex.
        if (!pair.sent.empty()) {
            note = sentIndex < notes.size() ? std::u32string_view(notes[sentIndex]) : note;
            ++sentIndex;
        }
        // Groups are numbered from 1.
        text += groupLines(pair, ++index, note);
    }
    return toUtf16(text);
}

} // namespace tinkvell::practice
