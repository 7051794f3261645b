#include "ui/practice/sound_strip.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>

#include "codec/morse_timing.h"
#include "sound/wav_writing.h"
#include "ui/audio/sound_engine.h"
#include "ui/framework/log.h"
#include "ui/framework/text_view.h"
#include "ui/framework/twips.h"
#include "ui/sound_output/sound_output_loader.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/prompt_box.h"
#include "ui/widgets/text_box.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

constexpr std::size_t kNoElement = std::numeric_limits<std::size_t>::max();

// How often the highlighting follows the sound, well inside the 30 ms a
// listener would notice.
constexpr int kHighlightMilliseconds = 10;

// The strip, left to right, in twips of the window: from the right of the
// label to where the next controls of the strip begin.
constexpr TwipsRect kPlayRect{2280, 120, 600, 360};
constexpr TwipsRect kSpeedRect{2925, 120, 1170, 360};
constexpr TwipsRect kSettingsRect{4140, 120, 930, 360};
constexpr TwipsRect kExportRect{5115, 120, 930, 360};

constexpr auto kPlay = u"播放";
constexpr auto kStop = u"停止";
constexpr auto kNothingToPlay = u"电码框里没有可以播放的电码！";
constexpr auto kNothingToExport = u"电码框里没有可以导出的电码！";
constexpr auto kCannotWrite = u"无法保存声音文件，请换一个位置再试！";
constexpr auto kBrokeOff = u"播放中断了：声音输出设备或声音服务出了问题。";
constexpr auto kTooLongToExport =
    u"声音太长，超过了 WAV 文件 4 GB 的上限，无法导出！请减少电码或调高字速后再试。";

// The export's progress bar counts in these steps.
constexpr int kProgressSteps = 1000;
constexpr auto kWordsPerMinute = u" 字/分";

// The process's one player, made when sound is first played and kept until
// the application goes.
class PlayerHolder final : public QObject {
public:
    explicit PlayerHolder(std::unique_ptr<SoundPlayer> player)
        : QObject(QCoreApplication::instance()), m_player(std::move(player))
    {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { m_player.reset(); });
    }

    [[nodiscard]] SoundPlayer* player() const noexcept { return m_player.get(); }

private:
    std::unique_ptr<SoundPlayer> m_player;
};

QPointer<PlayerHolder>& holder()
{
    static QPointer<PlayerHolder> instance;
    return instance;
}

// The player, made by the sound engine on first use; nullptr when it cannot be made.
SoundPlayer* ensurePlayer()
{
    if (holder() != nullptr && holder()->player() != nullptr) {
        return holder()->player();
    }
    std::unique_ptr<SoundPlayer> player = makeSoundPlayer();
    if (player == nullptr) {
        return nullptr;
    }
    delete holder().data();
    holder() = new PlayerHolder(std::move(player));
    return holder()->player();
}

QSpinBox* makeSpinBox(QWidget* parent, const char* name, int minimum, int maximum, int value,
                      const QString& suffix, const QString& accessibleName, const QString& toolTip)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setSuffix(suffix);
    box->setAccessibleName(accessibleName);
    box->setToolTip(toolTip);
    box->setFont(makeFont({}));
    return box;
}

} // namespace

SoundStrip::SoundStrip(QWidget* window, TextBox* morse, QLineEdit* dot, QLineEdit* dash,
                       QLineEdit* separator)
    : QObject(window), m_window(window), m_morse(morse), m_dot(dot), m_dash(dash),
      m_separator(separator), m_highlighted(kNoElement)
{
    m_play = addPushButton(window, "soundPlay", kPlayRect, QString::fromUtf16(kPlay));
    m_play->setAccessibleName(u"播放电码"_s);
    m_play->setToolTip(u"用声音播放电码框里的摩尔斯电码；播放时再按一次停止"_s);

    m_speed =
        makeSpinBox(window, "soundSpeed", codec::kMinimumWpm, codec::kMaximumWpm,
                    m_settings.characterWpm, QString::fromUtf16(kWordsPerMinute), u"字速"_s,
                    u"字速，单位字/分：每分钟发出的标准单词（PARIS）个数，决定点和划的长短"_s);
    m_speed->setGeometry(toPixels(kSpeedRect));

    m_settingsButton = addPushButton(window, "soundSettingsButton", kSettingsRect, u"声音设置"_s);
    m_settingsButton->setAccessibleName(u"声音设置"_s);
    m_settingsButton->setToolTip(u"有效速度（Farnsworth 间隔）、音调和音量"_s);

    m_export = addPushButton(window, "soundExport", kExportRect, u"导出声音"_s);
    m_export->setAccessibleName(u"导出声音"_s);
    m_export->setToolTip(u"把电码的声音保存为 WAV 文件"_s);

    QWidget::setTabOrder(m_play, m_speed);
    QWidget::setTabOrder(m_speed, m_settingsButton);
    QWidget::setTabOrder(m_settingsButton, m_export);

    connect(m_play, &QPushButton::clicked, this, &SoundStrip::playOrStop);
    connect(m_speed, &QSpinBox::valueChanged, this, &SoundStrip::setCharacterWpm);
    connect(m_settingsButton, &QPushButton::clicked, this, &SoundStrip::showSettings);
    connect(m_export, &QPushButton::clicked, this, &SoundStrip::exportSound);
    connect(m_morse, &QPlainTextEdit::textChanged, this, &SoundStrip::stop);

    m_highlightTimer.setInterval(kHighlightMilliseconds);
    connect(&m_highlightTimer, &QTimer::timeout, this, &SoundStrip::updateHighlight);
    window->installEventFilter(this);
}

