// What assistive technology gets from a text box: what Qt gives for a stock
// QPlainTextEdit (roles, states, the Text and EditableText interfaces, change
// and caret events), with every offset counted in the text, also in a long
// paragraph that the box holds in pieces.

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QtTest/QTest>

#include "ui/widgets/text_box.h"
#include "ui/widgets/text_box_accessible.h"

using namespace Qt::StringLiterals;
using tinkvell::ui::TextBox;

namespace {

// An event a text box sent, as the platform's bridge received it.
struct Seen final {
    QAccessible::Event type;
    int position = -1; // the change's position, or the caret's
    QString text;      // what was inserted
};

// What the event carries.
Seen describe(const QAccessibleEvent* event)
{
    if (event == nullptr) {
        return {QAccessible::Event(0), -1, {}};
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* insert = static_cast<const QAccessibleTextInsertEvent*>(event);
        return {event->type(), insert->changePosition(), insert->textInserted()};
    }
    case QAccessible::TextRemoved:
        return {event->type(),
                static_cast<const QAccessibleTextRemoveEvent*>(event)->changePosition(),
                {}};
    case QAccessible::TextUpdated: {
        const auto* update = static_cast<const QAccessibleTextUpdateEvent*>(event);
        return {event->type(), update->changePosition(), update->textInserted()};
    }
    case QAccessible::TextCaretMoved:
        return {event->type(),
                static_cast<const QAccessibleTextCursorEvent*>(event)->cursorPosition(),
                {}};
    default:
        return {event->type(), -1, {}};
    }
}

// Words of one to nine letters between single spaces.
QString words(qsizetype length)
{
    QString text;
    quint32 seed = 11;
    while (text.size() < length) {
        seed = seed * 1103515245U + 12345U;
        const int word = 1 + static_cast<int>((seed >> 16) % 9);
        for (int i = 0; i < word; ++i) {
            text.append(QChar(u'a' + static_cast<char16_t>((seed >> (i + 3)) % 26)));
        }
        text.append(u' ');
    }
    text.truncate(length);
    return text;
}

// A long paragraph between two short ones: held in pieces.
QString longText() { return u"first\n"_s + words(40000) + u"\nlast"_s; }

// The text offsets where the box starts a piece that continues a paragraph.
QList<int> pieceStarts(const TextBox& box)
{
    QList<int> starts;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        if (TextBox::continuesParagraph(block)) {
            starts.append(static_cast<int>(box.textOffset(block.position())));
        }
    }
    return starts;
}

} // namespace

