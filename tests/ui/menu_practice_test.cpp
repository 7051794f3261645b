// The main menu's practice buttons: plain buttons in the free bottom row,
// "听音练习" opening the listening practice and "发报练习" beside it opening the
// sending practice, clear of the menu's own controls.

#include <memory>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPushButton>
#include <QtTest/QTest>

#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/kit_button.h"
#include "ui/windows/form6.h"
#include "ui/windows/listening_practice_window.h"
#include "ui/windows/sending_practice_window.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;

class MenuPracticeTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void buttonSitsInTheFreeCorner();
    void buttonOpensThePractice();
    void sendingButtonSitsBesideIt();
    void sendingButtonOpensTheSendingPractice();
    void decoderButtonOpensItsWindow();
    void recordButtonOpensItsWindow();
    void contestButtonOpensItsWindow();
    void everyButtonShowsWhole();
};

void MenuPracticeTest::buttonSitsInTheFreeCorner()
{
    ManagedWindow* menu = m_manager->show(WindowId::Form6);
    QVERIFY(menu != nullptr);
    TINKVELL_FIND_CONTROL(QPushButton, practice, menu, "Command7");
    QVERIFY(qobject_cast<KitButton*>(practice) == nullptr);
    QCOMPARE(practice->text(), u"听音练习"_s);
    QCOMPARE(practice->accessibleName(), u"听音练习"_s);
    QCOMPARE(practice->geometry(), QRect(0, 208, 65, 17));
    QCOMPARE(practice->font().family(), u"宋体"_s);
    QCOMPARE(practice->font().pointSizeF(), 9.0);
    QVERIFY2(QFontMetrics(practice->font()).horizontalAdvance(practice->text()) + 8 <=
                 practice->width(),
             "the caption does not fit");
    QVERIFY(menu->rect().contains(practice->geometry().topLeft()));

    // Clear of every other control of the menu but the picture behind them all.
    for (const char* other : {"jcbutton2", "jcbutton1", "jcbutton3", "jcbutton4", "jcbutton5",
                              "Command6", "Command9"}) {
        auto* widget = menu->findChild<QWidget*>(QString::fromLatin1(other));
        QVERIFY2(widget != nullptr, other);
        QVERIFY2(!widget->geometry().intersects(practice->geometry()), other);
    }
}

