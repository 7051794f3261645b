#include "ui/widgets/pieced_text.h"

#include <algorithm>
#include <cstdlib>

#include <QTextCursor>
#include <QTextDocument>

#include "text/large_text.h"

namespace tinkvell::ui {

namespace pieced {

namespace {

// The block property that marks a block as continuing the paragraph before it.
constexpr int kContinuesParagraph = QTextFormat::UserProperty + 0x7B1;

// The characters the box keeps as paragraph breaks, as Qt's documents do:
// the line feed, the carriage return (alone or before a line feed), the
// paragraph separator, and the two frame marks that the documents reserve.
bool isParagraphBreak(QChar c)
{
    const char16_t unit = c.unicode();
    return unit == u'\n' || unit == u'\r' || unit == 0x2029 || unit == 0xFDD0 || unit == 0xFDD1;
}

// The spaces after which a line may end. No-break spaces (U+00A0, U+2007,
// U+202F) and the word joiner are left out: they join what stands around them.
bool isBreakingSpace(QChar c)
{
    const char16_t unit = c.unicode();
    return unit == u' ' || unit == u'\t' || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x2006) ||
           (unit >= 0x2008 && unit <= 0x200B) || unit == 0x205F || unit == 0x3000;
}

// The CJK characters, each of which may stand at a line end.
bool isCjk(QChar c)
{
    const char16_t unit = c.unicode();
    return (unit >= 0x2E80 && unit < 0xA000) || (unit >= 0xAC00 && unit < 0xD7A4) ||
           (unit >= 0xF900 && unit < 0xFB00) || (unit >= 0xFF00 && unit < 0xFFF0);
}

// Ideographs, kana and hangul syllables: a line may break between two of them.
bool isIdeograph(QChar c)
{
    const char16_t unit = c.unicode();
    return (unit >= 0x3041 && unit <= 0x30FF) || (unit >= 0x3400 && unit <= 0x4DBF) ||
           (unit >= 0x4E00 && unit <= 0x9FFF) || (unit >= 0xAC00 && unit <= 0xD7A3) ||
           (unit >= 0xF900 && unit <= 0xFAFF);
}

// Whether a line may break between the two characters.
bool breaksBetween(QChar before, QChar after)
{
    return (isBreakingSpace(before) && !isBreakingSpace(after) && !after.isMark()) ||
           (isIdeograph(before) && isIdeograph(after));
}

// Whether a cut between the two characters leaves every character whole.
bool splitsNoCharacter(QChar before, QChar after)
{
    return !before.isHighSurrogate() && !after.isLowSurrogate() && !after.isMark() &&
           before.unicode() != 0x200D && after.unicode() != 0x200D;
}

} // namespace

// Whether a line may break before or after the character.
bool offersBreak(QChar c)
{
    const char16_t unit = c.unicode();
    return isBreakingSpace(c) || isParagraphBreak(c) || unit == 0x2028 || unit == 0x0B ||
           unit == 0x0C || unit == 0x85 || isCjk(c);
}

// Where a piece starting at `from` ends, in a paragraph that goes on well past
// it: after a breaking space or between two ideographs near kPieceLength, so
// that the line ends a reader sees do not move; in a run without such a place
// (binary digits, Morse code without spaces) anywhere that cuts no character.
qsizetype pieceEnd(QStringView text, qsizetype from)
{
    const qsizetype target = from + kPieceLength;
    for (qsizetype i = target; i > from + kPieceLength / 2; --i) {
        if (breaksBetween(text[i - 1], text[i])) {
            return i;
        }
    }
    for (qsizetype i = target; i > from + 1; --i) {
        if (splitsNoCharacter(text[i - 1], text[i])) {
            return i;
        }
    }
    return target;
}

// The next piece of `text` from where `position` stands: a paragraph up to
// kSplitAbove characters whole, a longer one in pieces of about kPieceLength.
Piece readPiece(QStringView text, Reader& reader)
{
    const qsizetype from = reader.position;
    const int breakBefore = reader.breakBefore;
    const qsizetype limit = std::min(text.size(), from + kSplitAbove + 1);
    qsizetype end = from;
    while (end < limit && !isParagraphBreak(text[end])) {
        ++end;
    }
    if (end == limit && limit < text.size()) {
        const qsizetype cut = pieceEnd(text, from);
        reader.position = cut;
        reader.breakBefore = HiddenBreak;
        return {from, cut, breakBefore};
    }
    if (end < text.size()) {
        if (text[end] != u'\n') {
            reader.onlyLineFeeds = false;
        }
        qsizetype next = end + 1;
        if (text[end] == u'\r' && next < text.size() && text[next] == u'\n') {
            ++next;
        }
        reader.position = next;
        reader.breakBefore = ParagraphBreak;
        return {from, end, breakBefore};
    }
    reader.position = text.size();
    reader.done = true;
    return {from, text.size(), breakBefore};
}

// The text with every paragraph break the box knows as a line feed.
QString withLineFeeds(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!isParagraphBreak(c)) {
            result.append(c);
        } else if (!(c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
            result.append(u'\n');
        }
    }
    return result;
}

