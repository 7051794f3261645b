// The Morse reference, the cipher-methods reference and the author window:
// opened from the main menu, what they show, their one button, edits that last
// until a title-bar close, articles that scroll to their end with their tables
// in line.

#include <algorithm>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest/QTest>

#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/build_settings.h"
#include "ui/framework/resources.h"
#include "ui/framework/window_manager.h"
#include "ui/windows/form3.h"
#include "ui/windows/form4.h"
#include "ui/windows/form5.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;

Q_DECLARE_METATYPE(WindowId)

namespace {

// Columns a character takes in a Song-style Chinese font: Latin letters, digits,
// signs and the middle dot one, Chinese characters, full-width signs and the dash two.
int columnsOf(QChar c) { return c.unicode() <= 0x02FF ? 1 : 2; }

// A line the article lays out as a table row: columns set apart by two spaces, or ASCII only.
bool isTableRow(const QString& line)
{
    if (line.contains(u"  "_s)) {
        return true;
    }
    return !line.isEmpty() &&
           std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

class ReferenceWindowsTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void menuButtonsOpenTheirWindow_data();
    void menuButtonsOpenTheirWindow();
    void articlesShowTheirText_data();
    void articlesShowTheirText();
    void buttonHidesItsWindow_data();
    void buttonHidesItsWindow();
    void editsLastUntilTitleBarClose_data();
    void editsLastUntilTitleBarClose();
    void articlesScrollToTheirEnd_data();
    void articlesScrollToTheirEnd();
    void articleTablesStayInLine_data();
    void articleTablesStayInLine();
    void authorTextsFillInTheDetails_data();
    void authorTextsFillInTheDetails();
    void authorShowsItsTexts_data();
    void authorShowsItsTexts();
    void authorGroupsAreInAKaiFont();

private:
    // Shows the main menu and clicks the named button.
    void clickMenuButton(const char* name);
    // The article box of a reference window, showing the window first.
    QPlainTextEdit* shownArticle(WindowId id);
};

void ReferenceWindowsTest::clickMenuButton(const char* name)
{
    ManagedWindow* menu = m_manager->show(WindowId::Form6);
    QVERIFY(menu != nullptr);
    auto* button = menu->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button != nullptr,
             tinkvell::test::missingControl(menu, "QPushButton", name).constData());
    QTest::mouseClick(button, Qt::LeftButton);
}

QPlainTextEdit* ReferenceWindowsTest::shownArticle(WindowId id)
{
    ManagedWindow* window = m_manager->show(id);
    if (window == nullptr || !QTest::qWaitForWindowExposed(window)) {
        return nullptr;
    }
    return window->findChild<QPlainTextEdit*>(u"Text1"_s);
}

void ReferenceWindowsTest::menuButtonsOpenTheirWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("buttonCaption");
    QTest::addColumn<WindowId>("target");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("windowCaption");
    QTest::newRow("摩斯电码表") << u"jcbutton4"_s << u"摩斯电码表"_s << WindowId::Form3
                                << u"tinkvell::ui::Form3"_s << u"摩尔斯电码表"_s;
    QTest::newRow("加密方法表") << u"jcbutton5"_s << u"加密方法表"_s << WindowId::Form4
                                << u"tinkvell::ui::Form4"_s << u"加密方法表"_s;
    QTest::newRow("作者") << u"Command6"_s << u"作者"_s << WindowId::Form5
                          << u"tinkvell::ui::Form5"_s << u"作者"_s;
}

void ReferenceWindowsTest::menuButtonsOpenTheirWindow()
{
    QFETCH(QString, button);
    QFETCH(QString, buttonCaption);
    QFETCH(WindowId, target);
    QFETCH(QString, windowClass);
    QFETCH(QString, windowCaption);

    ManagedWindow* menu = m_manager->show(WindowId::Form6);
    QVERIFY(menu != nullptr);
    auto* pressed = menu->findChild<QPushButton*>(button);
    QVERIFY2(pressed != nullptr, qPrintable(button));
    QCOMPARE(pressed->text(), buttonCaption);

    QTest::mouseClick(pressed, Qt::LeftButton);
    QVERIFY(m_manager->isVisible(target));
    QVERIFY(menu->isVisible());
    QCOMPARE(m_manager->windowCount(), 2);
    ManagedWindow* window = m_manager->window(target);
    QCOMPARE(QString::fromLatin1(window->metaObject()->className()), windowClass);
    QCOMPARE(window->windowTitle(), windowCaption);
}

