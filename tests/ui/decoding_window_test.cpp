// The 听码识别 window: a generated WAV file decoded through the open button
// and its file dialog, files that cannot be read, a stand-in microphone fed
// with generated sound, no microphone, the text sent to the translation
// window, and hide and title-bar close; the band: a click on the waterfall
// picks the signal read, 锁定 holds it, the controls reach the decoder, and
// 多信号 lists every station of a file.

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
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
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QtTest/QTest>

#include "tests/decoder/air_signal.h"
#include "tests/decoder/test_signal.h"
#include "tests/sound/wav_files.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/window_checks.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/twips.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/text_box.h"
#include "ui/widgets/waterfall_view.h"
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

// The stations' sound as a 16-bit WAV file in `dir`.
QString writeAir(const QTemporaryDir& dir, const test::air::Recipe& recipe)
{
    std::vector<std::int16_t> pcm;
    for (float x : test::air::makeSound(recipe)) {
        pcm.push_back(static_cast<std::int16_t>(std::lround(x * 32767)));
    }
    const QString path = dir.filePath(u"air.wav"_s);
    return sound::test::writeWav(path.toStdString(), pcm, recipe.sampleRate) ? path : QString();
}

test::air::Station station(const char* text, double toneHz, double levelDb = 0,
                           double startSeconds = 0.5)
{
    test::air::Station s;
    s.text = text;
    s.toneHz = toneHz;
    s.levelDb = levelDb;
    s.startSeconds = startSeconds;
    return s;
}

// The tone a label "音调：… Hz" shows (0 for none).
double toneOf(const QLabel* label)
{
    QString text = label->text();
    text.remove(u"音调："_s).remove(u" Hz"_s);
    return text.toDouble();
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
    void bandControlsHaveTheirNamesAndReachTheDecoder();
    void clickOnTheWaterfallPicksTheSignalRead();
    void lockHoldsThePickedTone();
    void bandListsEveryStationAndARowIsFollowed();
    void microphoneBandRowChosenIsFollowed();

private:
    DecodingWindow* showWindow()
    {
        auto* window = qobject_cast<DecodingWindow*>(manager().show(WindowId::Decoding));
        return window;
    }
    TextBox* resultBox(DecodingWindow* window) { return window->findChild<TextBox*>(u"T1"_s); }
    // Decodes the file at `path` to its end.
    static bool decodeToTheEnd(DecodingWindow* window, const QString& path)
    {
        QSignalSpy done(window, &DecodingWindow::fileDone);
        if (!window->decodeFile(path)) {
            return false;
        }
        return done.count() > 0 || done.wait(60000);
    }
    // Clicks the waterfall at `hz`; the frequency it picks there.
    static double clickWaterfall(DecodingWindow* window, double hz)
    {
        auto* waterfall = window->findChild<WaterfallView*>(u"Waterfall1"_s);
        const int x = static_cast<int>(
            std::lround((hz - WaterfallView::kLowHz) /
                        (WaterfallView::kHighHz - WaterfallView::kLowHz) * waterfall->width()));
        QTest::mouseClick(waterfall, Qt::LeftButton, {}, QPoint(x, waterfall->height() / 2));
        return std::round(WaterfallView::frequencyAt(x, waterfall->width()));
    }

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
    // The path typed into the file name box, as a user would.
    QVERIFY(
        tinkvell::test::chooseInFileDialog(window->findChild<QPushButton*>(u"Command1"_s), path));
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

// Every control of the band has its accessible name and a tooltip, and what
// the user sets is what the decoding gets.
void DecodingWindowTest::bandControlsHaveTheirNamesAndReachTheDecoder()
{
    DecodingWindow* window = showWindow();
    QVERIFY(window != nullptr);
    const auto named = [window](const QString& name) -> QWidget* {
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (child->accessibleName() == name) {
                return child;
            }
        }
        return nullptr;
    };
    const QStringList names{u"瀑布图"_s, u"锁定"_s, u"自动寻找"_s, u"多信号"_s,
                            u"带宽"_s,   u"速度"_s, u"门限"_s};
    for (const QString& name : names) {
        QWidget* control = named(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        QVERIFY2(!control->toolTip().isEmpty(), qPrintable(name));
    }
    // The window's first part is where it was.
    QCOMPARE(window->findChild<QWidget*>(u"T1"_s)->geometry(),
             toPixels(TwipsRect{120, 2490, 6780, 1815}));

    using Bandwidth = decoder::DecoderControls::Bandwidth;
    const DecodingSettings before = window->settings();
    QCOMPARE(before, DecodingSettings());
    auto* bandwidth = qobject_cast<QComboBox*>(named(u"带宽"_s));
    auto* speed = qobject_cast<QSpinBox*>(named(u"速度"_s));
    auto* squelch = qobject_cast<QSpinBox*>(named(u"门限"_s));
    QVERIFY(bandwidth != nullptr && speed != nullptr && squelch != nullptr);
    QCOMPARE(speed->text(), u"自动"_s);
    QCOMPARE(squelch->text(), u"关"_s);
    QCOMPARE(bandwidth->currentText(), u"自动"_s);
    QCOMPARE(speed->maximum(), 60);
    bandwidth->setCurrentIndex(1);
    QCOMPARE(window->settings().controls.bandwidth, Bandwidth::Narrow);
    bandwidth->setCurrentIndex(2);
    QCOMPARE(window->settings().controls.bandwidth, Bandwidth::Wide);
    speed->setValue(5);
    QCOMPARE(window->settings().controls.lockedWpm, 5.0);
    speed->setValue(32);
    QCOMPARE(window->settings().controls.lockedWpm, 32.0);
    speed->setValue(speed->minimum());
    QCOMPARE(window->settings().controls.lockedWpm, 0.0);
    squelch->setValue(12);
    QCOMPARE(window->settings().controls.squelchDb, 12.0);
    qobject_cast<QCheckBox*>(named(u"锁定"_s))->setChecked(true);
    QVERIFY(window->settings().controls.lockTone);
    qobject_cast<QCheckBox*>(named(u"多信号"_s))->setChecked(true);
    QVERIFY(window->settings().readBand);
}

// Of two stations the user clicks the weaker one on the waterfall: its
// frequency is shown and it is the one read.
void DecodingWindowTest::clickOnTheWaterfallPicksTheSignalRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    test::air::Recipe recipe;
    recipe.stations = {station("cq de bg1abc k", 600), station("qrz de k1xyz k", 1000, -6)};
    recipe.snrDb = 15;
    const QString path = writeAir(dir, recipe);
    QVERIFY(!path.isEmpty());
    DecodingWindow* window = showWindow();
    QVERIFY(window != nullptr);

    const double picked = clickWaterfall(window, 1000);
    QVERIFY(std::abs(picked - 1000) < 10);
    QCOMPARE(window->settings().controls.pickedHz, picked);
    QCOMPARE(window->findChild<QLabel*>(u"Label4"_s)->text(), u"选定：%1 Hz"_s.arg(picked));
    QVERIFY(decodeToTheEnd(window, path));
    QCOMPARE(resultBox(window)->text().trimmed(), u"qrz de k1xyz k"_s);
    QVERIFY(std::abs(toneOf(window->findChild<QLabel*>(u"Label1"_s)) - 1000) <= 10);
    QVERIFY(window->findChild<WaterfallView*>(u"Waterfall1"_s)->rowsShown() > 0);

    // "自动寻找" lets the decoder find the stronger one again.
    window->findChild<QPushButton*>(u"Command6"_s)->click();
    QCOMPARE(window->settings().controls.pickedHz, 0.0);
    QCOMPARE(window->findChild<QLabel*>(u"Label4"_s)->text(), u"选定：自动"_s);
    QVERIFY(decodeToTheEnd(window, path));
    QCOMPARE(resultBox(window)->text().trimmed(), u"cq de bg1abc k"_s);
}

