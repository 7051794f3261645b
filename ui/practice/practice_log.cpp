#include "ui/practice/practice_log.h"

#include <QDateTime>

namespace tinkvell::ui {

void PracticeLog::report(record::Practice practice)
{
    if (practice.time.empty()) {
        const QDateTime now = QDateTime::currentDateTime();
        practice.time =
            now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString();
    }
    if (m_listening) {
        emit finished(practice);
    } else {
        m_unrecorded.push_back(std::move(practice));
    }
}

void PracticeLog::setCourse(const record::Course* course)
{
    m_course = course;
    emit courseChanged();
}

PracticeLog& practiceLog(WindowManager& manager) { return manager.sharedPart<PracticeLog>(); }

} // namespace tinkvell::ui
