#include "ui/widgets/text_box.h"

#include <algorithm>
#include <vector>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>

#include "text/large_text.h"
#include "ui/widgets/text_box_accessible.h"

namespace tinkvell::ui {

namespace {

// Runs longer than this many characters switch the box to wrapping anywhere;
// shorter ones lay out quickly either way.
constexpr qsizetype kLongRun = 2000;

// The block property that marks a block as continuing the paragraph before it.
constexpr int kContinuesParagraph = QTextFormat::UserProperty + 0x7B1;

// How long one idle slice of a replacement may take, in milliseconds.
constexpr qint64 kSliceMilliseconds = 4;

// What stands before a piece of text.
enum BreakBefore : int {
    NoBreak = 0,        // the piece goes on where the cursor is
    HiddenBreak = 1,    // a break between two pieces of one paragraph
    ParagraphBreak = 2, // a paragraph break of the text
};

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

// Whether a line may break before or after the character.
bool offersBreak(QChar c)
{
    const char16_t unit = c.unicode();
    return isBreakingSpace(c) || isParagraphBreak(c) || unit == 0x2028 || unit == 0x0B ||
           unit == 0x0C || unit == 0x85 || isCjk(c);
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

// Where a piece starting at `from` ends, in a paragraph that goes on well past
// it: after a breaking space or between two ideographs near kPieceLength, so
// that the line ends a reader sees do not move; in a run without such a place
// (binary digits, Morse code without spaces) anywhere that cuts no character.
qsizetype pieceEnd(QStringView text, qsizetype from)
{
    const qsizetype target = from + TextBox::kPieceLength;
    for (qsizetype i = target; i > from + TextBox::kPieceLength / 2; --i) {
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

// One piece of a text: the characters from `from` to `to`, and what stands before them.
struct Piece final {
    qsizetype from = 0;
    qsizetype to = 0;
    int breakBefore = NoBreak;
};

// The next piece of `text` from where `position` stands: a paragraph up to
// kSplitAbove characters whole, a longer one in pieces of about kPieceLength.
template <class Reader>
Piece readPiece(QStringView text, Reader& reader)
{
    const qsizetype from = reader.position;
    const int breakBefore = reader.breakBefore;
    const qsizetype limit = std::min(text.size(), from + TextBox::kSplitAbove + 1);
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
    return position > 0 && block.position() == position && TextBox::continuesParagraph(block);
}

// Whether a break that is not in the text stands right after `position`.
bool hiddenBreakAfter(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    return block.isValid() && position == block.position() + block.length() - 1 &&
           TextBox::continuesParagraph(block.next());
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
    return TextBox::continuesParagraph(block) || TextBox::continuesParagraph(block.next());
}

} // namespace

bool hasLongUnbreakableRun(QStringView text, qsizetype limit)
{
    qsizetype run = 0;
    for (QChar c : text) {
        run = offersBreak(c) ? 0 : run + 1;
        if (run > limit) {
            return true;
        }
    }
    return false;
}

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    installTextBoxAccessibility();
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // An edit from outside the box forgets the text known without reading.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int added) {
        m_historyBytes += qsizetype{added} * 2;
        if (!m_changing) {
            m_isKnown = false;
            m_known = QString();
        }
    });
    // An emptied box starts again with wrapping at word boundaries.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling && document()->isEmpty()) {
            setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        }
    });
}

bool TextBox::continuesParagraph(const QTextBlock& block)
{
    return block.isValid() && block.blockFormat().boolProperty(kContinuesParagraph);
}

QString TextBox::text() const
{
    if (m_isKnown) {
        return m_known;
    }
    QString text = textBetween(0, document()->characterCount() - 1);
    if (m_filling) {
        if (m_reader.breakBefore == ParagraphBreak) {
            text.append(u'\n');
        }
        text.append(withLineFeeds(QStringView(m_pending).sliced(m_reader.position)));
    }
    return text;
}

qsizetype TextBox::textOffset(int position) const
{
    // Every character of the document is in the text but the hidden breaks.
    qsizetype hidden = 0;
    for (QTextBlock block = document()->begin().next();
         block.isValid() && block.position() <= position; block = block.next()) {
        if (continuesParagraph(block)) {
            ++hidden;
        }
    }
    return position - hidden;
}

