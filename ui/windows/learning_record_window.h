#pragma once

// "学习记录": the learner's record file. "新建记录…" chooses where to save a
// new record (or, with a record open, a copy of it: the way to save it
// elsewhere when its own file cannot be written), "打开记录…" reads one, and
// "关闭记录" lets it go; the label says which file is open. While a record
// is open, every practice the practice windows finish is added to it and the
// file is saved at once through QSaveFile, so a failed save leaves the file
// as it was; the record then stays in memory and the learner is told.
//
// A file that cannot be read as a record is named with what is wrong and
// changes nothing, a record already open stays open. Practices finished
// before any record was open are offered to the next record created or
// opened. The program reads and writes no other file for the record.
//
// Below the buttons, pictures of the open record's progress, one per tab:
// accuracy over time, 字/分 over time per mode, characters × recent
// practices coloured by accuracy, reaction time per character, and the
// fist's dah:dit ratio and spreads over time. Each picture has its figures
// beside it as a table, for screen readers.

#include <optional>

#include <QString>

#include "record/learner_record.h"
#include "ui/framework/managed_window.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace tinkvell::ui {

class FigureTable;
class ProgressChart;

class LearningRecordWindow final : public ManagedWindow {
    Q_OBJECT

public:
    explicit LearningRecordWindow(WindowManager& manager);
    ~LearningRecordWindow() override;

    // Writes a new record (a copy of the open one, if any) to `path` and keeps it open there;
    // false, after telling the user, when it cannot be written.
    bool createRecord(const QString& path);

    // Reads the record at `path` and keeps it open; false, after telling the user what is wrong,
    // when it is no record this program can read.
    bool openRecord(const QString& path);

    // Lets the open record go; practices are no longer saved.
    void closeRecord();

    // The open record, if any.
    [[nodiscard]] const std::optional<record::Record>& openedRecord() const noexcept
    {
        return m_record;
    }

    // The open record's file; empty without one.
    [[nodiscard]] const QString& recordPath() const noexcept { return m_path; }

protected:
    // The title bar's close only hides the window: the record stays open for the practices.
    void titleBarClose() override;

private:
    void practiceFinished(const record::Practice& practice);
    // Asks whether this run's unrecorded practices go into the record; adds them on Yes.
    bool offerUnrecorded(record::Record& into);
    // Writes the record to the file; false, after telling the user, when that failed.
    bool write(const record::Record& record, const QString& path);
    void showState();
    // Draws the open record's pictures and fills their tables (empty without a record).
    void showProgress();
    // A tab of the pictures: the chart over its table.
    void addProgressTab(const QString& title, ProgressChart*& chart, FigureTable*& table);

    std::optional<record::Record> m_record;
    QString m_path;

    QLabel* m_Label1 = nullptr;
    QPushButton* m_Command1 = nullptr;
    QPushButton* m_Command2 = nullptr;
    QPushButton* m_Command3 = nullptr;
    QPushButton* m_Command4 = nullptr;

    QTabWidget* m_progressTabs = nullptr;
    ProgressChart* m_accuracyChart = nullptr;
    FigureTable* m_accuracyTable = nullptr;
    ProgressChart* m_speedChart = nullptr;
    FigureTable* m_speedTable = nullptr;
    ProgressChart* m_gridChart = nullptr;
    FigureTable* m_gridTable = nullptr;
    ProgressChart* m_reactionChart = nullptr;
    FigureTable* m_reactionTable = nullptr;
    ProgressChart* m_fistChart = nullptr;
    FigureTable* m_fistTable = nullptr;
};

} // namespace tinkvell::ui
