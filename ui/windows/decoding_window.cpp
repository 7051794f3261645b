#include "ui/windows/decoding_window.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextCursor>

#include "practice/callsigns.h"
#include "sound/wav_reader.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/decoding_mailbox.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/pieced_text.h"
#include "ui/widgets/prompt_box.h"
#include "ui/widgets/text_box.h"
#include "ui/widgets/waterfall_view.h"
#include "ui/windows/form2.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

// A file is read and decoded 20 ms of sound at a time, whatever its rate.
constexpr std::int64_t kBlockMilliseconds = 20;
constexpr std::size_t kFewestBlockFrames = 64;
constexpr qint64 kViewMilliseconds = 60; // how often the window follows the sound
// How much text may wait for the window before the decoding waits for it.
constexpr qsizetype kWaitingTextLimit = 16384;
// A line of the box ends at the first word gap after this many characters,
// and after kLongestLine characters wherever it is.
constexpr qsizetype kLineCharacters = 40;
constexpr qsizetype kLongestLine = 240;
constexpr std::size_t kSpectrumBins = 96;
constexpr double kSpectrumHalfSpan = 300; // Hz either side of the tone
constexpr int kProgressSteps = 1000;
constexpr double kFloorDb = -90;
// 门限's highest setting, in dB over the noise.
constexpr int kHighestSquelchDb = 30;

// The columns of the band's table.
enum BandColumn : std::uint8_t { ToneColumn, WpmColumn, SnrColumn, CallsignColumn, TextColumn };
constexpr int kBandColumns = 5;
constexpr int kSignalIdRole = Qt::UserRole;

// One row of the waterfall: the band's levels now.
std::vector<float> waterfallRow(const decoder::SoundDecoder& decoder)
{
    return decoder.spectrum(WaterfallView::kLowHz, WaterfallView::kHighHz, WaterfallView::kBins)
        .levelsDb;
}

// Applies the user's settings to a decoding: the decoder's controls, and a
// band reader made or let go.
void applySettings(const DecodingSettings& settings, int sampleRate, decoder::SoundDecoder& decoder,
                   std::unique_ptr<decoder::BandReader>& band)
{
    if (decoder.controls() != settings.controls) {
        decoder.setControls(settings.controls);
    }
    if (settings.readBand && !band) {
        band = std::make_unique<decoder::BandReader>(sampleRate);
    } else if (!settings.readBand) {
        band.reset();
    }
}

// Why a file cannot be decoded, for the user; empty when it can.
QString refusalOf(sound::WavProblem problem, const sound::WavFormat& format)
{
    switch (problem) {
    case sound::WavProblem::NotWav:
        return u"这不是 WAV 声音文件，无法识别！"_s;
    case sound::WavProblem::Truncated:
        return u"这个 WAV 文件不完整（没有声音数据），无法识别！"_s;
    case sound::WavProblem::Malformed:
        return u"这个 WAV 文件的文件头有错误，无法识别！"_s;
    case sound::WavProblem::Unsupported:
        return u"不支持这种 WAV 格式！只能识别 8、16、24、32 位整数或 32、64 位浮点的 PCM 声音。"_s;
    case sound::WavProblem::TooManyChannels:
        return u"这个 WAV 文件的声道太多（%1 个），无法识别！最多只能识别 %2 个声道。"_s
            .arg(format.channels)
            .arg(sound::kMaxWavChannels);
    case sound::WavProblem::OtherLayout:
        return u"不支持 RIFX 和 RF64 格式的 WAV 文件！只能识别普通的 RIFF 格式 WAV 文件。"_s;
    case sound::WavProblem::None:
        break;
    }
    if (format.sampleRate < decoder::kMinSampleRate ||
        format.sampleRate > decoder::kMaxSampleRate) {
        return u"这个 WAV 文件的采样率（%1 Hz）无法识别！"_s.arg(format.sampleRate);
    }
    return {};
}

