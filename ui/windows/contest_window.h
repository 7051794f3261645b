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
// Time comes from a SendingClock and sound from a ContestAir, both given, so
// that the tests drive a run on exact times and hear what would sound.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contest/callers.h"
#include "contest/contest_log.h"
#include "contest/key_map.h"
#include "ui/framework/managed_window.h"
#include "ui/windows/contest_air.h"
#include "ui/windows/sending_clock.h"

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
    ContestWindow(WindowManager& manager, ContestAirFactory air,
                  std::unique_ptr<SendingClock> clock, std::uint64_t seed);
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] std::optional<contest::Key> contestKey(int key) const;
    void press(contest::Key key);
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

    QLabel* m_Label1 = nullptr;
    QLineEdit* m_T1 = nullptr;
    QLabel* m_Label2 = nullptr;
    QSpinBox* m_Spin1 = nullptr;
    QLabel* m_Label3 = nullptr;
    QSpinBox* m_Spin2 = nullptr;
    QPushButton* m_Command3 = nullptr;
    QLabel* m_Label4 = nullptr;
    QComboBox* m_Combo1 = nullptr;
    QLabel* m_Label5 = nullptr;
    QComboBox* m_Combo2 = nullptr;
    QPushButton* m_Command1 = nullptr;
    QPushButton* m_Command2 = nullptr;
    QLabel* m_Label6 = nullptr;
    QCheckBox* m_Check1 = nullptr;
    QCheckBox* m_Check2 = nullptr;
    QCheckBox* m_Check3 = nullptr;
    QCheckBox* m_Check4 = nullptr;
    QCheckBox* m_Check5 = nullptr;
    QLabel* m_Label7 = nullptr;
    QLineEdit* m_T2 = nullptr;
    QLabel* m_Label8 = nullptr;
    QLineEdit* m_T3 = nullptr;
    QLabel* m_Label9 = nullptr;
    QLabel* m_Label10 = nullptr;
    QLabel* m_Label11 = nullptr;
    QTableWidget* m_Table1 = nullptr;
    QLabel* m_Label12 = nullptr;
    TextBox* m_T4 = nullptr;
    ResultChart* m_Chart1 = nullptr;
};

// The window with the program's air and clock and a random seed.
[[nodiscard]] ManagedWindow* makeContestWindow(WindowManager& manager);

} // namespace tinkvell::ui
