// The program's sidetone and microphone through the private PulseAudio
// server (tests/sound_server/pulse_server.sh, a ctest fixture): the sidetone
// is read back from the server's sink, and the microphone records what the
// test writes into the server's source.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sched.h>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QThread>
#include <QtTest/QTest>

#include "sound/rendering.h"
#include "sound/timeline.h"
#include "tests/ui/support/private_server.h"
#include "tests/ui/support/sink_capture.h"
#include "ui/audio/live_audio.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;

namespace {

constexpr int kRate = tinkvell::test::kSinkRate;

using tinkvell::test::Burst;
using tinkvell::test::burstsOf;
using tinkvell::test::sinkSamples;

// True once the server has the program's recording stream (the microphone
// records only what the source is given from then on).
bool recording() { return tinkvell::test::serverStreams(u"source-outputs"_s) > 0; }

// The lines the sound module writes about how its threads are scheduled
// (its debug category, turned on for this test).
QStringList& schedulingLines()
{
    static QStringList lines;
    return lines;
}

QtMessageHandler& testLibHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void noteScheduling(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category != nullptr &&
        QLatin1StringView(context.category) == QLatin1StringView("tinkvell.sound.realtime")) {
        schedulingLines().append(message);
    }
    if (testLibHandler() != nullptr) {
        testLibHandler()(type, context, message);
    }
}

// The scheduling policy of one of this process's threads (SCHED_OTHER 0,
// SCHED_RR 2), from /proc; -1 when it cannot be read.
int policyOf(const QString& thread)
{
    QFile stat(u"/proc/self/task/"_s + thread + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    // The fields after the name (in parentheses) start with the third; the policy is the 41st.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 38 ? fields[38].toInt() : -1;
}

} // namespace

class LiveAudioTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sidetoneFollowsTheKey();
    void sidetoneKeysAgainAfterTheServerWasAway();
    void microphoneRecordsTheDefaultInput();
    void microphoneDeliversNothingAfterStop();
    void microphoneTellsWhenTheServerGoesAway();
    void soundThreadsAskForRealTime();

private:
    QString m_serverDir;
    bool m_serverRuns = false;
    bool m_breakRun = false; // the server is this run's own, to be taken away and back
};

void LiveAudioTest::initTestCase()
{
    m_serverDir = qEnvironmentVariable("TINKVELL_SOUND_SERVER_DIR");
    m_serverRuns = tinkvell::test::privateServerRuns(m_serverDir);
    m_breakRun = qEnvironmentVariableIsSet("TINKVELL_SOUND_BREAK");
    QLoggingCategory::setFilterRules(u"tinkvell.sound.realtime.debug=true"_s);
    testLibHandler() = qInstallMessageHandler(noteScheduling);
    if (m_serverRuns) {
        qputenv("PULSE_SERVER", (u"unix:"_s + m_serverDir + u"/native"_s).toLocal8Bit());
    }
}