class TextBoxAccessibleTest final : public QObject {
    Q_OBJECT

private slots:
    // Role, states and interfaces as a stock QPlainTextEdit has them, editable and read-only.
    void offersWhatAStockEditOffers_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("read-only") << true;
    }
    void offersWhatAStockEditOffers()
    {
        QFETCH(bool, readOnly);
        TextBox box;
        QPlainTextEdit stock;
        box.setReadOnly(readOnly);
        stock.setReadOnly(readOnly);
        QAccessibleInterface* ours = QAccessible::queryAccessibleInterface(&box);
        QAccessibleInterface* theirs = QAccessible::queryAccessibleInterface(&stock);
        QVERIFY(ours != nullptr && theirs != nullptr);
        QCOMPARE(ours->role(), theirs->role());
        QCOMPARE(ours->state().editable, theirs->state().editable);
        QCOMPARE(ours->state().readOnly, theirs->state().readOnly);
        QCOMPARE(ours->state().multiLine, theirs->state().multiLine);
        QCOMPARE(ours->state().editable, !readOnly);
        QVERIFY(ours->state().multiLine);
        QVERIFY(ours->textInterface() != nullptr);
        QCOMPARE(ours->editableTextInterface() != nullptr,
                 theirs->editableTextInterface() != nullptr);
        QVERIFY(ours->editableTextInterface() != nullptr);
    }

    // Setting, inserting, deleting and replacing through the interface act on
    // the text at its offsets, across the breaks between pieces, each as one
    // step that undo takes back; a read-only box does not change.
    void editsAreOneUndoStepEach_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("from"); // from the third piece start
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("insert at a piece start") << u"insert"_s << 0 << 0 << u"中文"_s << false;
        QTest::newRow("insert before a piece start") << u"insert"_s << -1 << -1 << u"x"_s << false;
        QTest::newRow("delete across a break") << u"delete"_s << -3 << 4 << QString() << false;
        QTest::newRow("delete over two breaks") << u"delete"_s << -5000 << 10 << QString() << false;
        QTest::newRow("replace across a break") << u"replace"_s << -2 << 2 << u"··—"_s << false;
        QTest::newRow("replace with a long text")
            << u"replace"_s << -1 << 1 << words(30000) << false;
        QTest::newRow("insert lines") << u"insert"_s << 5 << 5 << u"a\nb\r\nc"_s << false;
        QTest::newRow("set the whole text") << u"set"_s << 0 << 0 << u"sos"_s << false;
        QTest::newRow("insert into a read-only box") << u"insert"_s << 0 << 0 << u"x"_s << true;
        QTest::newRow("delete in a read-only box") << u"delete"_s << -3 << 4 << QString() << true;
        QTest::newRow("set a read-only box") << u"set"_s << 0 << 0 << u"sos"_s << true;
    }
    void editsAreOneUndoStepEach()
    {
        QFETCH(QString, operation);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QFETCH(bool, readOnly);
        const QString before = longText();
        TextBox box;
        box.setText(before);
        box.finishFilling();
        box.setReadOnly(readOnly);
        const QList<int> starts = pieceStarts(box);
        QVERIFY(starts.size() >= 3);
        from += starts[2];
        to += starts[2];
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
        QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
        QString expected = before;
        if (operation == u"set") {
            accessible->setText(QAccessible::Value, text);
            expected = text;
        } else if (operation == u"insert") {
            editable->insertText(from, text);
            expected.insert(from, text);
        } else if (operation == u"delete") {
            editable->deleteText(from, to);
            expected.remove(from, to - from);
        } else {
            editable->replaceText(from, to, text);
            expected.replace(from, to - from, text);
        }
        expected.replace(u"\r\n"_s, u"\n"_s);
        if (readOnly) {
            expected = before;
        }
        QVERIFY2(box.text() == expected, qPrintable(box.text().mid(from - 10, 40)));
        QCOMPARE(accessible->text(QAccessible::Value).size(), expected.size());
        QCOMPARE(accessible->textInterface()->characterCount(), expected.size());
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY2(block.length() > 1 || !TextBox::continuesParagraph(block),
                     "an empty piece was left");
            QVERIFY(block.length() <= 2 * TextBox::kSplitAbove + 1);
        }
        if (!readOnly) {
            box.undo();
            QVERIFY(box.text() == before);
            box.redo();
            QVERIFY(box.text() == expected);
        }
    }

    // Qt's text edits announce changes and caret moves in document positions,
    // which count the breaks between pieces and read them as U+2029. The
    // events of a box reach the platform in offsets of the text. (Qt sends
    // them only while assistive technology listens, which it never does on
    // the test platform: the test translates the events Qt sends after each
    // edit.)
    void eventsCarryTextOffsets()
    {
        TextBox box;
        box.setText(longText());
        box.finishFilling();
        const QList<int> starts = pieceStarts(box);
        QVERIFY(starts.size() >= 3);
        const int at = starts[2] + 3;
        const int position = box.documentPosition(at);
        QCOMPARE(position, at + 3); // three hidden breaks before

        auto deliver = [&box](QAccessibleEvent&& event) {
            return describe(tinkvell::ui::inTextOffsets(&box, &event).get());
        };
        Seen got = deliver(QAccessibleTextCursorEvent(&box, position));
        QCOMPARE(got.type, QAccessible::TextCaretMoved);
        QCOMPARE(got.position, at);

        QTextCursor caret = box.textCursor();
        caret.setPosition(position);
        box.setTextCursor(caret);
        QTest::keyClick(&box, Qt::Key_Q);
        got = deliver(QAccessibleTextInsertEvent(&box, position, u"q"_s));
        QCOMPARE(got.type, QAccessible::TextInserted);
        QCOMPARE(got.position, at);
        QCOMPARE(got.text, u"q"_s);

        QTest::keyClick(&box, Qt::Key_Backspace);
        got = deliver(QAccessibleTextRemoveEvent(&box, position, u" "_s));
        QCOMPARE(got.type, QAccessible::TextRemoved);
        QCOMPARE(got.position, at);

        // Text that went in over a hidden break reads without it; a paragraph
        // break reads as a line feed.
        const int pieceStart = box.documentPosition(starts[2]);
        QVERIFY(box.textOffset(pieceStart - 1) == starts[2]); // the end of the piece before
        QString inQt = box.document()->toRawText().mid(pieceStart - 3, 6);
        QCOMPARE(inQt.at(2), QChar(QChar::ParagraphSeparator));
        got = deliver(QAccessibleTextInsertEvent(&box, pieceStart - 3, inQt));
        QCOMPARE(got.position, starts[2] - 2);
        QCOMPARE(got.text, box.text().mid(starts[2] - 2, 5));
        got = deliver(QAccessibleTextUpdateEvent(&box, pieceStart - 3, u"  "_s, inQt));
        QCOMPARE(got.type, QAccessible::TextUpdated);
        QCOMPARE(got.position, starts[2] - 2);
        QCOMPARE(got.text, box.text().mid(starts[2] - 2, 5));
        const int lineEnd = box.documentPosition(5); // after "first"
        got = deliver(QAccessibleTextInsertEvent(&box, lineEnd - 1, u"t\u2029a"_s));
        QCOMPARE(got.text, box.text().mid(4, 3));
        QCOMPARE(got.text.at(1), QChar(u'\n'));
    }
};

QTEST_MAIN(TextBoxAccessibleTest)
#include "text_box_accessible_test.moc"
