#pragma once

// "听码识别": Morse code read by ear for the user, from a WAV file or live from
// the microphone, into the box "识别结果", with the tone and speed found, a
// spectrum around the tone and a level meter.
//
// A file is decoded on a worker thread, which also reads its header, a block
// of sound at a time, with a progress bar. The window shows the news at most
// every kViewMilliseconds, one request in its event queue at a time, and the
// text goes into the box as lines that end at a word gap (breaks that are not
// in the text), so that Qt never lays out one ever-growing paragraph again;
// only the new text goes in, so assistive technology hears only that. "停止"
// cancels the decoding as it stops the microphone, without waiting for the
// decoder's step in progress, whose thread then ends by itself. The file the user picks
// is the only file the program ever reads, and only to decode it. The text
// goes to the clipboard ("复制") or into the translation window's 明文 box
// ("送到翻译界面"). Hiding the window stops any decoding and keeps the text; a
// title-bar close discards it.
//
// Right of these, the band: a waterfall of 200 to 3000 Hz (a click picks the
// signal to read, "锁定" holds the decoder on it, "自动寻找" lets it find one
// again), the decoder's 带宽, 速度 and 门限, and with "多信号" every signal of
// the band read at once in a table (frequency, speed, SNR, callsigns and
// text); choosing a row reads that signal in 识别结果. The spectra and the
// band are worked out on the decoding thread (for the microphone, where its
// samples arrive); the window only draws them. With none of these touched the
// decoding is as before.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "decoder/band_reader.h"
#include "decoder/sound_decoder.h"
#include "ui/audio/live_audio.h"
#include "ui/framework/managed_window.h"
#include "ui/practice/decoding_mailbox.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tinkvell::ui {

class TextBox;
class LevelMeter;
class SpectrumView;
class WaterfallView;

class DecodingWindow final : public ManagedWindow {
    Q_OBJECT

public:
    // Milliseconds of a steady clock, asked from the decoding thread; a test's
    // own clock decides when the window is shown the news.
    using DecodingClock = std::function<std::int64_t()>;

    // The window with its microphone and the decoding's clock (the steady clock when empty).
    DecodingWindow(WindowManager& manager, MicrophoneFactory microphones, DecodingClock clock = {});
    ~DecodingWindow() override;

    // Decodes the WAV file at `path` as "打开声音文件" does after the dialog
    // (false, with the warning shown, when it cannot be opened). A file that
    // cannot be decoded is told by a warning once its header has been read,
    // before fileDone(); the text in the box stays until decoding starts.
    bool decodeFile(const QString& path);

    // Whether a file or the microphone is being decoded.
    [[nodiscard]] bool busy() const noexcept { return m_job != nullptr || m_microphone; }

    // What the user set for the decoder and the band, as the decoding gets it.
    [[nodiscard]] const DecodingSettings& settings() const noexcept { return m_settings; }

signals:
    // A file's decoding ended (finished, refused or cancelled).
    void fileDone();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    struct FileJob;

    void openFile();
    void startMicrophone();
    void stop();
    void sendToTranslation();
    void setBusy(bool busy);
    // Shows what the decoder has read and hears.
    void showDecoder(decoder::SoundDecoder& decoder);
    void showReading(double toneHz, double wpm);
    // Shows what the decoding thread of `job` has posted, if it is still the window's.
    void takeNews(const std::shared_ptr<FileJob>& job);
    void showNews(DecodingNews news);
    // Empties the box for a new text.
    void clearText();
    // Appends decoded text at the end of the box.
    void appendText(const QString& text);
    // Lets go of decoding threads that have ended.
    void joinEndedThreads(bool all);
    // The user pointed at a frequency (0: let the decoder find the signal).
    void pick(double hz);
    // Reads the controls into the settings and hands them to the decoding.
    void settingsChanged();
    // Shows the signals of the band in the table, the one followed kept chosen.
    void showBand(const std::vector<decoder::BandSignal>& band);
    // The user chose a row of the table.
    void chooseSignal();

    MicrophoneFactory m_microphones;
    std::unique_ptr<Microphone> m_microphone;
    std::unique_ptr<decoder::SoundDecoder> m_liveDecoder;
    std::unique_ptr<decoder::BandReader> m_liveBand;
    DecodingSettings m_settings;
    int m_followedSignal = -1; // the id of the band's signal chosen in the table
    int m_liveRate = 0;
    DecodingClock m_clock;
    std::shared_ptr<FileJob> m_job; // the file being decoded
    std::thread m_worker;           // its thread
    // Threads of cancelled files still finishing the decoder's step they were in.
    std::vector<std::pair<std::thread, std::shared_ptr<FileJob>>> m_ending;
    // The sound fed to the microphone's decoder when its reading was last
    // shown; none: it is shown at the next sound.
    std::optional<std::size_t> m_lastView;
    qsizetype m_lineLength = 0; // characters in the box's last line so far
    bool m_breakDue = false;    // the next character starts a new line

    QPushButton* m_openFileButton = nullptr;   // 打开声音文件
    QPushButton* m_microphoneButton = nullptr; // 麦克风
    QPushButton* m_stopButton = nullptr;       // 停止
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_toneLabel = nullptr;  // tone
    QLabel* m_speedLabel = nullptr; // speed
    SpectrumView* m_spectrumView = nullptr;
    LevelMeter* m_levelMeter = nullptr;
    QLabel* m_resultLabel = nullptr;
    TextBox* m_resultBox = nullptr;
    QPushButton* m_copyButton = nullptr;              // 复制
    QPushButton* m_sendToTranslationButton = nullptr; // 送到翻译界面
    WaterfallView* m_waterfall = nullptr;
    QCheckBox* m_lockCheck = nullptr;    // 锁定
    QLabel* m_pickedLabel = nullptr;     // the frequency picked
    QPushButton* m_findButton = nullptr; // 自动寻找
    QCheckBox* m_bandCheck = nullptr;    // 多信号
    QComboBox* m_bandwidthBox = nullptr; // 带宽
    QSpinBox* m_wpmBox = nullptr;        // 速度 (its lowest value: 自动)
    QSpinBox* m_squelchBox = nullptr;    // 门限 (0: 关)
    QTableWidget* m_bandTable = nullptr; // the signals of the band
};

// The window with the program's microphone.
[[nodiscard]] ManagedWindow* makeDecodingWindow(WindowManager& manager);

} // namespace tinkvell::ui
