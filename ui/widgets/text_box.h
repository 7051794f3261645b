#pragma once

// The multi-line text box of every window: plain text only, wrapped at the box
// edge, read and written exactly as the user sees it.
//
// Qt lays out a paragraph as a whole before it can show any line of it, and a
// converted article is one paragraph of millions of characters. The box
// therefore holds a paragraph longer than kSplitAbove characters as several
// blocks of about kPieceLength characters, each but the first marked as
// continuing the one before it (a break that is not in the text). Everything
// that reads the box (text(), the clipboard, drag and drop) leaves these breaks
// out; the caret, Backspace and Delete step over them. A long replacement text
// goes in as its first kFirstPart characters at once and the rest in short
// slices while the program is idle; anything the user does first completes it.
// Since text() gives the whole replacement from the start, those slices are no
// change of the text: textChanged comes once, when the replacement starts.
//
// Qt lays out a run without break opportunities (say a 300,000-digit binary
// number) in time that grows with the square of its length when it wraps at
// word boundaries, so the box wraps anywhere while it holds such a run; a run
// that long fills whole lines anyway, so only the other words' line ends change.

#include <functional>

#include <QPlainTextEdit>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextOption>

class QTextBlock;

namespace tinkvell::ui {

class TextBox final : public QPlainTextEdit {
    Q_OBJECT

public:
    // A paragraph longer than this is held as several blocks.
    static constexpr qsizetype kSplitAbove = 8192;
    // The length those blocks aim at.
    static constexpr qsizetype kPieceLength = 4096;
    // How much of a replacement text goes in at once; the rest follows when idle.
    static constexpr qsizetype kFirstPart = 65536;

    explicit TextBox(QWidget* parent = nullptr);

    // The whole text, every character as it is; paragraph breaks read as "\n".
    // (toPlainText() would turn no-break spaces into spaces and show the
    // breaks between the pieces of a long paragraph.)
    [[nodiscard]] QString text() const;

    // The text between two positions of the document, as text() gives it.
    [[nodiscard]] QString textBetween(int from, int to) const;

    // How many characters of text() stand before a position of the document.
    [[nodiscard]] qsizetype textOffset(int position) const;

    // The position of the document after `offset` characters of text().
    [[nodiscard]] int documentPosition(qsizetype offset) const;

    // Marks the characters of text() from `from` to `to` with `format`, in
    // place of any earlier mark, without moving the caret or the selection
    // (an extra selection). Offsets past the text's end mark up to its end.
    void highlightText(qsizetype from, qsizetype to, const QTextCharFormat& format);

    // Replaces the whole text, as one step that Ctrl+Z takes back.
    void setText(const QString& text);

    // Replaces the characters of text() from `from` to `to` with `text`, as
    // one step that Ctrl+Z takes back; the caret and the selection move only
    // as the edit moves the text under them. Offsets are clamped to the text.
    void replaceTextRange(qsizetype from, qsizetype to, const QString& text);

    // Appends the next part of a text being made to `text`; returns whether more follows.
    using NextPart = std::function<bool(QString& text)>;

    // Replaces the whole text, as setText() does, with a text made a part at
    // a time: the box shows and paints its start as soon as that is made, and
    // returns once the whole text is made. When making it throws, the box
    // keeps its earlier text and the exception goes on to the caller.
    void setTextInParts(const NextPart& nextPart);

    // Replaces the whole text with a copy of `text` (a result the program
    // made outside Qt's strings): a long one is shown from its start while the
    // rest is copied in.
    void setTextCopy(QStringView text);

    // How many bytes of replaced and edited text the undo history may keep.
    // Qt's document keeps every character that ever went in while it can
    // undo, so repeated long replacements would grow without limit. When the
    // history has grown past the budget, the next replacement or paste drops
    // every older step first; that replacement or paste stays undoable.
    static constexpr qsizetype kUndoBudgetBytes = qsizetype{128} << 20;
    void setUndoBudget(qsizetype bytes) { m_undoBudget = bytes; }

    // The bytes of text that went into the document since the history was
    // last dropped (what the budget limits).
    [[nodiscard]] qsizetype undoHistoryBytes() const { return m_historyBytes; }

    // Whether part of a replacement text is still waiting to go in.
    [[nodiscard]] bool isFilling() const { return m_filling; }

    // Puts in whatever of a replacement text is still waiting.
    void finishFilling();

    // Fixes the direction of every paragraph. With the default, Qt reads a
    // paragraph up to its first strong-direction character whenever it places
    // the caret, and Morse code has none: it reads the whole paragraph.
    void setTextDirection(Qt::LayoutDirection direction);

    // Whether the block continues the paragraph of the block before it.
    [[nodiscard]] static bool continuesParagraph(const QTextBlock& block);

public slots:
    // Undo and redo take back or bring back whole steps: a replacement still
    // going in is completed first.
    void undo();
    void redo();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;

private:
    void setWrapMode(QTextOption::WrapMode mode);
    // Replaces the whole text; the first part goes in at once, the rest when idle.
    void replaceText(QString text);
    void fillSlice();
    void completeFilling();
    // Inserts the pieces of m_pending at `cursor` until at least `amount`
    // characters went in or none is left.
    void insertPending(QTextCursor& cursor, qsizetype amount);
    // Inserts `text` at `cursor` as the box holds text: paragraphs in pieces;
    // whether every paragraph break in it was a line feed.
    bool insertPieces(QTextCursor& cursor, const QString& text);
    // Switches to wrapping anywhere before a long unbreakable run goes in.
    void noteRuns(QStringView piece, bool startsParagraph);
    // Repeats a caret move while it only crossed a break that is not in the text.
    void stepOverHiddenBreaks(int before, QTextCursor::MoveOperation again,
                              QTextCursor::MoveMode mode);
    // Divides the caret's block when typing or input made it too long, in the
    // same undo step as that input.
    void divideGrownBlock();
    void divideGrownBlock(const QTextBlock& block);
    // Removes the block if it is an empty piece that an edit left behind.
    void removeEmptyPiece(const QTextBlock& block);

    // Where the reading of a text into pieces stands.
    struct Reader final {
        qsizetype position = 0; // where the next piece starts
        int breakBefore = 0;    // what stands before it: none, a hidden break, a paragraph break
        bool done = false;
        bool onlyLineFeeds = true; // whether every paragraph break so far was a line feed
    };

    // Drops the undo history, and every character the document kept for it,
    // when it has grown past the budget; the text, caret and selection stay.
    void keepUndoWithinBudget();

    // Remembers `text` as what text() gives while nothing else changes the document.
    void remember(const QString& text);

    QString m_pending; // the replacement text while it goes in
    QString m_known;   // the whole text, when it is known without reading the document
    bool m_isKnown = false;
    bool m_changing = false; // whether the box itself is changing the document
    Reader m_reader;         // how far it went in
    bool m_filling = false;
    bool m_fillScheduled = false;
    qsizetype m_runLength = 0; // the unbreakable run at the end of what went in
    bool m_sawLongRun = false; // whether the replacement so far held a long run
    qsizetype m_undoBudget = kUndoBudgetBytes;
    qsizetype m_historyBytes = 0; // text that went in since the history was dropped
};

// Whether the text holds a run of more than `limit` characters that offers no
// place to break a line (no breaking space, no CJK character).
[[nodiscard]] bool hasLongUnbreakableRun(QStringView text, qsizetype limit);

} // namespace tinkvell::ui
