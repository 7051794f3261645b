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
#include "ui/widgets/pieced_text.h"
#include "ui/widgets/text_box_accessible.h"

namespace tinkvell::ui {

namespace {

// Runs longer than this many characters switch the box to wrapping anywhere;
// shorter ones lay out quickly either way.
constexpr qsizetype kLongRun = 2000;

// How long one idle slice of a replacement may take, in milliseconds.
constexpr qint64 kSliceMilliseconds = 4;

} // namespace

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
    return pieced::continuesParagraph(block);
}

QString TextBox::text() const
{
    if (m_isKnown) {
        return m_known;
    }
    QString text = textBetween(0, document()->characterCount() - 1);
    if (m_filling) {
        if (m_reader.breakBefore == pieced::ParagraphBreak) {
            text.append(u'\n');
        }
        text.append(pieced::withLineFeeds(QStringView(m_pending).sliced(m_reader.position)));
    }
    return text;
}

qsizetype TextBox::textOffset(int position) const
{
    return pieced::textOffset(*document(), position);
}

int TextBox::documentPosition(qsizetype offset) const
{
    return pieced::documentPosition(*document(), offset);
}

QString TextBox::textBetween(int from, int to) const
{
    return pieced::textBetween(*document(), from, to);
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
        // One edit block: the layout takes the text in once, not piece by piece.
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        insertPieces(cursor, current);
        cursor.endEditBlock();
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
        const pieced::Piece piece = pieced::readPiece(text, m_reader);
        const QStringView part = text.sliced(piece.from, piece.to - piece.from);
        noteRuns(part, piece.breakBefore != pieced::HiddenBreak);
        pieced::insertPiece(cursor, part, piece.breakBefore);
        inserted += part.size() + 1;
    }
}

bool TextBox::insertPieces(QTextCursor& cursor, const QString& text)
{
    pieced::Reader reader;
    m_runLength = 0;
    m_sawLongRun = wordWrapMode() == QTextOption::WrapAnywhere;
    while (!reader.done) {
        const pieced::Piece piece = pieced::readPiece(QStringView(text), reader);
        const QStringView part = QStringView(text).sliced(piece.from, piece.to - piece.from);
        noteRuns(part, piece.breakBefore == pieced::ParagraphBreak);
        pieced::insertPiece(cursor, part, piece.breakBefore);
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
        m_runLength = pieced::offersBreak(c) ? 0 : m_runLength + 1;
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
        pieced::isInPieces(textCursor().block())) {
        // The character next to the caret across a hidden break goes, not the break.
        QTextCursor cursor = textCursor();
        int position = cursor.position();
        while (backspace && pieced::hiddenBreakBefore(doc, position)) {
            --position;
        }
        while (erase && pieced::hiddenBreakAfter(doc, position)) {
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
    if (!pieced::isInPieces(cursor.block())) {
        return;
    }
    // The end of a piece and the start of the next are one place in the text:
    // the caret rests at the start and never stops twice there.
    bool moved = false;
    while (pieced::hiddenBreakAfter(doc, cursor.position()) ||
           pieced::stayedInPlace(doc, before, cursor.position())) {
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
    const std::vector<qsizetype> cuts = pieced::cutsOf(block.text());
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    // From the end, so that the earlier positions stay where they are.
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
        cursor.setPosition(block.position() + static_cast<int>(*cut));
        cursor.insertBlock(pieced::pieceFormat(pieced::HiddenBreak));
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
    if (isReadOnly() || (start == 0 && length == 0) || !pieced::isInPieces(block) ||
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
    auto* mime = new QMimeData;
    const bool all =
        cursor.selectionStart() == 0 && cursor.selectionEnd() == document()->characterCount() - 1;
    mime->setText(all && !m_filling ? text()
                                    : textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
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
