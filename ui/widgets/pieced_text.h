#pragma once

// The text of a TextBox as its document holds it, without any widget.
//
// Qt lays out a paragraph as a whole before it can show any line of it, and a
// converted article is one paragraph of millions of characters. A paragraph
// longer than kSplitAbove characters is therefore held as several blocks of
// about kPieceLength characters, each but the first marked as continuing the
// one before it: a hidden break, which is not in the text. This unit says
// where a text is cut into pieces (after a breaking space or between two
// ideographs near kPieceLength, so that the line ends a reader sees do not
// move; anywhere that cuts no character in a run without such a place), and
// maps between positions of the document and offsets of the text, which
// leave the hidden breaks out and read every paragraph break as "\n".

#include <vector>

#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextBlockFormat>

class QTextCursor;
class QTextDocument;

namespace tinkvell::ui {

namespace pieced {

// A paragraph longer than this is held as several blocks.
inline constexpr qsizetype kSplitAbove = 8192;
// The length those blocks aim at.
inline constexpr qsizetype kPieceLength = 4096;

// What stands before a piece of text.
enum BreakBefore : int {
    NoBreak = 0,        // the piece goes on where the cursor is
    HiddenBreak = 1,    // a break between two pieces of one paragraph
    ParagraphBreak = 2, // a paragraph break of the text
};

// One piece of a text: the characters from `from` to `to`, and what stands before them.
struct Piece final {
    qsizetype from = 0;
    qsizetype to = 0;
    int breakBefore = NoBreak;
};

// Where the reading of a text into pieces stands.
struct Reader final {
    qsizetype position = 0;    // where the next piece starts
    int breakBefore = NoBreak; // what stands before it
    bool done = false;
    bool onlyLineFeeds = true; // whether every paragraph break so far was a line feed
};

// Whether a line may break before or after the character.
[[nodiscard]] bool offersBreak(QChar c);

// Where a piece starting at `from` ends, in a paragraph that goes on for more
// than kSplitAbove characters after it.
[[nodiscard]] qsizetype pieceEnd(QStringView text, qsizetype from);

// The next piece of `text` from where `reader` stands, which it moves on: a
// paragraph up to kSplitAbove + 1 characters whole, a longer one in pieces.
// Paragraph breaks are "\n", "\r", "\r\n", U+2029 and the two frame marks
// U+FDD0 and U+FDD1 that Qt's documents reserve.
[[nodiscard]] Piece readPiece(QStringView text, Reader& reader);

// Where a paragraph that grew too long is cut, from its start.
[[nodiscard]] std::vector<qsizetype> cutsOf(QStringView paragraph);

// The text with every paragraph break written as a line feed.
[[nodiscard]] QString withLineFeeds(QStringView text);

// The format of a block that starts after `breakBefore`.
[[nodiscard]] QTextBlockFormat pieceFormat(int breakBefore);

// Inserts a piece at `cursor`, after the break it stands behind.
void insertPiece(QTextCursor& cursor, QStringView part, int breakBefore);

// Whether the block continues the paragraph of the block before it.
[[nodiscard]] bool continuesParagraph(const QTextBlock& block);

// Whether the block or the next one is a piece of a long paragraph.
[[nodiscard]] bool isInPieces(const QTextBlock& block);

// Whether a hidden break stands right before (after) a document position.
[[nodiscard]] bool hiddenBreakBefore(const QTextDocument& document, int position);
[[nodiscard]] bool hiddenBreakAfter(const QTextDocument& document, int position);

// Whether a caret move from `before` to `after` crossed nothing but a hidden break.
[[nodiscard]] bool stayedInPlace(const QTextDocument& document, int before, int after);

// How many characters of the text stand before a position of the document.
[[nodiscard]] qsizetype textOffset(const QTextDocument& document, int position);

// The position of the document after `offset` characters of the text; the
// end of a piece and the start of the next are one place there: the start.
// Offsets past the end give the end.
[[nodiscard]] int documentPosition(const QTextDocument& document, qsizetype offset);

// The text between two positions of the document, block by block (no second
// copy of a long text is made).
[[nodiscard]] QString textBetween(const QTextDocument& document, int from, int to);

} // namespace pieced

// Whether the text holds a run of more than `limit` characters that offers no
// place to break a line (no breaking space, no CJK character).
[[nodiscard]] bool hasLongUnbreakableRun(QStringView text, qsizetype limit);

} // namespace tinkvell::ui
