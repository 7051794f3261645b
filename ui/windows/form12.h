#pragma once

// "听码识别": Morse code read by ear for the user, from a WAV file or live from
// the microphone, into the box "识别结果", with the tone and speed found, a
// spectrum around the tone and a level meter.
//
// A file is decoded on a worker thread, a block at a time, with a progress
// bar; "停止" cancels it, as it stops the microphone. The file the user picks
// is the only file the program ever reads, and only to decode it. The text
// goes to the clipboard ("复制") or into the translation window's 明文 box
// ("送到翻译界面"). Hiding the window stops any decoding and keeps the text; a
// title-bar close discards it.

#include <atomic>
#include <memory>
#include <thread>

#include "decoder/sound_decoder.h"
#include "ui/audio/live_audio.h"
#include "ui/framework/managed_window.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tinkvell::ui {

class TextBox;
class LevelMeter;
class SpectrumView;

class Form12 final : public ManagedWindow {
    Q_OBJECT

public:
    Form12(WindowManager& manager, MicrophoneFactory microphones);
    ~Form12() override;

    // Decodes the WAV file at `path` as "打开声音文件" does after the dialog
    // (false, with the warning shown, when it cannot be read).
    bool decodeFile(const QString& path);

    // Whether a file or the microphone is being decoded.
    [[nodiscard]] bool busy() const noexcept { return m_worker.joinable() || m_microphone; }

signals:
    // A file's decoding ended (finished, failed or cancelled).
    void fileDone();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void openFile();
    void startMicrophone();
    void stop();
    void sendToTranslation();
    void setBusy(bool busy);
    // Shows what the decoder has read and hears.
    void showDecoder(decoder::SoundDecoder& decoder);
    void showReading(double toneHz, double wpm);
    void joinWorker();

    MicrophoneFactory m_microphones;
    std::unique_ptr<Microphone> m_microphone;
    std::unique_ptr<decoder::SoundDecoder> m_liveDecoder;
    int m_liveRate = 0;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    qint64 m_lastView = 0;

    QPushButton* m_Command1 = nullptr; // 打开声音文件
    QPushButton* m_Command2 = nullptr; // 麦克风
    QPushButton* m_Command3 = nullptr; // 停止
    QProgressBar* m_ProgressBar1 = nullptr;
    QLabel* m_Label1 = nullptr; // tone
    QLabel* m_Label2 = nullptr; // speed
    SpectrumView* m_Picture1 = nullptr;
    LevelMeter* m_Picture2 = nullptr;
    QLabel* m_Label3 = nullptr;
    TextBox* m_T1 = nullptr;
    QPushButton* m_Command4 = nullptr; // 复制
    QPushButton* m_Command5 = nullptr; // 送到翻译界面
};

// The window with the program's microphone.
[[nodiscard]] ManagedWindow* makeForm12(WindowManager& manager);

} // namespace tinkvell::ui
