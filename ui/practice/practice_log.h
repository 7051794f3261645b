#pragma once

// Where the practice windows report each finished practice, so that the
// learner's record, when one is open, takes it in. The windows know only
// this log; the record window listens to it. A practice finished while no
// record listens is kept for the run, and offered to the next record the
// learner creates or opens. The open record's course is here too, for the
// practice windows to start from.

#include <cstddef>
#include <vector>

#include <QObject>

#include "record/learner_record.h"
#include "ui/framework/window_manager.h"

namespace tinkvell::ui {

class PracticeLog final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Stamps the practice with the local date and time and hands it to the listening record, or
    // keeps it when none listens.
    void report(record::Practice practice);

    // An open record takes the practices from now on (true) or no longer (false).
    void setListening(bool listening) noexcept { m_listening = listening; }

    // The practices of this run that no record took, oldest first.
    [[nodiscard]] const std::vector<record::Practice>& unrecorded() const noexcept
    {
        return m_unrecorded;
    }

    // Forgets the unrecorded practices (a record has taken them).
    void clearUnrecorded() { m_unrecorded.clear(); }

    // The open record's course, or nullptr without one; its owner keeps it alive while set.
    [[nodiscard]] const record::Course* course() const noexcept { return m_course; }

    // A record was opened (its course) or closed (nullptr).
    void setCourse(const record::Course* course);

signals:
    // A practice has finished while a record listens.
    void finished(const tinkvell::record::Practice& practice);

    // A record with its course was opened, or the record was closed.
    void courseChanged();

private:
    bool m_listening = false;
    const record::Course* m_course = nullptr;
    std::vector<record::Practice> m_unrecorded;
};

// The program's one practice log, shared by its windows through the manager.
[[nodiscard]] PracticeLog& practiceLog(WindowManager& manager);

} // namespace tinkvell::ui
