// The 听码识别 window: a generated WAV file decoded through the open button
// and its file dialog, files that cannot be read, a stand-in microphone fed
// with generated sound, no microphone, the text sent to the translation
// window, and hide and title-bar close.

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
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
#include <QTextDocument>
#include <QTimer>
#include <QtTest/QTest>

#include "tests/decoder/test_signal.h"
#include "tests/sound/wav_files.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/window_checks.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/text_box.h"
#include "ui/windows/decoding_window.h"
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
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDirIterator it(config, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.append(u"%1 %2 %3"_s.arg(it.filePath())
                         .arg(it.fileInfo().size())
                         .arg(it.fileInfo().lastModified().toMSecsSinceEpoch()));
    }
    files.sort();
    return files;
}

// Hands the window's callback to the test, which feeds it; or says there is no device.
class FakeMicrophone final : public Microphone {
public:
    FakeMicrophone(Samples* slot, Lost* lostSlot, bool hasDevice)
        : m_slot(slot), m_lostSlot(lostSlot), m_hasDevice(hasDevice)
    {
    }
    QString start(Samples onSamples, Lost onLost) override
    {
        if (!m_hasDevice) {
            return u"找不到声音输入设备，无法识别！"_s;
        }
        *m_slot = std::move(onSamples);
        *m_lostSlot = std::move(onLost);
        return {};
    }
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

const char* const kText = "cq de bv2ab k";

test::SignalRecipe signalOf(const char* text)
{
    test::SignalRecipe recipe;
    recipe.parts.push_back({text, {20, 20}});
    recipe.toneHz = 700;
    recipe.snrDb = 20;
    return recipe;
}

// The recipe's sound as a 16-bit WAV file in `dir`.
QString writeSignal(const QTemporaryDir& dir, const test::SignalRecipe& recipe)
{
    std::vector<std::int16_t> pcm;
    for (float x : test::makeSignal(recipe)) {
        pcm.push_back(static_cast<std::int16_t>(std::lround(x * 32767)));
    }
    const QString path = dir.filePath(u"morse.wav"_s);
    return sound::test::writeWav(path.toStdString(), pcm, recipe.sampleRate) ? path : QString();
}

// Counts the queued calls the window gets: what the decoding thread asks of it.
class CallCounter final : public QObject {
public:
    int calls = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall) {
            ++calls;
        }
        return false;
    }
};

} // namespace

class DecodingWindowTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

protected:
    void registerTestWindows(WindowManager& manager) override
    {
        manager.registerWindow(WindowId::Form2, makeWindow<Form2>);
        manager.registerWindow(WindowId::Decoding, [this](WindowManager& m) {
            return new DecodingWindow(
                m,
                [this] {
                    return std::make_unique<FakeMicrophone>(&m_samples, &m_lost, m_hasDevice);
                },
                [this]() -> std::int64_t {
                    if (m_clockStands) {
                        return 0;
                    }
                    return std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                        .count();
                });
        });
    }
    void tearDownTest() override
    {
        m_samples = nullptr;
        m_lost = nullptr;
        m_hasDevice = true;
        m_clockStands = false;
    }

private slots:
    void decodesAWavFileChosenInTheDialog();
    void fileThatCannotBeReadWarnsAndChangesNothing_data();
    void fileThatCannotBeReadWarnsAndChangesNothing();
    void longTextComesInFewUpdatesAsLinesAndIsCopiedWhole();
    void stopDoesNotWaitForTheDecodingThread();
    void decodesTheMicrophoneAndSendsTheText();
    void noMicrophoneWarns();
    void lostMicrophoneStopsKeepsTheTextAndWarns();
    void hideKeepsTheTextAndCloseDiscardsIt();

private:
    DecodingWindow* showWindow()
    {
        auto* window = qobject_cast<DecodingWindow*>(manager().show(WindowId::Decoding));
        return window;
    }
    TextBox* resultBox(DecodingWindow* window) { return window->findChild<TextBox*>(u"T1"_s); }

    Microphone::Samples m_samples;
    Microphone::Lost m_lost;
    bool m_hasDevice = true;
    std::atomic<bool> m_clockStands{false};
};

