// The 听码识别 window: a generated WAV file decoded through the open button
// and its file dialog, files that cannot be read, a stand-in microphone fed
// with generated sound, no microphone, the text sent to the translation
// window, and hide and title-bar close.

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "tests/decoder/test_signal.h"
#include "tests/sound/wav_files.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/window_checks.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/form12.h"
#include "ui/windows/form2.h"

using namespace Qt::StringLiterals;
using namespace tinkvell;
using namespace tinkvell::ui;
using tinkvell::test::PromptResponder;

namespace {

// The files under the user's settings folder, with their sizes and times.
QStringList configSnapshot()
{
    QStringList files;
    // Each entry joins the path, the size and the modification time in milliseconds, so a file
    // that is created, grown or only rewritten changes the list.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Hidden files and subfolders are walked too, so dot-files and files in nested folders under
    // the settings location count as well.
    QDirIterator it(config, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.append(u"%1 %2 %3"_s.arg(it.filePath())
                         .arg(it.fileInfo().size())
                         .arg(it.fileInfo().lastModified().toMSecsSinceEpoch()));
    }
    // Sorting makes two snapshots of the same files compare equal whatever order QDirIterator
    // visits them in.
    files.sort();
    return files;
}

// Hands the window's callback to the test, which feeds it; or says there is no device.
class FakeMicrophone final : public Microphone {
public:
    // Both slots are fields of the test fixture. The fake writes the window's callbacks into them,
    // so the test can call them directly, and clears them on stop, which is how the tests see that
    // the window stopped listening.
    FakeMicrophone(Samples* slot, Lost* lostSlot, bool hasDevice)
        : m_slot(slot), m_lostSlot(lostSlot), m_hasDevice(hasDevice)
    {
    }
    QString start(Samples onSamples, Lost onLost) override
    {
        // noMicrophoneWarns expects the window's prompt to show exactly this text. When a device
        // exists, both callbacks are stored and an empty string is returned instead.
        if (!m_hasDevice) {
            return u"找不到声音输入设备，无法识别！"_s;
        }
        *m_slot = std::move(onSamples);
        *m_lostSlot = std::move(onLost);
        return {};
    }
    // Nulling both slots is what the tests check with m_samples == nullptr after the stop button,
    // a hide or a lost device.
    void stop() override
    {
        *m_slot = nullptr;
        *m_lostSlot = nullptr;
    }

private:
    Samples* m_slot;
    Lost* m_lostSlot;
    bool m_hasDevice;
};

// The same text is decoded from a WAV file and from the fake microphone. The decoded text is
// compared only after trimming.
const char* const kText = "cq de bv2ab k";

// The tone and speed labels are expected to read 音调：700 Hz and 速度：20 字/分 for a signal built from
// this recipe.
test::SignalRecipe signalOf(const char* text)
{
    test::SignalRecipe recipe;
    recipe.parts.push_back({text, {20, 20}});
    recipe.toneHz = 700;
    recipe.snrDb = 20;
    return recipe;
}

} // namespace

// Form12 is built with a factory that makes a FakeMicrophone pointing at this fixture's m_samples,
// m_lost and m_hasDevice. Each test can therefore change m_hasDevice before starting, and feed or
// cut the sound through the stored callbacks.
class Form12Test final : public tinkvell::test::WindowTest {
    Q_OBJECT

protected:
    void registerTestWindows(WindowManager& manager) override
    {
        // Form2 is registered as a real window because the send button opens it, and the test then
        // reads its T2 box.
        manager.registerWindow(WindowId::Form2, makeWindow<Form2>);
        manager.registerWindow(WindowId::Form12, [this](WindowManager& m) {
            return new Form12(m, [this] {
                // m_hasDevice is read each time the factory runs, not when the window is
                // registered, so a value set in a test body before the start click applies.
                return std::make_unique<FakeMicrophone>(&m_samples, &m_lost, m_hasDevice);
            });
        });
    }
    // Resets the shared state so that a stored callback or a false m_hasDevice left by one test
    // cannot reach the next.
    void tearDownTest() override
    {
        m_samples = nullptr;
        m_lost = nullptr;
        m_hasDevice = true;
    }

private slots:
    void decodesAWavFileChosenInTheDialog();
    void fileThatCannotBeReadWarnsAndChangesNothing_data();
    void fileThatCannotBeReadWarnsAndChangesNothing();
    void decodesTheMicrophoneAndSendsTheText();
    void noMicrophoneWarns();
    void lostMicrophoneStopsKeepsTheTextAndWarns();
    void hideKeepsTheTextAndCloseDiscardsIt();

private:
    Form12* showWindow()
    {
        auto* window = qobject_cast<Form12*>(manager().show(WindowId::Form12));
        return window;
    }
    // The decoded text is read from the TextBox named T1.
    TextBox* resultBox(Form12* window) { return window->findChild<TextBox*>(u"T1"_s); }

    Microphone::Samples m_samples;
    Microphone::Lost m_lost;
    bool m_hasDevice = true;
};

