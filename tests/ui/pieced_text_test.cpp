// The text of a text box as its document holds it, without a widget: where
// long paragraphs are cut into pieces, how document positions and text
// offsets map onto each other, and what reads back.

#include <QTextCursor>
#include <QTextDocument>
#include <QtTest/QTest>

#include "ui/widgets/pieced_text.h"

using namespace Qt::StringLiterals;
namespace pieced = tinkvell::ui::pieced;

namespace {

// Words of one to nine letters between single spaces.
QString words(qsizetype length)
{
    QString text;
    quint32 seed = 3;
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

QString repeated(const QString& unit, int count) { return unit.repeated(count); }

// A document holding `text` as a text box holds it.
void fill(QTextDocument& document, const QString& text)
{
    QTextCursor cursor(&document);
    pieced::Reader reader;
    while (!reader.done) {
        const pieced::Piece piece = pieced::readPiece(text, reader);
        pieced::insertPiece(cursor, QStringView(text).sliced(piece.from, piece.to - piece.from),
                            piece.breakBefore);
    }
}

} // namespace

class PiecedTextTest final : public QObject {
    Q_OBJECT

private slots:
    void cutsKeepWordsAndCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("before"); // the characters a cut must follow, if any
        QTest::addColumn<bool>("inPieces");
        QTest::newRow("words") << words(50000) << u" "_s << true;
        QTest::newRow("Chinese") << QString(30000, u'中') << u"中"_s << true;
        QTest::newRow("emoji") << repeated(u"😀"_s, 12000) << QString() << true;
        QTest::newRow("combining accents") << repeated(u"e\u0301"_s, 12000) << QString() << true;
        QTest::newRow("joined emoji") << repeated(u"👩\u200D💻"_s, 6000) << QString() << true;
        QTest::newRow("digits") << QString(50000, u'1') << QString() << true;
        QTest::newRow("paragraphs, CR LF and CR")
            << (words(20000) + u"\r\n"_s + QString(20000, u'·') + u"\r"_s + words(100) +
                u"\u2029x"_s)
            << QString() << true;
        // Up to one character over the limit a paragraph stays whole.
        QTest::newRow("one over the limit")
            << QString(pieced::kSplitAbove + 1, u'x') << QString() << false;
        QTest::newRow("two over the limit")
            << QString(pieced::kSplitAbove + 2, u'x') << QString() << true;
    }
    void cutsKeepWordsAndCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, before);
        QFETCH(bool, inPieces);
        QString joined;
        pieced::Reader reader;
        int hidden = 0;
        while (!reader.done) {
            const pieced::Piece piece = pieced::readPiece(text, reader);
            QVERIFY(piece.to - piece.from <= pieced::kSplitAbove + 1);
            if (piece.breakBefore == pieced::ParagraphBreak) {
                joined.append(u'\n');
            }
            if (piece.breakBefore == pieced::HiddenBreak) {
                ++hidden;
                const QChar last = text.at(piece.from - 1);
                const QChar first = text.at(piece.from);
                QVERIFY2(!last.isHighSurrogate() && !first.isLowSurrogate() && !first.isMark() &&
                             last.unicode() != 0x200D && first.unicode() != 0x200D,
                         qPrintable(u"cut inside a character at %1"_s.arg(piece.from)));
                if (!before.isEmpty()) {
                    QVERIFY2(before.contains(last),
                             qPrintable(u"cut in a word at %1"_s.arg(piece.from)));
                }
            }
            joined.append(QStringView(text).sliced(piece.from, piece.to - piece.from));
        }
        QCOMPARE(joined, pieced::withLineFeeds(text));
        QCOMPARE(hidden > 0, inPieces);
    }

    // A paragraph that grew long is cut as a new one would be.
    void grownParagraphIsCutLikeANewOne()
    {
        const QString paragraph = words(40000);
        std::vector<qsizetype> expected;
        pieced::Reader reader;
        while (!reader.done) {
            const pieced::Piece piece = pieced::readPiece(paragraph, reader);
            if (piece.breakBefore == pieced::HiddenBreak) {
                expected.push_back(piece.from);
            }
        }
        QCOMPARE(pieced::cutsOf(paragraph), expected);
        QVERIFY(pieced::cutsOf(words(pieced::kSplitAbove)).empty());
    }

    // Every offset maps to a position and back; the end of a piece and the
    // start of the next are one offset, at the start; ranges read back as
    // the text.
    void offsetsAndPositionsMapBothWays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short lines") << u"one\ntwo\n\nthree"_s;
        QTest::newRow("long paragraph between short ones")
            << u"first\n"_s + words(30000) + u"\nlast"_s;
        QTest::newRow("two long paragraphs") << words(20000) + u"\n"_s + QString(20000, u'中');
    }
    void offsetsAndPositionsMapBothWays()
    {
        QFETCH(QString, text);
        QTextDocument document;
        fill(document, text);
        QCOMPARE(pieced::textBetween(document, 0, document.characterCount() - 1), text);
        QCOMPARE(pieced::textOffset(document, document.characterCount() - 1), text.size());
        QCOMPARE(pieced::documentPosition(document, text.size() + 5),
                 document.characterCount() - 1);

        QList<qsizetype> offsets{0, text.size()};
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (pieced::continuesParagraph(block)) {
                const qsizetype start = pieced::textOffset(document, block.position());
                QCOMPARE(pieced::textOffset(document, block.position() - 1), start);
                QCOMPARE(pieced::documentPosition(document, start), block.position());
                QVERIFY(pieced::hiddenBreakBefore(document, block.position()));
                QVERIFY(pieced::hiddenBreakAfter(document, block.position() - 1));
                QVERIFY(pieced::stayedInPlace(document, block.position() - 1, block.position()));
                offsets << start - 1 << start << start + 1;
            }
        }
        for (qsizetype offset = 0; offset < text.size(); offset += 997) {
            offsets << offset;
        }
        for (const qsizetype offset : offsets) {
            const int position = pieced::documentPosition(document, offset);
            QCOMPARE(pieced::textOffset(document, position), offset);
            QVERIFY(!pieced::hiddenBreakAfter(document, position));
        }
        for (int i = 0; i + 1 < offsets.size(); ++i) {
            const qsizetype from = std::min(offsets[i], offsets[i + 1]);
            const qsizetype to = std::max(offsets[i], offsets[i + 1]);
            QCOMPARE(pieced::textBetween(document, pieced::documentPosition(document, from),
                                         pieced::documentPosition(document, to)),
                     text.mid(from, to - from));
        }
    }
};

QTEST_MAIN(PiecedTextTest)
#include "pieced_text_test.moc"