void DecodingWindowTest::decodesAWavFileChosenInTheDialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const test::SignalRecipe recipe = signalOf(kText);
    const std::vector<float> samples = test::makeSignal(recipe);
    std::vector<std::int16_t> pcm;
    for (float x : samples) {
        pcm.push_back(static_cast<std::int16_t>(std::lround(x * 32767)));
    }
    const QString path = dir.filePath(u"morse.wav"_s);
    QVERIFY(sound::test::writeWav(path.toStdString(), pcm, recipe.sampleRate));

    // The open dialog leaves nothing in the settings folder (run once with a
    // fresh home of its own by ctest).
    const QStringList before = configSnapshot();
    const bool hadQtConf = QFileInfo::exists(QDir::home().filePath(u".config/QtProject.conf"_s));
    DecodingWindow* window = showWindow();
    QVERIFY(window != nullptr);
    QSignalSpy done(window, &DecodingWindow::fileDone);
    bool answered = false;
    int unanswered = 0;
    auto* open = window->findChild<QPushButton*>(u"Command1"_s);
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
        if (dialog->selectedFiles() != QStringList{path} && ++unanswered < 250) {
            return;
        }
        answered = true;
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    poll.start();
    open->click();
    poll.stop();
    QVERIFY(answered);
    QVERIFY(done.count() > 0 || done.wait(20000));
    QCOMPARE(resultBox(window)->text().trimmed(), QString::fromLatin1(kText));
    QCOMPARE(window->findChild<QLabel*>(u"Label1"_s)->text(), u"音调：700 Hz"_s);
    QCOMPARE(window->findChild<QLabel*>(u"Label2"_s)->text(), u"速度：20 字/分"_s);
    QCOMPARE(window->findChild<QProgressBar*>(u"ProgressBar1"_s)->value(), 1000);
    QVERIFY(!window->busy());
    QCOMPARE(configSnapshot(), before);
    QCOMPARE(QFileInfo::exists(QDir::home().filePath(u".config/QtProject.conf"_s)), hadQtConf);
}

void DecodingWindowTest::fileThatCannotBeReadWarnsAndChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addRow("not a WAV") << QByteArray("hello, this is text")
                               << u"这不是 WAV 声音文件，无法识别！"_s;
    const std::vector<std::uint8_t> wav =
        sound::test::wavBytes(std::vector<std::int16_t>(100, 0), 8000);
    QByteArray good(reinterpret_cast<const char*>(wav.data()), static_cast<qsizetype>(wav.size()));
    QTest::addRow("cut in the header")
        << good.left(30) << u"这个 WAV 文件不完整（没有声音数据），无法识别！"_s;
    auto changed = [&](qsizetype at, const QByteArray& bytes) {
        QByteArray file = good;
        file.replace(at, bytes.size(), bytes);
        return file;
    };
    QTest::addRow("compressed")
        << changed(20, "\x02")
        << u"不支持这种 WAV 格式！只能识别 8、16、24、32 位整数或 32、64 位浮点的 PCM 声音。"_s;
    QTest::addRow("rate too low") << changed(25, "\x03") // 0x1F40 (8000 Hz) becomes 0x0340
                                  << u"这个 WAV 文件的采样率（832 Hz）无法识别！"_s;
    QTest::addRow("rate near 4 GHz") << changed(24, QByteArray("\x00\x28\x6B\xEE", 4))
                                     << u"这个 WAV 文件的采样率（4000000000 Hz）无法识别！"_s;
    QTest::addRow("65 channels")
        << changed(22, "\x41").replace(32, 1, "\x82") // the block alignment of 65 16-bit samples
        << u"这个 WAV 文件的声道太多（65 个），无法识别！最多只能识别 64 个声道。"_s;
    QTest::addRow("RF64")
        << changed(0, "RF64")
        << u"不支持 RIFX 和 RF64 格式的 WAV 文件！只能识别普通的 RIFF 格式 WAV 文件。"_s;
    QTest::addRow("LIST claiming 4 GB")
        << good.left(12).append("LIST\xF0\xFF\xFF\xFF", 8).append(good.mid(12))
        << u"这个 WAV 文件不完整（没有声音数据），无法识别！"_s;
}

void DecodingWindowTest::fileThatCannotBeReadWarnsAndChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.wav"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    DecodingWindow* window = showWindow();
    resultBox(window)->setText(u"earlier text"_s);
    PromptResponder responder({QMessageBox::Ok});
    QSignalSpy done(window, &DecodingWindow::fileDone);
    QVERIFY(window->decodeFile(path)); // opened; the header is read on the decoding thread
    QVERIFY(done.count() > 0 || done.wait(20000));
    QCOMPARE(responder.texts(), QStringList{message});
    QCOMPARE(resultBox(window)->text(), u"earlier text"_s);
    QVERIFY(!window->busy());
}

