#include "practice/scoring.h"

#include <algorithm>
#include <map>

#include "codec/extended_alphabet.h"
#include "practice/prosigns.h"
#include "text/utf16.h"

namespace tinkvell::practice {

namespace {

// Typed groups beyond this many times the sent ones (plus a few) are counted
// as extra without being aligned, so a pasted novel costs no more than a
// long answer.
constexpr std::size_t kAlignedGroupsPerSentGroup = 4;
constexpr std::size_t kAlignedGroupsSpare = 16;

using text::codePointAt;

// Edit distance with unit costs for a substitution, a deletion and an insertion.
int editDistance(std::u32string_view a, std::u32string_view b)
{
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = static_cast<int>(j);
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] =
                std::min({diagonal + (a[i - 1] == b[j - 1] ? 0 : 1), above + 1, row[j - 1] + 1});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<AlignedCharacter> onlySent(std::u32string_view sent)
{
    std::vector<AlignedCharacter> columns;
    for (const char32_t c : sent) {
        columns.push_back({c, 0, Mark::Missed});
    }
    return columns;
}

std::vector<AlignedCharacter> onlyTyped(std::u32string_view typed)
{
    std::vector<AlignedCharacter> columns;
    for (const char32_t c : typed) {
        columns.push_back({0, c, Mark::Extra});
    }
    return columns;
}

// The pairs of groups with the least total cost. The costs are those of the
// rest of both lists from each place on, so the walk goes from the start; on
// a tie a pair comes before a missing group, which comes before an extra one,
// and errors come as late as the least cost allows.
std::vector<GroupPair> alignGroups(std::span<const std::u32string> sent,
                                   std::span<const std::u32string> typed)
{
    const std::size_t n = sent.size();
    const std::size_t m = typed.size();
    const std::size_t width = m + 1;
    std::vector<int> pairCost(n * m);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            pairCost[i * m + j] = editDistance(sent[i], typed[j]);
        }
    }
    const auto size = [](const std::u32string& group) { return static_cast<int>(group.size()); };
    std::vector<int> rest((n + 1) * width);
    for (std::size_t j = m; j-- > 0;) {
        rest[n * width + j] = rest[n * width + j + 1] + size(typed[j]);
    }
    for (std::size_t i = n; i-- > 0;) {
        rest[i * width + m] = rest[(i + 1) * width + m] + size(sent[i]);
        for (std::size_t j = m; j-- > 0;) {
            rest[i * width + j] = std::min({rest[(i + 1) * width + j + 1] + pairCost[i * m + j],
                                            rest[(i + 1) * width + j] + size(sent[i]),
                                            rest[i * width + j + 1] + size(typed[j])});
        }
    }

    std::vector<GroupPair> pairs;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        const int here = rest[i * width + j];
        if (i < n && j < m && here == rest[(i + 1) * width + j + 1] + pairCost[i * m + j]) {
            pairs.push_back({sent[i], typed[j], alignCharacters(sent[i], typed[j])});
            ++i;
            ++j;
        } else if (i < n && here == rest[(i + 1) * width + j] + size(sent[i])) {
            pairs.push_back({sent[i], {}, onlySent(sent[i])});
            ++i;
        } else {
            pairs.push_back({{}, typed[j], onlyTyped(typed[j])});
            ++j;
        }
    }
    return pairs;
}

} // namespace

