#include "ui/windows/form12.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>

#include "sound/wav_reader.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/prompt_box.h"
#include "ui/widgets/text_box.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

constexpr std::size_t kBlockFrames = 8192;
constexpr qint64 kViewMilliseconds = 60; // how often the pictures follow the sound
constexpr std::size_t kSpectrumBins = 96;
constexpr double kSpectrumHalfSpan = 300; // Hz either side of the tone
constexpr int kProgressSteps = 1000;
constexpr double kFloorDb = -90;

QString problemText(sound::WavProblem problem)
{
    switch (problem) {
    case sound::WavProblem::NotWav:
        return u"这不是 WAV 声音文件，无法识别！"_s;
    case sound::WavProblem::Truncated:
        return u"这个 WAV 文件不完整（没有声音数据），无法识别！"_s;
    case sound::WavProblem::Malformed:
        return u"这个 WAV 文件的文件头有错误，无法识别！"_s;
    case sound::WavProblem::Unsupported:
        return u"不支持这种 WAV 格式！只能识别 8、16、24、32 位整数或 32 位浮点的 PCM 声音。"_s;
    case sound::WavProblem::None:
        break;
    }
    return {};
}

// What one look at the decoder shows.
struct Snapshot final {
    double toneHz = 0;
    double wpm = 0;
    double levelDb = -120;
    decoder::SpectrumView spectrum;
};

Snapshot snapshotOf(const decoder::SoundDecoder& decoder)
{
    Snapshot s;
    s.toneHz = decoder.toneHz();
    s.wpm = decoder.wpm();
    s.levelDb = decoder.levelDb();
    const double centre = s.toneHz > 0 ? s.toneHz : (decoder::kMinToneHz + decoder::kMaxToneHz) / 2;
    const double half =
        s.toneHz > 0 ? kSpectrumHalfSpan : (decoder::kMaxToneHz - decoder::kMinToneHz) / 2;
    s.spectrum = decoder.spectrum(centre - half, centre + half, kSpectrumBins);
    return s;
}

} // namespace

// The spectrum around the tone: one bar per frequency step, the tone marked.
class SpectrumView final : public QWidget {
public:
    explicit SpectrumView(QWidget* parent) : QWidget(parent) {}

    void setSpectrum(decoder::SpectrumView spectrum, double toneHz)
    {
        m_spectrum = std::move(spectrum);
        m_toneHz = toneHz;
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(16, 24, 32));
        const auto& levels = m_spectrum.levelsDb;
        if (levels.empty()) {
            return;
        }
        const double w = static_cast<double>(width()) / static_cast<double>(levels.size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const double share = std::clamp((levels[i] - kFloorDb) / -kFloorDb, 0.0, 1.0);
            const int h = static_cast<int>(share * height());
            painter.fillRect(
                QRectF(static_cast<double>(i) * w, height() - h, std::max(1.0, w - 1), h),
                QColor(80, 200, 120));
        }
        if (m_toneHz > 0 && m_spectrum.highHz > m_spectrum.lowHz) {
            const double x =
                (m_toneHz - m_spectrum.lowHz) / (m_spectrum.highHz - m_spectrum.lowHz) * width();
            painter.setPen(QColor(240, 200, 60));
            painter.drawLine(QPointF(x, 0), QPointF(x, height()));
        }
    }

private:
    decoder::SpectrumView m_spectrum;
    double m_toneHz = 0;
};

// The input level, from -90 dB of full scale at the bottom to 0 at the top.
class LevelMeter final : public QWidget {
public:
    explicit LevelMeter(QWidget* parent) : QWidget(parent) {}

    void setLevel(double db)
    {
        m_share = std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(16, 24, 32));
        const int h = static_cast<int>(m_share * height());
        painter.fillRect(QRect(2, height() - h, width() - 4, h),
                         m_share > 0.9 ? QColor(230, 60, 40) : QColor(80, 200, 120));
    }

private:
    double m_share = 0;
};