std::vector<qsizetype> cutsOf(QStringView paragraph)
{
    std::vector<qsizetype> cuts;
    for (qsizetype from = 0; paragraph.size() - from > kSplitAbove;) {
        from = pieceEnd(paragraph, from);
        cuts.push_back(from);
    }
    return cuts;
}

bool continuesParagraph(const QTextBlock& block)
{
    return block.isValid() && block.blockFormat().boolProperty(kContinuesParagraph);
}

QTextBlockFormat pieceFormat(int breakBefore)
{
    QTextBlockFormat format;
    if (breakBefore == HiddenBreak) {
        format.setProperty(kContinuesParagraph, true);
    }
    return format;
}

// Whether a break that is not in the text stands right before `position`.
bool hiddenBreakBefore(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    return position > 0 && block.position() == position && continuesParagraph(block);
}

// Whether a break that is not in the text stands right after `position`.
bool hiddenBreakAfter(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    return block.isValid() && position == block.position() + block.length() - 1 &&
           continuesParagraph(block.next());
}

// Whether a caret move from `before` to `after` crossed nothing but a hidden break.
bool stayedInPlace(const QTextDocument& document, int before, int after)
{
    return before == after ||
           (std::abs(before - after) == 1 && hiddenBreakAfter(document, std::min(before, after)));
}

// Whether the block or a neighbour is a piece of a long paragraph.
bool isInPieces(const QTextBlock& block)
{
    return continuesParagraph(block) || continuesParagraph(block.next());
}

void insertPiece(QTextCursor& cursor, QStringView part, int breakBefore)
{
    if (breakBefore != NoBreak) {
        cursor.insertBlock(pieceFormat(breakBefore));
    }
    if (!part.isEmpty()) {
        cursor.insertText(part.toString());
    }
}

qsizetype textOffset(const QTextDocument& document, int position)
{
    // Every character of the document is in the text but the hidden breaks.
    qsizetype hidden = 0;
    for (QTextBlock block = document.begin().next();
         block.isValid() && block.position() <= position; block = block.next()) {
        if (continuesParagraph(block)) {
            ++hidden;
        }
    }
    return position - hidden;
}

int documentPosition(const QTextDocument& document, qsizetype offset)
{
    qsizetype hidden = 0;
    QTextBlock block = document.begin();
    for (;;) {
        const QTextBlock next = block.next();
        // The end of a piece and the start of the next one are one place: the start.
        const qsizetype end = block.position() + block.length() - 1 - hidden;
        if (!next.isValid() || offset < end || (offset == end && !continuesParagraph(next))) {
            return static_cast<int>(
                std::min<qsizetype>(block.position() + offset - (block.position() - hidden),
                                    block.position() + block.length() - 1));
        }
        if (continuesParagraph(next)) {
            ++hidden;
        }
        block = next;
    }
}

QString textBetween(const QTextDocument& document, int from, int to)
{
    const QTextDocument* doc = &document;
    const int end = doc->characterCount() - 1;
    from = std::clamp(from, 0, end);
    to = std::clamp(to, from, end);
    // Block by block, so that no second copy of a long text is ever made:
    // every block break in the range reads as a line feed, or as nothing when
    // it only divides a long paragraph.
    QString result;
    result.reserve(to - from);
    text::adviseHugePages(result.data(), static_cast<std::size_t>(result.capacity()) * 2);
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int start = block.position();
        if (start > from && !continuesParagraph(block)) {
            result.append(u'\n');
        }
        const int first = std::max(from, start) - start;
        const int last = std::min(to, start + block.length() - 1) - start;
        if (last > first) {
            result.append(QStringView(block.text()).sliced(first, last - first));
        }
    }
    return result;
}

} // namespace pieced

bool hasLongUnbreakableRun(QStringView text, qsizetype limit)
{
    qsizetype run = 0;
    for (QChar c : text) {
        run = pieced::offersBreak(c) ? 0 : run + 1;
        if (run > limit) {
            return true;
        }
    }
    return false;
}

} // namespace tinkvell::ui