// The window's other controls may be gone already, so only the sound is stopped here.
SoundStrip::~SoundStrip()
{
    // m_clips stops the sound and lets go of the player, unless the
    // application has let go of it first.
    if (player() != m_clips.output()) {
        m_clips.detach();
    }
}

SoundPlayer* SoundStrip::player() { return holder() != nullptr ? holder()->player() : nullptr; }

SoundStrip::Clip SoundStrip::currentClip() const
{
    const codec::SymbolSet symbols{m_dot->text().toStdU16String(), m_dash->text().toStdU16String(),
                                   m_separator->text().toStdU16String()};
    const QString text = m_morse->text();
    const sound::Speed speed{
        static_cast<double>(m_settings.characterWpm),
        static_cast<double>(std::min(m_settings.effectiveWpm, m_settings.characterWpm))};
    const sound::Timing timing = sound::timingOf(speed);
    Clip clip;
    clip.timeline = sound::timelineOf(sound::readMorse(u16View(text), symbols), timing);
    clip.voice.sampleRate = kSampleRate;
    clip.voice.frequency = m_settings.toneHz;
    clip.voice.volume = m_settings.volumePercent / 100.0;
    clip.voice.edgeSeconds = m_settings.riseMilliseconds / 1000.0;
    sound::BandConditions& band = clip.voice.band;
    band.noise = m_settings.noise;
    band.snrDb = m_settings.snrDb;
    band.noiseBandwidthHz = m_settings.noiseBandwidthHz;
    band.fading = m_settings.fading;
    band.fadingDepth = m_settings.fadingDepthPercent / 100.0;
    band.fadingPeriodSeconds = m_settings.fadingPeriodSeconds;
    clip.layout = sound::layoutOf(clip.timeline, timing, clip.voice);
    return clip;
}

bool SoundStrip::eventFilter(QObject* watched, QEvent* event)
{
    // Minimising hides the window spontaneously: the sound goes on.
    if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous()) {
        stop();
        if (m_settingsBox != nullptr) {
            m_settingsBox->hide();
        }
    }
    return QObject::eventFilter(watched, event);
}

void SoundStrip::playOrStop()
{
    if (m_playing) {
        stop();
    } else {
        play();
    }
}

void SoundStrip::play()
{
    auto clip = std::make_shared<const Clip>(currentClip());
    if (clip->timeline.elements.empty()) {
        PromptBox::warning(m_window, QString::fromUtf16(kNothingToPlay));
        return;
    }
    SoundPlayer* output = ensurePlayer();
    if (output == nullptr) {
        PromptBox::warning(m_window, noSoundDeviceMessage());
        return;
    }
    if (m_clips.output() != output) {
        m_clips.detach(); // the application's player went with its last clip
    }
    // The player answers at once; a server that turns out to be missing or
    // not to answer is told here, the usual way.
    const QString failure =
        m_clips.play(*output, std::move(clip), {{}, [this](ClipPlayer::End end) {
                                                    finished();
                                                    if (end == ClipPlayer::End::Failed) {
                                                        soundFailed(m_clips.failure());
                                                    } else if (end == ClipPlayer::End::BrokeOff) {
                                                        brokeOff();
                                                    }
                                                }});
    if (!failure.isEmpty()) {
        soundFailed(failure);
        return;
    }
    m_playing = true;
    m_play->setText(QString::fromUtf16(kStop));
    m_play->setAccessibleName(u"停止播放"_s);
    m_highlighted = kNoElement;
    m_highlightTimer.start();
    updateHighlight();
}

