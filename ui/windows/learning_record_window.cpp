#include "ui/windows/learning_record_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>

#include "ui/framework/window_manager.h"
#include "ui/practice/practice_log.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/prompt_box.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

QString shownPath(const QString& path) { return QDir::toNativeSeparators(path); }

// What is wrong with a file that was not read as a record.
QString readErrorText(const record::ReadResult& read, const QString& path)
{
    const QString file = shownPath(path);
    switch (read.error) {
    case record::ReadError::NotARecord:
        return u"文件“%1”不是学习记录（没有“tinkvell-record”格式标记）。"_s.arg(file);
    case record::ReadError::Truncated:
        return u"学习记录“%1”不完整：文件在中途断了。"_s.arg(file);
    case record::ReadError::InvalidJson:
        return read.position > 0
                   ? u"学习记录“%1”已损坏：第 %2 个字节处不是有效的 JSON 文本。"_s.arg(file).arg(
                         read.position)
                   : u"学习记录“%1”已损坏：不是有效的 JSON 文本。"_s.arg(file);
    case record::ReadError::NewerVersion:
        return u"学习记录“%1”是第 %2 版格式，由较新的程序写成；本程序只能读取第 %3 版。"_s.arg(file)
            .arg(read.version)
            .arg(record::kFormatVersion);
    case record::ReadError::TooLarge:
        break;
    case record::ReadError::BadValue:
        return u"学习记录“%1”中“%2”的值不对（缺少、类型不对或超出范围）。"_s.arg(
            file, QString::fromStdString(read.field));
    }
    return u"文件“%1”超过 64 MiB，不是学习记录。"_s.arg(file);
}

} // namespace

LearningRecordWindow::LearningRecordWindow(WindowManager& manager)
    : ManagedWindow(manager, WindowId::LearningRecord)
{
    setUpFrame(u"学习记录"_s, 6600, 2160);

    m_Label1 = addLabel(this, "Label1", {240, 180, 6120, 1020}, {});
    m_Command1 = addPushButton(this, "Command1", {240, 1440, 1500, 420}, u"新建记录…"_s);
    m_Command1->setToolTip(u"选一个位置保存新的学习记录；已打开记录时，把它另存到那里"_s);
    m_Command2 = addPushButton(this, "Command2", {1860, 1440, 1500, 420}, u"打开记录…"_s);
    m_Command2->setToolTip(u"打开以前保存的学习记录，之后的练习结果都存进去"_s);
    m_Command3 = addPushButton(this, "Command3", {3480, 1440, 1500, 420}, u"关闭记录"_s);
    m_Command3->setToolTip(u"不再把练习结果存进这个记录"_s);
    m_Command4 = addPushButton(this, "Command4", {5340, 1440, 1020, 420}, u"返回"_s);

    const FileDialogRequest request{
        .title = {},
        .proposed = {},
        .filter = u"学习记录 (*.json)"_s,
        .defaultSuffix = u"json"_s,
        .objectName = {},
    };
    connect(m_Command1, &QPushButton::clicked, this, [this, request] {
        FileDialogRequest save = request;
        save.title = u"新建学习记录"_s;
        save.proposed = QDir::home().filePath(u"学习记录.json"_s);
        save.objectName = u"RecordSaveDialog"_s;
        const QString path = saveFileName(this, save);
        if (!path.isEmpty()) {
            createRecord(path);
        }
    });
    connect(m_Command2, &QPushButton::clicked, this, [this, request] {
        FileDialogRequest open = request;
        open.title = u"打开学习记录"_s;
        open.proposed = QDir::homePath();
        open.objectName = u"RecordOpenDialog"_s;
        const QString path = openFileName(this, open);
        if (!path.isEmpty()) {
            openRecord(path);
        }
    });
    connect(m_Command3, &QPushButton::clicked, this, &LearningRecordWindow::closeRecord);
    hideOnClick(m_Command4);
    connect(&practiceLog(manager), &PracticeLog::finished, this,
            &LearningRecordWindow::practiceFinished);

    showState();
    centreOnScreen();
}