DecodingView viewOf(const decoder::SoundDecoder& decoder)
{
    DecodingView s;
    s.toneHz = decoder.toneHz();
    s.wpm = decoder.wpm();
    s.levelDb = decoder.levelDb();
    const double centre = s.toneHz > 0 ? s.toneHz : (decoder::kMinToneHz + decoder::kMaxToneHz) / 2;
    const double half =
        s.toneHz > 0 ? kSpectrumHalfSpan : (decoder::kMaxToneHz - decoder::kMinToneHz) / 2;
    s.spectrum = decoder.spectrum(centre - half, centre + half, kSpectrumBins);
    return s;
}

std::int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads the header of the file and decodes its sound, posting the news to
// `mailbox` every kViewMilliseconds of `now` (sooner only when the text read
// meanwhile reaches the mailbox's limit), until the end or until the mailbox
// is cancelled.
void decodeInto(std::istream& file, DecodingMailbox& mailbox, const DecodingSettings& settings,
                const DecodingWindow::DecodingClock& now, const std::function<void()>& request)
{
    sound::WavReader reader(file);
    const sound::WavFormat format = reader.format();
    if (QString refusal = refusalOf(reader.problem(), format); !refusal.isEmpty()) {
        DecodingNews news;
        news.end = DecodingEnd::Refused;
        news.refusal = std::move(refusal);
        mailbox.post(std::move(news), request);
        return;
    }
    DecodingNews start;
    start.started = true;
    if (!mailbox.post(std::move(start), request)) {
        return;
    }
    const auto rate = static_cast<int>(format.sampleRate);
    decoder::SoundDecoder decoder(rate);
    std::unique_ptr<decoder::BandReader> band;
    applySettings(settings, rate, decoder, band);
    const std::size_t blockFrames =
        std::max(kFewestBlockFrames,
                 static_cast<std::size_t>(format.sampleRate * kBlockMilliseconds / 1000));
    const double total = static_cast<double>(std::max<std::uint64_t>(format.frames, 1));
    std::vector<float> samples;
    QString text;
    std::int64_t lastPost = now();
    while (!mailbox.cancelled() && reader.read(blockFrames, samples) > 0) {
        if (const auto changed = mailbox.takeSettings()) {
            applySettings(*changed, rate, decoder, band);
        }
        decoder.feed(samples);
        if (band) {
            band->feed(samples);
        }
        text += QString::fromStdU16String(decoder.takeText());
        const std::int64_t time = now();
        if (time - lastPost < kViewMilliseconds && text.size() < kWaitingTextLimit) {
            continue;
        }
        lastPost = time;
        DecodingNews news;
        news.text = std::exchange(text, {});
        news.view = viewOf(decoder);
        news.view->progress =
            static_cast<int>(kProgressSteps * static_cast<double>(reader.framesRead()) / total);
        news.waterfall.push_back(waterfallRow(decoder));
        if (band) {
            news.band = band->signalsRead();
        }
        if (!mailbox.post(std::move(news), request)) {
            return;
        }
    }
    if (mailbox.cancelled()) {
        return;
    }
    decoder.finish();
    text += QString::fromStdU16String(decoder.takeText());
    DecodingNews last;
    last.text = std::move(text);
    last.view = viewOf(decoder);
    last.waterfall.push_back(waterfallRow(decoder));
    if (band) {
        band->finish();
        last.band = band->signalsRead();
    }
    last.view->progress = kProgressSteps;
    last.end = DecodingEnd::Finished;
    mailbox.post(std::move(last), request);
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

// A file being decoded: the file, what its thread posts, and whether the thread has ended.
struct DecodingWindow::FileJob final {
    std::ifstream file;
    DecodingMailbox mailbox{kWaitingTextLimit};
    std::atomic<bool> ended{false};
};

DecodingWindow::DecodingWindow(WindowManager& manager, MicrophoneFactory microphones,
                               DecodingClock clock)
    : ManagedWindow(manager, WindowId::Decoding), m_microphones(std::move(microphones)),
      m_clock(clock ? std::move(clock) : DecodingClock(steadyMilliseconds))
{
    setUpFrame(u"听码识别"_s, 13860, 4935);

    m_openFileButton = addPushButton(this, "Command1", {120, 120, 1575, 375}, u"打开声音文件"_s);
    m_microphoneButton = addPushButton(this, "Command2", {1815, 120, 975, 375}, u"麦克风"_s);
    m_stopButton = addPushButton(this, "Command3", {2910, 120, 975, 375}, u"停止"_s);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(u"ProgressBar1"_s);
    m_progressBar->setGeometry(toPixels({4005, 180, 2895, 255}));
    m_progressBar->setRange(0, kProgressSteps);
    m_progressBar->setValue(0);
    m_progressBar->setAccessibleName(u"进度"_s);
    m_toneLabel = addLabel(this, "Label1", {120, 615, 1935, 255}, u"音调：—"_s);
    m_speedLabel = addLabel(this, "Label2", {2175, 615, 1935, 255}, u"速度：—"_s);
    m_spectrumView = new SpectrumView(this);
    m_spectrumView->setObjectName(u"Picture1"_s);
    m_spectrumView->setGeometry(toPixels({120, 960, 6255, 1095}));
    m_spectrumView->setAccessibleName(u"频谱"_s);
    m_levelMeter = new LevelMeter(this);
    m_levelMeter->setObjectName(u"Picture2"_s);
    m_levelMeter->setGeometry(toPixels({6495, 960, 405, 1095}));
    m_levelMeter->setAccessibleName(u"电平"_s);
    m_resultLabel = addLabel(this, "Label3", {120, 2175, 1575, 255}, u"识别结果："_s);
    m_resultBox = addTextBox(this, "T1", {120, 2490, 6780, 1815}, QString(), {.points = 10.5},
                             u"识别结果"_s, Editing::ReadOnly);
    // The box only grows at its end and cannot be edited: an undo history
    // would keep a step for every piece of text that went in.
    m_resultBox->document()->setUndoRedoEnabled(false);
    m_copyButton = addPushButton(this, "Command4", {120, 4425, 975, 375}, u"复制"_s);
    m_sendToTranslationButton =
        addPushButton(this, "Command5", {1215, 4425, 1575, 375}, u"送到翻译界面"_s);

    // The band, right of the window's first part.
    m_waterfall = new WaterfallView(this);
    m_waterfall->setObjectName(u"Waterfall1"_s);
    m_waterfall->setGeometry(toPixels({7260, 120, 6480, 1935}));
    m_lockCheck = new QCheckBox(u"锁定"_s, this);
    m_lockCheck->setObjectName(u"Check1"_s);
    m_lockCheck->setGeometry(toPixels({7260, 2160, 900, 285}));
    m_lockCheck->setFont(makeFont({}));
    m_lockCheck->setAccessibleName(u"锁定"_s);
    m_lockCheck->setToolTip(u"锁定：识别一直停在选定的频率上，不跟随信号的频率漂移"_s);
    m_pickedLabel = addLabel(this, "Label4", {8280, 2175, 1935, 255}, u"选定：自动"_s);
    m_pickedLabel->setToolTip(u"在瀑布图上点击选定的频率；“自动”为自动寻找最强的信号"_s);
    m_findButton = addPushButton(this, "Command6", {10335, 2130, 1215, 330}, u"自动寻找"_s);
    m_findButton->setToolTip(u"不再用选定的频率，自动寻找最强的信号"_s);
    m_bandCheck = new QCheckBox(u"多信号"_s, this);
    m_bandCheck->setObjectName(u"Check2"_s);
    m_bandCheck->setGeometry(toPixels({11670, 2160, 1215, 285}));
    m_bandCheck->setFont(makeFont({}));
    m_bandCheck->setAccessibleName(u"多信号"_s);
    m_bandCheck->setToolTip(u"多信号：同时识别 200～3000 Hz 里的每一个信号，列在下面的表里；"
                            u"选中一行，识别结果就跟随这个信号"_s);

    addLabel(this, "Label5", {7260, 2580, 615, 255}, u"带宽："_s);
    m_bandwidthBox = new QComboBox(this);
    m_bandwidthBox->setObjectName(u"Combo1"_s);
    m_bandwidthBox->setGeometry(toPixels({7875, 2535, 1095, 330}));
    m_bandwidthBox->setFont(makeFont({}));
    m_bandwidthBox->addItems({u"自动"_s, u"窄"_s, u"宽"_s});
    m_bandwidthBox->setAccessibleName(u"带宽"_s);
    m_bandwidthBox->setToolTip(u"带宽：自动随速度变化；窄适合拥挤的频段；宽适合漂移或抖动的信号"_s);
    addLabel(this, "Label6", {9090, 2580, 615, 255}, u"速度："_s);
    m_wpmBox = new QSpinBox(this);
    m_wpmBox->setObjectName(u"Spin1"_s);
    m_wpmBox->setGeometry(toPixels({9705, 2535, 1335, 330}));
    m_wpmBox->setFont(makeFont({}));
    m_wpmBox->setRange(codec::kMinimumWpm - 1, codec::kMaximumWpm);
    m_wpmBox->setSpecialValueText(u"自动"_s);
    m_wpmBox->setSuffix(u" 字/分"_s);
    m_wpmBox->setValue(m_wpmBox->minimum());
    m_wpmBox->setAccessibleName(u"速度"_s);
    m_wpmBox->setToolTip(
        u"速度：“自动”跟随发报人的速度；或固定在 %1～%2 字/分中的一个值"_s.arg(codec::kMinimumWpm)
            .arg(codec::kMaximumWpm));
    addLabel(this, "Label7", {11160, 2580, 615, 255}, u"门限："_s);
    m_squelchBox = new QSpinBox(this);
    m_squelchBox->setObjectName(u"Spin2"_s);
    m_squelchBox->setGeometry(toPixels({11775, 2535, 1215, 330}));
    m_squelchBox->setFont(makeFont({}));
    m_squelchBox->setRange(0, kHighestSquelchDb);
    m_squelchBox->setSpecialValueText(u"关"_s);
    m_squelchBox->setSuffix(u" dB"_s);
    m_squelchBox->setAccessibleName(u"门限"_s);
    m_squelchBox->setToolTip(u"门限：信号高出噪声不到这么多分贝时不输出文字；“关”为不设门限"_s);

    m_bandTable = new QTableWidget(0, kBandColumns, this);
    m_bandTable->setObjectName(u"Table1"_s);
    m_bandTable->setGeometry(toPixels({7260, 2985, 6480, 1815}));
    m_bandTable->setFont(makeFont({}));
    m_bandTable->setHorizontalHeaderLabels(
        {u"频率"_s, u"字/分"_s, u"信噪比"_s, u"呼号"_s, u"文字"_s});
    m_bandTable->setAccessibleName(u"多信号"_s);
    m_bandTable->setToolTip(u"多信号识别出的每一个信号：频率（Hz）、速度、信噪比（dB）、"
                            u"其中的呼号和文字；选中一行，识别结果就跟随这个信号"_s);
    m_bandTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_bandTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_bandTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_bandTable->setTextElideMode(Qt::ElideLeft);
    m_bandTable->verticalHeader()->setVisible(false);
    m_bandTable->horizontalHeader()->setStretchLastSection(true);
    for (int column : {ToneColumn, WpmColumn, SnrColumn}) {
        m_bandTable->setColumnWidth(column, toPixels({0, 0, 705, 0}).width());
    }
    m_bandTable->setColumnWidth(CallsignColumn, toPixels({0, 0, 1335, 0}).width());

    connect(m_waterfall, &WaterfallView::picked, this, [this](double hz) {
        m_followedSignal = -1;
        {
            const QSignalBlocker blocker(m_bandTable);
            m_bandTable->clearSelection();
        }
        pick(hz);
    });
    connect(m_findButton, &QPushButton::clicked, this, [this] { pick(0); });
    connect(m_lockCheck, &QCheckBox::toggled, this, &DecodingWindow::settingsChanged);
    connect(m_bandCheck, &QCheckBox::toggled, this, &DecodingWindow::settingsChanged);
    connect(m_bandwidthBox, &QComboBox::currentIndexChanged, this,
            &DecodingWindow::settingsChanged);
    connect(m_wpmBox, &QSpinBox::valueChanged, this, &DecodingWindow::settingsChanged);
    connect(m_squelchBox, &QSpinBox::valueChanged, this, &DecodingWindow::settingsChanged);
    connect(m_bandTable, &QTableWidget::itemSelectionChanged, this, &DecodingWindow::chooseSignal);

    connect(m_openFileButton, &QPushButton::clicked, this, &DecodingWindow::openFile);
    connect(m_microphoneButton, &QPushButton::clicked, this, &DecodingWindow::startMicrophone);
    connect(m_stopButton, &QPushButton::clicked, this, &DecodingWindow::stop);
    copyOnClick(m_copyButton, m_resultBox);
    connect(m_sendToTranslationButton, &QPushButton::clicked, this,
            &DecodingWindow::sendToTranslation);
    setBusy(false);
    centreOnScreen();
}

DecodingWindow::~DecodingWindow()
{
    if (m_job) {
        m_job->mailbox.cancel();
        m_ending.emplace_back(std::move(m_worker), std::move(m_job));
    }
    joinEndedThreads(true);
    if (m_microphone) {
        m_microphone->stop();
    }
}

void DecodingWindow::setBusy(bool busy)
{
    m_openFileButton->setEnabled(!busy);
    m_microphoneButton->setEnabled(!busy);
    m_stopButton->setEnabled(busy);
}

void DecodingWindow::joinEndedThreads(bool all)
{
    std::erase_if(m_ending, [all](auto& ending) {
        if (!all && !ending.second->ended) {
            return false;
        }
        ending.first.join();
        return true;
    });
}

void DecodingWindow::openFile()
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

bool DecodingWindow::decodeFile(const QString& path)
{
    stop();
    auto job = std::make_shared<FileJob>();
    job->file.open(std::filesystem::path(path.toStdU16String()), std::ios::binary);
    if (!job->file) {
        PromptBox::warning(this, u"无法打开这个文件！"_s);
        return false;
    }
    m_progressBar->setValue(0);
    setBusy(true);
    m_job = job;
    // The thread reaches the window only through the mailbox's request, which
    // is never made once the mailbox is cancelled (as stop() and the
    // destructor do first).
    // A new decoding numbers its signals afresh; the frequency picked stays.
    m_followedSignal = -1;
    m_waterfall->clear();
    showBand({});
    m_worker = std::thread([this, job, clock = m_clock, settings = m_settings] {
        decodeInto(job->file, job->mailbox, settings, clock, [this, job] {
            QMetaObject::invokeMethod(
                this, [this, job] { takeNews(job); }, Qt::QueuedConnection);
        });
        job->ended = true;
    });
    return true;
}

void DecodingWindow::takeNews(const std::shared_ptr<FileJob>& job)
{
    if (job == m_job) {
        showNews(job->mailbox.take());
    }
}

void DecodingWindow::showNews(DecodingNews news)
{
    if (news.started) {
        clearText();
        showReading(0, 0);
    }
    if (!news.text.isEmpty()) {
        appendText(news.text);
    }
    if (news.view) {
        showReading(news.view->toneHz, news.view->wpm);
        m_spectrumView->setSpectrum(std::move(news.view->spectrum), news.view->toneHz);
        m_levelMeter->setLevel(news.view->levelDb);
        m_progressBar->setValue(news.view->progress);
    }
    m_waterfall->addRows(news.waterfall);
    if (news.band) {
        showBand(*news.band);
    }
    if (news.end == DecodingEnd::Running || !m_job) {
        return;
    }
    m_worker.join(); // its last post was the last thing it did
    m_job.reset();
    setBusy(m_microphone != nullptr);
    if (news.end == DecodingEnd::Refused) {
        PromptBox::warning(this, news.refusal);
    }
    emit fileDone();
}

void DecodingWindow::startMicrophone()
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
            m_liveBand.reset();
            m_liveRate = rate;
            m_lastView.reset();
        }
        applySettings(m_settings, rate, *m_liveDecoder, m_liveBand);
        m_liveDecoder->feed(mono);
        if (m_liveBand) {
            m_liveBand->feed(mono);
        }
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
    clearText();
    showReading(0, 0);
    m_followedSignal = -1;
    m_waterfall->clear();
    showBand({});
    setBusy(true);
}