Form12::Form12(WindowManager& manager, MicrophoneFactory microphones)
    : ManagedWindow(manager, WindowId::Form12), m_microphones(std::move(microphones))
{
    setUpFrame(u"听码识别"_s, 7140, 4935);

    m_Command1 = addPushButton(this, "Command1", {120, 120, 1575, 375}, u"打开声音文件"_s);
    m_Command2 = addPushButton(this, "Command2", {1815, 120, 975, 375}, u"麦克风"_s);
    m_Command3 = addPushButton(this, "Command3", {2910, 120, 975, 375}, u"停止"_s);
    m_ProgressBar1 = new QProgressBar(this);
    m_ProgressBar1->setObjectName(u"ProgressBar1"_s);
    m_ProgressBar1->setGeometry(toPixels({4005, 180, 2895, 255}));
    m_ProgressBar1->setRange(0, kProgressSteps);
    m_ProgressBar1->setValue(0);
    m_ProgressBar1->setAccessibleName(u"进度"_s);
    m_Label1 = addLabel(this, "Label1", {120, 615, 1935, 255}, u"音调：—"_s);
    m_Label2 = addLabel(this, "Label2", {2175, 615, 1935, 255}, u"速度：—"_s);
    m_Picture1 = new SpectrumView(this);
    m_Picture1->setObjectName(u"Picture1"_s);
    m_Picture1->setGeometry(toPixels({120, 960, 6255, 1095}));
    m_Picture1->setAccessibleName(u"频谱"_s);
    m_Picture2 = new LevelMeter(this);
    m_Picture2->setObjectName(u"Picture2"_s);
    m_Picture2->setGeometry(toPixels({6495, 960, 405, 1095}));
    m_Picture2->setAccessibleName(u"电平"_s);
    m_Label3 = addLabel(this, "Label3", {120, 2175, 1575, 255}, u"识别结果："_s);
    m_T1 = addTextBox(this, "T1", {120, 2490, 6780, 1815}, QString(), {.points = 10.5},
                      u"识别结果"_s, Editing::ReadOnly);
    m_Command4 = addPushButton(this, "Command4", {120, 4425, 975, 375}, u"复制"_s);
    m_Command5 = addPushButton(this, "Command5", {1215, 4425, 1575, 375}, u"送到翻译界面"_s);

    connect(m_Command1, &QPushButton::clicked, this, &Form12::openFile);
    connect(m_Command2, &QPushButton::clicked, this, &Form12::startMicrophone);
    connect(m_Command3, &QPushButton::clicked, this, &Form12::stop);
    copyOnClick(m_Command4, m_T1);
    connect(m_Command5, &QPushButton::clicked, this, &Form12::sendToTranslation);
    setBusy(false);
    centreOnScreen();
}

Form12::~Form12()
{
    m_cancel = true;
    joinWorker();
    if (m_microphone) {
        m_microphone->stop();
    }
}

void Form12::setBusy(bool busy)
{
    m_Command1->setEnabled(!busy);
    m_Command2->setEnabled(!busy);
    m_Command3->setEnabled(busy);
}