void ReferenceWindowsTest::articlesShowTheirText_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<double>("points");
    QTest::newRow("Form3") << u"jcbutton4"_s << WindowId::Form3
                           << QString::fromLatin1(resource::kMorseReference)
                           << u"摩尔斯电码（Morse Code）"_s << 12.0;
    QTest::newRow("Form4") << u"jcbutton5"_s << WindowId::Form4
                           << QString::fromLatin1(resource::kCipherMethods)
                           << u"几种常见密码形式：\n"_s << 9.0;
}

void ReferenceWindowsTest::articlesShowTheirText()
{
    QFETCH(QString, button);
    QFETCH(WindowId, id);
    QFETCH(QString, resource);
    QFETCH(QString, opening);
    QFETCH(double, points);

    clickMenuButton(qPrintable(button));
    QVERIFY(m_manager->isVisible(id));
    TINKVELL_FIND_CONTROL(QPlainTextEdit, text1, m_manager->window(id), "Text1");

    const QString article = resourceText(resource);
    QVERIFY2(article.size() > 1000, qPrintable(resource + u" is missing or short"_s));
    QCOMPARE(text1->toPlainText(), article);
    QVERIFY2(text1->toPlainText().startsWith(opening), qPrintable(text1->toPlainText().left(40)));
    QVERIFY(!text1->isReadOnly());
    QCOMPARE(text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(text1->font().family(), u"宋体"_s);
    QCOMPARE(text1->font().pointSizeF(), points);
}

void ReferenceWindowsTest::buttonHidesItsWindow_data()
{
    QTest::addColumn<QString>("menuButton");
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Form3 返回") << u"jcbutton4"_s << WindowId::Form3 << u"jcbutton1"_s << u"返回"_s;
    QTest::newRow("Form4 返回") << u"jcbutton5"_s << WindowId::Form4 << u"jcbutton1"_s << u"返回"_s;
    QTest::newRow("Form5 关闭") << u"Command6"_s << WindowId::Form5 << u"Command1"_s << u"关闭"_s;
}

void ReferenceWindowsTest::buttonHidesItsWindow()
{
    QFETCH(QString, menuButton);
    QFETCH(WindowId, id);
    QFETCH(QString, button);
    QFETCH(QString, caption);

    clickMenuButton(qPrintable(menuButton));
    const QPointer<ManagedWindow> window = m_manager->window(id);
    QVERIFY(window != nullptr && window->isVisible());
    auto* pressed = window->findChild<QPushButton*>(button);
    QVERIFY2(pressed != nullptr, qPrintable(tinkvell::test::childNames(window)));
    QCOMPARE(pressed->text(), caption);

    tinkvell::test::PromptResponder responder({});
    QTest::mouseClick(pressed, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
    QVERIFY2(!window.isNull() && m_manager->window(id) == window,
             "the window was closed, not hidden");
    QVERIFY(!m_manager->isVisible(id));
    QVERIFY(m_manager->isVisible(WindowId::Form6));
    QCOMPARE(m_manager->windowCount(), 2);
}

void ReferenceWindowsTest::editsLastUntilTitleBarClose_data()
{
    QTest::addColumn<QString>("menuButton");
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("resource");
    QTest::newRow("Form3") << u"jcbutton4"_s << WindowId::Form3
                           << QString::fromLatin1(resource::kMorseReference);
    QTest::newRow("Form4") << u"jcbutton5"_s << WindowId::Form4
                           << QString::fromLatin1(resource::kCipherMethods);
}

void ReferenceWindowsTest::editsLastUntilTitleBarClose()
{
    QFETCH(QString, menuButton);
    QFETCH(WindowId, id);
    QFETCH(QString, resource);
    const QString article = resourceText(resource);

    clickMenuButton(qPrintable(menuButton));
    const QPointer<ManagedWindow> window = m_manager->window(id);
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QPlainTextEdit, text1, window.data(), "Text1");
    text1->moveCursor(QTextCursor::End);
    QTest::keyClick(text1, Qt::Key_Return);
    QTest::keyClicks(text1, u"my notes"_s);
    const QString edited = article + u"\nmy notes"_s;
    QCOMPARE(text1->toPlainText(), edited);

    TINKVELL_FIND_CONTROL(QPushButton, back, window.data(), "jcbutton1");
    QTest::mouseClick(back, Qt::LeftButton);
    QVERIFY(!m_manager->isVisible(id));
    clickMenuButton(qPrintable(menuButton));
    QVERIFY(m_manager->isVisible(id));
    QVERIFY2(!window.isNull() && m_manager->window(id) == window, "the window was not kept");
    QCOMPARE(text1->toPlainText(), edited);

    window->close(); // the title-bar close
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_manager->window(id) == nullptr);
    clickMenuButton(qPrintable(menuButton));
    QVERIFY(m_manager->isVisible(id));
    TINKVELL_FIND_CONTROL(QPlainTextEdit, fresh, m_manager->window(id), "Text1");
    QCOMPARE(fresh->toPlainText(), article);
}