int TextBox::documentPosition(qsizetype offset) const
{
    qsizetype hidden = 0;
    QTextBlock block = document()->begin();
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

QString TextBox::textBetween(int from, int to) const
{
    const QTextDocument* doc = document();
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

void TextBox::highlightText(qsizetype from, qsizetype to, const QTextCharFormat& format)
{
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(document());
    selection.cursor.setPosition(documentPosition(from));
    selection.cursor.setPosition(documentPosition(to), QTextCursor::KeepAnchor);
    selection.format = format;
    setExtraSelections({selection});
}

void TextBox::setText(const QString& text) { replaceText(text); }

void TextBox::replaceTextRange(qsizetype from, qsizetype to, const QString& text)
{
    finishFilling();
    if (to - from > kFirstPart || text.size() > kFirstPart) {
        keepUndoWithinBudget();
    }
    const qsizetype end = textOffset(document()->characterCount() - 1);
    from = std::clamp<qsizetype>(from, 0, end);
    to = std::clamp<qsizetype>(to, from, end);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(documentPosition(from));
    cursor.setPosition(documentPosition(to), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    insertPieces(cursor, text);
    removeEmptyPiece(cursor.block());
    cursor.endEditBlock();
    divideGrownBlock(cursor.block());
}

void TextBox::setTextInParts(const NextPart& nextPart)
{
    // The start must reach past the first part and the piece that may run on
    // after it, so that no piece is cut where the text made so far ends; a
    // "\r\n" goes in as one break, so the first part may read twice its length.
    QString start;
    bool more = true;
    while (more && start.size() <= 2 * kFirstPart + kSplitAbove + 1) {
        more = nextPart(start);
    }
    replaceText(std::move(start));
    if (!more) {
        return;
    }
    viewport()->repaint(); // the first screen, before the rest is made
    try {
        while (nextPart(m_pending)) {
        }
    } catch (...) {
        // The replacement is taken back whole (its edit block is the last
        // one), and Ctrl+Y must not bring back the part of it that was made.
        m_filling = false;
        m_pending = QString();
        m_reader = {};
        QPlainTextEdit::undo();
        document()->clearUndoRedoStacks(QTextDocument::RedoStack);
        throw;
    }
}

void TextBox::setTextCopy(QStringView text)
{
    // Units copied at a time.
    constexpr qsizetype kCopyPart = qsizetype{1} << 16;
    qsizetype copied = 0;
    setTextInParts([&](QString& part) {
        if (part.isEmpty()) {
            part.reserve(text.size());
        }
        const qsizetype length = std::min(kCopyPart, text.size() - copied);
        part.append(text.sliced(copied, length));
        copied += length;
        return copied < text.size();
    });
}

void TextBox::keepUndoWithinBudget()
{
    if (m_historyBytes <= m_undoBudget) {
        return;
    }
    // Only a document that cannot undo lets go of the characters it kept, so
    // the text goes into a cleared one again, with undo off.
    const QString current = text();
    const QTextCursor caret = textCursor();
    const qsizetype anchor = textOffset(caret.anchor());
    const qsizetype position = textOffset(caret.position());
    const QTextOption option = document()->defaultTextOption();
    const bool known = m_isKnown;
    {
        const QSignalBlocker quiet(this); // no change of text()
        m_changing = true;
        document()->setUndoRedoEnabled(false);
        document()->clear();
        document()->setDefaultTextOption(option);
        QTextCursor cursor(document());
        insertPieces(cursor, current);
        document()->setUndoRedoEnabled(true);
        m_changing = false;
        QTextCursor restored(document());
        restored.setPosition(documentPosition(anchor));
        restored.setPosition(documentPosition(position), QTextCursor::KeepAnchor);
        setTextCursor(restored);
    }
    if (known) {
        remember(current);
    }
    m_historyBytes = 0;
}

void TextBox::replaceText(QString text)
{
    // The earlier replacement goes in whole, so that Ctrl+Z brings it back whole.
    finishFilling();
    keepUndoWithinBudget();
    m_pending = std::move(text);
    m_reader = {};
    m_runLength = 0;
    m_sawLongRun = false;
    m_filling = true;

    m_isKnown = false;
    m_known = QString();
    m_changing = true;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setCharFormat(QTextCharFormat());
    insertPending(cursor, kFirstPart);
    cursor.endEditBlock();
    m_changing = false;
    // Whichever way the mode changes, no long run is ever laid out at word
    // boundaries: a run switches the box to wrapping anywhere before it goes in.
    if (!m_sawLongRun) {
        setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
    setTextCursor(QTextCursor(document()));
    if (m_reader.done) {
        completeFilling();
    } else if (!m_fillScheduled) {
        m_fillScheduled = true;
        QTimer::singleShot(0, this, &TextBox::fillSlice);
    }
}

void TextBox::fillSlice()
{
    m_fillScheduled = false;
    if (!m_filling) {
        return;
    }
    QElapsedTimer timer;
    timer.start();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // Every slice belongs to the replacement's one undo step.
    cursor.joinPreviousEditBlock();
    m_changing = true;
    // text() gave the whole replacement from its start: the rest going in is
    // no change of the text, and must not look like an edit (textChanged).
    const QSignalBlocker quiet(this);
    do {
        insertPending(cursor, kPieceLength * 4);
    } while (!m_reader.done && timer.elapsed() < kSliceMilliseconds);
    cursor.endEditBlock();
    m_changing = false;
    if (m_reader.done) {
        completeFilling();
    } else {
        m_fillScheduled = true;
        QTimer::singleShot(0, this, &TextBox::fillSlice);
    }
}

void TextBox::finishFilling()
{
    if (!m_filling) {
        return;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.joinPreviousEditBlock();
    m_changing = true;
    const QSignalBlocker quiet(this); // no change of text(), as in fillSlice()
    insertPending(cursor, m_pending.size() + 1);
    cursor.endEditBlock();
    m_changing = false;
    completeFilling();
}

void TextBox::completeFilling()
{
    m_filling = false;
    if (!m_sawLongRun) {
        setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
    if (m_reader.onlyLineFeeds) {
        remember(m_pending);
    }
    m_pending = QString();
    m_reader = {};
}

void TextBox::remember(const QString& text)
{
    m_known = text;
    m_isKnown = true;
}

void TextBox::insertPending(QTextCursor& cursor, qsizetype amount)
{
    qsizetype inserted = 0;
    const QStringView text(m_pending);
    while (!m_reader.done && inserted < amount) {
        const Piece piece = readPiece(text, m_reader);
        const QStringView part = text.sliced(piece.from, piece.to - piece.from);
        noteRuns(part, piece.breakBefore != HiddenBreak);
        if (piece.breakBefore != NoBreak) {
            cursor.insertBlock(pieceFormat(piece.breakBefore));
        }
        if (!part.isEmpty()) {
            cursor.insertText(part.toString());
        }
        inserted += part.size() + 1;
    }
}

bool TextBox::insertPieces(QTextCursor& cursor, const QString& text)
{
    Reader reader;
    m_runLength = 0;
    m_sawLongRun = wordWrapMode() == QTextOption::WrapAnywhere;
    while (!reader.done) {
        const Piece piece = readPiece(QStringView(text), reader);
        const QStringView part = QStringView(text).sliced(piece.from, piece.to - piece.from);
        noteRuns(part, piece.breakBefore == ParagraphBreak);
        if (piece.breakBefore != NoBreak) {
            cursor.insertBlock(pieceFormat(piece.breakBefore));
        }
        if (!part.isEmpty()) {
            cursor.insertText(part.toString());
        }
    }
    return reader.onlyLineFeeds;
}

void TextBox::noteRuns(QStringView piece, bool startsParagraph)
{
    if (startsParagraph) {
        m_runLength = 0;
    }
    if (m_sawLongRun) {
        return;
    }
    for (QChar c : piece) {
        m_runLength = offersBreak(c) ? 0 : m_runLength + 1;
        if (m_runLength > kLongRun) {
            m_sawLongRun = true;
            setWrapMode(QTextOption::WrapAnywhere);
            return;
        }
    }
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    finishFilling();
    if (!isReadOnly() && (event->matches(QKeySequence::InsertParagraphSeparator) ||
                          event->matches(QKeySequence::InsertLineSeparator))) {
        // Shift+Enter, too, starts a new paragraph: the text holds no line
        // separators. The new block never takes over a piece's mark.
        QTextCursor cursor = textCursor();
        cursor.insertBlock(QTextBlockFormat(), cursor.charFormat());
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }

    const QTextDocument& doc = *document();
    const bool backspace =
        event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    const bool erase = event->matches(QKeySequence::Delete);
    if (!isReadOnly() && (backspace || erase) && !textCursor().hasSelection() &&
        isInPieces(textCursor().block())) {
        // The character next to the caret across a hidden break goes, not the break.
        QTextCursor cursor = textCursor();
        int position = cursor.position();
        while (backspace && hiddenBreakBefore(doc, position)) {
            --position;
        }
        while (erase && hiddenBreakAfter(doc, position)) {
            ++position;
        }
        cursor.setPosition(position);
        setTextCursor(cursor);
        QTextCursor step(document());
        step.beginEditBlock();
        QPlainTextEdit::keyPressEvent(event);
        removeEmptyPiece(textCursor().block());
        step.endEditBlock();
        return;
    }

    struct Move final {
        QKeySequence::StandardKey key;
        QTextCursor::MoveOperation again;
        QTextCursor::MoveMode mode;
    };
    static constexpr Move kMoves[] = {
        {QKeySequence::MoveToNextChar, QTextCursor::NextCharacter, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToPreviousChar, QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor},
        {QKeySequence::SelectNextChar, QTextCursor::NextCharacter, QTextCursor::KeepAnchor},
        {QKeySequence::SelectPreviousChar, QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor},
        {QKeySequence::MoveToNextWord, QTextCursor::NextWord, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToPreviousWord, QTextCursor::PreviousWord, QTextCursor::MoveAnchor},
        {QKeySequence::SelectNextWord, QTextCursor::NextWord, QTextCursor::KeepAnchor},
        {QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord, QTextCursor::KeepAnchor},
    };
    for (const Move& move : kMoves) {
        if (event->matches(move.key)) {
            const int before = textCursor().position();
            QPlainTextEdit::keyPressEvent(event);
            stepOverHiddenBreaks(before, move.again, move.mode);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
    if (!isReadOnly() && !event->text().isEmpty()) {
        divideGrownBlock();
    }
}

void TextBox::stepOverHiddenBreaks(int before, QTextCursor::MoveOperation again,
                                   QTextCursor::MoveMode mode)
{
    const QTextDocument& doc = *document();
    QTextCursor cursor = textCursor();
    if (!isInPieces(cursor.block())) {
        return;
    }
    // The end of a piece and the start of the next are one place in the text:
    // the caret rests at the start and never stops twice there.
    bool moved = false;
    while (hiddenBreakAfter(doc, cursor.position()) ||
           stayedInPlace(doc, before, cursor.position())) {
        if (!cursor.movePosition(again, mode)) {
            break;
        }
        moved = true;
    }
    if (moved) {
        setTextCursor(cursor);
    }
}

void TextBox::divideGrownBlock() { divideGrownBlock(textCursor().block()); }

void TextBox::divideGrownBlock(const QTextBlock& block)
{
    if (block.length() <= 2 * kSplitAbove) {
        return;
    }
    const QString text = block.text();
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    // From the end, so that the earlier positions stay where they are.
    std::vector<qsizetype> cuts;
    for (qsizetype from = 0; text.size() - from > kSplitAbove;) {
        from = pieceEnd(text, from);
        cuts.push_back(from);
    }
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
        cursor.setPosition(block.position() + static_cast<int>(*cut));
        cursor.insertBlock(pieceFormat(HiddenBreak));
    }
    cursor.endEditBlock();
}

void TextBox::removeEmptyPiece(const QTextBlock& block)
{
    if (block.length() != 1) {
        return;
    }
    QTextCursor cursor(document());
    if (continuesParagraph(block)) {
        // The earlier block keeps its own mark.
        cursor.setPosition(block.position());
        cursor.deletePreviousChar();
    } else if (continuesParagraph(block.next())) {
        cursor.setPosition(block.position());
        cursor.deleteChar();
    }
}

void TextBox::inputMethodEvent(QInputMethodEvent* event)
{
    finishFilling();
    const QTextCursor caret = textCursor();
    const QTextBlock block = caret.block();
    const int start = event->replacementStart();
    const int length = event->replacementLength();
    const qsizetype caretOffset = textOffset(caret.position());
    const qsizetype first = caretOffset + start;
    const qsizetype last = first + length;
    const qsizetype blockFirst = textOffset(block.position());
    const qsizetype blockLast = blockFirst + block.length() - 1;
    if (isReadOnly() || (start == 0 && length == 0) || !isInPieces(block) ||
        (first >= blockFirst && last <= blockLast)) {
        QPlainTextEdit::inputMethodEvent(event);
        if (!isReadOnly() && length > 0) {
            // A piece the replacement emptied goes in the same undo step.
            QTextCursor step(document());
            step.joinPreviousEditBlock();
            removeEmptyPiece(textCursor().block());
            step.endEditBlock();
        }
        if (!isReadOnly() && !event->commitString().isEmpty()) {
            divideGrownBlock();
        }
        return;
    }
    // The input method sees the caret's block only, but its range reaches
    // into a neighbouring piece. The box makes the replacement itself, in
    // text offsets and as one undo step: Qt's own handling would lay out a
    // block that the same edit merges away. First the preedit goes, as it
    // would before a commit; afterwards the new one is shown at the caret.
    QInputMethodEvent clear;
    QPlainTextEdit::inputMethodEvent(&clear);
    const qsizetype end = textOffset(document()->characterCount() - 1);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(documentPosition(std::clamp<qsizetype>(first, 0, end)));
    cursor.setPosition(documentPosition(std::clamp<qsizetype>(last, 0, end)),
                       QTextCursor::KeepAnchor);
    cursor.insertText(event->commitString());
    removeEmptyPiece(cursor.block());
    cursor.endEditBlock();
    // Only now: placing the caret lays out its block.
    setTextCursor(cursor);
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&rest);
    divideGrownBlock();
}

void TextBox::undo()
{
    finishFilling();
    QPlainTextEdit::undo();
}

void TextBox::redo()
{
    finishFilling();
    QPlainTextEdit::redo();
}

void TextBox::contextMenuEvent(QContextMenuEvent* event)
{
    // Its actions edit the text, which must be whole first.
    finishFilling();
    QPlainTextEdit::contextMenuEvent(event);
}

void TextBox::insertFromMimeData(const QMimeData* source)
{
    finishFilling();
    if (source == nullptr) {
        return;
    }
    const QString text = source->text();
    if (text.isNull()) {
        return;
    }
    keepUndoWithinBudget();
    // A paste that brings a long run switches before it is laid out.
    // A paste into an empty box, or over all of it, is the whole text.
    const bool whole =
        document()->isEmpty() || (textCursor().selectionStart() == 0 &&
                                  textCursor().selectionEnd() == document()->characterCount() - 1);
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const bool onlyLineFeeds = insertPieces(cursor, text);
    cursor.endEditBlock();
    if (whole && onlyLineFeeds) {
        remember(text);
    }
    setTextCursor(cursor);
    divideGrownBlock();
    ensureCursorVisible();
}

QMimeData* TextBox::createMimeDataFromSelection() const
{
    // Copy and drag take the text exactly: no-break spaces stay, and the
    // breaks between the pieces of a paragraph are left out.
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    const bool all =
        cursor.selectionStart() == 0 && cursor.selectionEnd() == document()->characterCount() - 1;
    data->setText(all && !m_filling ? text()
                                    : textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void TextBox::setTextDirection(Qt::LayoutDirection direction)
{
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(direction);
    document()->setDefaultTextOption(option);
}

void TextBox::setWrapMode(QTextOption::WrapMode mode)
{
    if (wordWrapMode() != mode) {
        setWordWrapMode(mode);
    }
}

} // namespace tinkvell::ui