void Form12Test::decodesAWavFileChosenInTheDialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const test::SignalRecipe recipe = signalOf(kText);
    const std::vector<float> samples = test::makeSignal(recipe);
    std::vector<std::int16_t> pcm;
    for (float x : samples) {
        // The floats are scaled by 32767 and rounded, so a sample of 0.5 becomes 16384 and -1.0
        // becomes -32767.
        pcm.push_back(static_cast<std::int16_t>(std::lround(x * 32767)));
    }
    const QString path = dir.filePath(u"morse.wav"_s);
    QVERIFY(sound::test::writeWav(path.toStdString(), pcm, recipe.sampleRate));

    // The open dialog leaves nothing in the settings folder (run once with a
    // fresh home of its own by ctest).
    const QStringList before = configSnapshot();
    // Records whether the file existed before the dialog, so the end of the test can check that
    // the dialog neither created nor removed it.
    const bool hadQtConf = QFileInfo::exists(QDir::home().filePath(u".config/QtProject.conf"_s));
    Form12* window = showWindow();
    QVERIFY(window != nullptr);
    QSignalSpy done(window, &Form12::fileDone);
    bool answered = false;
    int unanswered = 0;
    auto* open = window->findChild<QPushButton*>(u"Command1"_s);
    // The file dialog is modal, so click() blocks inside the dialog's event loop. This timer fires
    // in that loop every 20 ms to find the dialog and answer it.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || answered) {
            return;
        }
        // The path typed into the file name box, as a user would; the dialog's
        // view of the folder, which a busy machine may still be filling, is not
        // waited for (selectFile() names nothing while that view lacks the file
        // and the box has the focus).
        if (auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)) {
            name->setText(path);
        } else {
            dialog->selectFile(path);
        }
        // Retries until the dialog reports exactly this path. After 250 ticks, about 5 s at 20 ms,
        // it accepts anyway, so a dialog that never agrees cannot hang the test.
        if (dialog->selectedFiles() != QStringList{path} && ++unanswered < 250) {
            return;
        }
        answered = true;
        // Calls QDialog::done directly, accepting with whatever is in the name box without
        // clicking a dialog button.
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    poll.start();
    open->click();
    poll.stop();
    QVERIFY(answered);
    // Decoding may already have finished when the spy is checked, so a recorded signal counts.
    // Otherwise the test waits up to 20 s.
    QVERIFY(done.count() > 0 || done.wait(20000));
    QCOMPARE(resultBox(window)->text().trimmed(), QString::fromLatin1(kText));
    QCOMPARE(window->findChild<QLabel*>(u"Label1"_s)->text(), u"音调：700 Hz"_s);
    QCOMPARE(window->findChild<QLabel*>(u"Label2"_s)->text(), u"速度：20 字/分"_s);
    // A file read to its end leaves the progress bar at 1000.
    QCOMPARE(window->findChild<QProgressBar*>(u"ProgressBar1"_s)->value(), 1000);
    QVERIFY(!window->busy());
    QCOMPARE(configSnapshot(), before);
    QCOMPARE(QFileInfo::exists(QDir::home().filePath(u".config/QtProject.conf"_s)), hadQtConf);
}

void Form12Test::fileThatCannotBeReadWarnsAndChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addRow("not a WAV") << QByteArray("hello, this is text")
                               << u"这不是 WAV 声音文件，无法识别！"_s;
    const std::vector<std::uint8_t> wav =
        sound::test::wavBytes(std::vector<std::int16_t>(100, 0), 8000);
    QByteArray good(reinterpret_cast<const char*>(wav.data()), static_cast<qsizetype>(wav.size()));
    // Keeping only the first 30 bytes cuts the file inside its header, before any sound data.
    QTest::addRow("cut in the header")
        << good.left(30) << u"这个 WAV 文件不完整（没有声音数据），无法识别！"_s;
    QByteArray adpcm = good;
    // In a standard WAV header, offset 20 holds the low byte of the format tag. PCM is 1, so 2
    // names a compressed format.
    adpcm[20] = 2;
    QTest::addRow("compressed")
        << adpcm
        << u"不支持这种 WAV 格式！只能识别 8、16、24、32 位整数或 32 位浮点的 PCM 声音。"_s;
    QByteArray slow = good;
    // The little-endian 32-bit sample rate starts at offset 24, so this edits its second byte.
    slow[25] = char(0x03); // the rate 0x1F40 (8000 Hz) becomes 0x0340 (832 Hz)
    QTest::addRow("rate too low") << slow << u"这个 WAV 文件的采样率（832 Hz）无法识别！"_s;
}

void Form12Test::fileThatCannotBeReadWarnsAndChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.wav"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    Form12* window = showWindow();
    // Text placed in the box before the attempt lets the test show that a refused file leaves it
    // untouched.
    resultBox(window)->setText(u"earlier text"_s);
    PromptResponder responder({QMessageBox::Ok});
    // decodeFile is called directly, without the dialog. A false result marks the refusal, and
    // exactly one prompt with the row's message must appear.
    QVERIFY(!window->decodeFile(path));
    QCOMPARE(responder.texts(), QStringList{message});
    QCOMPARE(resultBox(window)->text(), u"earlier text"_s);
    QVERIFY(!window->busy());
}

