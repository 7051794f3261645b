// The windows' text boxes: the multi-line box reads back exactly what it
// holds, wraps at its edge and anywhere only while it holds a run that offers
// no line break (so that a long number lays out in linear time), and takes
// pasted text without its formatting; the one-line box has no length limit.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest/QTest>

#include "ui/widgets/controls.h"
#include "ui/widgets/text_box.h"

using namespace Qt::StringLiterals;
using tinkvell::ui::addLineBox;
using tinkvell::ui::addTextBox;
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
