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

#include <optional>

#include <QString>

#include "record/learner_record.h"
#include "ui/framework/managed_window.h"

class QLabel;
class QPushButton;

namespace tinkvell::ui {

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

    std::optional<record::Record> m_record;
    QString m_path;

    QLabel* m_Label1 = nullptr;
    QPushButton* m_Command1 = nullptr;
    QPushButton* m_Command2 = nullptr;
    QPushButton* m_Command3 = nullptr;
    QPushButton* m_Command4 = nullptr;
};

} // namespace tinkvell::ui
