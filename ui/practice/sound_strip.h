#pragma once

// The sound controls of the translation window, in the free strip right of
// its "摩尔斯电码：" label: play (stop while playing), the character speed, a
// settings box with the effective (Farnsworth) speed, the tone and the
// volume, the rise time and band conditions (noise, fading), and export as a
// WAV file. Playing sounds the Morse box read with
// the current symbol strings and highlights the code being heard. The
// settings last for the run.

#include <chrono>
#include <cstddef>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "codec/morse_timing.h"
#include "sound/rendering.h"
#include "sound/timeline.h"
#include "ui/audio/clip_player.h"

class QBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace tinkvell::ui {

class SoundPlayer;
class TextBox;

// What the user has chosen, for the rest of the run.
struct SoundSettings final {
    int characterWpm = 20;
    int effectiveWpm = 20; // equal to characterWpm: no Farnsworth spacing
    int toneHz = codec::kDefaultToneHz;
    int volumePercent = 80;
    int riseMilliseconds = 5; // the keying edge, from silence to full
    // Band conditions, off by default.
    bool noise = false;
    int snrDb = 10;
    int noiseBandwidthHz = 500; // 500 or 2400
    bool fading = false;
    int fadingDepthPercent = 50;
    int fadingPeriodSeconds = 10;
};

class SoundStrip final : public QObject {
    Q_OBJECT

public:
    // Places the controls on `window`; the boxes are the Morse box and the
    // dot, dash and separator boxes of the same window.
    SoundStrip(QWidget* window, TextBox* morse, QLineEdit* dot, QLineEdit* dash,
               QLineEdit* separator);
    ~SoundStrip() override;

    SoundStrip(const SoundStrip&) = delete;
    SoundStrip& operator=(const SoundStrip&) = delete;

    [[nodiscard]] const SoundSettings& settings() const noexcept { return m_settings; }

    // True from play until the sound has been heard to its end or stopped.
    [[nodiscard]] bool playing() const noexcept { return m_playing; }

    // The Morse box's text as sound with the current settings, and where it
    // sits in its clip (for export, and for tests comparing what was heard).
    using Clip = sound::Clip;
    [[nodiscard]] Clip currentClip() const;

    // The player, for tests and benchmarks; nullptr until sound is first played.
    [[nodiscard]] static SoundPlayer* player();

    static constexpr int kSampleRate = sound::kSampleRate;

    // How long an export runs before its progress (with 取消) is shown; tests
    // set 0 to see it at once.
    void setExportProgressDelay(std::chrono::milliseconds delay) noexcept
    {
        m_exportProgressDelay = delay;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void playOrStop();
    void play();
    void stop();
    void finished();
    void soundFailed(const QString& reason);
    void brokeOff();
    void exportSound();
    enum class Export { Written, Cancelled, Failed };
    Export writeClip(const Clip& clip, const QString& path);
    void showSettings();
    // The rise time and the band conditions, in a column of the settings box
    // right of its first controls, which keep their places.
    void addBandControls(QDialog* box, QBoxLayout* column);
    void setCharacterWpm(int wpm);
    void updateHighlight();
    void clearHighlight();
    // Brings the text at `position` of the Morse box into view without moving its cursor.
    void scrollIntoView(int position);

    QWidget* m_window;
    TextBox* m_morse;
    QLineEdit* m_dot;
    QLineEdit* m_dash;
    QLineEdit* m_separator;
    QPushButton* m_play = nullptr;
    QSpinBox* m_speed = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QPushButton* m_export = nullptr;
    QPointer<QDialog> m_settingsBox;

    SoundSettings m_settings;
    bool m_playing = false;
    ClipPlayer m_clips;
    std::size_t m_highlighted; // element whose code is highlighted
    QTimer m_highlightTimer;
    std::chrono::milliseconds m_exportProgressDelay{1000};
};

} // namespace tinkvell::ui