void Form12Test::decodesTheMicrophoneAndSendsTheText()
{
    Form12* window = showWindow();
    // Command2 starts the microphone. The open button Command1 must be disabled while it runs.
    window->findChild<QPushButton*>(u"Command2"_s)->click();
    QVERIFY(m_samples != nullptr);
    QVERIFY(!window->findChild<QPushButton*>(u"Command1"_s)->isEnabled());
    const test::SignalRecipe recipe = signalOf(kText);
    const std::vector<float> samples = test::makeSignal(recipe);
    // Feeds the signal in chunks of 480 samples, with a shorter last chunk: 1000 samples would
    // arrive as 480, 480 and 40.
    for (std::size_t i = 0; i < samples.size(); i += 480) {
        m_samples(std::span<const float>(samples).subspan(
                      i, std::min<std::size_t>(480, samples.size() - i)),
                  recipe.sampleRate);
    }
    // Command3 stops listening. The fake clears m_samples then, and the full text must already be
    // in the box.
    window->findChild<QPushButton*>(u"Command3"_s)->click();
    QVERIFY(m_samples == nullptr);
    QCOMPARE(resultBox(window)->text().trimmed(), QString::fromLatin1(kText));
    QCOMPARE(window->findChild<QLabel*>(u"Label2"_s)->text(), u"速度：20 字/分"_s);

    // Command5 sends the text to Form2, which must become visible with the text in its T2 box.
    window->findChild<QPushButton*>(u"Command5"_s)->click();
    QVERIFY(manager().isVisible(WindowId::Form2));
    auto* plain = manager().window(WindowId::Form2)->findChild<TextBox*>(u"T2"_s);
    QCOMPARE(plain->text(), QString::fromLatin1(kText));
}

void Form12Test::noMicrophoneWarns()
{
    // Set before the window is shown and started, so the fake made for this window reports no
    // device.
    m_hasDevice = false;
    Form12* window = showWindow();
    PromptResponder responder({QMessageBox::Ok});
    window->findChild<QPushButton*>(u"Command2"_s)->click();
    QCOMPARE(responder.texts(), QStringList{u"找不到声音输入设备，无法识别！"_s});
    QVERIFY(!window->busy());
    // After the refusal, the start button must still be usable.
    QVERIFY(window->findChild<QPushButton*>(u"Command2"_s)->isEnabled());
}

// The input goes away in the middle (the device unplugged, the sound server
// gone): decoding ends as 停止 ends it, the text read so far stays, the
// warning names what happened, and 麦克风 starts afresh.
void Form12Test::lostMicrophoneStopsKeepsTheTextAndWarns()
{
    Form12* window = showWindow();
    auto* start = window->findChild<QPushButton*>(u"Command2"_s);
    start->click();
    QVERIFY(m_samples != nullptr && m_lost != nullptr);
    const test::SignalRecipe recipe = signalOf(kText);
    const std::vector<float> samples = test::makeSignal(recipe);
    // Only about the first two thirds of the signal is fed, so the loss arrives in the middle of
    // the text.
    for (std::size_t i = 0; i < samples.size() * 2 / 3; i += 480) {
        m_samples(std::span<const float>(samples).subspan(i, 480), recipe.sampleRate);
    }
    {
        PromptResponder responder({QMessageBox::Ok});
        const QString message = u"录音中断了：声音输入设备或声音服务出了问题。"_s;
        // Calls the loss callback as the audio side would. QTRY_COMPARE polls because the warning
        // need not be up before m_lost returns.
        m_lost(message);
        QTRY_COMPARE(responder.texts(), QStringList{message});
        QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
    }
    QVERIFY(m_samples == nullptr);
    QVERIFY(!window->busy());
    QVERIFY(start->isEnabled());
    const QString read = resultBox(window)->text().trimmed();
    // The partial text must have at least five characters and be a prefix of kText: "cq de"
    // passes, while "cq" fails as too short.
    QVERIFY2(read.size() >= 5 && QString::fromLatin1(kText).startsWith(read), qPrintable(read));

    // A start after the loss must begin a new session, storing new callbacks.
    start->click();
    QVERIFY(window->busy());
    QVERIFY(m_samples != nullptr);
}

void Form12Test::hideKeepsTheTextAndCloseDiscardsIt()
{
    Form12* window = showWindow();
    window->findChild<QPushButton*>(u"Command2"_s)->click();
    QVERIFY(m_samples != nullptr);
    // Hiding the window must stop the microphone, which the fake shows by clearing m_samples.
    manager().hide(WindowId::Form12);
    QVERIFY2(m_samples == nullptr, "hiding stops the microphone");
    resultBox(window)->setText(u"kept"_s);
    // Showing the window again must return the same object, with the text set while it was hidden.
    QCOMPARE(showWindow(), window);
    QCOMPARE(resultBox(window)->text(), u"kept"_s);
    // After close, the next show must give a window whose result box is empty.
    manager().close(WindowId::Form12);
    Form12* fresh = showWindow();
    QCOMPARE(resultBox(fresh)->text(), QString());
}

QTEST_MAIN(Form12Test)
#include "form12_test.moc"