void Form12::joinWorker()
{
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void Form12::openFile()
{
    const QString path = openFileName(this, {.title = u"打开声音文件"_s,
                                             .proposed = QString(),
                                             .filter = u"WAV 声音文件 (*.wav *.WAV)"_s,
                                             .defaultSuffix = QString(),
                                             .objectName = u"openSoundDialog"_s});
    if (!path.isEmpty()) {
        decodeFile(path);
    }
}

bool Form12::decodeFile(const QString& path)
{
    stop();
    struct Job {
        std::ifstream file;
        std::unique_ptr<sound::WavReader> reader;
    };
    auto job = std::make_shared<Job>();
    job->file.open(std::filesystem::path(path.toStdU16String()), std::ios::binary);
    if (!job->file) {
        PromptBox::warning(this, u"无法打开这个文件！"_s);
        return false;
    }
    job->reader = std::make_unique<sound::WavReader>(job->file);
    if (job->reader->problem() != sound::WavProblem::None) {
        PromptBox::warning(this, problemText(job->reader->problem()));
        return false;
    }
    const sound::WavFormat format = job->reader->format();
    if (format.sampleRate < decoder::kMinSampleRate ||
        format.sampleRate > decoder::kMaxSampleRate) {
        PromptBox::warning(this,
                           u"这个 WAV 文件的采样率（%1 Hz）无法识别！"_s.arg(format.sampleRate));
        return false;
    }

    m_T1->setText(QString());
    showReading(0, 0);
    m_ProgressBar1->setValue(0);
    setBusy(true);
    m_cancel = false;
    m_worker = std::thread([this, job, format] {
        decoder::SoundDecoder decoder(format.sampleRate);
        std::vector<float> samples;
        qint64 lastPost = 0;
        const double total = static_cast<double>(std::max<std::uint64_t>(format.frames, 1));
        auto post = [&](bool last) {
            const QString text = QString::fromStdU16String(decoder.takeText());
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (!last && text.isEmpty() && now - lastPost < kViewMilliseconds) {
                return;
            }
            lastPost = now;
            const Snapshot snapshot = snapshotOf(decoder);
            const int progress = static_cast<int>(
                kProgressSteps * static_cast<double>(job->reader->framesRead()) / total);
            QMetaObject::invokeMethod(
                this,
                [this, text, snapshot, progress, last] {
                    if (!text.isEmpty()) {
                        QTextCursor cursor(m_T1->document());
                        cursor.movePosition(QTextCursor::End);
                        cursor.insertText(text);
                    }
                    showReading(snapshot.toneHz, snapshot.wpm);
                    m_Picture1->setSpectrum(snapshot.spectrum, snapshot.toneHz);
                    m_Picture2->setLevel(snapshot.levelDb);
                    m_ProgressBar1->setValue(last ? kProgressSteps : progress);
                    if (last && m_worker.joinable()) {
                        joinWorker();
                        setBusy(m_microphone != nullptr);
                        emit fileDone();
                    }
                },
                Qt::QueuedConnection);
        };
        while (!m_cancel && job->reader->read(kBlockFrames, samples) > 0) {
            decoder.feed(samples);
            post(false);
        }
        if (m_cancel) {
            return;
        }
        decoder.finish();
        post(true);
    });
    return true;
}

void Form12::startMicrophone()
{
    stop();
    m_microphone = m_microphones();
    m_liveDecoder.reset();
    m_liveRate = 0;
    const auto onSamples = [this](std::span<const float> mono, int rate) {
        if (rate < decoder::kMinSampleRate || rate > decoder::kMaxSampleRate) {
            return;
        }
        if (!m_liveDecoder || rate != m_liveRate) {
            m_liveDecoder = std::make_unique<decoder::SoundDecoder>(rate);
            m_liveRate = rate;
        }
        m_liveDecoder->feed(mono);
        showDecoder(*m_liveDecoder);
    };
    // Recording that broke off ends as "停止" ends it, the text read kept, and
    // says so; the microphone is let go once its call has returned.
    const auto onLost = [this](const QString& message) {
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                if (!m_microphone) {
                    return;
                }
                stop();
                PromptBox::warning(this, message);
            },
            Qt::QueuedConnection);
    };
    const QString error = m_microphone->start(onSamples, onLost);
    if (!error.isEmpty()) {
        m_microphone.reset();
        PromptBox::warning(this, error);
        return;
    }
    m_T1->setText(QString());
    showReading(0, 0);
    setBusy(true);
}

void Form12::stop()
{
    if (m_microphone) {
        m_microphone->stop();
        m_microphone.reset();
        if (m_liveDecoder) {
            m_liveDecoder->finish();
            m_lastView = 0; // the last reading is shown whenever the one before was
            showDecoder(*m_liveDecoder);
        }
        m_liveDecoder.reset();
    }
    if (m_worker.joinable()) {
        m_cancel = true;
        joinWorker();
        emit fileDone();
    }
    setBusy(false);
}

void Form12::showDecoder(decoder::SoundDecoder& decoder)
{
    const QString text = QString::fromStdU16String(decoder.takeText());
    if (!text.isEmpty()) {
        QTextCursor cursor(m_T1->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastView < kViewMilliseconds) {
        return;
    }
    m_lastView = now;
    const Snapshot snapshot = snapshotOf(decoder);
    showReading(snapshot.toneHz, snapshot.wpm);
    m_Picture1->setSpectrum(snapshot.spectrum, snapshot.toneHz);
    m_Picture2->setLevel(snapshot.levelDb);
}

void Form12::showReading(double toneHz, double wpm)
{
    m_Label1->setText(toneHz > 0 ? u"音调：%1 Hz"_s.arg(std::lround(toneHz)) : u"音调：—"_s);
    m_Label2->setText(wpm > 0 ? u"速度：%1 字/分"_s.arg(std::lround(wpm)) : u"速度：—"_s);
}

void Form12::sendToTranslation()
{
    const QString text = m_T1->text().trimmed();
    ManagedWindow* translation = manager().show(WindowId::Form2);
    if (translation == nullptr) {
        return;
    }
    if (auto* plain = translation->findChild<TextBox*>(u"T2"_s)) {
        plain->setText(text);
    }
}

void Form12::hideEvent(QHideEvent* event)
{
    stop();
    ManagedWindow::hideEvent(event);
}

ManagedWindow* makeForm12(WindowManager& manager)
{
    return new Form12(manager, [] { return makeProgramMicrophone(); });
}

} // namespace tinkvell::ui