void ReferenceWindowsTest::articlesScrollToTheirEnd_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::newRow("Form3") << WindowId::Form3;
    QTest::newRow("Form4") << WindowId::Form4;
}

void ReferenceWindowsTest::articlesScrollToTheirEnd()
{
    QFETCH(WindowId, id);
    QPlainTextEdit* text1 = shownArticle(id);
    QVERIFY(text1 != nullptr);
    QScrollBar* bar = text1->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QVERIFY2(bar->maximum() > 0, "the article fits the box, or the box does not scroll");
    QVERIFY(!text1->horizontalScrollBar()->isVisible());

    QTextCursor end(text1->document());
    end.movePosition(QTextCursor::End);
    QVERIFY2(!text1->viewport()->rect().contains(text1->cursorRect(end)),
             "the end of the article shows before scrolling");

    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const QRect endRect = text1->cursorRect(end);
    QVERIFY2(text1->viewport()->rect().contains(endRect),
             qPrintable(QStringLiteral("end of text at y %1..%2, viewport height %3")
                            .arg(endRect.top())
                            .arg(endRect.bottom())
                            .arg(text1->viewport()->height())));
}

void ReferenceWindowsTest::articleTablesStayInLine_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::newRow("Form3") << WindowId::Form3;
    QTest::newRow("Form4") << WindowId::Form4;
}

// The articles' tables are drawn with spaces, so they line up only when every
// character starts at its column's place and no table row wraps.
void ReferenceWindowsTest::articleTablesStayInLine()
{
    QFETCH(WindowId, id);
    QPlainTextEdit* text1 = shownArticle(id);
    QVERIFY(text1 != nullptr);
    const qreal column = QFontMetricsF(text1->font()).horizontalAdvance(u' ');
    QVERIFY(column > 0);

    QAbstractTextDocumentLayout* documentLayout = text1->document()->documentLayout();
    int rows = 0;
    for (QTextBlock block = text1->document()->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        documentLayout->blockBoundingRect(block); // lays the block out
        const QTextLayout* layout = block.layout();
        QVERIFY(layout->lineCount() >= 1);
        const QTextLine first = layout->lineAt(0);
        int at = 0;
        for (int i = 0; i < first.textLength(); ++i) {
            const qreal x = first.cursorToX(i) - first.cursorToX(0);
            QVERIFY2(qAbs(x - at * column) < 0.5,
                     qPrintable(
                         QStringLiteral("character %1 ('%2') of \"%3\" at x %4, column %5 is at %6")
                             .arg(i)
                             .arg(line.at(i))
                             .arg(line)
                             .arg(x)
                             .arg(at)
                             .arg(at * column)));
            at += columnsOf(line.at(i));
        }
        if (isTableRow(line)) {
            ++rows;
            QVERIFY2(layout->lineCount() == 1, qPrintable(u"row wraps: "_s + line));
        }
    }
    QVERIFY2(rows >= 20, qPrintable(QString::number(rows)));
}

