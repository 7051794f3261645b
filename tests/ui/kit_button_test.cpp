// The kit button: its settings, tag, caption layout, drawn states, keyboard and accessibility.

#include <QAccessible>
#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "ui/framework/app_setup.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/kit_button.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;

// QtTest runs each private slot as a test in the order declared, and feeds each test the rows of
// the slot with the same name plus "_data", so every row below runs the test once with fresh
// widgets.
class KitButtonTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void carriesTheKitSettings_data();
    void carriesTheKitSettings();
    void keepsItsTag();
    void captionFitsItsButton_data();
    void captionFitsItsButton();
    void drawsEachStateDifferently_data();
    void drawsEachStateDifferently();
    void keyboardClicks_data();
    void keyboardClicks();
    void isNamedByItsCaption();
};

// Runs once before every other slot, so each measurement, grab and layout check below is made
// after installFontSubstitutions has been called.
void KitButtonTest::initTestCase() { installFontSubstitutions(); }

// Each row names a property to be read by name through Qt's dynamic property lookup, and the int
// that a newly made button must return for it.
void KitButtonTest::carriesTheKitSettings_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("value");
    QTest::newRow("ButtonStyle") << "ButtonStyle"_ba << 13;
    QTest::newRow("BackColor") << "BackColor"_ba << 0;
    QTest::newRow("PictureEffectOnOver") << "PictureEffectOnOver"_ba << 0;
    QTest::newRow("PictureEffectOnDown") << "PictureEffectOnDown"_ba << 0;
    QTest::newRow("CaptionEffects") << "CaptionEffects"_ba << 0;
    QTest::newRow("TooltipBackColor") << "TooltipBackColor"_ba << 0;
}

void KitButtonTest::carriesTheKitSettings()
{
    QFETCH(QByteArray, property);
    QFETCH(int, value);
    QWidget window;
    // The rectangle is given in twips, the unit the width and height columns of
    // captionFitsItsButton name, not in pixels.
    KitButton* button = addKitButton(&window, "jcbutton1", {0, 0, 1335, 375}, u"返回"_s);
    const QVariant read = button->property(property.constData());
    // QObject::property returns an invalid QVariant when no property has that name, so this line
    // reports a missing property by name, apart from a wrong value on the next line.
    QVERIFY2(read.isValid(), property.constData());
    QCOMPARE(read.toInt(), value);
}

void KitButtonTest::keepsItsTag()
{
    QWidget window;
    KitButton* button = addKitButton(&window, "jcbutton10", {0, 0, 3255, 295}, u"翻译"_s);
    // A new button starts with an empty tag.
    QCOMPARE(button->tag(), QString());
    // The setter is read back through the "Tag" property and the property through the getter, so
    // both routes must reach the same value.
    button->setTag(u"0"_s);
    QCOMPARE(button->property("Tag").toString(), u"0"_s);
    button->setProperty("Tag", u"1"_s);
    QCOMPARE(button->tag(), u"1"_s);
    // Changing the tag must leave the caption as it was.
    QCOMPARE(button->text(), u"翻译"_s);
}

void KitButtonTest::captionFitsItsButton_data()
{
    QTest::addColumn<int>("widthTwips");
    QTest::addColumn<int>("heightTwips");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("oneLine");

    // The first four rows are buttons much taller than wide, whose captions must wrap; the last
    // four are wide buttons whose captions must stay on one line.
    QTest::newRow("tall narrow 375x1695, 12 pt") << 375 << 1695 << u"复制电码"_s << 12.0 << false;
    QTest::newRow("tall narrow 375x1215, 10.5 pt") << 375 << 1215 << u"复制明文"_s << 10.5 << false;
    QTest::newRow("tall narrow 375x975, 9 pt") << 375 << 975 << u"复制暗文"_s << 9.0 << false;
    QTest::newRow("narrow 495x975, 15 pt") << 495 << 975 << u"返回"_s << 15.0 << false;
    QTest::newRow("wide 4695x375, 11.25 pt")
        << 4695 << 375 << u"我接受且同意并继续"_s << 11.25 << true;
    QTest::newRow("wide 3255x295, 9 pt")
        << 3255 << 295 << u"中英文翻译不会？去百度翻译吧--》"_s << 9.0 << true;
    QTest::newRow("menu 1335x375, 11.25 pt") << 1335 << 375 << u"翻译界面"_s << 11.25 << true;
    QTest::newRow("return 3735x495, 21.75 pt") << 3735 << 495 << u"返回"_s << 21.75 << true;
}

