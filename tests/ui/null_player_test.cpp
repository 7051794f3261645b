// The sound engine's null player, which window tests put in place of the
// engine's players so that they need no sound server: it takes a clip's
// samples at the pace of the clock and ends as a sink would; and the
// translation window playing through it, with no server at all.

#include <cstdint>
#include <vector>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest/QTest>

#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/stub_window.h"
#include "tests/ui/support/window_test.h"
#include "ui/audio/sound_engine.h"
#include "ui/practice/sound_strip.h"
#include "ui/windows/form2.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::PromptResponder;

class NullPlayerTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void takesEverySampleAtThePaceOfTheClock();
    void stopEndsAfterTheFade();
    void translationWindowPlaysThroughIt();

private:
    void setUpTestCase() override { setSoundPlayerFactory(makeNullSoundPlayer); }
    void registerTestWindows(WindowManager& manager) override
    {
        WindowTest::registerTestWindows(manager);
        tinkvell::test::registerStubWindows(
            manager, {WindowId::Form3, WindowId::Form4, WindowId::Form7, WindowId::Form8});
    }
};

// A quarter second at 48 kHz: rendered from its first sample to its last, in
// order and each once, and heard to its end no sooner than a quarter second.
void NullPlayerTest::takesEverySampleAtThePaceOfTheClock()
{
    std::unique_ptr<SoundPlayer> player = makeSoundPlayer();
    QVERIFY(player != nullptr);
    std::vector<std::size_t> asked;
    std::size_t next = 0;
    bool inOrder = true;
    std::vector<SoundPlayer::End> ends;
    player->setFinishedHandler([&](SoundPlayer::End end) { ends.push_back(end); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(player->start(
                 [&](std::size_t first, std::span<std::int16_t> out) {
                     inOrder = inOrder && first == next;
                     next = first + out.size();
                 },
                 12000, 48000),
             QString());
    QVERIFY(player->playing());
    QTRY_VERIFY_WITH_TIMEOUT(!ends.empty(), 5000);
    QVERIFY(clock.elapsed() >= 245);
    QVERIFY(inOrder);
    QCOMPARE(next, std::size_t{12000});
    QCOMPARE(ends, std::vector{SoundPlayer::End::Heard});
    QVERIFY(!player->playing());
    QCOMPARE(player->heardSamples(), std::size_t{12000});
}

// A stop ends the clip with its 10 ms fade, long before its end.
void NullPlayerTest::stopEndsAfterTheFade()
{
    std::unique_ptr<SoundPlayer> player = makeSoundPlayer();
    std::vector<SoundPlayer::End> ends;
    player->setFinishedHandler([&](SoundPlayer::End end) { ends.push_back(end); });
    QCOMPARE(player->start([](std::size_t, std::span<std::int16_t>) {}, 48000 * 10, 48000),
             QString());
    QTRY_VERIFY_WITH_TIMEOUT(player->heardSamples() > 0, 2000);
    player->stop();
    const std::size_t atStop = player->heardSamples();
    QTRY_VERIFY_WITH_TIMEOUT(!ends.empty(), 2000);
    QCOMPARE(ends, std::vector{SoundPlayer::End::Stopped});
    QVERIFY(player->heardSamples() >= atStop + 480);
    QVERIFY(player->heardSamples() < 48000 * 2);
}

// With the null player in, 播放 sounds without a server: the code is
// highlighted as it is heard and the button comes back when it ends.
void NullPlayerTest::translationWindowPlaysThroughIt()
{
    auto* window = qobject_cast<Form2*>(manager().show(WindowId::Form2));
    QVERIFY(window != nullptr);
    auto* T1 = window->findChild<QPlainTextEdit*>(u"T1"_s);
    auto* play = window->findChild<QPushButton*>(u"soundPlay"_s);
    auto* speed = window->findChild<QSpinBox*>(u"soundSpeed"_s);
    QVERIFY(T1 != nullptr && play != nullptr && speed != nullptr);
    T1->setPlainText(u"··· ———/"_s);
    speed->setValue(60);
    PromptResponder responder({});
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(responder.shown().isEmpty());
    QCOMPARE(play->text(), u"停止"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!T1->extraSelections().isEmpty(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), u"播放"_s, 5000);
    QVERIFY(T1->extraSelections().isEmpty());
    QVERIFY(responder.shown().isEmpty());
}

QTEST_MAIN(NullPlayerTest)
#include "null_player_test.moc"
