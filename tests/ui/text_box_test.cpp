// The windows' text boxes: the multi-line box reads back exactly what it
// holds, wraps at its edge and anywhere only while it holds a run that offers
// no line break (so that a long number lays out in linear time), and takes
// pasted text without its formatting; the one-line box has no length limit.

#include <new>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest/QTest>

#include "ui/widgets/controls.h"
#include "ui/widgets/text_box.h"

using namespace Qt::StringLiterals;
using tinkvell::ui::addLineBox;
using tinkvell::ui::addTextBox;
using tinkvell::ui::TextBox;

namespace {

// A paragraph of `length` characters: words of one to nine letters between single spaces.
QString words(qsizetype length)
{
    QString text;
    text.reserve(length);
    quint32 seed = 7;
    while (text.size() < length) {
        seed = seed * 1103515245U + 12345U;
        const int word = 1 + static_cast<int>((seed >> 16) % 9);
        for (int i = 0; i < word && text.size() < length; ++i) {
            text.append(QChar(u'a' + static_cast<char16_t>((seed >> (i + 3)) % 26)));
        }
        if (text.size() < length) {
            text.append(u' ');
        }
    }
    return text;
}

// A long paragraph that the box holds in pieces, with a few short ones around it.
QString longText() { return u"first line\n"_s + words(20000) + u"\nlast line"_s; }

// The document position of the caret that stands after `offset` characters of the text.
int documentPosition(const TextBox& box, qsizetype offset)
{
    qsizetype before = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        if (block != box.document()->begin() && !TextBox::continuesParagraph(block)) {
            ++before; // the line feed
        }
        const qsizetype length = block.length() - 1;
        // The end of a piece is the same place as the start of the next: the start.
        const bool atPieceEnd =
            offset == before + length && TextBox::continuesParagraph(block.next());
        if (offset <= before + length && !atPieceEnd) {
            return block.position() + static_cast<int>(offset - before);
        }
        before += length;
    }
    return box.document()->characterCount() - 1;
}

// How many characters of the text stand before a document position.
qsizetype textOffset(const TextBox& box, int position)
{
    return box.textBetween(0, position).size();
}

// The text offsets where the box starts a piece that continues a paragraph.
QList<qsizetype> pieceStarts(const TextBox& box)
{
    QList<qsizetype> starts;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        if (TextBox::continuesParagraph(block)) {
            starts.append(textOffset(box, block.position()));
        }
    }
    return starts;
}

// A box holding `text`, filled completely.
void fill(TextBox& box, const QString& text)
{
    box.setText(text);
    box.finishFilling();
}

} // namespace