// A station picked at 650 Hz drifts up by 40 Hz while it sends: with 锁定
// the decoder stays where it was picked.
void DecodingWindowTest::lockHoldsThePickedTone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    test::air::Recipe recipe;
    recipe.stations = {station("cq cq de bg1abc bg1abc k", 650)};
    const double seconds = test::air::keyedEnd(recipe);
    constexpr double kDriftHz = 40;
    recipe.stations.front().driftHzPerSecond = kDriftHz / seconds;
    recipe.stations.front().driftSpanHz = kDriftHz;
    recipe.snrDb = 15;
    const QString path = writeAir(dir, recipe);
    QVERIFY(!path.isEmpty());
    DecodingWindow* window = showWindow();
    QVERIFY(window != nullptr);

    const double picked = clickWaterfall(window, 650);
    window->findChild<QCheckBox*>(u"Check1"_s)->setChecked(true);
    QVERIFY(window->settings().controls.lockTone);
    QCOMPARE(window->settings().controls.pickedHz, picked);
    QVERIFY(decodeToTheEnd(window, path));
    QCOMPARE(toneOf(window->findChild<QLabel*>(u"Label1"_s)), picked);
    QVERIFY(resultBox(window)->text().startsWith(u"cq cq"_s));
    QCOMPARE(window->findChild<QLabel*>(u"Label4"_s)->text(), u"选定：%1 Hz"_s.arg(picked));
}