// The decoding thread asks the window to take its news at most once per
// view period, and a standing clock means only the start and the end: a long
// text comes in at most two updates, whatever the number of blocks and
// letters. It goes in as short lines ending at word gaps, every change only
// adds (so assistive technology hears only new text), and the copy and the
// translation window get the text as decoded, without the line ends.
void DecodingWindowTest::longTextComesInFewUpdatesAsLinesAndIsCopiedWhole()
{
    const std::string sent = [] {
        std::string text;
        for (int i = 0; i < 30; ++i) {
            text += i == 0 ? "paris" : " paris";
        }
        return text;
    }();
    test::SignalRecipe recipe = signalOf(sent.c_str());
    recipe.parts.front().speed = {30, 30};
    QTemporaryDir dir;
    const QString path = writeSignal(dir, recipe);
    QVERIFY(!path.isEmpty());

    m_clockStands = true;
    DecodingWindow* window = showWindow();
    TextBox* box = resultBox(window);
    QVERIFY(box->text().isEmpty());
    CallCounter counter;
    window->installEventFilter(&counter);
    qsizetype removed = 0;
    int changes = 0;
    connect(box->document(), &QTextDocument::contentsChange, this,
            [&](int /*position*/, int charsRemoved, int /*charsAdded*/) {
                removed += charsRemoved;
                ++changes;
            });
    QSignalSpy done(window, &DecodingWindow::fileDone);
    QVERIFY(window->decodeFile(path));
    QVERIFY(done.wait(20000));
    window->removeEventFilter(&counter);

    const QString text = box->text();
    QCOMPARE(text.trimmed(), QString::fromStdString(sent));
    QVERIFY2(counter.calls <= 2, qPrintable(QString::number(counter.calls)));
    QVERIFY(changes > 0);
    QCOMPARE(removed, 0);
    const QTextDocument* document = box->document();
    QVERIFY2(document->blockCount() >= 3, qPrintable(QString::number(document->blockCount())));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QVERIFY2(block.length() <= 80, qPrintable(block.text()));
        QVERIFY(block.text().startsWith(u"paris"_s) || block.text().isEmpty());
    }

    window->findChild<QPushButton*>(u"Command4"_s)->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    window->findChild<QPushButton*>(u"Command5"_s)->click();
    auto* plain = manager().window(WindowId::Form2)->findChild<TextBox*>(u"T2"_s);
    QCOMPARE(plain->text(), QString::fromStdString(sent));
}

// 停止 lets go of a file at once, whatever the decoding thread is doing: here
// it waits for sound that a pipe has not delivered yet (as a decoder step on
// a long block of a fast rate keeps it), and the window is idle again before
// that thread could end.
void DecodingWindowTest::stopDoesNotWaitForTheDecodingThread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"pipe.wav"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Read and write, so that neither this open nor the window's waits for the other side.
    const int pipe = ::open(QFile::encodeName(path).constData(), O_RDWR);
    QVERIFY(pipe >= 0);
    // A header promising ten seconds, then one second of sound.
    const std::vector<std::uint8_t> second =
        sound::test::wavBytes(std::vector<std::int16_t>(8000, 0), 8000);
    std::vector<std::uint8_t> bytes = second;
    const std::uint32_t promised = 10 * 8000 * 2;
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.at(40 + i) = static_cast<std::uint8_t>(promised >> (8 * i));
    }
    QCOMPARE(::write(pipe, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));

    DecodingWindow* window = showWindow();
    resultBox(window)->setText(u"earlier text"_s);
    QSignalSpy done(window, &DecodingWindow::fileDone);
    QVERIFY(window->decodeFile(path));
    // Decoding has started once the header was read: the box is emptied.
    QTRY_VERIFY_WITH_TIMEOUT(resultBox(window)->text().isEmpty(), 20000);
    auto* open = window->findChild<QPushButton*>(u"Command1"_s);
    QVERIFY(!open->isEnabled());
    window->findChild<QPushButton*>(u"Command3"_s)->click();
    QVERIFY(!window->busy());
    QVERIFY(open->isEnabled());
    QCOMPARE(done.count(), 1);
    // The thread ends once the pipe does; the window waits for it only when it goes.
    QCOMPARE(::close(pipe), 0);
    manager().close(WindowId::Decoding);
    test::flushDeletes();
}

