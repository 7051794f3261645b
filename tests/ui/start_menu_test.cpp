// Start-up, the usage notice, the main menu and both roads to the end, with
// the real Form1 and Form6 and stand-ins for the windows the menu opens; the
// notice staying where it is put, and the menu's picture.

#include <memory>
#include <set>

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "app/window_registry.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/stub_window.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/app_setup.h"
#include "ui/framework/resources.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/picture_box.h"
#include "ui/windows/form1.h"
#include "ui/windows/form6.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::PromptResponder;
using tinkvell::test::registerStubWindows;
using tinkvell::test::stubText;
using tinkvell::test::StubWindow;

Q_DECLARE_METATYPE(WindowId)

namespace {

// Everything the user can see of the windows: which exist, which are visible, what the boxes hold.
struct Snapshot final {
    QList<ManagedWindow*> windows;
    QList<bool> visible;
    QStringList texts;

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshot(const WindowManager& manager)
{
    Snapshot shot;
    for (WindowId id : kAllWindows) {
        shot.windows.append(manager.window(id));
        shot.visible.append(manager.isVisible(id));
        shot.texts.append(stubText(manager, id));
    }
    return shot;
}

const auto kStubbed = {WindowId::Form2, WindowId::Form3, WindowId::Form4,
                       WindowId::Form5, WindowId::Form7, WindowId::Form8};

} // namespace

class StartMenuTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void startShowsTheNoticeOnly();
    void acceptingShowsTheMenuAndHidesTheNotice();
    void closingTheNoticeBeforeAcceptingEnds();
    void noticeStartsAfreshAfterClose();
    void menuButtonsShowTheirWindows_data();
    void menuButtonsShowTheirWindows();
    void menuButtonForAVisibleWindowChangesNothing();
    void noToTheExitQuestionChangesNothing();
    void yesToTheExitQuestionClosesEverything();
    void noticeStaysWhereItIsPut_data();
    void noticeStaysWhereItIsPut();
    void menuPictureIsDrawn();

private:
    void setUpTestCase() override;
    void registerTestWindows(WindowManager& manager) override;
    void tearDownTest() override;

    // Starts as the program does and accepts the notice.
    Form6* acceptNotice();

    std::unique_ptr<QSignalSpy> m_noneLeft;
};

void StartMenuTest::setUpTestCase() { installQtTranslation(*qApp); }

void StartMenuTest::registerTestWindows(WindowManager& manager)
{
    registerWindows(manager);
    registerStubWindows(manager, kStubbed);
    m_noneLeft = std::make_unique<QSignalSpy>(&manager, &WindowManager::noWindowsLeft);
}

void StartMenuTest::tearDownTest() { m_noneLeft.reset(); }

Form6* StartMenuTest::acceptNotice()
{
    m_manager->show(WindowId::Form1);
    auto* form1 = m_manager->windowAs<Form1>(WindowId::Form1);
    auto* accept = form1 != nullptr ? form1->findChild<KitButton*>(u"jcbutton1"_s) : nullptr;
    if (accept == nullptr) {
        return nullptr;
    }
    QTest::mouseClick(accept, Qt::LeftButton);
    return m_manager->windowAs<Form6>(WindowId::Form6);
}

void StartMenuTest::startShowsTheNoticeOnly()
{
    m_manager->show(WindowId::Form1);
    TINKVELL_FIND_WINDOW(Form1, form1, *m_manager, WindowId::Form1);
    QVERIFY(form1->isVisible());
    QCOMPARE(m_manager->windowCount(), 1);
    QCOMPARE(form1->windowTitle(), u"使用须知"_s);

    TINKVELL_FIND_CONTROL(QPlainTextEdit, text1, form1, "Text1");
    QVERIFY(text1->isReadOnly());
    QCOMPARE(text1->toPlainText(), noticeText());
}

void StartMenuTest::acceptingShowsTheMenuAndHidesTheNotice()
{
    Form6* form6 = acceptNotice();
    QVERIFY(form6 != nullptr);
    QVERIFY(form6->isVisible());
    QCOMPARE(form6->windowTitle(), u"Tinkvell"_s);
    QVERIFY(m_manager->window(WindowId::Form1) != nullptr);
    QVERIFY(!m_manager->isVisible(WindowId::Form1));
    QCOMPARE(m_manager->windowCount(), 2);
    QCOMPARE(m_noneLeft->size(), 0);
}

void StartMenuTest::closingTheNoticeBeforeAcceptingEnds()
{
    m_manager->show(WindowId::Form1);
    PromptResponder responder({});
    m_manager->window(WindowId::Form1)->close(); // the title-bar close
    QVERIFY2(responder.shown().isEmpty(), qPrintable(responder.texts().join(u'|')));
    QCOMPARE(m_manager->windowCount(), 0);
    QCOMPARE(m_noneLeft->size(), 1);
}

