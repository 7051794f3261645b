#pragma once

// The sending practice "发报练习": a key on the keyboard and the mouse, read
// back as text while keying, with a sidetone, an analysis of the fist and an
// echo drill.
//
// The key area ("电键") takes the focus when the window opens. With "手键"
// chosen, Space or the left mouse button held on the area is a straight key
// (so are the paddle keys); with "自动键 A" or "自动键 B" Left Ctrl or "[" is
// the dit paddle and Right Ctrl or "]" the dah paddle (the left and right
// mouse buttons too), swapped by "左右对调", and the iambic keyer sends at the
// chosen speed. Keys repeated by the operating system are ignored, also where
// the repeat comes as a release and a press that are not marked as a repeat:
// a key let go counts as let go (at the time it was let go) only when it has
// not come down again within kKeyRepeatGapMs.
//
// Everything keyed since the window was made (or since "清除") is one run: the
// reading of the whole run is shown live in "译出", and after every pause of
// two seconds "手法分析" shows the figures of the stretch before the pause and
// of the whole run, and the picture beside it the lengths of the whole run.
// Nothing is saved; a title-bar close forgets the run, hiding keeps it.
//
// The time comes from a SendingClock; the sidetone from a SidetoneFactory,
// opened when the window shows (so that the first element keyed sounds
// whole) and closed when it is hidden.
//
// With "麦克风" the key is a tone heard by the microphone (a practice
// oscillator or a rig's sidetone held to it): the sound decoder's marks and
// spaces are the key's edges, read, analysed and drilled as keyed ones, on the
// window's clock as the sound arrived; the window's own sidetone stays quiet.
// "打开声音文件" does the same with a WAV file of the learner's sending, which
// then is the run, ending at the time it was opened.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "decoder/sound_decoder.h"
#include "keyer/echo_drill.h"
#include "keyer/key_reader.h"
#include "keyer/keying.h"
#include "ui/audio/live_audio.h"
#include "ui/framework/managed_window.h"
#include "ui/practice/hand_key.h"
#include "ui/practice/sending_clock.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tinkvell::ui {

class LengthHistogram;
class TextBox;

class SendingPracticeWindow final : public ManagedWindow {
    Q_OBJECT

public:
    // The window with its own sidetone maker, clock, and a seed for the echo drill's prompts.
    // The microphone, for the key type "麦克风", comes from `microphones` (none when empty).
    SendingPracticeWindow(WindowManager& manager, SidetoneFactory sidetones,
                          std::unique_ptr<SendingClock> clock, std::uint64_t seed,
                          MicrophoneFactory microphones = {});
    ~SendingPracticeWindow() override;

    SendingPracticeWindow(const SendingPracticeWindow&) = delete;
    SendingPracticeWindow& operator=(const SendingPracticeWindow&) = delete;

    // The run's key edges so far (tests compare them).
    [[nodiscard]] const keyer::KeyTimeline& edges() const noexcept { return m_edges; }

    // Keys from the WAV file at `path` as "打开声音文件" does after the dialog:
    // its marks and spaces become the run. False, with the reason shown, when
    // it cannot be read.
    bool keyFromFile(const QString& path);

    // Whether the microphone is listening (key type "麦克风", the window shown).
    [[nodiscard]] bool listening() const noexcept { return m_microphone != nullptr; }

    // How long a key let go is held back to see whether it comes down again at once.
    static constexpr double kKeyRepeatGapMs = HandKey::kKeyRepeatGapMs;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class KeyKind { Straight, IambicA, IambicB, Microphone };

    [[nodiscard]] KeyKind keyKind() const;
    bool keyEvent(QEvent* event);
    bool mouseEvent(QEvent* event);
    // The clock's wake-up: a key held back long enough is let go, the keyer and the text move on.
    void woke();
    // The key's kind follows "键型" (the microphone's is no key of the keyboard).
    void followKeyKind();
    // Lets go of every key and paddle held (the keyer finishes its element).
    void releaseKeys();
    // Ends the keyer at once, cutting an element under way.
    void stopKeyer();
    void setSounding(bool down);
    void openSidetone();
    void sidetoneCannotSound(const QString& problem);
    void refresh();
    // Brings "译出" to the text read, changing only the part that differs.
    void showReading(const QString& text);
    void scheduleWake();
    void analyse();
    void clearRun();
    void sendToTranslation();
    void startOrEndEcho();
    void echoWord(const std::u16string& keyed);
    void showPrompt();
    // Starts or stops the microphone as the key type and the window ask.
    void followMicrophone();
    void stopMicrophone();
    void heard(std::span<const float> mono, int sampleRate);
    // Adds the decoder's edges since the last call, its first sample at `originMs`.
    void takeHeardEdges(decoder::SoundDecoder& decoder, int sampleRate, double originMs);
    void openSoundFile();

    SidetoneFactory m_sidetones;
    std::unique_ptr<SendingClock> m_clock;
    std::uint64_t m_seed;
    std::unique_ptr<Sidetone> m_sidetone;
    bool m_sidetoneTried = false;
    bool m_sounding = false;

    MicrophoneFactory m_microphones;
    std::unique_ptr<Microphone> m_microphone;
    std::unique_ptr<decoder::SoundDecoder> m_heardDecoder; // the microphone's
    int m_heardRate = 0;
    double m_heardOriginMs = 0; // the time of the microphone's first sample

    keyer::KeyTimeline m_edges; // the run
    HandKey m_hand;
    keyer::KeyReader m_reader;          // the run read so far
    std::size_t m_analysedElements = 0; // elements already in an analysis
    std::size_t m_stretchStart = 0;     // the first element after the last pause

    std::unique_ptr<keyer::EchoDrill> m_drill;
    std::size_t m_echoFrom = 0; // where the keying for the current prompt starts in the text
    int m_drillCount = 0;

    QLabel* m_keyTypeLabel = nullptr;
    QComboBox* m_keyTypeBox = nullptr;
    QLabel* m_speedLabel = nullptr;
    QSpinBox* m_speedBox = nullptr;
    QCheckBox* m_swapPaddlesCheck = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_openSoundButton = nullptr; // 打开声音文件
    QLabel* m_keyPad = nullptr;
    QLabel* m_sidetoneStatusLabel = nullptr;
    QLabel* m_readingLabel = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_sendToTranslationButton = nullptr;
    TextBox* m_readingBox = nullptr;
    QLabel* m_fistLabel = nullptr;
    TextBox* m_fistBox = nullptr;
    LengthHistogram* m_lengthHistogram = nullptr;
    QLabel* m_drillLabel = nullptr;
    QComboBox* m_drillKindBox = nullptr;
    QComboBox* m_drillLessonBox = nullptr;
    QPushButton* m_drillStartButton = nullptr;
    QLabel* m_drillPromptLabel = nullptr;
    QLabel* m_drillResultLabel = nullptr;
    QPushButton* m_backButton = nullptr;
};

// The window with the program's sidetone and clock and a random seed.
[[nodiscard]] ManagedWindow* makeSendingPracticeWindow(WindowManager& manager);

} // namespace tinkvell::ui