// With 多信号, three stations of a file are listed with their frequency,
// speed, callsigns and text; choosing a row picks that station.
void DecodingWindowTest::bandListsEveryStationAndARowIsFollowed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    struct Sent {
        const char* text;
        double toneHz;
        double wpm;
        const char* callsigns;
    };
    const std::vector<Sent> sent = {
        {"cq cq de bg1abc bg1abc k", 500, 18, "BG1ABC"},
        {"bv2ab de ja1xyz ur 5nn tu", 1200, 24, "BV2AB JA1XYZ"},
        {"test de dl2ab dl2ab test", 2200, 15, "DL2AB"},
    };
    test::air::Recipe recipe;
    for (const Sent& s : sent) {
        test::air::Station one = station(s.text, s.toneHz);
        one.wpm = s.wpm;
        recipe.stations.push_back(one);
    }
    recipe.snrDb = 15;
    const QString path = writeAir(dir, recipe);
    QVERIFY(!path.isEmpty());
    DecodingWindow* window = showWindow();
    QVERIFY(window != nullptr);
    auto* table = window->findChild<QTableWidget*>(u"Table1"_s);
    QVERIFY(table != nullptr);

    window->findChild<QCheckBox*>(u"Check2"_s)->setChecked(true);
    QVERIFY(decodeToTheEnd(window, path));
    // Each station has its row, lowest first.
    std::vector<int> rows;
    for (const Sent& s : sent) {
        int found = -1;
        for (int row = 0; row < table->rowCount() && found < 0; ++row) {
            if (table->item(row, 4)->text() == QString::fromLatin1(s.text)) {
                found = row;
            }
        }
        QVERIFY2(found >= 0, s.text);
        QVERIFY(rows.empty() || found > rows.back());
        rows.push_back(found);
        const auto cell = [&](int column) { return table->item(found, column)->text(); };
        QVERIFY2(std::abs(cell(0).toDouble() - s.toneHz) <= 10, qPrintable(cell(0)));
        QVERIFY2(std::abs(cell(1).toDouble() - s.wpm) <= s.wpm * 0.15, qPrintable(cell(1)));
        QVERIFY2(cell(2).toDouble() > 5, qPrintable(cell(2)));
        QCOMPARE(cell(3), QString::fromLatin1(s.callsigns));
    }

    table->selectRow(rows[1]);
    QCOMPARE(window->settings().controls.pickedHz, table->item(rows[1], 0)->text().toDouble());
    QCOMPARE(window->findChild<QLabel*>(u"Label4"_s)->text(),
             u"选定：%1 Hz"_s.arg(table->item(rows[1], 0)->text()));
    // The next decoding follows it in 识别结果.
    QVERIFY(decodeToTheEnd(window, path));
    QCOMPARE(resultBox(window)->text().trimmed(), QString::fromLatin1(sent[1].text));
}

// 多信号 on the microphone: the table fills while the sound comes, and the
// row chosen then is what 识别结果 goes on reading.
void DecodingWindowTest::microphoneBandRowChosenIsFollowed()
{
    test::air::Recipe recipe;
    recipe.stations = {station("cq cq cq de bg1abc bg1abc bg1abc bg1abc k", 600),
                       station("qrz qrz qrz de k1xyz k1xyz k1xyz k1xyz k", 1400, -3)};
    recipe.snrDb = 15;
    const std::vector<float> sound = test::air::makeSound(recipe);
    const auto feed = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && m_samples; i += 480) {
            m_samples(std::span<const float>(sound).subspan(i, std::min<std::size_t>(480, to - i)),
                      recipe.sampleRate);
        }
    };
    DecodingWindow* window = showWindow();
    QVERIFY(window != nullptr);
    auto* table = window->findChild<QTableWidget*>(u"Table1"_s);
    window->findChild<QCheckBox*>(u"Check2"_s)->setChecked(true);
    window->findChild<QPushButton*>(u"Command2"_s)->click();
    QVERIFY(m_samples != nullptr);
    const std::size_t half = sound.size() / 2;
    feed(0, half);
    // The window shows the band as often as it shows the rest.
    QTRY_VERIFY_WITH_TIMEOUT((feed(half, half), table->rowCount() >= 2), 5000);
    int row = -1;
    for (int i = 0; i < table->rowCount(); ++i) {
        if (std::abs(table->item(i, 0)->text().toDouble() - 1400) <= 10) {
            row = i;
        }
    }
    QVERIFY(row >= 0);
    QVERIFY2(!resultBox(window)->text().contains(u"k1xyz"_s),
             qPrintable(resultBox(window)->text()));
    table->selectRow(row);
    QCOMPARE(window->settings().controls.pickedHz, table->item(row, 0)->text().toDouble());
    feed(half, sound.size());
    window->findChild<QPushButton*>(u"Command3"_s)->click();
    QVERIFY2(resultBox(window)->text().contains(u"k1xyz k"_s),
             qPrintable(resultBox(window)->text()));
}

QTEST_MAIN(DecodingWindowTest)
#include "decoding_window_test.moc"