void SoundStrip::soundFailed(const QString& reason)
{
    logSoundFailure(QStringLiteral("the translation window cannot play"), reason);
    PromptBox::warning(m_window, noSoundDeviceMessage());
}

void SoundStrip::brokeOff()
{
    logSoundFailure(QStringLiteral("playing broke off"),
                    QStringLiteral("the sound server failed or stopped taking samples"));
    PromptBox::warning(m_window, QString::fromUtf16(kBrokeOff));
}

void SoundStrip::stop()
{
    if (!m_playing) {
        return;
    }
    m_clips.stop();
    finished();
}

void SoundStrip::finished()
{
    if (!m_playing) {
        return;
    }
    m_playing = false;
    m_highlightTimer.stop();
    clearHighlight();
    m_play->setText(QString::fromUtf16(kPlay));
    m_play->setAccessibleName(u"播放电码"_s);
}

void SoundStrip::updateHighlight()
{
    const Clip* clip = m_clips.clip();
    if (!m_playing || clip == nullptr) {
        return;
    }
    const std::size_t element = sound::latestElementAt(
        clip->timeline, clip->layout, clip->voice.sampleRate, m_clips.heardSamples());
    if (element >= clip->timeline.elements.size() || element == m_highlighted) {
        return;
    }
    const sound::SoundedElement& now = clip->timeline.elements[element];
    const bool sameCode = m_highlighted != kNoElement &&
                          clip->timeline.elements[m_highlighted].codeStart == now.codeStart;
    m_highlighted = element;
    if (sameCode) {
        return;
    }
    // The code's place is counted in the text, which the box holds in pieces.
    QTextCharFormat format;
    format.setBackground(QColor(255, 214, 102));
    format.setForeground(Qt::black);
    const auto start = static_cast<qsizetype>(now.codeStart);
    m_morse->highlightText(start, start + static_cast<qsizetype>(now.codeLength), format);
    scrollIntoView(m_morse->documentPosition(start));
}

void SoundStrip::clearHighlight()
{
    m_highlighted = kNoElement;
    m_morse->setExtraSelections({});
}

void SoundStrip::scrollIntoView(int position)
{
    QTextCursor cursor(m_morse->document());
    cursor.setPosition(position);
    const QRect at = m_morse->cursorRect(cursor);
    const int height = m_morse->viewport()->height();
    const int line = std::max(1, m_morse->fontMetrics().lineSpacing());
    QScrollBar* bar = m_morse->verticalScrollBar();
    // The box scrolls by lines.
    if (at.top() < 0) {
        bar->setValue(bar->value() - (-at.top() + line - 1) / line);
    } else if (at.bottom() > height) {
        bar->setValue(bar->value() + (at.bottom() - height + line - 1) / line);
    }
}

void SoundStrip::setCharacterWpm(int wpm)
{
    // An effective speed equal to the character speed (no extra spacing)
    // follows it; a lower one stays unless it would exceed it.
    if (m_settings.effectiveWpm >= m_settings.characterWpm) {
        m_settings.effectiveWpm = wpm;
    }
    m_settings.effectiveWpm = std::min(m_settings.effectiveWpm, wpm);
    m_settings.characterWpm = wpm;
    if (m_settingsBox != nullptr) {
        auto* effective = m_settingsBox->findChild<QSpinBox*>(u"soundEffectiveSpeed"_s);
        const QSignalBlocker quiet(effective);
        effective->setMaximum(wpm);
        effective->setValue(m_settings.effectiveWpm);
    }
}

