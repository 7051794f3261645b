// Windows stay on the screen: the pure fitting rule on a table of frames, and
// the translation window and the side panel on the screen the test runs on.
// ctest runs this program on several screens and scale factors
// (QT_QPA_PLATFORM=offscreen:configfile=..., QT_SCALE_FACTOR): wherever a
// window's fixed place fits, it is exactly there; elsewhere the window is
// inside the screen's available area and as near its place as can be.

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <QGuiApplication>
#include <QScreen>
#include <QtTest/QTest>

#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/managed_window.h"
#include "ui/framework/screen_fit.h"
#include "ui/framework/twips.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/kit_button.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;

namespace {

// Where a fixed place puts a window of `size` on the screen, by a slow rule:
// try every whole-pixel shift outwards from the place and take the first
// that fits. Empty when nothing fits (the window is larger than the area).
std::optional<QPoint> nearestFit(QPoint place, QSize size, const QRect& area)
{
    const auto fitsX = [&](int x) {
        return x >= area.left() && x + size.width() <= area.x() + area.width();
    };
    const auto fitsY = [&](int y) {
        return y >= area.top() && y + size.height() <= area.y() + area.height();
    };
    std::optional<int> x;
    std::optional<int> y;
    for (int shift = 0; shift <= 4 * (area.width() + area.height()) && (!x || !y); ++shift) {
        for (const int sign : {1, -1}) {
            if (!x && fitsX(place.x() + sign * shift)) {
                x = place.x() + sign * shift;
            }
            if (!y && fitsY(place.y() + sign * shift)) {
                y = place.y() + sign * shift;
            }
        }
    }
    if (!x || !y) {
        return std::nullopt;
    }
    return QPoint(*x, *y);
}

QRect availableArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

} // namespace

class ScreenFitTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void fittingMovesJustEnough_data();
    void fittingMovesJustEnough();
    void translationWindowAndPanelStayOnTheScreen();

private:
    // Checks a window placed at `place` (pixels): there when it fits, else moved just inside.
    void verifyPlaced(const QWidget& window, QPoint place, const char* what);
};

void ScreenFitTest::fittingMovesJustEnough_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 960, 540);
    QTest::newRow("fits") << QRect(346, 100, 558, 362) << screen << QPoint(346, 100);
    QTest::newRow("touches the corner") << QRect(402, 178, 558, 362) << screen << QPoint(402, 178);
    QTest::newRow("below the edge") << QRect(346, 316, 558, 362) << screen << QPoint(346, 178);
    QTest::newRow("right of the edge") << QRect(710, 183, 579, 500) << screen << QPoint(381, 40);
    QTest::newRow("left of the edge") << QRect(-200, 10, 558, 362) << screen << QPoint(0, 10);
    QTest::newRow("above the edge") << QRect(10, -30, 558, 362) << screen << QPoint(10, 0);
    QTest::newRow("wider than the area") << QRect(50, 10, 1000, 100) << screen << QPoint(0, 10);
    QTest::newRow("taller than the area") << QRect(50, 10, 100, 600) << screen << QPoint(50, 0);
    QTest::newRow("second screen, fits")
        << QRect(2000, 100, 558, 362) << QRect(1920, 0, 1280, 1024) << QPoint(2000, 100);
    QTest::newRow("second screen, left of it")
        << QRect(1800, 100, 558, 362) << QRect(1920, 0, 1280, 1024) << QPoint(1920, 100);
    QTest::newRow("area below a top panel")
        << QRect(100, 0, 558, 362) << QRect(0, 32, 1280, 992) << QPoint(100, 32);
}

void ScreenFitTest::fittingMovesJustEnough()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, expected);
    QCOMPARE(fittedTopLeft(frame, area), expected);
    const std::optional<QPoint> slow = nearestFit(frame.topLeft(), frame.size(), area);
    if (slow) {
        QCOMPARE(fittedTopLeft(frame, area), *slow);
    }
}

void ScreenFitTest::verifyPlaced(const QWidget& window, QPoint place, const char* what)
{
    const QRect area = availableArea();
    const QRect frame = window.frameGeometry();
    // The frame the place asks for: pos() is the place, the frame may stand out around it.
    const QRect wanted(place + (frame.topLeft() - window.pos()), frame.size());
    const QByteArray context =
        QByteArray(what) + " at " + QByteArray::number(window.x()) + "," +
        QByteArray::number(window.y()) + ", frame " + QByteArray::number(frame.x()) + "," +
        QByteArray::number(frame.y()) + " " + QByteArray::number(frame.width()) + "x" +
        QByteArray::number(frame.height()) + ", its place " + QByteArray::number(place.x()) + "," +
        QByteArray::number(place.y()) + ", screen area " + QByteArray::number(area.width()) + "x" +
        QByteArray::number(area.height());
    if (area.contains(wanted)) {
        QVERIFY2(window.pos() == place, context.constData());
        return;
    }
    QVERIFY2(area.contains(frame), context.constData());
    // Moved just enough: where the window is, give or take the frame's width, which the
    // toolkit learns only once the window is shown.
    const std::optional<QPoint> slow = nearestFit(wanted.topLeft(), frame.size(), area);
    QVERIFY2(slow.has_value(), context.constData());
    const QPoint off = frame.topLeft() - *slow;
    const int frameWidth =
        std::max(frame.width() - window.width(), frame.height() - window.height());
    QVERIFY2(std::abs(off.x()) <= frameWidth && std::abs(off.y()) <= frameWidth,
             context.constData());
}

void ScreenFitTest::translationWindowAndPanelStayOnTheScreen()
{
    qInfo("screen area %dx%d, scale factor %s", availableArea().width(), availableArea().height(),
          qgetenv("QT_SCALE_FACTOR").constData());
    ManagedWindow* form2 = manager().show(WindowId::Form2);
    QVERIFY(form2 != nullptr);
    verifyPlaced(*form2, QPoint(twipsToPixels(5190), twipsToPixels(4740)), "translation window");
    if (QTest::currentTestFailed()) {
        return;
    }

    auto* toggle = form2->findChild<KitButton*>(u"jcbutton10"_s);
    QVERIFY(toggle != nullptr);
    const QPoint start = form2->pos();
    QTest::mouseClick(toggle, Qt::LeftButton);
    ManagedWindow* panel = manager().window(WindowId::Form9);
    QVERIFY2(panel != nullptr, "the side panel could not be made");
    QVERIFY(panel->isVisible());
    // The slide itself moves by exactly its distance.
    QCOMPARE(form2->pos(), start - QPoint(twipsToPixels(3000), 0));
    verifyPlaced(*panel,
                 QPoint(form2->x() + twipsToPixels(8460),
                        // the panel's own top, from its creation
                        nearestFit(QPoint(0, twipsToPixels(2745)), panel->size(), availableArea())
                            .value_or(QPoint())
                            .y()),
                 "side panel");
    if (QTest::currentTestFailed()) {
        return;
    }

    // Closing the panel from its title bar puts the translation window at its other place.
    tinkvell::test::PromptResponder responder({});
    panel->close();
    tinkvell::test::flushDeletes();
    QCOMPARE(manager().window(WindowId::Form9), nullptr);
    verifyPlaced(*form2, QPoint(twipsToPixels(6200), form2->y()), "translation window after close");
}

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
