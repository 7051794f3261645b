// The notice and the main menu as their control tables give them: window
// sizes and borders, each control's place, size, font and accessible name,
// the notice staying where it is put, and the menu's picture.

#include <memory>
#include <set>

#include <QAccessible>
#include <QtTest/QTest>

#include "tests/ui/support/window_checks.h"
#include "ui/framework/app_setup.h"
#include "ui/framework/window_manager.h"
#include "ui/framework/window_registry.h"
#include "ui/widgets/picture_box.h"
#include "ui/windows/form1.h"
#include "ui/windows/form6.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::verifiedControl;
using tinkvell::test::verifyCentredOnScreen;
using tinkvell::test::verifyFixedFrame;

Q_DECLARE_METATYPE(WindowId)

class LayoutTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowsHaveTheirFrame_data();
    void windowsHaveTheirFrame();
    void controlsFollowTheirTable_data();
    void controlsFollowTheirTable();
    void noticeStaysWhereItIsPut_data();
    void noticeStaysWhereItIsPut();
    void menuPictureIsDrawn();

private:
    std::unique_ptr<WindowManager> m_manager;
};

void LayoutTest::initTestCase() { installFontSubstitutions(); }

void LayoutTest::init()
{
    m_manager = std::make_unique<WindowManager>();
    registerWindows(*m_manager);
}

void LayoutTest::cleanup()
{
    m_manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void LayoutTest::windowsHaveTheirFrame_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("inside");
    QTest::newRow("Form1") << WindowId::Form1 << u"使用须知"_s << QSize(484, 280);
    QTest::newRow("Form6") << WindowId::Form6 << u"Tinkvell"_s << QSize(583, 222);
}

void LayoutTest::windowsHaveTheirFrame()
{
    QFETCH(WindowId, id);
    QFETCH(QString, caption);
    QFETCH(QSize, inside);

    ManagedWindow* window = m_manager->show(id);
    QVERIFY(window != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    TINKVELL_CHECK(verifyFixedFrame(window, caption, inside));
    TINKVELL_CHECK(verifyCentredOnScreen(window));
}

void LayoutTest::controlsFollowTheirTable_data()
{
    QTest::addColumn<WindowId>("id");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<double>("points"); // 0: no font to check
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("accessibleName"); // empty: not checked

    const WindowId f1 = WindowId::Form1;
    const WindowId f6 = WindowId::Form6;
    QTest::newRow("Form1 Label1") << f1 << u"Label1"_s << QRect(144, 8, 281, 33) << 18.0 << true
                                  << QString();
    QTest::newRow("Form1 Text1") << f1 << u"Text1"_s << QRect(16, 40, 441, 193) << 12.0 << false
                                 << u"本产品使用须知："_s;
    QTest::newRow("Form1 jcbutton1") << f1 << u"jcbutton1"_s << QRect(80, 248, 313, 25) << 11.25
                                     << false << u"我接受且同意并继续"_s;
    QTest::newRow("Form6 Image1") << f6 << u"Image1"_s << QRect(0, 0, 585, 225) << 0.0 << false
                                  << QString();
    QTest::newRow("Form6 jcbutton2")
        << f6 << u"jcbutton2"_s << QRect(24, 176, 89, 25) << 11.25 << false << u"翻译界面"_s;
    QTest::newRow("Form6 jcbutton1")
        << f6 << u"jcbutton1"_s << QRect(128, 176, 89, 25) << 11.25 << false << u"加密界面"_s;
    QTest::newRow("Form6 jcbutton3")
        << f6 << u"jcbutton3"_s << QRect(232, 176, 89, 25) << 11.25 << false << u"解密界面"_s;
    QTest::newRow("Form6 jcbutton4")
        << f6 << u"jcbutton4"_s << QRect(336, 176, 105, 25) << 11.25 << false << u"摩斯电码表"_s;
    QTest::newRow("Form6 jcbutton5")
        << f6 << u"jcbutton5"_s << QRect(456, 176, 105, 25) << 11.25 << false << u"加密方法表"_s;
    QTest::newRow("Form6 Command6")
        << f6 << u"Command6"_s << QRect(544, 208, 41, 17) << 9.0 << false << u"作者"_s;
}

void LayoutTest::controlsFollowTheirTable()
{
    QFETCH(WindowId, id);
    QFETCH(QString, control);
    QFETCH(QRect, pixels);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QString, accessibleName);

    QWidget* widget =
        verifiedControl(m_manager->show(id), control, pixels, {u"宋体"_s, points, bold});
    if (widget == nullptr) {
        return;
    }
    if (!accessibleName.isEmpty()) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
    }
}

void LayoutTest::noticeStaysWhereItIsPut_data()
{
    QTest::addColumn<QList<QPoint>>("moves"); // offsets from the notice's place, in order
    QTest::addColumn<bool>("staysPut");
    QTest::newRow("a drag") << QList<QPoint>{{40, 30}} << true;
    QTest::newRow("a long drag") << QList<QPoint>{{5, 0}, {10, 2}, {20, 4}, {40, 8}, {80, 9}}
                                 << true;
    QTest::newRow("the same place twice") << QList<QPoint>{{40, 30}, {40, 30}} << true;
    QTest::newRow("a platform insisting on one place")
        << QList<QPoint>{{40, 30}, {40, 30}, {40, 30}} << false;
}

void LayoutTest::noticeStaysWhereItIsPut()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(bool, staysPut);
    ManagedWindow* notice = m_manager->show(WindowId::Form1);
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    const QPoint place = notice->pos();

    for (const QPoint& offset : moves) {
        notice->move(place + offset); // as the platform would when the title bar is dragged
        QCoreApplication::processEvents();
    }
    QCOMPARE(notice->pos(), staysPut ? place : place + moves.back());
}

void LayoutTest::menuPictureIsDrawn()
{
    ManagedWindow* menu = m_manager->show(WindowId::Form6);
    auto* picture = menu->findChild<PictureBox*>(u"Image1"_s);
    QVERIFY(picture != nullptr);
    QVERIFY(picture->hasPicture());

    // A real picture, not a flat colour: count the colours of a coarse sample.
    const QImage image = picture->grab().toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    QVERIFY2(colours.size() > 200, qPrintable(QString::number(colours.size())));

    // The picture lies behind every other control.
    QCOMPARE(menu->children().indexOf(picture), 0);
}

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