void DecodingWindow::stop()
{
    if (m_microphone) {
        m_microphone->stop();
        m_microphone.reset();
        if (m_liveDecoder) {
            m_liveDecoder->finish();
            if (m_liveBand) {
                m_liveBand->finish();
            }
            m_lastView.reset(); // the last reading is shown whenever the one before was
            showDecoder(*m_liveDecoder);
        }
        m_liveDecoder.reset();
        m_liveBand.reset();
    }
    if (m_job) {
        // What was read before the stop is shown; a refusal not yet told
        // needs no telling now.
        m_job->mailbox.cancel();
        DecodingNews rest = m_job->mailbox.take();
        rest.end = DecodingEnd::Running;
        showNews(std::move(rest));
        m_ending.emplace_back(std::move(m_worker), std::move(m_job));
        emit fileDone();
    }
    joinEndedThreads(false);
    setBusy(false);
}

void DecodingWindow::showDecoder(decoder::SoundDecoder& decoder)
{
    const QString text = QString::fromStdU16String(decoder.takeText());
    if (!text.isEmpty()) {
        appendText(text);
    }
    // Counted in the sound heard, not in the time the decoding took: the
    // reading shown is never more than kViewMilliseconds of sound behind,
    // however fast the sound was read.
    const std::size_t fed = decoder.samplesFed();
    const auto step = static_cast<std::size_t>(m_liveRate * kViewMilliseconds / 1000);
    if (m_lastView && fed - *m_lastView < step) {
        return;
    }
    m_lastView = fed;
    DecodingView view = viewOf(decoder);
    showReading(view.toneHz, view.wpm);
    m_spectrumView->setSpectrum(std::move(view.spectrum), view.toneHz);
    m_levelMeter->setLevel(view.levelDb);
    m_waterfall->addRows({waterfallRow(decoder)});
    if (m_liveBand) {
        showBand(m_liveBand->signalsRead());
    }
}

