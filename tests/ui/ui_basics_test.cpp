// Twips, the maker's details, compiled-in resources, fonts and the text-box helpers.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest/QTest>

#include "ui/framework/app_setup.h"
#include "ui/framework/build_settings.h"
#include "ui/framework/resources.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/twips.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;

class UiBasicsTest final : public QObject {
    Q_OBJECT

private slots:
    void twipsToPixelsRounds_data();
    void twipsToPixelsRounds();
    void fillMakerDetails_data();
    void fillMakerDetails();
    void resourcesAreCompiledIn_data();
    void resourcesAreCompiledIn();
    void noticeHasEightParagraphsAndNoPlaceholders();
    void chineseFamiliesResolveToInstalledFonts_data();
    void chineseFamiliesResolveToInstalledFonts();
    void textBoxWrapsLongRunsWithoutSpaces();
    void textBoxPastesPlainText();
    void lineBoxHasNoLengthLimit();
};

void UiBasicsTest::twipsToPixelsRounds_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("just under half a pixel") << 7 << 0;
    QTest::newRow("just over half a pixel") << 8 << 1;
    QTest::newRow("one pixel") << 15 << 1;
    QTest::newRow("kit button height 295") << 295 << 20;
    QTest::newRow("notice width 7260") << 7260 << 484;
    QTest::newRow("menu width 8745") << 8745 << 583;
    QTest::newRow("negative, rounds away from zero") << -8 << -1;
    QTest::newRow("negative slide 3000") << -3000 << -200;
}

void UiBasicsTest::twipsToPixelsRounds()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QCOMPARE(twipsToPixels(twips), pixels);
}

void UiBasicsTest::fillMakerDetails_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("qq");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("expected");

    QTest::newRow("all given") << u"{{MAKER_NAME}}，QQ：{{MAKER_QQ}}，群：{{QQ_GROUPS}}"_s
                               << u"小明"_s << u"10001"_s << u"20002、30003"_s
                               << u"小明，QQ：10001，群：20002、30003"_s;
    QTest::newRow("empty values read 暂无")
        << u"{{MAKER_NAME}}/{{MAKER_QQ}}/{{QQ_GROUPS}}"_s << u"Tinkvell"_s << QString() << QString()
        << u"Tinkvell/暂无/暂无"_s;
    QTest::newRow("spaces only read 暂无")
        << u"QQ：{{MAKER_QQ}}"_s << u"x"_s << u"   "_s << QString() << u"QQ：暂无"_s;
    QTest::newRow("surrounding spaces dropped")
        << u"[{{MAKER_NAME}}]"_s << u"  Tinkvell "_s << QString() << QString() << u"[Tinkvell]"_s;
    QTest::newRow("every occurrence")
        << u"{{MAKER_NAME}}{{MAKER_NAME}}"_s << u"甲"_s << QString() << QString() << u"甲甲"_s;
    QTest::newRow("other braces kept") << u"{{OTHER}} {MAKER_NAME}"_s << u"甲"_s << QString()
                                       << QString() << u"{{OTHER}} {MAKER_NAME}"_s;
}

void UiBasicsTest::fillMakerDetails()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, qq);
    QFETCH(QString, groups);
    QFETCH(QString, expected);
    QCOMPARE(tinkvell::ui::fillMakerDetails(text, {name, qq, groups}), expected);
}

void UiBasicsTest::resourcesAreCompiledIn_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("notice") << QString::fromLatin1(resource::kNotice);
    QTest::newRow("main-menu picture") << QString::fromLatin1(resource::kMainMenuPicture);
    QTest::newRow("program icon") << QString::fromLatin1(resource::kProgramIcon);
}

void UiBasicsTest::resourcesAreCompiledIn()
{
    QFETCH(QString, path);
    QVERIFY2(!resourceText(path).isEmpty(), qPrintable(path));
}

void UiBasicsTest::noticeHasEightParagraphsAndNoPlaceholders()
{
    const QString notice = noticeText();
    qsizetype from = 0;
    for (int number = 1; number <= 8; ++number) {
        const QString mark = QStringLiteral("%1：").arg(number);
        const qsizetype at = notice.indexOf(mark, from);
        QVERIFY2(at >= from, qPrintable(mark + u" missing or out of order"_s));
        from = at + mark.size();
    }
    QVERIFY2(!notice.contains(u"{{"_s), qPrintable(notice));
    QVERIFY(notice.contains(orNoneYet(makerDetails().name)));
}

void UiBasicsTest::chineseFamiliesResolveToInstalledFonts_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("installed");
    QTest::newRow("宋体") << u"宋体"_s << u"AR PL UMing CN"_s;
    QTest::newRow("SimSun") << u"SimSun"_s << u"AR PL UMing CN"_s;
    QTest::newRow("楷体") << u"楷体"_s << u"AR PL UKai CN"_s;
    QTest::newRow("KaiTi") << u"KaiTi"_s << u"AR PL UKai CN"_s;
}

void UiBasicsTest::chineseFamiliesResolveToInstalledFonts()
{
    QFETCH(QString, family);
    QFETCH(QString, installed);
    if (!QFontDatabase::families().contains(installed)) {
        QSKIP(qPrintable(installed + u" is not installed"_s));
    }
    installFontSubstitutions();
    QFont font(family);
    font.setPointSizeF(12);
    QCOMPARE(QFontInfo(font).family(), installed);
}

void UiBasicsTest::textBoxWrapsLongRunsWithoutSpaces()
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

void UiBasicsTest::textBoxPastesPlainText()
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
            QVERIFY2(!format.font().bold() && !format.fontItalic(), "pasted formatting was kept");
        }
    }
}

void UiBasicsTest::lineBoxHasNoLengthLimit()
{
    QWidget window;
    auto* box = addLineBox(&window, "T5", {0, 0, 375, 375}, u"/"_s, {}, u"间隔符："_s);
    const QString longText(100'000, u'/');
    box->setText(longText);
    QCOMPARE(box->text().size(), longText.size());
}

QTEST_MAIN(UiBasicsTest)
#include "ui_basics_test.moc"
