// The windows' multi-line text box: it reads back exactly what it holds, and
// wraps anywhere only while it holds a run that offers no line break, so that
// a long number lays out in linear time.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QtTest/QTest>

#include "ui/widgets/text_box.h"

using namespace Qt::StringLiterals;
using tinkvell::ui::TextBox;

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
};

QTEST_MAIN(TextBoxTest)
#include "text_box_test.moc"