void KitButtonTest::captionFitsItsButton()
{
    QFETCH(int, widthTwips);
    QFETCH(int, heightTwips);
    QFETCH(QString, caption);
    QFETCH(double, points);
    QFETCH(bool, oneLine);

    QWidget window;
    KitButton* button = addKitButton(&window, "jcbutton1", {0, 0, widthTwips, heightTwips}, caption,
                                     {.points = points});
    const detail::CaptionLayout layout = button->captionLayout();
    // Shrinks the button by one pixel on every side, so the caption may not touch the edge pixels:
    // a 100x30 button gives 1,1 98x28.
    const QRect inside = button->rect().adjusted(1, 1, -1, -1);
    QVERIFY2(inside.contains(layout.bounds),
             qPrintable(QStringLiteral("caption %1,%2 %3x%4 leaves the button %5x%6")
                            .arg(layout.bounds.x())
                            .arg(layout.bounds.y())
                            .arg(layout.bounds.width())
                            .arg(layout.bounds.height())
                            .arg(button->width())
                            .arg(button->height())));
    const int lineHeight = button->fontMetrics().height();
    // Rounds the caption's height to the nearest whole number of lines by adding half a line
    // before the integer division: with a 16-pixel line, height 40 gives (40+8)/16 = 3 and height
    // 23 gives (23+8)/16 = 1.
    const int lines = (layout.bounds.height() + lineHeight / 2) / lineHeight;
    if (oneLine) {
        QCOMPARE(lines, 1);
    } else {
        // A wrapped caption needs at least half as many lines as characters, rounded up: four
        // characters give (4+1)/2 = 2 lines and "返回" gives (2+1)/2 = 1.
        QVERIFY2(lines >= (caption.size() + 1) / 2,
                 qPrintable(
                     QStringLiteral("%1 lines for %2 characters").arg(lines).arg(caption.size())));
    }
}

void KitButtonTest::drawsEachStateDifferently_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("hover") << u"hover"_s;
    QTest::newRow("pressed") << u"pressed"_s;
    QTest::newRow("focus") << u"focus"_s;
    QTest::newRow("disabled") << u"disabled"_s;
}

void KitButtonTest::drawsEachStateDifferently()
{
    QFETCH(QString, state);
    QWidget window;
    window.resize(200, 60);
    KitButton* button =
        addKitButton(&window, "jcbutton1", {150, 150, 1335, 375}, u"翻译界面"_s, {.points = 11.25});
    // The second button exists so that focus can be moved off the first before the normal image is
    // grabbed, which makes the focus row a real change.
    KitButton* other = addKitButton(&window, "jcbutton2", {150, 600, 1335, 375}, u"加密界面"_s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // hasFocus only reports true for a widget in the active window, so the window must be exposed
    // and active before focus is set and checked.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    // grab renders the widget into a pixmap. This image is taken while the button is enabled,
    // unfocused, not under the mouse and not down.
    const QImage normal = button->grab().toImage();
    if (state == u"hover") {
        // Sets the attribute that Qt's hover handling reads, without moving a real cursor.
        button->setAttribute(Qt::WA_UnderMouse, true);
    } else if (state == u"pressed") {
        button->setDown(true);
    } else if (state == u"focus") {
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
    } else {
        // Covers "disabled" and any other state string a row might name.
        button->setEnabled(false);
    }
    const QImage changed = button->grab().toImage();
    // QImage equality compares pixels, so the row passes once any pixel differs from the normal
    // image.
    QVERIFY2(changed != normal, qPrintable(state + u" looks like the normal state"_s));
}

void KitButtonTest::keyboardClicks_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");
    // Space, Return and Enter must each click once; a letter key must not click.
    QTest::newRow("Space") << int(Qt::Key_Space) << 1;
    QTest::newRow("Return") << int(Qt::Key_Return) << 1;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << 1;
    QTest::newRow("letter does nothing") << int(Qt::Key_A) << 0;
}

void KitButtonTest::keyboardClicks()
{
    QFETCH(int, key);
    QFETCH(int, clicks);
    QWidget window;
    KitButton* button = addKitButton(&window, "jcbutton1", {0, 0, 1335, 375}, u"返回"_s);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus(Qt::TabFocusReason);
    // The spy is made after focus is set, so it counts only clicks caused by the key press;
    // clicked.size() is the number of emissions.
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::keyClick(button, Qt::Key(key));
    QCOMPARE(clicked.size(), clicks);
}

void KitButtonTest::isNamedByItsCaption()
{
    QWidget window;
    KitButton* button =
        addKitButton(&window, "jcbutton3", {0, 0, 375, 1695}, u"复制电码"_s, {.points = 12});
    // queryAccessibleInterface returns null when no interface can be made for the object, so that
    // is checked before any use.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), u"复制电码"_s);
    // focusPolicy is a set of flags; testing only the TabFocus bit also lets StrongFocus pass.
    QVERIFY(button->focusPolicy() & Qt::TabFocus);
}

QTEST_MAIN(KitButtonTest)
#include "kit_button_test.moc"