void StartMenuTest::noticeStartsAfreshAfterClose()
{
    m_manager->show(WindowId::Form1);
    auto* text1 = m_manager->window(WindowId::Form1)->findChild<QPlainTextEdit*>(u"Text1"_s);
    QVERIFY(text1 != nullptr);
    text1->setPlainText(u"changed"_s);
    m_manager->hide(WindowId::Form1);
    m_manager->show(WindowId::Form1);
    QCOMPARE(text1->toPlainText(), u"changed"_s);

    m_manager->close(WindowId::Form1);
    m_manager->show(WindowId::Form1);
    TINKVELL_FIND_CONTROL(QPlainTextEdit, fresh, m_manager->window(WindowId::Form1), "Text1");
    QCOMPARE(fresh->toPlainText(), noticeText());
}

void StartMenuTest::menuButtonsShowTheirWindows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<WindowId>("target");
    QTest::newRow("翻译界面") << u"jcbutton2"_s << u"翻译界面"_s << WindowId::Form2;
    QTest::newRow("加密界面") << u"jcbutton1"_s << u"加密界面"_s << WindowId::Form7;
    QTest::newRow("解密界面") << u"jcbutton3"_s << u"解密界面"_s << WindowId::Form8;
    QTest::newRow("摩斯电码表") << u"jcbutton4"_s << u"摩斯电码表"_s << WindowId::Form3;
    QTest::newRow("加密方法表") << u"jcbutton5"_s << u"加密方法表"_s << WindowId::Form4;
    QTest::newRow("作者") << u"Command6"_s << u"作者"_s << WindowId::Form5;
}

void StartMenuTest::menuButtonsShowTheirWindows()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(WindowId, target);

    Form6* form6 = acceptNotice();
    QVERIFY(form6 != nullptr);
    auto* pressed = form6->findChild<QPushButton*>(button);
    QVERIFY2(pressed != nullptr, qPrintable(button));
    QCOMPARE(pressed->text(), caption);

    QTest::mouseClick(pressed, Qt::LeftButton);
    QVERIFY(m_manager->isVisible(target));
    QVERIFY(form6->isVisible());
    QCOMPARE(m_manager->windowCount(), 3);

    // A hidden window comes back with what was typed into it.
    m_manager->windowAs<StubWindow>(target)->textBox()->setPlainText(u"typed"_s);
    m_manager->hide(target);
    QTest::mouseClick(pressed, Qt::LeftButton);
    QVERIFY(m_manager->isVisible(target));
    QCOMPARE(stubText(*m_manager, target), u"typed"_s);
}

void StartMenuTest::menuButtonForAVisibleWindowChangesNothing()
{
    Form6* form6 = acceptNotice();
    QVERIFY(form6 != nullptr);
    TINKVELL_FIND_CONTROL(KitButton, translation, form6, "jcbutton2");
    QTest::mouseClick(translation, Qt::LeftButton);
    m_manager->windowAs<StubWindow>(WindowId::Form2)->textBox()->setPlainText(u"sos"_s);
    const Snapshot before = snapshot(*m_manager);

    QTest::mouseClick(translation, Qt::LeftButton);
    QVERIFY(snapshot(*m_manager) == before);
}

void StartMenuTest::noToTheExitQuestionChangesNothing()
{
    Form6* form6 = acceptNotice();
    QVERIFY(form6 != nullptr);
    m_manager->show(WindowId::Form2);
    m_manager->windowAs<StubWindow>(WindowId::Form2)->textBox()->setPlainText(u"open"_s);
    m_manager->show(WindowId::Form3);
    m_manager->windowAs<StubWindow>(WindowId::Form3)->textBox()->setPlainText(u"hidden"_s);
    m_manager->hide(WindowId::Form3);
    const Snapshot before = snapshot(*m_manager);

    PromptResponder responder({QMessageBox::No});
    QVERIFY(!form6->close()); // the title-bar close
    QCOMPARE(responder.shown().size(), 1);
    QCOMPARE(responder.shown().front().text, u"确定要关闭窗体吗？"_s);
    QCOMPARE(responder.shown().front().icon, QMessageBox::Question);
    QCOMPARE(responder.shown().front().title, u"提示"_s);
    QCOMPARE(responder.shown().front().defaultButton, QMessageBox::Yes);

    QCoreApplication::processEvents();
    QVERIFY(snapshot(*m_manager) == before);
    QCOMPARE(m_noneLeft->size(), 0);
}

void StartMenuTest::yesToTheExitQuestionClosesEverything()
{
    Form6* form6 = acceptNotice();
    QVERIFY(form6 != nullptr);
    m_manager->show(WindowId::Form7);
    m_manager->ensureCreated(WindowId::Form4);
    QList<QPointer<ManagedWindow>> created;
    for (WindowId id : kAllWindows) {
        if (m_manager->window(id) != nullptr) {
            created.append(m_manager->window(id));
        }
    }
    QCOMPARE(created.size(), 4);

    PromptResponder responder({QMessageBox::Yes});
    form6->close();
    QCOMPARE(responder.texts(), QStringList{u"确定要关闭窗体吗？"_s});
    QCOMPARE(m_manager->windowCount(), 0);
    QCOMPARE(m_noneLeft->size(), 1);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& window : created) {
        QVERIFY(window.isNull());
    }
}

void StartMenuTest::noticeStaysWhereItIsPut_data()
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

void StartMenuTest::noticeStaysWhereItIsPut()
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

void StartMenuTest::menuPictureIsDrawn()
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

QTEST_MAIN(StartMenuTest)
#include "start_menu_test.moc"