void ReferenceWindowsTest::authorTextsFillInTheDetails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("qq");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("nameText");
    QTest::addColumn<QString>("messengerText");
    QTest::addColumn<QString>("groupsText");
    QTest::newRow("default build") << u"Tinkvell"_s << QString() << QString() << u"Tinkvell"_s
                                   << u"暂无（Tinkvell）"_s << u"QQ群：暂无"_s;
    QTest::newRow("all given") << u"林小明"_s << u"123456789"_s << u"111111 222222"_s << u"林小明"_s
                               << u"123456789（林小明）"_s << u"QQ群：111111 222222"_s;
    QTest::newRow("padded") << u" Lin "_s << u" 42 "_s << u" 7 8 "_s << u"Lin"_s << u"42（Lin）"_s
                            << u"QQ群：7 8"_s;
    QTest::newRow("only spaces") << u"  "_s << u"\t"_s << u" "_s << u"暂无"_s << u"暂无（暂无）"_s
                                 << u"QQ群：暂无"_s;
    QTest::newRow("number, no name") << QString() << u"10001"_s << QString() << u"暂无"_s
                                     << u"10001（暂无）"_s << u"QQ群：暂无"_s;
}

void ReferenceWindowsTest::authorTextsFillInTheDetails()
{
    QFETCH(QString, name);
    QFETCH(QString, qq);
    QFETCH(QString, groups);
    const AuthorTexts texts = authorTexts({name, qq, groups});
    QTEST(texts.name, "nameText");
    QTEST(texts.messenger, "messengerText");
    QTEST(texts.groups, "groupsText");
}

void ReferenceWindowsTest::authorShowsItsTexts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromDetails");
    QTest::newRow("Label1") << u"Label1"_s << u"制作者："_s << false;
    QTest::newRow("Label2") << u"Label2"_s << u"Tinkvell"_s << true;
    QTest::newRow("Label3") << u"Label3"_s << u"QQ："_s << false;
    QTest::newRow("Label4") << u"Label4"_s << u"暂无（Tinkvell）"_s << true;
    QTest::newRow("Label6") << u"Label6"_s << u"QQ群：暂无"_s << true;
    QTest::newRow("Label5") << u"Label5"_s
                            << u"如果有问题，请用加QQ群或加我，我们会尽最大努力帮助你！"_s << false;
}

void ReferenceWindowsTest::authorShowsItsTexts()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(bool, fromDetails);

    const MakerDetails details = makerDetails();
    const bool defaultBuild = details.name.trimmed() == u"Tinkvell"_s &&
                              details.qq.trimmed().isEmpty() && details.groups.trimmed().isEmpty();
    if (fromDetails && !defaultBuild) {
        QSKIP("built with other maker details");
    }
    clickMenuButton("Command6");
    ManagedWindow* window = m_manager->window(WindowId::Form5);
    QVERIFY(window != nullptr && window->isVisible());
    auto* label = window->findChild<QLabel*>(control);
    QVERIFY2(label != nullptr, qPrintable(tinkvell::test::childNames(window)));
    QCOMPARE(label->text(), text);

    // The whole text shows: it fits the label's width on one line.
    const qreal width = QFontMetricsF(label->font()).horizontalAdvance(text);
    QVERIFY2(
        width <= label->contentsRect().width(),
        qPrintable(
            QStringLiteral("%1 px wide in %2 px").arg(width).arg(label->contentsRect().width())));
}

void ReferenceWindowsTest::authorGroupsAreInAKaiFont()
{
    bool kaiInstalled = false;
    for (const QString& installed : QFontDatabase::families()) {
        kaiInstalled = kaiInstalled || installed.contains(u"Kai"_s, Qt::CaseInsensitive);
    }
    if (!kaiInstalled) {
        QSKIP("no Kai font installed");
    }
    ManagedWindow* window = m_manager->show(WindowId::Form5);
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QLabel, groups, window, "Label6");
    TINKVELL_FIND_CONTROL(QLabel, messenger, window, "Label4");
    const QString groupsFamily = QFontInfo(groups->font()).family();
    const QString messengerFamily = QFontInfo(messenger->font()).family();
    QVERIFY2(groupsFamily.contains(u"Kai"_s, Qt::CaseInsensitive), qPrintable(groupsFamily));
    QVERIFY2(!messengerFamily.contains(u"Kai"_s, Qt::CaseInsensitive), qPrintable(messengerFamily));
}

QTEST_MAIN(ReferenceWindowsTest)
#include "reference_windows_test.moc"
