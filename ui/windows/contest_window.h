#pragma once

// "模拟比赛": a contest run against simulated callers, worked from the
// keyboard as contest loggers are (the key map of contest/key_map.h) with the
// call and the exchange copied into "呼号" and "交换". The learner's station
// ("我的呼号", checked to be a callsign; speed; tone), the mode (单台呼叫 or
// 堆叫), the length of the run and the band conditions are set before "开始";
// Enter in "我的呼号" starts too. At the end of the run (or at "停止") the log
// is checked against what the callers really sent, the score, the rate and a
// chart of the QSOs in 10-minute steps are shown, and the run is reported to
// the practice log, which the learner's record takes when one is open.
//
// The learner may also key by hand, with the key of 发报练习 (HandKey) on the
// key area "电键" beside the conditions: "手键" or "自动键 A/B" at the run's
// speed, heard as a sidetone over the band. Keys go to the key
// area only while it has the focus (a click on it, or Tab), so that Space
// still types in "呼号" and "交换"; the function keys work there as in the
// fields, and the cursor stays on the key. What is keyed is read as
// 发报练习 reads it and shown in "已发"; once the key has been up for a
// transmission's end (contest/sent_text.h) the text is read as the function
// keys' messages and the callers hear it as they hear those keys: a TU logs
// the QSO in the fields as "+" does. The callers wait while the learner keys.
//
// Time comes from a SendingClock, sound from a ContestAir and the sidetone
// from a SidetoneFactory, all given, so that the tests drive a run on exact
// times and hear what would sound.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contest/callers.h"
#include "contest/contest_log.h"
#include "contest/key_map.h"
#include "contest/sent_text.h"
#include "keyer/key_reader.h"
#include "keyer/keying.h"
#include "ui/audio/live_audio.h"
#include "ui/framework/managed_window.h"
#include "ui/practice/hand_key.h"
#include "ui/practice/sending_clock.h"
#include "ui/windows/contest_air.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tinkvell::ui {

class ResultChart;
class TextBox;

class ContestWindow final : public ManagedWindow {
    Q_OBJECT

public:
    // The sidetone of the key comes from `sidetones` (none when empty).
    ContestWindow(WindowManager& manager, ContestAirFactory air,
                  std::unique_ptr<SendingClock> clock, std::uint64_t seed,
                  SidetoneFactory sidetones = {});
    ~ContestWindow() override;

    ContestWindow(const ContestWindow&) = delete;
    ContestWindow& operator=(const ContestWindow&) = delete;

    // Starts a run with the settings shown; false, with the reason shown, when "我的呼号" holds no
    // callsign.
    bool startRun();

    // Ends the run under way: the log is checked and scored.
    void stopRun();

    [[nodiscard]] bool running() const noexcept { return m_running; }

    // The callers of the run under way, or of the last one; nullptr before the first.
    [[nodiscard]] const contest::Pileup* pileup() const noexcept { return m_pileup.get(); }

    // The log of the run under way or of the last one, checked once the run has ended.
    [[nodiscard]] const std::vector<contest::CheckedQso>& checkedLog() const noexcept
    {
        return m_checked;
    }

    [[nodiscard]] const contest::Score& score() const noexcept { return m_score; }

    // The key's edges of the transmission keyed last (or under way).
    [[nodiscard]] const keyer::KeyTimeline& keyedEdges() const noexcept { return m_keyed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] std::optional<contest::Key> contestKey(int key) const;
    // A key of the key map; `moveCursor` false keeps the focus where it is.
    void press(contest::Key key, bool moveCursor = true);
    [[nodiscard]] contest::EntryState entryState() const;
    bool keyAreaEvent(QEvent* event);
    void keyEdge(const keyer::KeyEdge& edge);
    void setSounding(bool down);
    void openSidetone();
    void closeSidetone();
    // Reads the transmission keyed so far, and ends it once the key has been up long enough.
    void readKeyed();
    [[nodiscard]] double keyedEndMs() const;
    // What was keyed goes to the callers as the function keys' messages.
    void sentByHand(const contest::SentReading& reading, double startMs, double endMs);
    // The transmission keyed under way is dropped, unheard.
    void dropKeyed();
    // The wake-up: the key, the keyed text and the run brought up to now.
    void wokeAll();
    void send(const std::vector<contest::Message>& messages);
    void logQso();
    void woke();
    void scheduleWake();
    void showStatus();
    void finishRun();
    void showResult();
    [[nodiscard]] double runLengthMs() const;

    ContestAirFactory m_airFactory;
    std::unique_ptr<SendingClock> m_clock;
    std::uint64_t m_seed;
    std::uint64_t m_runs = 0;
    std::unique_ptr<ContestAir> m_air;
    std::unique_ptr<contest::Pileup> m_pileup; // the run under way or the last one
    bool m_running = false;
    std::string m_myCall;
    std::string m_sentCall; // the call last sent with the exchange
    int m_serial = 1;
    double m_startMs = 0;
    double m_endMs = 0; // infinity: until stopped
    double m_operatorEndMs = 0;
    std::vector<contest::LoggedQso> m_log;
    std::vector<contest::CheckedQso> m_checked;
    contest::Score m_score;

    SidetoneFactory m_sidetones;
    std::unique_ptr<Sidetone> m_sidetone;
    bool m_sounding = false;
    keyer::KeyTimeline m_keyed; // the transmission keyed last, or under way
    bool m_keyedOpen = false;   // a transmission is being keyed
    double m_keyedStartMs = 0;
    keyer::KeyReading m_keyedReading;
    HandKey m_hand;

    QLabel* m_myCallLabel = nullptr;
    QLineEdit* m_myCallBox = nullptr;
    QLabel* m_speedLabel = nullptr;
    QSpinBox* m_speedBox = nullptr;
    QLabel* m_toneLabel = nullptr;
    QSpinBox* m_toneBox = nullptr;
    QPushButton* m_backButton = nullptr;
    QLabel* m_modeLabel = nullptr;
    QComboBox* m_modeBox = nullptr;
    QLabel* m_lengthLabel = nullptr;
    QComboBox* m_lengthBox = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLabel* m_conditionsLabel = nullptr;
    QCheckBox* m_qrmCheck = nullptr;
    QCheckBox* m_qrnCheck = nullptr;
    QCheckBox* m_qsbCheck = nullptr;
    QCheckBox* m_flutterCheck = nullptr;
    QCheckBox* m_lidsCheck = nullptr;
    QLabel* m_callLabel = nullptr;
    QLineEdit* m_callBox = nullptr;
    QLabel* m_exchangeLabel = nullptr;
    QLineEdit* m_exchangeBox = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_keysLabel = nullptr;
    QLabel* m_logLabel = nullptr;
    QTableWidget* m_logTable = nullptr;
    QLabel* m_resultLabel = nullptr;
    TextBox* m_resultBox = nullptr;
    ResultChart* m_rateChart = nullptr;
    QComboBox* m_keyTypeBox = nullptr;
    QLabel* m_keyPad = nullptr;
    QLabel* m_sentLabel = nullptr;
    QLineEdit* m_sentBox = nullptr;
};

// The window with the program's air, sidetone and clock and a random seed.
[[nodiscard]] ManagedWindow* makeContestWindow(WindowManager& manager);

} // namespace tinkvell::ui