LearningRecordWindow::~LearningRecordWindow()
{
    if (m_record.has_value()) {
        practiceLog(manager()).setListening(false);
        practiceLog(manager()).setCourse(nullptr);
    }
}

void LearningRecordWindow::titleBarClose() { manager().hide(WindowId::LearningRecord); }

bool LearningRecordWindow::offerUnrecorded(record::Record& into)
{
    const std::vector<record::Practice>& unrecorded = practiceLog(manager()).unrecorded();
    if (unrecorded.empty() ||
        !PromptBox::question(this, u"本次运行中已完成 %1 次练习，还没有存进学习记录。"
                                   u"要把它们加入这个记录吗？"_s.arg(unrecorded.size()))) {
        return false;
    }
    for (const record::Practice& practice : unrecorded) {
        into.addPractice(practice);
    }
    return true;
}

bool LearningRecordWindow::createRecord(const QString& path)
{
    record::Record created = m_record.value_or(record::Record{});
    const bool tookUnrecorded = !m_record.has_value() && offerUnrecorded(created);
    if (!write(created, path)) {
        return false;
    }
    if (tookUnrecorded) {
        practiceLog(manager()).clearUnrecorded();
    }
    m_record = std::move(created);
    m_path = path;
    practiceLog(manager()).setListening(true);
    practiceLog(manager()).setCourse(&m_record->course);
    showState();
    return true;
}

bool LearningRecordWindow::openRecord(const QString& path)
{
    const QString unchanged = m_record.has_value() ? u"\n已打开的学习记录不变。"_s : QString();
    QFile file(path);
    if (QFileInfo(path).size() > static_cast<qint64>(record::kMaximumBytes)) {
        record::ReadResult tooLarge;
        tooLarge.error = record::ReadError::TooLarge;
        PromptBox::warning(this, readErrorText(tooLarge, path) + unchanged);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        PromptBox::warning(
            this, u"无法读取文件“%1”：%2。"_s.arg(shownPath(path), file.errorString()) + unchanged);
        return false;
    }
    // Read one byte past the limit, so that a file grown since its size was taken is caught too.
    const QByteArray bytes = file.read(static_cast<qint64>(record::kMaximumBytes) + 1);
    record::ReadResult read = record::readRecord(std::string_view(bytes.constData(), bytes.size()));
    if (!read.record.has_value()) {
        PromptBox::warning(this, readErrorText(read, path) + unchanged);
        return false;
    }
    m_record = std::move(read.record);
    m_path = path;
    practiceLog(manager()).setListening(true);
    if (offerUnrecorded(*m_record)) {
        practiceLog(manager()).clearUnrecorded();
        write(*m_record, m_path);
    }
    practiceLog(manager()).setCourse(&m_record->course);
    showState();
    return true;
}

void LearningRecordWindow::closeRecord()
{
    m_record.reset();
    m_path.clear();
    practiceLog(manager()).setListening(false);
    practiceLog(manager()).setCourse(nullptr);
    showState();
}

void LearningRecordWindow::practiceFinished(const record::Practice& practice)
{
    if (!m_record.has_value()) {
        return;
    }
    m_record->addPractice(practice);
    write(*m_record, m_path);
}

bool LearningRecordWindow::write(const record::Record& record, const QString& path)
{
    const std::string text = record.toText();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        PromptBox::warning(this,
                           u"无法保存学习记录“%1”：%2。\n文件保持原样；记录仍保留在程序中，"
                           u"可以按“新建记录…”把它另存到别处。"_s.arg(shownPath(path), reason));
        return false;
    }
    return true;
}

void LearningRecordWindow::showState()
{
    const bool open = m_record.has_value();
    m_Label1->setText(
        open ? u"已打开学习记录：%1\n每次练习完成后，结果都会立即保存到这个文件。"_s.arg(
                   shownPath(m_path))
             : u"没有打开学习记录：练习结果不会保存。\n按“新建记录…”或“打开记录…”"
               u"选一个文件，之后每次练完都会把结果存进去。"_s);
    m_Command3->setEnabled(open);
}

} // namespace tinkvell::ui