void MenuPracticeTest::buttonOpensThePractice()
{
    ManagedWindow* menu = m_manager->show(WindowId::Form6);
    QVERIFY(menu != nullptr);
    TINKVELL_FIND_CONTROL(QPushButton, practice, menu, "Command7");

    QTest::mouseClick(practice, Qt::LeftButton);
    TINKVELL_FIND_WINDOW(ListeningPracticeWindow, window, *m_manager, WindowId::ListeningPractice);
    QVERIFY(window->isVisible());
    QVERIFY(menu->isVisible());
    QCOMPARE(window->windowTitle(), u"听音练习"_s);
    QCOMPARE(window->objectName(), u"Form10"_s);

    // A second press keeps the same window; after "返回" it comes back as it was.
    window->findChild<QWidget*>(u"Combo1"_s)->setProperty("currentIndex", 6);
    QTest::mouseClick(practice, Qt::LeftButton);
    QCOMPARE(m_manager->windowAs<ListeningPracticeWindow>(WindowId::ListeningPractice), window);
    QTest::mouseClick(window->findChild<QPushButton*>(u"Command2"_s), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QTest::mouseClick(practice, Qt::LeftButton);
    QCOMPARE(m_manager->windowAs<ListeningPracticeWindow>(WindowId::ListeningPractice), window);
    QCOMPARE(window->lesson(), 7);
}

void MenuPracticeTest::sendingButtonSitsBesideIt()
{
    ManagedWindow* menu = m_manager->show(WindowId::Form6);
    QVERIFY(menu != nullptr);
    TINKVELL_FIND_CONTROL(QPushButton, sending, menu, "Command8");
    QVERIFY(qobject_cast<KitButton*>(sending) == nullptr);
    QCOMPARE(sending->text(), u"发报练习"_s);
    QCOMPARE(sending->accessibleName(), u"发报练习"_s);
    QCOMPARE(sending->geometry(), QRect(73, 208, 65, 17));
    QCOMPARE(sending->font().family(), u"宋体"_s);
    QCOMPARE(sending->font().pointSizeF(), 9.0);
    QVERIFY2(QFontMetrics(sending->font()).horizontalAdvance(sending->text()) + 8 <=
                 sending->width(),
             "the caption does not fit");
    QVERIFY(menu->rect().contains(sending->geometry().topLeft()));
    for (const char* other : {"jcbutton2", "jcbutton1", "jcbutton3", "jcbutton4", "jcbutton5",
                              "Command6", "Command7"}) {
        auto* widget = menu->findChild<QWidget*>(QString::fromLatin1(other));
        QVERIFY2(widget != nullptr, other);
        QVERIFY2(!widget->geometry().intersects(sending->geometry()), other);
    }
}

void MenuPracticeTest::sendingButtonOpensTheSendingPractice()
{
    ManagedWindow* menu = m_manager->show(WindowId::Form6);
    QVERIFY(menu != nullptr);
    TINKVELL_FIND_CONTROL(QPushButton, sending, menu, "Command8");

    QTest::mouseClick(sending, Qt::LeftButton);
    TINKVELL_FIND_WINDOW(SendingPracticeWindow, window, *m_manager, WindowId::SendingPractice);
    QVERIFY(window->isVisible());
    QVERIFY(menu->isVisible());
    QCOMPARE(window->windowTitle(), u"发报练习"_s);
    QCOMPARE(window->objectName(), u"Form11"_s);

    // After "返回" the same window comes back with its choices.
    window->findChild<QWidget*>(u"Combo1"_s)->setProperty("currentIndex", 2);
    QTest::mouseClick(window->findChild<QPushButton*>(u"Command5"_s), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QTest::mouseClick(sending, Qt::LeftButton);
    QCOMPARE(m_manager->windowAs<SendingPracticeWindow>(WindowId::SendingPractice), window);
    QCOMPARE(window->findChild<QWidget*>(u"Combo1"_s)->property("currentIndex").toInt(), 2);
}

// "听码识别" beside it in the same row, opening the decoder window.
void MenuPracticeTest::decoderButtonOpensItsWindow()
{
    ManagedWindow* menu = m_manager->show(WindowId::Form6);
    QVERIFY(menu != nullptr);
    TINKVELL_FIND_CONTROL(QPushButton, decoder, menu, "Command9");
    QCOMPARE(decoder->text(), u"听码识别"_s);
    QCOMPARE(decoder->geometry(), QRect(146, 208, 65, 17));
    QTest::mouseClick(decoder, Qt::LeftButton);
    QVERIFY(m_manager->isVisible(WindowId::Decoding));
    QCOMPARE(m_manager->window(WindowId::Decoding)->windowTitle(), u"听码识别"_s);
}

// "学习记录" next in the same row, clear of every other control, opening the record window.
void MenuPracticeTest::recordButtonOpensItsWindow()
{
    ManagedWindow* menu = m_manager->show(WindowId::Form6);
    QVERIFY(menu != nullptr);
    TINKVELL_FIND_CONTROL(QPushButton, records, menu, "Command10");
    QVERIFY(qobject_cast<KitButton*>(records) == nullptr);
    QCOMPARE(records->text(), u"学习记录"_s);
    QCOMPARE(records->accessibleName(), u"学习记录"_s);
    QCOMPARE(records->geometry(), QRect(219, 208, 65, 17));
    QCOMPARE(records->font().family(), u"宋体"_s);
    QCOMPARE(records->font().pointSizeF(), 9.0);
    QVERIFY2(QFontMetrics(records->font()).horizontalAdvance(records->text()) + 8 <=
                 records->width(),
             "the caption does not fit");
    for (const char* other : {"jcbutton2", "jcbutton1", "jcbutton3", "jcbutton4", "jcbutton5",
                              "Command6", "Command7", "Command8", "Command9"}) {
        auto* widget = menu->findChild<QWidget*>(QString::fromLatin1(other));
        QVERIFY2(widget != nullptr, other);
        QVERIFY2(!widget->geometry().intersects(records->geometry()), other);
    }
    QTest::mouseClick(records, Qt::LeftButton);
    QVERIFY(m_manager->isVisible(WindowId::LearningRecord));
    QCOMPARE(m_manager->window(WindowId::LearningRecord)->windowTitle(), u"学习记录"_s);
    QVERIFY(menu->isVisible());
}

// "模拟比赛" after it in the same row, clear of every other control, opening the contest window.
void MenuPracticeTest::contestButtonOpensItsWindow()
{
    ManagedWindow* menu = m_manager->show(WindowId::Form6);
    QVERIFY(menu != nullptr);
    TINKVELL_FIND_CONTROL(QPushButton, contest, menu, "Command11");
    QVERIFY(qobject_cast<KitButton*>(contest) == nullptr);
    QCOMPARE(contest->text(), u"模拟比赛"_s);
    QCOMPARE(contest->accessibleName(), u"模拟比赛"_s);
    QCOMPARE(contest->geometry(), QRect(292, 208, 65, 17));
    QCOMPARE(contest->font().family(), u"宋体"_s);
    QCOMPARE(contest->font().pointSizeF(), 9.0);
    QVERIFY2(QFontMetrics(contest->font()).horizontalAdvance(contest->text()) + 8 <=
                 contest->width(),
             "the caption does not fit");
    for (const char* other : {"jcbutton2", "jcbutton1", "jcbutton3", "jcbutton4", "jcbutton5",
                              "Command6", "Command7", "Command8", "Command9", "Command10"}) {
        auto* widget = menu->findChild<QWidget*>(QString::fromLatin1(other));
        QVERIFY2(widget != nullptr, other);
        QVERIFY2(!widget->geometry().intersects(contest->geometry()), other);
    }
    QTest::mouseClick(contest, Qt::LeftButton);
    QVERIFY(m_manager->isVisible(WindowId::Contest));
    QCOMPARE(m_manager->window(WindowId::Contest)->windowTitle(), u"模拟比赛"_s);
    QCOMPARE(m_manager->window(WindowId::Contest)->objectName(), u"Form14"_s);
    QVERIFY(menu->isVisible());
}

// The bottom row sits on the window's lower edge: no button may be cut by it.
// ("作者" reaches two pixels past the right edge, as the picture does.)
void MenuPracticeTest::everyButtonShowsWhole()
{
    ManagedWindow* menu = m_manager->show(WindowId::Form6);
    QVERIFY(menu != nullptr);
    const QList<QAbstractButton*> buttons = menu->findChildren<QAbstractButton*>();
    QVERIFY(buttons.size() >= 9);
    for (const QAbstractButton* button : buttons) {
        const QRect box = button->geometry();
        QVERIFY2(box.top() >= 0 && box.bottom() <= menu->rect().bottom(),
                 qPrintable(button->objectName()));
    }
}

QTEST_MAIN(MenuPracticeTest)
#include "menu_practice_test.moc"