void SoundStrip::showSettings()
{
    if (m_settingsBox == nullptr) {
        auto* box = new QDialog(m_window);
        box->setObjectName(u"soundSettings"_s);
        box->setWindowTitle(u"声音设置"_s);
        box->setFont(makeFont({}));
        auto* form = new QFormLayout;
        auto* effective = makeSpinBox(
            box, "soundEffectiveSpeed", codec::kMinimumWpm, m_settings.characterWpm,
            m_settings.effectiveWpm, QString::fromUtf16(kWordsPerMinute), u"有效速度"_s,
            u"有效速度（Farnsworth 法）：点划仍按字速发出，只拉长字符和单词之间的间隔；等于字速即不拉长"_s);
        auto* tone = makeSpinBox(box, "soundTone", codec::kMinimumToneHz, codec::kMaximumToneHz,
                                 m_settings.toneHz, u" 赫兹"_s, u"音调"_s,
                                 u"音调：蜂鸣声的频率，单位赫兹"_s);
        tone->setSingleStep(10);
        auto* volume = makeSpinBox(box, "soundVolume", 0, 100, m_settings.volumePercent, u" %"_s,
                                   u"音量"_s, u"音量：满音量的百分之几"_s);
        volume->setSingleStep(5);
        form->addRow(u"有效速度："_s, effective);
        form->addRow(u"音调："_s, tone);
        form->addRow(u"音量："_s, volume);
        auto* close = new QPushButton(u"关闭"_s, box);
        close->setObjectName(u"soundSettingsClose"_s);
        auto* columns = new QHBoxLayout(box);
        auto* column = new QVBoxLayout;
        column->addLayout(form);
        column->addWidget(close, 0, Qt::AlignRight);
        column->addStretch(1);
        columns->addLayout(column);
        auto* bandColumn = new QVBoxLayout;
        columns->addLayout(bandColumn);
        addBandControls(box, bandColumn);
        connect(effective, &QSpinBox::valueChanged, this,
                [this](int wpm) { m_settings.effectiveWpm = wpm; });
        connect(tone, &QSpinBox::valueChanged, this, [this](int hz) { m_settings.toneHz = hz; });
        connect(volume, &QSpinBox::valueChanged, this,
                [this](int percent) { m_settings.volumePercent = percent; });
        connect(close, &QPushButton::clicked, box, &QDialog::close);
        m_settingsBox = box;
    }
    m_settingsBox->show();
    m_settingsBox->raise();
    m_settingsBox->activateWindow();
}

void SoundStrip::addBandControls(QDialog* box, QBoxLayout* column)
{
    auto* keying = new QGroupBox(u"键控"_s, box);
    keying->setObjectName(u"soundKeying"_s);
    auto* keyingForm = new QFormLayout(keying);
    auto* rise = makeSpinBox(
        box, "soundRiseTime", 1, 15, m_settings.riseMilliseconds, u" 毫秒"_s, u"上升时间"_s,
        u"上升时间：每个点划的声音从无到满音量（和从满音量落回）所用的时间，单位毫秒；其中 10% 到 90% 约占六成"_s);
    keyingForm->addRow(u"上升时间："_s, rise);
    column->addWidget(keying);

    auto* band = new QGroupBox(u"传播条件"_s, box);
    band->setObjectName(u"soundBand"_s);
    auto* bandForm = new QFormLayout(band);
    auto* noise = new QCheckBox(u"加入噪声"_s, box);
    noise->setObjectName(u"soundNoise"_s);
    noise->setAccessibleName(u"加入噪声"_s);
    noise->setToolTip(u"在音调周围加入一段频带内的白噪声，像接收时的底噪"_s);
    noise->setChecked(m_settings.noise);
    auto* snr =
        makeSpinBox(box, "soundSnr", -10, 30, m_settings.snrDb, u" 分贝"_s, u"信噪比"_s,
                    u"信噪比：按键时音调的功率与噪声带宽内噪声功率之比，单位分贝；越小越难听清"_s);
    auto* bandwidth = new QComboBox(box);
    bandwidth->setObjectName(u"soundNoiseBandwidth"_s);
    bandwidth->addItem(u"500 赫兹"_s, 500);
    bandwidth->addItem(u"2400 赫兹"_s, 2400);
    bandwidth->setCurrentIndex(bandwidth->findData(m_settings.noiseBandwidthHz));
    bandwidth->setAccessibleName(u"噪声带宽"_s);
    bandwidth->setToolTip(u"噪声带宽：以音调为中心的噪声宽度，像接收机的滤波器"_s);
    bandwidth->setFont(makeFont({}));
    auto* fading = new QCheckBox(u"加入衰落（QSB）"_s, box);
    fading->setObjectName(u"soundFading"_s);
    fading->setAccessibleName(u"加入衰落"_s);
    fading->setToolTip(u"让信号缓慢地时强时弱，像电波传播中的衰落；噪声不变"_s);
    fading->setChecked(m_settings.fading);
    auto* depth =
        makeSpinBox(box, "soundFadingDepth", 0, 100, m_settings.fadingDepthPercent, u" %"_s,
                    u"衰落深度"_s, u"衰落深度：信号最弱时比最强时低多少，100% 即完全消失"_s);
    depth->setSingleStep(10);
    auto* period =
        makeSpinBox(box, "soundFadingPeriod", 2, 20, m_settings.fadingPeriodSeconds, u" 秒"_s,
                    u"衰落周期"_s, u"衰落周期：信号由强变弱再变强一次所用的秒数"_s);
    bandForm->addRow(noise);
    bandForm->addRow(u"信噪比："_s, snr);
    bandForm->addRow(u"噪声带宽："_s, bandwidth);
    bandForm->addRow(fading);
    bandForm->addRow(u"衰落深度："_s, depth);
    bandForm->addRow(u"衰落周期："_s, period);
    column->addWidget(band);
    column->addStretch(1);

    const auto enable = [=] {
        snr->setEnabled(noise->isChecked());
        bandwidth->setEnabled(noise->isChecked());
        depth->setEnabled(fading->isChecked());
        period->setEnabled(fading->isChecked());
    };
    enable();
    connect(rise, &QSpinBox::valueChanged, this,
            [this](int ms) { m_settings.riseMilliseconds = ms; });
    connect(noise, &QCheckBox::toggled, this, [this, enable](bool on) {
        m_settings.noise = on;
        enable();
    });
    connect(snr, &QSpinBox::valueChanged, this, [this](int db) { m_settings.snrDb = db; });
    connect(bandwidth, &QComboBox::currentIndexChanged, this,
            [this, bandwidth] { m_settings.noiseBandwidthHz = bandwidth->currentData().toInt(); });
    connect(fading, &QCheckBox::toggled, this, [this, enable](bool on) {
        m_settings.fading = on;
        enable();
    });
    connect(depth, &QSpinBox::valueChanged, this,
            [this](int percent) { m_settings.fadingDepthPercent = percent; });
    connect(period, &QSpinBox::valueChanged, this,
            [this](int seconds) { m_settings.fadingPeriodSeconds = seconds; });
}