void DecodingWindowTest::decodesTheMicrophoneAndSendsTheText()
{
    DecodingWindow* window = showWindow();
    window->findChild<QPushButton*>(u"Command2"_s)->click();
    QVERIFY(m_samples != nullptr);
    QVERIFY(!window->findChild<QPushButton*>(u"Command1"_s)->isEnabled());
    const test::SignalRecipe recipe = signalOf(kText);
    const std::vector<float> samples = test::makeSignal(recipe);
    for (std::size_t i = 0; i < samples.size(); i += 480) {
        m_samples(std::span<const float>(samples).subspan(
                      i, std::min<std::size_t>(480, samples.size() - i)),
                  recipe.sampleRate);
    }
    window->findChild<QPushButton*>(u"Command3"_s)->click();
    QVERIFY(m_samples == nullptr);
    QCOMPARE(resultBox(window)->text().trimmed(), QString::fromLatin1(kText));
    QCOMPARE(window->findChild<QLabel*>(u"Label2"_s)->text(), u"速度：20 字/分"_s);

    window->findChild<QPushButton*>(u"Command5"_s)->click();
    QVERIFY(manager().isVisible(WindowId::Form2));
    auto* plain = manager().window(WindowId::Form2)->findChild<TextBox*>(u"T2"_s);
    QCOMPARE(plain->text(), QString::fromLatin1(kText));
}

void DecodingWindowTest::noMicrophoneWarns()
{
    m_hasDevice = false;
    DecodingWindow* window = showWindow();
    PromptResponder responder({QMessageBox::Ok});
    window->findChild<QPushButton*>(u"Command2"_s)->click();
    QCOMPARE(responder.texts(), QStringList{u"找不到声音输入设备，无法识别！"_s});
    QVERIFY(!window->busy());
    QVERIFY(window->findChild<QPushButton*>(u"Command2"_s)->isEnabled());
}

// The input goes away in the middle (the device unplugged, the sound server
// gone): decoding ends as 停止 ends it, the text read so far stays, the
// warning names what happened, and 麦克风 starts afresh.
void DecodingWindowTest::lostMicrophoneStopsKeepsTheTextAndWarns()
{
    DecodingWindow* window = showWindow();
    auto* start = window->findChild<QPushButton*>(u"Command2"_s);
    start->click();
    QVERIFY(m_samples != nullptr && m_lost != nullptr);
    const test::SignalRecipe recipe = signalOf(kText);
    const std::vector<float> samples = test::makeSignal(recipe);
    for (std::size_t i = 0; i < samples.size() * 2 / 3; i += 480) {
        m_samples(std::span<const float>(samples).subspan(i, 480), recipe.sampleRate);
    }
    {
        PromptResponder responder({QMessageBox::Ok});
        const QString message = u"录音中断了：声音输入设备或声音服务出了问题。"_s;
        m_lost(message);
        QTRY_COMPARE(responder.texts(), QStringList{message});
        QCOMPARE(responder.shown().front().icon, QMessageBox::Warning);
    }
    QVERIFY(m_samples == nullptr);
    QVERIFY(!window->busy());
    QVERIFY(start->isEnabled());
    const QString read = resultBox(window)->text().trimmed();
    QVERIFY2(read.size() >= 5 && QString::fromLatin1(kText).startsWith(read), qPrintable(read));

    start->click();
    QVERIFY(window->busy());
    QVERIFY(m_samples != nullptr);
}

void DecodingWindowTest::hideKeepsTheTextAndCloseDiscardsIt()
{
    DecodingWindow* window = showWindow();
    window->findChild<QPushButton*>(u"Command2"_s)->click();
    QVERIFY(m_samples != nullptr);
    manager().hide(WindowId::Decoding);
    QVERIFY2(m_samples == nullptr, "hiding stops the microphone");
    resultBox(window)->setText(u"kept"_s);
    QCOMPARE(showWindow(), window);
    QCOMPARE(resultBox(window)->text(), u"kept"_s);
    manager().close(WindowId::Decoding);
    DecodingWindow* fresh = showWindow();
    QCOMPARE(resultBox(fresh)->text(), QString());
}

QTEST_MAIN(DecodingWindowTest)
#include "decoding_window_test.moc"