bool isAnswerSpace(char32_t c) noexcept
{
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' ||
           c == 0x0085 || c == 0x00A0 || c == 0x1680 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

char32_t sentForm(char32_t c) noexcept
{
    if (c >= 0xFF01 && c <= 0xFF5E) { // full-width forms of ASCII
        c -= 0xFEE0;
    } else if (c == 0x3002) { // ideographic full stop
        c = U'.';
    } else if (c == 0x3001) { // ideographic comma, which is sent as ","
        c = U',';
    }
    if (c >= U'A' && c <= U'Z') {
        c += U'a' - U'A';
    }
    // Typographic quotes and the other Chinese marks are sent as the plain mark they stand for.
    if (const char16_t plain = codec::plainMarkOf(c); plain != 0) {
        c = plain;
    }
    return c;
}

bool GroupPair::allRight() const noexcept
{
    return std::all_of(columns.begin(), columns.end(),
                       [](const AlignedCharacter& column) { return column.mark == Mark::Right; });
}

int SessionScore::percent() const noexcept
{
    return columns > 0 ? static_cast<int>(static_cast<long long>(right) * 100 / columns) : 0;
}

TypedAnswer readAnswer(std::u16string_view answer)
{
    TypedAnswer typed;
    std::u32string group;
    std::size_t read = 0;
    std::size_t i = 0;
    for (; i < answer.size() && read < kMaximumAnswerCharacters; ++read) {
        std::size_t width = text::characterWidthAt(answer, i);
        char32_t c = sentForm(codePointAt(answer, i, width));
        width = std::max(width, signalAt(answer, i, c));
        i += width;
        if (isAnswerSpace(c)) {
            if (!group.empty()) {
                typed.groups.push_back(std::move(group));
                group.clear();
            }
        } else if (group.size() < kMaximumGroupCharacters) {
            group += c;
        } else {
            typed.cut = true;
        }
    }
    if (!group.empty()) {
        typed.groups.push_back(std::move(group));
    }
    // White space alone after the limit is no loss.
    for (; i < answer.size() && !typed.cut;) {
        const std::size_t width = text::characterWidthAt(answer, i);
        typed.cut = !isAnswerSpace(sentForm(codePointAt(answer, i, width)));
        i += width;
    }
    return typed;
}

std::vector<std::u32string> typedGroups(std::u16string_view answer)
{
    return readAnswer(answer).groups;
}

std::vector<AlignedCharacter> alignCharacters(std::u32string_view sent, std::u32string_view typed)
{
    // The distances of the rest of both texts from each place on, so that the
    // walk goes from the start and errors come as late as the least cost
    // allows; on a tie a right or wrong character comes before a missed one,
    // which comes before an extra one.
    const std::size_t n = sent.size();
    const std::size_t m = typed.size();
    const std::size_t width = m + 1;
    std::vector<int> rest((n + 1) * width);
    for (std::size_t j = 0; j <= m; ++j) {
        rest[n * width + j] = static_cast<int>(m - j);
    }
    for (std::size_t i = n; i-- > 0;) {
        rest[i * width + m] = static_cast<int>(n - i);
        for (std::size_t j = m; j-- > 0;) {
            rest[i * width + j] =
                std::min({rest[(i + 1) * width + j + 1] + (sent[i] == typed[j] ? 0 : 1),
                          rest[(i + 1) * width + j] + 1, rest[i * width + j + 1] + 1});
        }
    }

    std::vector<AlignedCharacter> columns;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        const int here = rest[i * width + j];
        if (i < n && j < m) {
            const bool same = sent[i] == typed[j];
            if (here == rest[(i + 1) * width + j + 1] + (same ? 0 : 1)) {
                columns.push_back({sent[i], typed[j], same ? Mark::Right : Mark::Wrong});
                ++i;
                ++j;
                continue;
            }
        }
        if (i < n && here == rest[(i + 1) * width + j] + 1) {
            columns.push_back({sent[i], 0, Mark::Missed});
            ++i;
        } else {
            columns.push_back({0, typed[j], Mark::Extra});
            ++j;
        }
    }
    return columns;
}

SessionScore scoreSession(std::span<const std::u32string> sent, std::u16string_view answer,
                          std::u32string_view lessonCharacters)
{
    const TypedAnswer answerRead = readAnswer(answer);
    const std::vector<std::u32string>& typed = answerRead.groups;
    const std::size_t aligned =
        std::min(typed.size(), sent.size() * kAlignedGroupsPerSentGroup + kAlignedGroupsSpare);

    SessionScore score;
    score.groupsSent = static_cast<int>(sent.size());
    score.answerCut = answerRead.cut;
    score.groups = alignGroups(sent, std::span(typed).first(aligned));
    for (std::size_t j = aligned; j < typed.size(); ++j) {
        score.groups.push_back({{}, typed[j], onlyTyped(typed[j])});
    }

    std::map<char32_t, CharacterCount> counts;
    std::u32string order(lessonCharacters);
    for (const GroupPair& pair : score.groups) {
        for (const AlignedCharacter& column : pair.columns) {
            ++score.columns;
            if (column.mark == Mark::Right) {
                ++score.right;
            }
            if (column.sent == 0) {
                continue;
            }
            if (order.find(column.sent) == std::u32string::npos) {
                order += column.sent;
            }
            CharacterCount& count = counts[column.sent];
            ++count.sent;
            if (column.mark == Mark::Right) {
                ++count.right;
            }
        }
    }
    for (const char32_t character : order) {
        const CharacterCount& count = counts[character];
        score.characters.push_back({character, count.sent, count.right});
    }
    return score;
}

} // namespace tinkvell::practice