class TextBoxTest final : public QObject {
    Q_OBJECT

private slots:
    void findsLongRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isLong");
        const QString run = QString(2001, u'1');
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("words") << QString(3000, u'a').replace(u"aaaaaaaaa"_s, u"aaaaaaaa "_s)
                               << false;
        QTest::newRow("run at the limit") << QString(2000, u'1') << false;
        QTest::newRow("run over the limit") << run << true;
        QTest::newRow("run after words") << (u"sos hi "_s + run) << true;
        QTest::newRow("split by a space")
            << (QString(1500, u'1') + u' ' + QString(1500, u'0')) << false;
        QTest::newRow("split by a line break")
            << (QString(1500, u'1') + u'\n' + QString(1500, u'0')) << false;
        QTest::newRow("Chinese text") << QString(5000, u'中') << false;
        QTest::newRow("Morse without spaces") << QString(3000, u'·') << true;
    }
    void findsLongRuns()
    {
        QFETCH(QString, text);
        QFETCH(bool, isLong);
        QCOMPARE(tinkvell::ui::hasLongUnbreakableRun(text, 2000), isLong);
    }

    void readsBackEveryCharacter()
    {
        TextBox box;
        const QString text = u"a\u00A0b\tc\u3000😀\nd"_s;
        box.setText(text);
        QCOMPARE(box.text(), text);
    }

    void wrapsAnywhereOnlyWhileALongRunIsThere()
    {
        TextBox box;
        QCOMPARE(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        box.setText(QString(300000, u'1'));
        QCOMPARE(box.wordWrapMode(), QTextOption::WrapAnywhere);
        box.setText(u"sos hi there"_s);
        QCOMPARE(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

        box.setText(QString(300000, u'0'));
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_Delete);
        QVERIFY(box.text().isEmpty());
        QCOMPARE(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    void pastedLongRunSwitchesBeforeItIsLaidOut()
    {
        TextBox box;
        box.setText(u"abc "_s);
        box.moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QString(100000, u'7'));
        box.paste();
        QCOMPARE(box.wordWrapMode(), QTextOption::WrapAnywhere);
        QCOMPARE(box.text(), u"abc "_s + QString(100000, u'7'));
    }

    void longParagraphsReadBackExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString plain = longText();
        QTest::newRow("words") << plain << plain;
        QTest::newRow("binary digits") << QString(50000, u'1') << QString(50000, u'1');
        QTest::newRow("Chinese") << QString(30000, u'中') << QString(30000, u'中');
        QString joined = words(30000);
        joined.replace(u' ', QChar(0x00A0));
        QTest::newRow("joined by no-break spaces") << joined << joined;
        QString emoji;
        for (int i = 0; i < 12000; ++i) {
            emoji.append(u"😀"_s);
        }
        QTest::newRow("emoji") << emoji << emoji;
        QString accents;
        for (int i = 0; i < 12000; ++i) {
            accents.append(u"e\u0301"_s);
        }
        QTest::newRow("combining accents") << accents << accents;
        const QString morse = QString(20000, u'·') + u"/\r\n"_s + QString(20000, u'—') + u"\r"_s;
        QTest::newRow("Morse, CR LF and CR")
            << morse << (QString(20000, u'·') + u"/\n"_s + QString(20000, u'—') + u"\n"_s);
        QTest::newRow("at the first part's end")
            << QString(TextBox::kFirstPart + 1, u'x') << QString(TextBox::kFirstPart + 1, u'x');
    }
    void longParagraphsReadBackExactly()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TextBox box;
        box.setText(text);
        QCOMPARE(box.text(), expected); // while the rest still waits
        box.finishFilling();
        QVERIFY(!box.isFilling());
        QCOMPARE(box.text(), expected);
        QVERIFY2(!pieceStarts(box).isEmpty(), "a long paragraph was held whole");
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY2(block.length() <= TextBox::kSplitAbove + 2, qPrintable(block.text().left(20)));
        }

        // Every piece starts where a character starts, and where a line may
        // break when the text offers such a place nearby.
        for (const qsizetype start : pieceStarts(box)) {
            const QChar before = expected.at(start - 1);
            const QChar after = expected.at(start);
            QVERIFY2(!after.isLowSurrogate() && !after.isMark(),
                     qPrintable(u"cut inside a character at %1"_s.arg(start)));
            if (expected.contains(u' ')) {
                QVERIFY2(before == u' ', qPrintable(u"cut inside a word at %1"_s.arg(start)));
            }
            if (expected.startsWith(u'中')) {
                QCOMPARE(after, QChar(u'中'));
            }
        }

        box.selectAll();
        box.copy();
        QCOMPARE(QApplication::clipboard()->text(), expected);
        const int from = documentPosition(box, 5000);
        const int to = documentPosition(box, 23000);
        QCOMPARE(box.textBetween(from, to), expected.mid(5000, 18000));
    }

    void copyAndDragKeepEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no-break spaces") << u"a\u00A0b\u202Fc\u2007d"_s;
        QTest::newRow("line breaks") << u"one\ntwo\n\nthree\n"_s;
        QTest::newRow("tab and ideographic space") << u"a\tb\u3000中"_s;
        QTest::newRow("in pieces with no-break spaces")
            << (words(20000).replace(u'e', QChar(0xA0)));
    }
    void copyAndDragKeepEveryCharacter()
    {
        QFETCH(QString, text);
        TextBox box;
        fill(box, text);
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), text);
        QCOMPARE(box.text(), text);
    }

    // Caret moves over a break between two pieces of a paragraph: a row gives
    // the text offset the caret starts at (negative: from the first piece
    // start), the key, and the offset it must reach.
    void caretStepsOverHiddenBreaks_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("moved");
        QTest::newRow("right into the next piece") << -1 << int(Qt::Key_Right) << 0 << 1 << 1;
        QTest::newRow("right twice across") << -1 << int(Qt::Key_Right) << 0 << 2 << 2;
        QTest::newRow("right from the piece start") << 0 << int(Qt::Key_Right) << 0 << 1 << 1;
        QTest::newRow("left from the piece start") << 0 << int(Qt::Key_Left) << 0 << 1 << -1;
        QTest::newRow("left twice across") << 1 << int(Qt::Key_Left) << 0 << 2 << -2;
        QTest::newRow("shift+right across")
            << -2 << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 3 << 3;
        QTest::newRow("shift+left across")
            << 2 << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 3 << -3;
    }
    void caretStepsOverHiddenBreaks()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, steps);
        QFETCH(int, moved);
        TextBox box;
        fill(box, longText());
        const qsizetype first = pieceStarts(box).value(0, -1);
        QVERIFY(first > 0);
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(documentPosition(box, first + start));
        box.setTextCursor(cursor);
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(&box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        QCOMPARE(textOffset(box, box.textCursor().position()), first + start + moved);
        if (modifiers != 0) {
            const QString selected =
                box.textBetween(box.textCursor().selectionStart(), box.textCursor().selectionEnd());
            QCOMPARE(selected, longText().mid(first + std::min(start, start + moved), steps));
        }
    }

    // Editing keys next to a break between two pieces act on the text as if
    // the break were not there; Ctrl+Z brings the text back exactly.
    void editsAcrossHiddenBreaks_data()
    {
        QTest::addColumn<int>("start");       // from the first piece start
        QTest::addColumn<bool>("atPieceEnd"); // caret at the end of the piece before
        QTest::addColumn<QString>("keys");    // b: Backspace, d: Delete, else typed
        QTest::addColumn<int>("removedFrom");
        QTest::addColumn<int>("removedCount");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("backspace at the piece start")
            << 0 << false << u"b"_s << -1 << 1 << QString();
        QTest::newRow("backspace at the piece end") << 0 << true << u"b"_s << -1 << 1 << QString();
        QTest::newRow("delete at the piece end") << 0 << true << u"d"_s << 0 << 1 << QString();
        QTest::newRow("delete at the piece start") << 0 << false << u"d"_s << 0 << 1 << QString();
        QTest::newRow("three backspaces across") << 1 << false << u"bbb"_s << -2 << 3 << QString();
        QTest::newRow("three deletes across") << -1 << false << u"ddd"_s << -1 << 3 << QString();
        QTest::newRow("typing at the piece start") << 0 << false << u"xy"_s << 0 << 0 << u"xy"_s;
        QTest::newRow("typing at the piece end") << 0 << true << u"xy"_s << 0 << 0 << u"xy"_s;
    }
    void editsAcrossHiddenBreaks()
    {
        QFETCH(int, start);
        QFETCH(bool, atPieceEnd);
        QFETCH(QString, keys);
        QFETCH(int, removedFrom);
        QFETCH(int, removedCount);
        QFETCH(QString, inserted);
        const QString text = longText();
        TextBox box;
        fill(box, text);
        const qsizetype first = pieceStarts(box).value(0, -1);
        QVERIFY(first > 0);
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(documentPosition(box, first + start) - (atPieceEnd ? 1 : 0));
        box.setTextCursor(cursor);
        QVERIFY(textOffset(box, box.textCursor().position()) == first + start);
        for (const QChar key : keys) {
            if (key == u'b') {
                QTest::keyClick(&box, Qt::Key_Backspace);
            } else if (key == u'd') {
                QTest::keyClick(&box, Qt::Key_Delete);
            } else {
                QTest::keyClick(&box, key.toLatin1());
            }
        }
        QString expected = text;
        expected.remove(first + removedFrom, removedCount);
        expected.insert(first + removedFrom, inserted);
        QCOMPARE(box.text(), expected);
        QCOMPARE(textOffset(box, box.textCursor().position()),
                 first + removedFrom + inserted.size());
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY2(block.length() > 1 || !TextBox::continuesParagraph(block),
                     "an empty piece was left");
        }

        while (box.document()->isUndoAvailable() && box.text() != text) {
            box.undo();
        }
        QCOMPARE(box.text(), text);
        box.redo();
        QVERIFY(box.text() != text);
    }

    void pastedLongTextGoesInPieces_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::newRow("words") << words(30000);
        QTest::newRow("lines and words") << (u"a\r\n"_s + words(30000) + u"\nb"_s);
        QTest::newRow("digits") << QString(40000, u'0');
    }
    void pastedLongTextGoesInPieces()
    {
        QFETCH(QString, pasted);
        const QString before = longText();
        TextBox box;
        fill(box, before);
        const int at = 15000;
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(documentPosition(box, at));
        box.setTextCursor(cursor);
        QApplication::clipboard()->setText(pasted);
        box.paste();
        QString normal = pasted;
        normal.replace(u"\r\n"_s, u"\n"_s);
        QCOMPARE(box.text(), before.left(at) + normal + before.mid(at));
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY2(block.length() < 3 * TextBox::kSplitAbove, "a pasted paragraph went in whole");
        }
        box.undo();
        QCOMPARE(box.text(), before);
    }

    // Text that goes in bit by bit (typed, committed by an input method,
    // pasted in short parts) is divided as a replacement is, once its block
    // grows long, in the same undo step as the input that made it long.
    void growingParagraphIsDivided_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("typed") << u"typed"_s;
        QTest::newRow("input method") << u"input method"_s;
        QTest::newRow("pasted in parts") << u"pasted"_s;
    }
    void growingParagraphIsDivided()
    {
        QFETCH(QString, way);
        TextBox box;
        const QString start = words(2 * TextBox::kSplitAbove - 10);
        box.setPlainText(start); // one block, as bit-by-bit input leaves it
        QCOMPARE(box.document()->blockCount(), 1);
        box.moveCursor(QTextCursor::End);
        const QString added = u" abc def gh ij kl mn"_s;
        if (way == u"typed") {
            QTest::keyClicks(&box, added);
        } else if (way == u"input method") {
            for (const QChar c : added) {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(&box, &commit);
            }
        } else {
            for (qsizetype i = 0; i < added.size(); i += 4) {
                QApplication::clipboard()->setText(added.mid(i, 4));
                box.paste();
            }
        }
        QCOMPARE(box.text(), start + added);
        QVERIFY2(box.document()->blockCount() > 1, "the grown paragraph stayed one block");
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.length() <= 2 * TextBox::kSplitAbove + 1);
        }
        while (box.document()->isUndoAvailable()) {
            box.undo();
        }
        QCOMPARE(box.text(), start);
    }

    void inputMethodCommitsAcrossHiddenBreaks_data()
    {
        QTest::addColumn<bool>("atPieceEnd");
        QTest::addColumn<int>("replacementStart");
        QTest::addColumn<int>("replacementLength");
        QTest::newRow("commit at the piece start") << false << 0 << 0;
        QTest::newRow("commit at the piece end") << true << 0 << 0;
        QTest::newRow("replace the two characters before") << false << -2 << 2;
        QTest::newRow("replace the two characters after, from the end") << true << 0 << 2;
        QTest::newRow("replace around the break") << false << -1 << 2;
        QTest::newRow("replace around, from the end") << true << -1 << 2;
    }
    void inputMethodCommitsAcrossHiddenBreaks()
    {
        QFETCH(bool, atPieceEnd);
        QFETCH(int, replacementStart);
        QFETCH(int, replacementLength);
        const QString text = longText();
        TextBox box;
        fill(box, text);
        const qsizetype first = pieceStarts(box).value(0, -1);
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(documentPosition(box, first) - (atPieceEnd ? 1 : 0));
        box.setTextCursor(cursor);

        QInputMethodEvent preedit(u"zhong"_s, {});
        QApplication::sendEvent(&box, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(u"中文"_s, replacementStart, replacementLength);
        QApplication::sendEvent(&box, &commit);

        QString expected = text;
        expected.replace(first + replacementStart, replacementLength, u"中文"_s);
        QCOMPARE(box.text(), expected);
        QCOMPARE(textOffset(box, box.textCursor().position()), first + replacementStart + 2);
        box.undo();
        QCOMPARE(box.text(), text);
    }

    // An input method may replace characters around the caret that lie in the
    // piece before or after it, even several pieces away; the box must do what
    // a plain QPlainTextEdit holding the paragraph as one block does. A row
    // gives the caret's text offset and the replacement range from it, in a
    // paragraph of letters cut every kPieceLength characters.
    void inputMethodReplacesAcrossPieces_data()
    {
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("replacementStart");
        QTest::addColumn<int>("replacementLength");
        QTest::addColumn<QString>("commit");
        QTest::newRow("two before, after the first break") << 4097 << -2 << 2 << u"文"_s;
        QTest::newRow("two before, after the second break") << 8193 << -2 << 2 << u"文"_s;
        QTest::newRow("two before, after the third break") << 12289 << -2 << 2 << u"文"_s;
        QTest::newRow("three before, two after the break") << 4098 << -3 << 3 << u"文"_s;
        QTest::newRow("from before the break to after it") << 4094 << 0 << 5 << u"中文"_s;
        QTest::newRow("over two breaks back") << 8200 << -4200 << 4200 << u"文"_s;
        QTest::newRow("over two breaks on") << 4000 << -10 << 4300 << u"中"_s;
        QTest::newRow("delete only, across") << 4097 << -3 << 3 << QString();
        QTest::newRow("from the paragraph start") << 4097 << -4097 << 4098 << u"文"_s;
        QTest::newRow("to the paragraph end") << 28000 << -1 << 2000 << u"文"_s;
        QTest::newRow("the last piece whole") << 24577 << -1 << 5424 << QString();
        QTest::newRow("the last two pieces whole") << 20481 << -1 << 9520 << QString();
    }
    void inputMethodReplacesAcrossPieces()
    {
        QFETCH(int, caret);
        QFETCH(int, replacementStart);
        QFETCH(int, replacementLength);
        QFETCH(QString, commit);
        QString text;
        for (int i = 0; i < 30000; ++i) {
            text.append(QChar(u'a' + i % 26));
        }
        TextBox box;
        fill(box, text);
        QCOMPARE(pieceStarts(box).value(0), TextBox::kPieceLength);
        QPlainTextEdit plain;
        plain.setPlainText(text);
        // Shown, as a box an input method works on is: its lines are laid out.
        box.show();
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));

        auto send = [&](QPlainTextEdit& edit) {
            QInputMethodEvent event;
            event.setCommitString(commit, replacementStart, replacementLength);
            QApplication::sendEvent(&edit, &event);
        };
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(documentPosition(box, caret));
        box.setTextCursor(cursor);
        send(box);
        QTextCursor plainCursor = plain.textCursor();
        plainCursor.setPosition(caret);
        plain.setTextCursor(plainCursor);
        send(plain);

        QCOMPARE(box.text(), plain.toPlainText());
        QCOMPARE(textOffset(box, box.textCursor().position()), plain.textCursor().position());
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.length() <= 2 * TextBox::kSplitAbove + 1);
            QVERIFY2(block.length() > 1 || !TextBox::continuesParagraph(block),
                     "an empty piece was left");
        }
        box.undo();
        QCOMPARE(box.text(), text);
    }

    void replacementIsOneUndoStep_data()
    {
        QTest::addColumn<QString>("replacement");
        QTest::newRow("short") << u"a short result"_s;
        QTest::newRow("long, still going in") << longText() + words(200000);
        QTest::newRow("empty") << QString();
    }
    void replacementIsOneUndoStep()
    {
        QFETCH(QString, replacement);
        TextBox box;
        box.setFocus();
        QTest::keyClicks(&box, u"typed by hand"_s);
        QTest::keyClick(&box, Qt::Key_Enter, Qt::ShiftModifier);
        QTest::keyClicks(&box, u"and\u00A0more"_s);
        const QString typed = box.text();
        QCOMPARE(typed, u"typed by hand\nand\u00A0more"_s);

        box.setText(replacement);
        QCOMPARE(box.text(), replacement);
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box.text(), typed);
        QTest::keyClick(&box, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(box.text(), replacement);

        // A replacement that lands while the one before it still goes in.
        const QString second = words(100000);
        box.setText(replacement + u"!"_s);
        box.setText(second);
        QCOMPARE(box.text(), second);
        box.undo();
        QCOMPARE(box.text(), replacement + u"!"_s);
        box.undo();
        QCOMPARE(box.text(), replacement);
    }

    // A text made a part at a time (a long conversion result) reads back, copies
    // and undoes exactly as one set at once, whatever the size of its parts
    // and wherever they end: in a word, in a run, between "\r" and "\n".
    void textMadeInPartsIsTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("partLength");
        const QString plain = u"first line\n"_s + words(400000) + u"\nlast line"_s;
        QTest::newRow("words, parts of 7") << plain << plain << 7;
        QTest::newRow("words, parts of 65536") << plain << plain << 65536;
        QTest::newRow("binary digits") << QString(300000, u'1') << QString(300000, u'1') << 4096;
        QString breaks;
        QString breaksRead;
        for (int i = 0; i < 70000; ++i) {
            breaks.append(i % 2 == 0 ? u"\r\n"_s : u"x\r"_s);
            breaksRead.append(i % 2 == 0 ? u"\n"_s : u"x\n"_s);
        }
        QTest::newRow("CR LF first, cut between them")
            << breaks + words(100000) << breaksRead + words(100000) << 1001;
        QTest::newRow("short after all") << u"sos"_s << u"sos"_s << 1;
    }
    void textMadeInPartsIsTheWholeText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(int, partLength);
        TextBox box;
        fill(box, u"before"_s);
        qsizetype made = 0;
        box.setTextInParts([&](QString& out) {
            const qsizetype length = std::min<qsizetype>(partLength, text.size() - made);
            out.append(QStringView(text).sliced(made, length));
            made += length;
            return made < text.size();
        });
        QCOMPARE(made, text.size());
        QCOMPARE(box.text(), expected); // while the rest still waits
        box.finishFilling();
        QCOMPARE(box.text(), expected);
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY2(block.length() <= TextBox::kSplitAbove + 2, qPrintable(block.text().left(20)));
        }
        box.selectAll();
        box.copy();
        QCOMPARE(QApplication::clipboard()->text(), expected);
        box.undo();
        QCOMPARE(box.text(), u"before"_s);
        box.redo();
        QCOMPARE(box.text(), expected);
    }

    // Memory that runs out while the rest of a text is made leaves the box
    // with its earlier text, and the caller learns of it.
    void textWhoseMakingFailsLeavesTheEarlierText()
    {
        TextBox box;
        fill(box, u"earlier"_s);
        int parts = 0;
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, box.setTextInParts([&](QString& out) {
            if (++parts > 10) {
                throw std::bad_alloc();
            }
            out.append(words(TextBox::kFirstPart));
            return true;
        }));
        QVERIFY(!box.isFilling());
        QCOMPARE(box.text(), u"earlier"_s);
        QCOMPARE(box.toPlainText(), u"earlier"_s);
        box.redo();
        QCOMPARE(box.text(), u"earlier"_s);
    }

    // Every way of changing the text is seen by text(), however the text went in.
    void readsBackAfterEveryKindOfChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("clear") << u"clear"_s << QString();
        QTest::newRow("setPlainText") << u"setPlainText"_s << u"other"_s;
        QTest::newRow("typing") << u"typing"_s << u"x"_s + longText();
        QTest::newRow("undo") << u"undo"_s << u"before"_s;
        QTest::newRow("cut") << u"cut"_s << longText().mid(3);
        QTest::newRow("paste over all") << u"paste"_s << u"pasted"_s;
        QTest::newRow("insertPlainText") << u"insertPlainText"_s << u"in"_s + longText();
    }
    void readsBackAfterEveryKindOfChange()
    {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        TextBox box;
        fill(box, u"before"_s);
        fill(box, longText());
        QCOMPARE(box.text(), longText());
        box.moveCursor(QTextCursor::Start);
        if (change == u"clear") {
            box.clear();
        } else if (change == u"setPlainText") {
            box.setPlainText(u"other"_s);
        } else if (change == u"typing") {
            QTest::keyClick(&box, Qt::Key_X);
        } else if (change == u"undo") {
            box.undo();
        } else if (change == u"cut") {
            box.moveCursor(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            box.moveCursor(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            box.moveCursor(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            box.cut();
        } else if (change == u"paste") {
            box.selectAll();
            QApplication::clipboard()->setText(u"pasted"_s);
            box.paste();
        } else {
            box.insertPlainText(u"in"_s);
        }
        QCOMPARE(box.text(), expected);
        QApplication::clipboard()->setText(QString()); // an empty selection copies nothing
        box.selectAll();
        box.copy();
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }

    // Repeated replacements keep the undo history within its budget by
    // dropping the oldest steps; the latest replacement or paste is always
    // undoable, and steps within the budget are never dropped. A row gives the
    // budget in bytes, how each step goes in, and whether undo reaches the
    // first text.
    void undoHistoryKeepsWithinItsBudget_data()
    {
        QTest::addColumn<qsizetype>("budget");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("reachesStart");
        QTest::newRow("replacements, small budget") << qsizetype{200000} << u"set"_s << false;
        QTest::newRow("pastes over a selection, small budget")
            << qsizetype{200000} << u"paste"_s << false;
        QTest::newRow("replacements, default budget")
            << TextBox::kUndoBudgetBytes << u"set"_s << true;
    }
    void undoHistoryKeepsWithinItsBudget()
    {
        QFETCH(qsizetype, budget);
        QFETCH(QString, way);
        QFETCH(bool, reachesStart);
        TextBox box;
        box.setTextDirection(Qt::LeftToRight);
        box.setUndoBudget(budget);
        QStringList texts{QString(), u"start"_s};
        fill(box, texts.back());
        for (int step = 1; step <= 12; ++step) {
            const QString next = QString::number(step) + u' ' + words(30000);
            if (way == u"set") {
                fill(box, next);
            } else {
                // Over all but the first character, which stays.
                QTextCursor cursor = box.textCursor();
                cursor.setPosition(1);
                cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
                box.setTextCursor(cursor);
                QApplication::clipboard()->setText(next.mid(1));
                box.paste();
            }
            const QString expected = way == u"set" ? next : texts.back().left(1) + next.mid(1);
            QCOMPARE(box.text(), expected);
            QVERIFY2(box.undoHistoryBytes() <= budget + 2 * (expected.size() + 100),
                     qPrintable(QString::number(box.undoHistoryBytes())));
            box.undo();
            QCOMPARE(box.text(), texts.back());
            box.redo();
            QCOMPARE(box.text(), expected);
            texts.append(expected);
        }
        // Undo walks back through the kept steps in order.
        qsizetype at = texts.size() - 1;
        while (box.document()->isUndoAvailable()) {
            box.undo();
            if (box.text() != texts[at]) {
                QVERIFY(at > 0);
                --at;
                QVERIFY2(box.text() == texts[at], qPrintable(QString::number(at)));
            }
        }
        QCOMPARE(at == 0, reachesStart);
        QVERIFY(at < texts.size() - 1);
        QCOMPARE(box.document()->defaultTextOption().textDirection(), Qt::LeftToRight);
    }

    void idleSlicesCompleteTheText()
    {
        TextBox box;
        const QString text = longText() + words(300000);
        box.setText(text);
        QVERIFY(box.isFilling());
        QVERIFY(box.document()->characterCount() < text.size());
        QTRY_VERIFY(!box.isFilling());
        QCOMPARE(box.text(), text);
        box.undo();
        QCOMPARE(box.text(), QString());
    }

    // The rest of a replacement going in is no edit: textChanged comes once,
    // when the replacement starts, however the rest goes in; edits still
    // signal.
    void fillIsNoChangeOfTheText_data()
    {
        QTest::addColumn<QString>("completion");
        QTest::newRow("idle slices") << u"idle"_s;
        QTest::newRow("finishFilling") << u"finish"_s;
        QTest::newRow("a key press") << u"key"_s;
        QTest::newRow("undo") << u"undo"_s;
    }
    void fillIsNoChangeOfTheText()
    {
        QFETCH(QString, completion);
        TextBox box;
        fill(box, u"before"_s);
        QSignalSpy changed(&box, &QPlainTextEdit::textChanged);
        const QString text = longText() + words(300000);
        box.setText(text);
        QCOMPARE(changed.size(), 1);
        QVERIFY(box.isFilling());
        if (completion == u"idle") {
            QTRY_VERIFY(!box.isFilling());
            QCOMPARE(changed.size(), 1);
        } else if (completion == u"finish") {
            box.finishFilling();
            QCOMPARE(changed.size(), 1);
        } else if (completion == u"key") {
            QTest::keyClick(&box, Qt::Key_X);
            QCOMPARE(box.text(), u"x"_s + text);
            QCOMPARE(changed.size(), 2);
        } else {
            box.undo();
            QCOMPARE(box.text(), u"before"_s);
            QCOMPARE(changed.size(), 2);
        }
        QVERIFY(!box.isFilling());
    }

    void shiftEnterStartsAParagraph_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << int(Qt::NoModifier);
        QTest::newRow("Shift+Enter") << int(Qt::ShiftModifier);
    }
    void shiftEnterStartsAParagraph()
    {
        QFETCH(int, modifiers);
        TextBox box;
        box.setFocus();
        QTest::keyClicks(&box, u"ab"_s);
        QTest::keyClick(&box, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QTest::keyClicks(&box, u"c"_s);
        QCOMPARE(box.text(), u"ab\nc"_s);
        QCOMPARE(box.document()->blockCount(), 2);
        box.selectAll();
        box.copy();
        QCOMPARE(QApplication::clipboard()->text(), u"ab\nc"_s);

        // Inside a piece of a long paragraph the new paragraph is a real one.
        fill(box, longText());
        const qsizetype first = pieceStarts(box).value(0, -1);
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(documentPosition(box, first + 3));
        box.setTextCursor(cursor);
        QTest::keyClick(&box, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(box.text(), QString(longText()).insert(first + 3, u'\n'));
    }

    // Only spaces after which a line may end count as break places: a text
    // joined by no-break spaces is one long run.
    void noBreakSpacesJoinARun_data()
    {
        QTest::addColumn<QChar>("joiner");
        QTest::addColumn<bool>("isLong");
        QTest::newRow("space") << QChar(u' ') << false;
        QTest::newRow("ideographic space") << QChar(0x3000) << false;
        QTest::newRow("thin space") << QChar(0x2009) << false;
        QTest::newRow("zero width space") << QChar(0x200B) << false;
        QTest::newRow("no-break space") << QChar(0x00A0) << true;
        QTest::newRow("narrow no-break space") << QChar(0x202F) << true;
        QTest::newRow("figure space") << QChar(0x2007) << true;
        QTest::newRow("word joiner") << QChar(0x2060) << true;
    }
    void noBreakSpacesJoinARun()
    {
        QFETCH(QChar, joiner);
        QFETCH(bool, isLong);
        QString text = words(6000);
        text.replace(u' ', joiner);
        QCOMPARE(tinkvell::ui::hasLongUnbreakableRun(text, 2000), isLong);
        TextBox box;
        fill(box, text);
        QCOMPARE(box.wordWrapMode(),
                 isLong ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // Assistive technology reads the text as text() gives it, with offsets
    // counted in that text.
    void accessibleTextIsExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no-break spaces and lines") << u"a\u00A0b\n\u202Fc\n"_s;
        QTest::newRow("in pieces") << longText().replace(u'q', QChar(0xA0));
    }
    void accessibleTextIsExact()
    {
        QFETCH(QString, text);
        TextBox box;
        fill(box, text);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->text(QAccessible::Value), text);
        QAccessibleTextInterface* textInterface = accessible->textInterface();
        QVERIFY(textInterface != nullptr);
        QCOMPARE(textInterface->characterCount(), text.size());
        const int from = static_cast<int>(text.size() / 3);
        const int to = static_cast<int>(text.size() * 2 / 3);
        QCOMPARE(textInterface->text(from, to), text.mid(from, to - from));
        for (const int offset : {0, from, to, static_cast<int>(text.size())}) {
            textInterface->setCursorPosition(offset);
            QCOMPARE(textInterface->cursorPosition(), offset);
            QCOMPARE(textOffset(box, box.textCursor().position()), offset);
        }
        textInterface->setSelection(0, from, to);
        QCOMPARE(
            box.textBetween(box.textCursor().selectionStart(), box.textCursor().selectionEnd()),
            text.mid(from, to - from));
    }

    // Playback marks the code being heard by its offsets in the text; the
    // mark must cover exactly that code however many hidden breaks stand
    // before it. A row gives the text before a few Morse words.
    void highlightCoversExactlyTheCode_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("short") << QString();
        QTest::newRow("after error marks") << u"(错误)/"_s.repeated(4000);
        QTest::newRow("after a run cut anywhere") << QString(30000, u'·') + u'/';
        QTest::newRow("after words and paragraphs") << longText() + u'\n' + words(40000) + u' ';
    }
    void highlightCoversExactlyTheCode()
    {
        QFETCH(QString, before);
        const QString text = before + u"··· ——— ···/·——· ·— ·—· ·· ···/— · ··· —"_s;
        TextBox box;
        fill(box, text);
        QTextCursor caret = box.textCursor();
        caret.setPosition(3);
        box.setTextCursor(caret);
        QTextCharFormat format;
        format.setBackground(Qt::yellow);
        int codes = 0;
        for (qsizetype start = before.size(); start < text.size();) {
            qsizetype end = start;
            while (end < text.size() && (text[end] == u'·' || text[end] == u'—')) {
                ++end;
            }
            if (end == start) {
                ++start;
                continue;
            }
            box.highlightText(start, end, format);
            const QList<QTextEdit::ExtraSelection> marks = box.extraSelections();
            QCOMPARE(marks.size(), 1);
            QCOMPARE(box.textBetween(marks.front().cursor.selectionStart(),
                                     marks.front().cursor.selectionEnd()),
                     text.mid(start, end - start));
            QCOMPARE(marks.front().format.background(), format.background());
            ++codes;
            start = end;
        }
        QCOMPARE(codes, 12);
        QCOMPARE(box.textCursor().position(), 3);
        QVERIFY(!box.textCursor().hasSelection());

        box.highlightText(text.size() - 1, text.size() + 10, format);
        QCOMPARE(box.textBetween(box.extraSelections().front().cursor.selectionStart(),
                                 box.extraSelections().front().cursor.selectionEnd()),
                 u"—"_s);
    }

    void fixedDirectionOutlastsWrapChanges()
    {
        TextBox box;
        box.setTextDirection(Qt::LeftToRight);
        fill(box, QString(300000, u'1'));
        QCOMPARE(box.wordWrapMode(), QTextOption::WrapAnywhere);
        fill(box, u"··· ———"_s);
        QCOMPARE(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QCOMPARE(box.document()->defaultTextOption().textDirection(), Qt::LeftToRight);
    }

    void textBoxWrapsLongRunsWithoutSpaces()
    {
        QWidget window;
        window.resize(400, 200);
        auto* box = addTextBox(&window, "T1", {0, 0, 3000, 1500}, QString(60, u'x'), {.points = 12},
                               u"明文："_s);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTextLayout* layout = box->document()->firstBlock().layout();
        QVERIFY(layout != nullptr);
        QVERIFY2(layout->lineCount() > 1, "a long run without spaces stayed on one line");
        QVERIFY(!box->horizontalScrollBar()->isVisible());
        QVERIFY(box->verticalScrollBar()->isVisible());
    }

    void textBoxPastesPlainText()
    {
        QWidget window;
        auto* box = addTextBox(&window, "T1", {0, 0, 3000, 1500}, QString(), {}, u"明文："_s);
        auto* mime = new QMimeData;
        mime->setHtml(u"<b>sos</b> <i>help</i>"_s);
        mime->setText(u"sos help"_s);
        QGuiApplication::clipboard()->setMimeData(mime);
        box->paste();
        QCOMPARE(box->toPlainText(), u"sos help"_s);
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                QVERIFY2(!format.font().bold() && !format.fontItalic(),
                         "pasted formatting was kept");
            }
        }
    }

    void lineBoxHasNoLengthLimit()
    {
        QWidget window;
        auto* box = addLineBox(&window, "T5", {0, 0, 375, 375}, u"/"_s, {}, u"间隔符："_s);
        const QString longText(100'000, u'/');
        box->setText(longText);
        QCOMPARE(box->text().size(), longText.size());
    }
};

QTEST_MAIN(TextBoxTest)
#include "text_box_test.moc"