void DecodingWindow::pick(double hz)
{
    const double picked = std::round(hz);
    m_pickedLabel->setText(picked > 0 ? u"选定：%1 Hz"_s.arg(picked) : u"选定：自动"_s);
    m_waterfall->setMarker(picked);
    if (picked <= 0) {
        m_followedSignal = -1;
        const QSignalBlocker blocker(m_bandTable);
        m_bandTable->clearSelection();
    }
    m_settings.controls.pickedHz = picked;
    settingsChanged();
}

void DecodingWindow::settingsChanged()
{
    using Bandwidth = decoder::DecoderControls::Bandwidth;
    decoder::DecoderControls& controls = m_settings.controls;
    controls.lockTone = m_lockCheck->isChecked();
    constexpr std::array kBandwidths{Bandwidth::Automatic, Bandwidth::Narrow, Bandwidth::Wide};
    controls.bandwidth = kBandwidths.at(static_cast<std::size_t>(
        std::clamp(m_bandwidthBox->currentIndex(), 0, static_cast<int>(kBandwidths.size()) - 1)));
    controls.lockedWpm = m_wpmBox->value() == m_wpmBox->minimum() ? 0 : m_wpmBox->value();
    controls.squelchDb = m_squelchBox->value();
    m_settings.readBand = m_bandCheck->isChecked();
    if (!m_settings.readBand) {
        showBand({});
    }
    if (m_liveDecoder) {
        applySettings(m_settings, m_liveRate, *m_liveDecoder, m_liveBand);
    }
    if (m_job) {
        m_job->mailbox.setSettings(m_settings);
    }
}

