// Twips, the maker's details, compiled-in resources (and what a missing one logs) and fonts.

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QtTest/QTest>

#include "ui/framework/app_setup.h"
#include "ui/framework/build_settings.h"
#include "ui/framework/resources.h"
#include "ui/framework/twips.h"
#include "ui/widgets/picture_box.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;

Q_DECLARE_METATYPE(TwipsRect)

class UiBasicsTest final : public QObject {
    Q_OBJECT

private slots:
    void twipsToPixelsRounds_data();
    void twipsToPixelsRounds();
    void controlRectanglesInPixels_data();
    void controlRectanglesInPixels();
    void fillMakerDetails_data();
    void fillMakerDetails();
    void resourcesAreCompiledIn_data();
    void resourcesAreCompiledIn();
    void missingFilesAreLoggedWithTheReason_data();
    void missingFilesAreLoggedWithTheReason();
    void noticeHasEightParagraphsAndNoPlaceholders();
    void chineseFamiliesResolveToInstalledFonts_data();
    void chineseFamiliesResolveToInstalledFonts();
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

// The control tables' rectangles with their pixels measured on screen: each
// edge and length rounds on its own.
void UiBasicsTest::controlRectanglesInPixels_data()
{
    QTest::addColumn<TwipsRect>("twips");
    QTest::addColumn<QRect>("pixels");
    // clang-format off
    QTest::newRow("Form1 Label1") << TwipsRect{2160, 120, 4215, 495} << QRect(144, 8, 281, 33);
    QTest::newRow("Form1 Text1") << TwipsRect{240, 600, 6615, 2895} << QRect(16, 40, 441, 193);
    QTest::newRow("Form1 jcbutton1") << TwipsRect{1200, 3720, 4695, 375} << QRect(80, 248, 313, 25);
    QTest::newRow("Form6 Image1") << TwipsRect{0, 0, 8775, 3375} << QRect(0, 0, 585, 225);
    QTest::newRow("Form6 jcbutton2") << TwipsRect{360, 2640, 1335, 375} << QRect(24, 176, 89, 25);
    QTest::newRow("Form6 jcbutton1") << TwipsRect{1920, 2640, 1335, 375} << QRect(128, 176, 89, 25);
    QTest::newRow("Form6 jcbutton3") << TwipsRect{3480, 2640, 1335, 375} << QRect(232, 176, 89, 25);
    QTest::newRow("Form6 jcbutton4") << TwipsRect{5040, 2640, 1575, 375} << QRect(336, 176, 105, 25);
    QTest::newRow("Form6 jcbutton5") << TwipsRect{6840, 2640, 1575, 375} << QRect(456, 176, 105, 25);
    QTest::newRow("Form6 Command6") << TwipsRect{8160, 3120, 615, 255} << QRect(544, 208, 41, 17);
    QTest::newRow("Form3 Label1") << TwipsRect{3000, 120, 3855, 615} << QRect(200, 8, 257, 41);
    QTest::newRow("Form3 Text1") << TwipsRect{360, 840, 8895, 4695} << QRect(24, 56, 593, 313);
    QTest::newRow("Form3 jcbutton1") << TwipsRect{3000, 5640, 3735, 495} << QRect(200, 376, 249, 33);
    QTest::newRow("Form4 Label1") << TwipsRect{3600, 120, 2895, 615} << QRect(240, 8, 193, 41);
    QTest::newRow("Form4 Text1") << TwipsRect{360, 720, 9375, 4335} << QRect(24, 48, 625, 289);
    QTest::newRow("Form4 jcbutton1") << TwipsRect{3000, 5160, 3735, 495} << QRect(200, 344, 249, 33);
    QTest::newRow("Form5 Label1") << TwipsRect{360, 240, 1335, 375} << QRect(24, 16, 89, 25);
    QTest::newRow("Form5 Label2") << TwipsRect{360, 720, 4815, 735} << QRect(24, 48, 321, 49);
    QTest::newRow("Form5 Label3") << TwipsRect{360, 1320, 1215, 375} << QRect(24, 88, 81, 25);
    QTest::newRow("Form5 Label4") << TwipsRect{480, 1800, 4575, 495} << QRect(32, 120, 305, 33);
    QTest::newRow("Form5 Label6") << TwipsRect{360, 2280, 4215, 495} << QRect(24, 152, 281, 33);
    QTest::newRow("Form5 Label5") << TwipsRect{480, 2760, 4935, 375} << QRect(32, 184, 329, 25);
    QTest::newRow("Form5 Command1") << TwipsRect{1800, 3240, 2055, 375} << QRect(120, 216, 137, 25);
    QTest::newRow("Form2 Label1") << TwipsRect{240, 120, 1935, 375} << QRect(16, 8, 129, 25);
    QTest::newRow("Form2 T1") << TwipsRect{240, 480, 7455, 1695} << QRect(16, 32, 497, 113);
    QTest::newRow("Form2 jcbutton3") << TwipsRect{7800, 480, 375, 1695} << QRect(520, 32, 25, 113);
    QTest::newRow("Form2 Label2") << TwipsRect{240, 2160, 1815, 375} << QRect(16, 144, 121, 25);
    QTest::newRow("Form2 T2") << TwipsRect{240, 2520, 7455, 1215} << QRect(16, 168, 497, 81);
    QTest::newRow("Form2 jcbutton4") << TwipsRect{7800, 2520, 375, 1215} << QRect(520, 168, 25, 81);
    QTest::newRow("Form2 jcbutton1") << TwipsRect{240, 3960, 1815, 495} << QRect(16, 264, 121, 33);
    QTest::newRow("Form2 jcbutton2") << TwipsRect{2160, 3960, 1815, 495} << QRect(144, 264, 121, 33);
    QTest::newRow("Form2 Label4") << TwipsRect{4080, 4080, 615, 495} << QRect(272, 272, 41, 33);
    QTest::newRow("Form2 T3") << TwipsRect{4560, 4080, 375, 375} << QRect(304, 272, 25, 25);
    QTest::newRow("Form2 Label5") << TwipsRect{5040, 4080, 615, 495} << QRect(336, 272, 41, 33);
    QTest::newRow("Form2 T4") << TwipsRect{5520, 4080, 375, 375} << QRect(368, 272, 25, 25);
    QTest::newRow("Form2 Label3") << TwipsRect{6000, 4080, 1335, 495} << QRect(400, 272, 89, 33);
    QTest::newRow("Form2 T5") << TwipsRect{7080, 4080, 375, 375} << QRect(472, 272, 25, 25);
    QTest::newRow("Form2 jcbutton10") << TwipsRect{4800, 4560, 3255, 295} << QRect(320, 304, 217, 20);
    QTest::newRow("Form2 jcbutton5") << TwipsRect{240, 4800, 1335, 375} << QRect(16, 320, 89, 25);
    QTest::newRow("Form2 jcbutton6") << TwipsRect{1680, 4800, 1455, 375} << QRect(112, 320, 97, 25);
    QTest::newRow("Form2 jcbutton7") << TwipsRect{3240, 4800, 1455, 375} << QRect(216, 320, 97, 25);
    QTest::newRow("Form2 jcbutton8") << TwipsRect{4800, 4920, 1575, 375} << QRect(320, 328, 105, 25);
    QTest::newRow("Form2 jcbutton9") << TwipsRect{6480, 4920, 1575, 375} << QRect(432, 328, 105, 25);
    // clang-format on
}

void UiBasicsTest::controlRectanglesInPixels()
{
    QFETCH(TwipsRect, twips);
    QFETCH(QRect, pixels);
    QCOMPARE(toPixels(twips), pixels);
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
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    QVERIFY2(!resourceText(path).isEmpty(), qPrintable(path));
    if (path.endsWith(u".svg"_s)) {
        QVERIFY(PictureBox(path).hasPicture());
    }
}

void UiBasicsTest::missingFilesAreLoggedWithTheReason_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("asPicture"); // else as a text
    QTest::addColumn<QString>("logged");
    QTest::newRow("missing text") << u":/tinkvell/absent.txt"_s << false
                                  << u"^cannot read resource :/tinkvell/absent\\.txt: .+"_s;
    QTest::newRow("missing picture") << u":/tinkvell/absent.svg"_s << true
                                     << u"^cannot read picture :/tinkvell/absent\\.svg: .+"_s;
    QTest::newRow("text as a picture")
        << QString::fromLatin1(resource::kNotice) << true
        << u"^picture :/tinkvell/notice\\.txt is not a valid SVG file$"_s;
}

void UiBasicsTest::missingFilesAreLoggedWithTheReason()
{
    QFETCH(QString, path);
    QFETCH(bool, asPicture);
    QFETCH(QString, logged);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(logged));
    if (asPicture) {
        QVERIFY(!PictureBox(path).hasPicture());
    } else {
        QCOMPARE(resourceText(path), QString());
    }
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

QTEST_MAIN(UiBasicsTest)
#include "ui_basics_test.moc"
