// The 听码识别 window on the program's own microphone: a generated Morse clip
// written into the private sound server's default source is read into
// 识别结果 while it plays.

#include <thread>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include "tests/decoder/test_signal.h"
#include "tests/ui/support/private_server.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/decoding_window.h"

using namespace Qt::StringLiterals;
using namespace tinkvell;
using namespace tinkvell::ui;

class DecodingWindowMicrophoneTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

protected:
    void setUpTestCase() override
    {
        m_serverDir = qEnvironmentVariable("TINKVELL_SOUND_SERVER_DIR");
        m_serverRuns = !m_serverDir.isEmpty() && !QFile::exists(m_serverDir + u"/absent"_s) &&
                       QFile::exists(m_serverDir + u"/native"_s);
        if (m_serverRuns) {
            qputenv("PULSE_SERVER", (u"unix:"_s + m_serverDir + u"/native"_s).toLocal8Bit());
        }
    }
    void registerTestWindows(WindowManager& manager) override
    {
        manager.registerWindow(WindowId::Decoding, makeDecodingWindow);
    }

private slots:
    void readsMorseFromTheDefaultInput();

private:
    QString m_serverDir;
    bool m_serverRuns = false;
};

void DecodingWindowMicrophoneTest::readsMorseFromTheDefaultInput()
{
    if (!m_serverRuns) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    test::SignalRecipe recipe;
    const char* const text = "cq de bv2ab k";
    recipe.parts.push_back({text, {20, 20}});
    recipe.toneHz = 700;
    recipe.snrDb = 20;
    recipe.sampleRate = 48000;
    const std::vector<float> samples = test::makeSignal(recipe);
    std::vector<std::int16_t> clip;
    for (float x : samples) {
        clip.push_back(static_cast<std::int16_t>(std::lround(x * 32767)));
    }

    auto* window = qobject_cast<DecodingWindow*>(manager().show(WindowId::Decoding));
    QVERIFY(window != nullptr);
    window->findChild<QPushButton*>(u"Command2"_s)->click();
    QVERIFY(window->busy());
    // The source's samples reach the window once the server has its recording stream.
    QTRY_VERIFY_WITH_TIMEOUT(test::serverStreams(u"source-outputs"_s) > 0, 5000);
    // The source takes the clip at its own pace; write it from a thread of
    // its own so that the window keeps receiving samples meanwhile.
    bool written = false;
    std::thread writer([&] {
        QFile fifo(m_serverDir + u"/source.fifo"_s);
        if (fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            written = fifo.write(reinterpret_cast<const char*>(clip.data()),
                                 static_cast<qint64>(clip.size() * 2)) ==
                      static_cast<qint64>(clip.size() * 2);
        }
    });
    auto* box = window->findChild<TextBox*>(u"T1"_s);
    QTRY_VERIFY_WITH_TIMEOUT(box->text().trimmed().size() >= 11, 30000);
    writer.join();
    QVERIFY(written);
    window->findChild<QPushButton*>(u"Command3"_s)->click();
    QCOMPARE(box->text().trimmed(), QString::fromLatin1(text));
    QCOMPARE(window->findChild<QLabel*>(u"Label1"_s)->text(), u"音调：700 Hz"_s);
}

QTEST_MAIN(DecodingWindowMicrophoneTest)
#include "decoding_window_microphone_test.moc"