void DecodingWindow::showBand(const std::vector<decoder::BandSignal>& band)
{
    const QSignalBlocker blocker(m_bandTable);
    m_bandTable->setRowCount(static_cast<int>(band.size()));
    const auto cell = [this](int row, int column, const QString& text) {
        QTableWidgetItem* item = m_bandTable->item(row, column);
        if (item == nullptr) {
            item = new QTableWidgetItem;
            m_bandTable->setItem(row, column, item);
        }
        if (item->text() != text) {
            item->setText(text);
        }
        return item;
    };
    int followedRow = -1;
    for (int row = 0; row < static_cast<int>(band.size()); ++row) {
        const decoder::BandSignal& signal = band[static_cast<std::size_t>(row)];
        cell(row, ToneColumn, QString::number(std::lround(signal.toneHz)))
            ->setData(kSignalIdRole, signal.id);
        cell(row, WpmColumn, signal.wpm > 0 ? QString::number(std::lround(signal.wpm)) : u"—"_s);
        cell(row, SnrColumn, QString::number(std::lround(signal.snrDb)));
        QStringList callsigns;
        for (const std::u16string& callsign : practice::callsignsIn(signal.text)) {
            callsigns.append(QString::fromStdU16String(callsign));
        }
        cell(row, CallsignColumn, callsigns.join(u' '));
        cell(row, TextColumn, QString::fromStdU16String(signal.text).trimmed());
        if (signal.id == m_followedSignal) {
            followedRow = row;
        }
    }
    if (followedRow >= 0) {
        m_bandTable->selectRow(followedRow);
    } else {
        m_bandTable->clearSelection();
    }
}