void SoundStrip::exportSound()
{
    const Clip clip = currentClip();
    if (clip.timeline.elements.empty()) {
        PromptBox::warning(m_window, QString::fromUtf16(kNothingToExport));
        return;
    }
    if (!sound::fitsInWav(clip.layout.totalSamples)) {
        PromptBox::warning(m_window, QString::fromUtf16(kTooLongToExport));
        return;
    }
    const QString path =
        saveFileName(m_window, {u"导出声音"_s, QDir::home().filePath(u"摩尔斯电码.wav"_s),
                                u"WAV 声音文件 (*.wav)"_s, u"wav"_s, u"soundExportDialog"_s});
    if (path.isEmpty()) {
        return;
    }
    if (writeClip(clip, path) == Export::Failed) {
        PromptBox::warning(m_window, QString::fromUtf16(kCannotWrite));
    }
}

// The file is written under a temporary name and put in place only when
// whole, so a cancelled or failed export leaves nothing, never a cut file.
SoundStrip::Export SoundStrip::writeClip(const Clip& clip, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Export::Failed;
    }
    QProgressDialog progress(m_window);
    progress.setObjectName(u"soundExportProgress"_s);
    progress.setWindowTitle(u"导出声音"_s);
    progress.setLabelText(u"正在导出声音……"_s);
    progress.setAccessibleName(u"导出声音的进度"_s);
    auto* cancel = new QPushButton(u"取消"_s, &progress);
    cancel->setObjectName(u"soundExportCancel"_s);
    cancel->setAccessibleName(u"取消导出"_s);
    progress.setCancelButton(cancel);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setRange(0, kProgressSteps);
    // Shown only when the export runs longer than the delay.
    progress.setMinimumDuration(static_cast<int>(m_exportProgressDelay.count()));
    progress.setValue(0);

    const std::uint64_t total = sound::wavFileBytes(clip.layout.totalSamples);
    std::uint64_t written = 0;
    bool writeFailed = false;
    const sound::WavWriting result = sound::writeWavBlocks(
        clip.timeline, clip.layout, clip.voice, [&](std::span<const std::uint8_t> bytes) {
            const auto size = static_cast<qint64>(bytes.size());
            if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
                writeFailed = true;
                return false;
            }
            written += bytes.size();
            progress.setValue(static_cast<int>(written * kProgressSteps / total));
            return !progress.wasCanceled();
        });
    if (result == sound::WavWriting::Done && file.commit()) {
        return Export::Written;
    }
    file.cancelWriting();
    return progress.wasCanceled() && !writeFailed ? Export::Cancelled : Export::Failed;
}

} // namespace tinkvell::ui