// Key down 300 ms, up 300 ms, down 150 ms: two bursts of those lengths at the
// sink, at the tone and volume asked for, each starting and ending with a ramp
// rather than a click.
void LiveAudioTest::sidetoneFollowsTheKey()
{
    if (!m_serverRuns) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    // The key is read every couple of milliseconds, but on a loaded machine
    // the audio thread can wake some tens of milliseconds late at an edge.
    constexpr double kHeldMarginMilliseconds = 60;
    std::unique_ptr<Sidetone> sidetone = makeProgramSidetone();
    QCOMPARE(sidetone->open(600, 0.5, {}), QString());
    // A first press, held until it is heard, shows that the stream runs.
    tinkvell::test::SinkCapture capture(m_serverDir);
    sidetone->setKeyDown(true);
    QVERIFY(capture.waitForTone());
    sidetone->setKeyDown(false);
    QVERIFY(capture.waitForBursts(1));
    capture.restart();

    qint64 expected[] = {0, 0};
    QElapsedTimer held;
    sidetone->setKeyDown(true);
    held.start();
    QTest::qWait(300);
    sidetone->setKeyDown(false);
    expected[0] = held.restart();
    QTest::qWait(300);
    sidetone->setKeyDown(true);
    held.restart();
    QTest::qWait(150);
    sidetone->setKeyDown(false);
    expected[1] = held.elapsed();
    QVERIFY(capture.waitForBursts(2));
    sidetone->close();

    const std::vector<std::int16_t>& sink = capture.samples();
    QCOMPARE(capture.bursts().size(), std::size_t{2});
    for (std::size_t b = 0; b < 2; ++b) {
        const Burst& burst = capture.bursts()[b];
        const double milliseconds = capture.milliseconds(burst);
        QVERIFY2(
            std::abs(milliseconds - static_cast<double>(expected[b])) < kHeldMarginMilliseconds,
            qPrintable(
                u"burst %1: %2 ms for %3 ms held"_s.arg(b).arg(milliseconds).arg(expected[b])));
        const double hz = capture.frequency(burst);
        QVERIFY2(std::abs(hz - 600) < 10, qPrintable(u"burst %1: %2 Hz"_s.arg(b).arg(hz)));
        const auto loudest = *std::max_element(
            sink.begin() + static_cast<std::ptrdiff_t>(burst.start),
            sink.begin() + static_cast<std::ptrdiff_t>(burst.end),
            [](std::int16_t a, std::int16_t b2) { return std::abs(a) < std::abs(b2); });
        QVERIFY2(std::abs(std::abs(loudest) - 0.5 * 32767) < 400,
                 qPrintable(QString::number(loudest)));
        // The first and last millisecond are well below full: ramps, not clicks.
        for (std::size_t n = 0; n < kRate / 1000; ++n) {
            QVERIFY(std::abs(sink[burst.start + n]) < 0.25 * 32767);
            QVERIFY(std::abs(sink[burst.end - 1 - n]) < 0.25 * 32767);
        }
    }
}

// The sound server goes away while the sidetone is open and keyed, stays
// away for longer than any retry of a sound library's own, and comes back:
// keying goes on sounding, through the same open sidetone, without a restart.
// While the server is away, keying is silent and costs the key nothing.
void LiveAudioTest::sidetoneKeysAgainAfterTheServerWasAway()
{
    if (!m_breakRun) {
        QSKIP("runs only as live_audio_break_test (TINKVELL_SOUND_BREAK=1, a server of its own)");
    }
    if (!m_serverRuns) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    const QString sinkFile = m_serverDir + u"/sink.raw"_s;
    const auto key = [](Sidetone& sidetone, int heldMilliseconds) {
        sidetone.setKeyDown(true);
        QTest::qWait(heldMilliseconds);
        sidetone.setKeyDown(false);
    };
    // The bursts at the sink since `before`, once the last has ended.
    std::vector<Burst> bursts;
    const auto heard = [&](std::size_t before) {
        const std::vector<std::int16_t> sink = sinkSamples(sinkFile);
        bursts = burstsOf(sink, before, kRate / 20);
        return !bursts.empty() && sink.size() > bursts.back().end + kRate / 10;
    };
    const auto lengthMs = [](const Burst& burst) {
        return static_cast<double>(burst.end - burst.start) * 1000 / kRate;
    };

    std::unique_ptr<Sidetone> sidetone = makeProgramSidetone();
    QCOMPARE(sidetone->open(600, 0.5, {}), QString());
    QTest::qWait(200);
    std::size_t before = sinkSamples(sinkFile).size();
    key(*sidetone, 200);
    QTRY_VERIFY_WITH_TIMEOUT(heard(before), 5000);
    QCOMPARE(bursts.size(), std::size_t{1});

    QVERIFY(tinkvell::test::runServerScript(u"stop"_s, m_serverDir));
    QTest::qWait(1000);
    key(*sidetone, 200);
    QTest::qWait(5000);

    QVERIFY(tinkvell::test::runServerScript(u"start"_s, m_serverDir));
    // The first key-down finds the stream broken and has it opened anew: its
    // burst may lose the time the connection takes, not the sound.
    key(*sidetone, 300);
    QTRY_VERIFY_WITH_TIMEOUT(heard(0), 5000);
    QCOMPARE(bursts.size(), std::size_t{1});
    QVERIFY2(lengthMs(bursts[0]) > 150 && lengthMs(bursts[0]) < 360,
             qPrintable(u"%1 ms for 300 ms held"_s.arg(lengthMs(bursts[0]))));
    // And from then on the key is followed as before.
    before = bursts[0].end;
    QTest::qWait(200);
    key(*sidetone, 200);
    QTRY_VERIFY_WITH_TIMEOUT(heard(before), 5000);
    QCOMPARE(bursts.size(), std::size_t{1});
    QVERIFY2(std::abs(lengthMs(bursts[0]) - 200) < 60,
             qPrintable(u"%1 ms for 200 ms held"_s.arg(lengthMs(bursts[0]))));
    sidetone->close();
}