void DecodingWindow::chooseSignal()
{
    const QList<QTableWidgetItem*> chosen = m_bandTable->selectedItems();
    const auto tone = std::find_if(chosen.begin(), chosen.end(), [](const QTableWidgetItem* item) {
        return item->column() == ToneColumn;
    });
    if (tone == chosen.end()) {
        return;
    }
    m_followedSignal = (*tone)->data(kSignalIdRole).toInt();
    pick((*tone)->text().toDouble());
}

void DecodingWindow::clearText()
{
    // Emptying an empty box would still be told as a change of its text.
    if (!m_resultBox->document()->isEmpty()) {
        m_resultBox->setText(QString());
    }
    m_lineLength = 0;
    m_breakDue = false;
}

// Qt lays out a paragraph whole at every change, and a decoded text is one
// long paragraph: the box holds it as short lines that end at a word gap,
// each after a break that is not in the text (as the box holds long
// paragraphs), so text(), "复制" and "送到翻译界面" read the text as it was
// decoded. Only new characters go in, nothing is replaced.
void DecodingWindow::appendText(const QString& text)
{
    QTextCursor cursor(m_resultBox->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (m_breakDue) {
            cursor.insertText(text.sliced(from, i - from));
            cursor.insertBlock(pieced::pieceFormat(pieced::HiddenBreak));
            from = i;
            m_breakDue = false;
            m_lineLength = 0;
        }
        ++m_lineLength;
        m_breakDue = (text[i] == u' ' && m_lineLength >= kLineCharacters) ||
                     (m_lineLength >= kLongestLine && !text[i].isHighSurrogate());
    }
    cursor.insertText(text.sliced(from));
    cursor.endEditBlock();
}

void DecodingWindow::showReading(double toneHz, double wpm)
{
    m_toneLabel->setText(toneHz > 0 ? u"音调：%1 Hz"_s.arg(std::lround(toneHz)) : u"音调：—"_s);
    m_speedLabel->setText(wpm > 0 ? u"速度：%1 字/分"_s.arg(std::lround(wpm)) : u"速度：—"_s);
}

void DecodingWindow::sendToTranslation()
{
    Form2::showWithPlainText(manager(), m_resultBox->text().trimmed());
}

void DecodingWindow::hideEvent(QHideEvent* event)
{
    stop();
    ManagedWindow::hideEvent(event);
}

ManagedWindow* makeDecodingWindow(WindowManager& manager)
{
    return new DecodingWindow(manager, [] { return makeProgramMicrophone(); });
}

} // namespace tinkvell::ui