// A clip written into the server's source arrives, sample for sample, as
// mono floats on the thread that started the microphone.
void LiveAudioTest::microphoneRecordsTheDefaultInput()
{
    if (!m_serverRuns) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    tinkvell::sound::Voice voice;
    voice.sampleRate = kRate;
    voice.frequency = 700;
    voice.volume = 0.6;
    const tinkvell::sound::Timing timing = tinkvell::sound::timingOf({30, 30});
    tinkvell::sound::MorseReading reading;
    reading.codes.push_back({0, 1, "-.-", false});
    reading.closingSeparator = true;
    const tinkvell::sound::Timeline timeline = tinkvell::sound::timelineOf(reading, timing);
    const tinkvell::sound::ClipLayout layout = tinkvell::sound::layoutOf(timeline, timing, voice);
    const std::vector<std::int16_t> clip = tinkvell::sound::render(timeline, layout, voice);

    std::vector<float> recorded;
    bool onOwnThread = true;
    int rate = 0;
    std::unique_ptr<Microphone> microphone = makeProgramMicrophone();
    QCOMPARE(microphone->start(
                 [&](std::span<const float> mono, int sampleRate) {
                     onOwnThread = onOwnThread && QThread::currentThread() == qApp->thread();
                     rate = sampleRate;
                     recorded.insert(recorded.end(), mono.begin(), mono.end());
                 },
                 {}),
             QString());
    QTRY_VERIFY_WITH_TIMEOUT(recording(), 5000);
    QFile fifo(m_serverDir + u"/source.fifo"_s);
    QVERIFY(fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(fifo.write(reinterpret_cast<const char*>(clip.data()),
                        static_cast<qint64>(clip.size() * 2)),
             static_cast<qint64>(clip.size() * 2));
    fifo.close();

    const auto first = [](const auto& samples) {
        return static_cast<std::size_t>(
            std::find_if(samples.begin(), samples.end(), [](auto s) { return s != 0; }) -
            samples.begin());
    };
    const std::size_t clipStart = first(clip);
    QTRY_VERIFY2_WITH_TIMEOUT(
        recorded.size() >= first(recorded) + clip.size() - clipStart,
        qPrintable(u"recorded %1 samples, sound from %2, clip %3"_s.arg(recorded.size())
                       .arg(first(recorded))
                       .arg(clip.size())),
        5000);
    microphone->stop();
    QVERIFY(onOwnThread);
    QCOMPARE(rate, kRate);
    const std::size_t start = first(recorded);
    for (std::size_t n = clipStart; n < clip.size(); ++n) {
        const float expected = static_cast<float>(clip[n]) / 32768.0F;
        const float got = recorded[start + n - clipStart];
        if (got != expected) {
            QFAIL(
                qPrintable(u"sample %1: recorded %2, written %3"_s.arg(n).arg(got).arg(expected)));
        }
    }
}

// Once stop() has returned, no block arrives, even one already on its way.
void LiveAudioTest::microphoneDeliversNothingAfterStop()
{
    if (!m_serverRuns) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    int blocks = 0;
    std::unique_ptr<Microphone> microphone = makeProgramMicrophone();
    QCOMPARE(microphone->start([&](std::span<const float>, int) { ++blocks; }, {}), QString());
    QTRY_VERIFY_WITH_TIMEOUT(recording(), 5000);
    QFile fifo(m_serverDir + u"/source.fifo"_s);
    QVERIFY(fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const std::vector<std::int16_t> noise(kRate / 4, 1000);
    fifo.write(reinterpret_cast<const char*>(noise.data()), static_cast<qint64>(noise.size() * 2));
    QTRY_VERIFY_WITH_TIMEOUT(blocks > 0, 5000);
    fifo.write(reinterpret_cast<const char*>(noise.data()), static_cast<qint64>(noise.size() * 2));
    QThread::msleep(100); // blocks pile up for this thread
    microphone->stop();
    const int atStop = blocks;
    QTest::qWait(200);
    QCOMPARE(blocks, atStop);
}

// The sound server goes away while recording: the microphone says so once,
// with a message for the user, and delivers nothing more. The server stays
// away for longer than any retry of a sound library's own and comes back:
// the microphone, started again, records again.
void LiveAudioTest::microphoneTellsWhenTheServerGoesAway()
{
    if (!m_breakRun) {
        QSKIP("runs only as live_audio_break_test (TINKVELL_SOUND_BREAK=1, a server of its own)");
    }
    if (!m_serverRuns) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    // A quarter of a second into the server's source: it records only what it is given.
    const auto feedSource = [this] {
        QFile fifo(m_serverDir + u"/source.fifo"_s);
        const std::vector<std::int16_t> noise(kRate / 4, 1000);
        return fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
               fifo.write(reinterpret_cast<const char*>(noise.data()),
                          static_cast<qint64>(noise.size() * 2)) ==
                   static_cast<qint64>(noise.size() * 2);
    };
    int blocks = 0;
    QStringList lost;
    std::unique_ptr<Microphone> microphone = makeProgramMicrophone();
    QCOMPARE(microphone->start([&](std::span<const float>, int) { ++blocks; },
                               [&](const QString& message) { lost.append(message); }),
             QString());
    QTRY_VERIFY_WITH_TIMEOUT(recording(), 5000);
    QVERIFY(feedSource());
    QTRY_VERIFY_WITH_TIMEOUT(blocks > 0, 5000);

    QVERIFY(tinkvell::test::runServerScript(u"stop"_s, m_serverDir));
    QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty(), 10000);
    QCOMPARE(lost, QStringList{u"录音中断了：声音输入设备或声音服务出了问题。"_s});
    const int blocksWhenLost = blocks;
    QTest::qWait(500);
    QCOMPARE(blocks, blocksWhenLost);
    QCOMPARE(lost.size(), 1);

    microphone->stop();
    QTest::qWait(5000);

    QVERIFY(tinkvell::test::runServerScript(u"start"_s, m_serverDir));
    blocks = 0;
    lost.clear();
    QCOMPARE(microphone->start([&](std::span<const float>, int) { ++blocks; },
                               [&](const QString& message) { lost.append(message); }),
             QString());
    QTRY_VERIFY_WITH_TIMEOUT(recording(), 5000);
    QVERIFY(feedSource());
    QTRY_VERIFY_WITH_TIMEOUT(blocks > 0, 5000);
    QVERIFY(lost.isEmpty());
    microphone->stop();
}

// The module's audio thread and the thread of its connection to the server
// ask for real-time scheduling, each once, and say what they got: through
// RealtimeKit, SCHED_RR set directly (then the thread has it), or neither.
void LiveAudioTest::soundThreadsAskForRealTime()
{
    if (!m_serverRuns) {
        QSKIP("the private sound server does not run (pulseaudio missing?)");
    }
    std::unique_ptr<Sidetone> sidetone = makeProgramSidetone();
    QCOMPARE(sidetone->open(600, 0.5, {}), QString());
    const QRegularExpression said(
        u"^(audio|PulseAudio) thread (\\d+): (real-time through RealtimeKit|real-time "
        u"\\(SCHED_RR\\)|normal priority \\(real-time not granted\\))$"_s);
    const auto threadsSaid = [&](const QString& which) {
        return std::count_if(
            schedulingLines().begin(), schedulingLines().end(),
            [&](const QString& line) { return said.match(line).captured(1) == which; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(threadsSaid(u"audio"_s) == 1 && threadsSaid(u"PulseAudio"_s) >= 1,
                             5000);
    for (const QString& line : schedulingLines()) {
        const QRegularExpressionMatch match = said.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // A connection's thread is gone once the connection has been replaced.
        const int policy = policyOf(match.captured(2));
        if (match.captured(3) == u"real-time (SCHED_RR)"_s && policy != -1) {
            QVERIFY2(policy == SCHED_RR, qPrintable(line));
        }
    }
    sidetone->close();
}

QTEST_MAIN(LiveAudioTest)
#include "live_audio_test.moc"
