#include "ui/windows/learning_record_window.h"

#include <algorithm>
#include <array>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "record/progress.h"
#include "ui/framework/twips.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/practice_log.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/progress_chart.h"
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

// The columns of the grid of characters: the most recent practices.
constexpr std::size_t kGridPractices = 20;

QString modeText(record::Mode mode)
{
    switch (mode) {
    case record::Mode::Koch:
        return u"科赫练习"_s;
    case record::Mode::Recognition:
        return u"单字符速认"_s;
    case record::Mode::Callsigns:
        return u"呼号练习"_s;
    case record::Mode::CodeGroups:
        return u"数字码组"_s;
    case record::Mode::EchoDrill:
        return u"跟发"_s;
    case record::Mode::FistAnalysis:
        return u"手法分析"_s;
    case record::Mode::Contest:
        return u"模拟比赛"_s;
    }
    return {};
}

// A colour per mode, in the order of the modes.
QColor modeColour(record::Mode mode)
{
    static const std::array<QColor, 7> kColours = {
        QColor(0x15, 0x65, 0xc0), QColor(0xd8, 0x43, 0x15), QColor(0x2e, 0x7d, 0x32),
        QColor(0x6a, 0x1b, 0x9a), QColor(0x00, 0x83, 0x8f), QColor(0x8d, 0x6e, 0x63),
        QColor(0xf9, 0xa8, 0x25)};
    return kColours[static_cast<std::size_t>(mode)];
}

// The practice's date and time to the minute, "2026-03-01 20:15".
QString timeText(const record::Practice& practice)
{
    return QString::fromStdString(practice.time.substr(0, 16)).replace(u'T', u' ');
}

QString percent(double share) { return u"%1 %"_s.arg(share * 100, 0, 'f', 0); }

QString characterText(char32_t character) { return QString::fromUcs4(&character, 1); }

} // namespace

LearningRecordWindow::LearningRecordWindow(WindowManager& manager)
    : ManagedWindow(manager, WindowId::LearningRecord)
{
    setUpFrame(u"学习记录"_s, 6600, 8400);

    m_Label1 = addLabel(this, "Label1", {240, 180, 6120, 1020}, {});
    m_Command1 = addPushButton(this, "Command1", {240, 1440, 1500, 420}, u"新建记录…"_s);
    m_Command1->setToolTip(u"选一个位置保存新的学习记录；已打开记录时，把它另存到那里"_s);
    m_Command2 = addPushButton(this, "Command2", {1860, 1440, 1500, 420}, u"打开记录…"_s);
    m_Command2->setToolTip(u"打开以前保存的学习记录，之后的练习结果都存进去"_s);
    m_Command3 = addPushButton(this, "Command3", {3480, 1440, 1500, 420}, u"关闭记录"_s);
    m_Command3->setToolTip(u"不再把练习结果存进这个记录"_s);
    m_Command4 = addPushButton(this, "Command4", {5340, 1440, 1020, 420}, u"返回"_s);

    m_progressTabs = new QTabWidget(this);
    m_progressTabs->setObjectName(u"ProgressTabs"_s);
    m_progressTabs->setAccessibleName(u"进度图"_s);
    m_progressTabs->setGeometry(toPixels({240, 2040, 6120, 6120}));
    addProgressTab(u"正确率"_s, m_accuracyChart, m_accuracyTable);
    addProgressTab(u"速度"_s, m_speedChart, m_speedTable);
    addProgressTab(u"字符"_s, m_gridChart, m_gridTable);
    addProgressTab(u"反应时间"_s, m_reactionChart, m_reactionTable);
    addProgressTab(u"手法"_s, m_fistChart, m_fistTable);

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

void LearningRecordWindow::addProgressTab(const QString& title, ProgressChart*& chart,
                                          FigureTable*& table)
{
    auto* page = new QWidget(m_progressTabs);
    auto* layout = new QVBoxLayout(page);
    chart = new ProgressChart(page);
    chart->setObjectName(title + u"图"_s);
    chart->setAccessibleName(title + u"图"_s);
    table = new FigureTable(page);
    auto* view = new QTableView(page);
    view->setObjectName(title + u"表"_s);
    view->setAccessibleName(title + u"表"_s);
    view->setModel(table);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setVisible(false);
    view->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(chart, 3);
    layout->addWidget(view, 2);
    m_progressTabs->addTab(page, title);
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
    showProgress();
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
    showProgress();
}

void LearningRecordWindow::showProgress()
{
    static const record::Course kNoCourse;
    const record::Record* shown = m_record.has_value() ? &*m_record : nullptr;
    const std::span<const record::Practice> practices =
        shown != nullptr ? std::span(shown->practices()) : std::span<const record::Practice>();
    const auto places = static_cast<double>(practices.size());
    // The tables read the practices when asked; they are filled anew whenever the record changes.
    const auto practice = [practices](std::size_t place) -> const record::Practice& {
        return practices[place];
    };

    auto accuracy =
        std::make_shared<std::vector<record::ProgressPoint>>(record::accuracyOverTime(practices));
    {
        ChartLine line{u"正确率"_s, QColor(0x2e, 0x7d, 0x32), {}};
        for (const record::ProgressPoint& point : *accuracy) {
            line.points.emplace_back(static_cast<double>(point.practice), point.value * 100);
        }
        const QString summary =
            accuracy->empty()
                ? QString()
                : u"正确率：%1 次练习，最近一次 %2，最高 %3。"_s.arg(accuracy->size())
                      .arg(percent(accuracy->back().value),
                           percent(std::max_element(accuracy->begin(), accuracy->end(),
                                                    [](const auto& a, const auto& b) {
                                                        return a.value < b.value;
                                                    })
                                       ->value));
        m_accuracyChart->showLines(summary, {std::move(line)}, places, 100, u"%"_s);
        m_accuracyTable->setFigures(
            {u"时间"_s, u"练习方式"_s, u"正确率"_s}, static_cast<int>(accuracy->size()),
            [accuracy, practice](int row, int column) {
                const record::ProgressPoint& point = (*accuracy)[static_cast<std::size_t>(row)];
                const record::Practice& p = practice(point.practice);
                return column == 0   ? timeText(p)
                       : column == 1 ? modeText(p.mode)
                                     : percent(point.value);
            });
    }

    {
        struct Speed final {
            std::size_t practice;
            double wpm;
        };
        auto speeds = std::make_shared<std::vector<Speed>>();
        std::vector<ChartLine> lines;
        QStringList latest;
        for (const record::ModeSpeeds& series : record::speedsOverTime(practices)) {
            ChartLine line{modeText(series.mode), modeColour(series.mode), {}};
            for (const record::ProgressPoint& point : series.points) {
                line.points.emplace_back(static_cast<double>(point.practice), point.value);
                speeds->push_back({point.practice, point.value});
            }
            latest.append(u"%1 %2 字/分"_s.arg(line.name).arg(series.points.back().value));
            lines.push_back(std::move(line));
        }
        std::sort(speeds->begin(), speeds->end(),
                  [](const Speed& a, const Speed& b) { return a.practice < b.practice; });
        m_speedChart->showLines(u"速度（最近一次）："_s + latest.join(u"，"_s) + u"。"_s,
                                std::move(lines), places, 10, u" 字/分"_s);
        m_speedTable->setFigures({u"时间"_s, u"练习方式"_s, u"字/分"_s},
                                 static_cast<int>(speeds->size()),
                                 [speeds, practice](int row, int column) {
                                     const Speed& speed = (*speeds)[static_cast<std::size_t>(row)];
                                     const record::Practice& p = practice(speed.practice);
                                     return column == 0   ? timeText(p)
                                            : column == 1 ? modeText(p.mode)
                                                          : QString::number(speed.wpm, 'g', 4);
                                 });
    }

    {
        auto grid = std::make_shared<record::AccuracyGrid>(
            record::recentAccuracyGrid(practices, kGridPractices));
        QStringList rows;
        for (const char32_t character : grid->characters) {
            rows.append(characterText(character));
        }
        QStringList headers{u"字符"_s};
        for (const std::size_t place : grid->practices) {
            headers.append(timeText(practice(place)));
        }
        m_gridChart->showGrid(
            u"最近 %1 次听音练习中 %2 个字符各自的正确率：红色为低，绿色为高，空白为未出现。"_s
                .arg(grid->practices.size())
                .arg(grid->characters.size()),
            rows, static_cast<int>(grid->practices.size()), grid->cells);
        m_gridTable->setFigures(
            headers, static_cast<int>(rows.size()), [grid, rows](int row, int column) {
                if (column == 0) {
                    return rows[row];
                }
                const double share =
                    grid->cell(static_cast<std::size_t>(row), static_cast<std::size_t>(column - 1));
                return share < 0 ? u"未出现"_s : percent(share);
            });
    }

    {
        auto reactions = std::make_shared<std::vector<record::CharacterReaction>>(
            record::reactionTimes(shown != nullptr ? shown->course : kNoCourse));
        QStringList labels;
        std::vector<double> seconds;
        for (const record::CharacterReaction& reaction : *reactions) {
            labels.append(characterText(reaction.character));
            seconds.push_back(reaction.seconds);
        }
        const auto slowest =
            std::max_element(reactions->begin(), reactions->end(),
                             [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
        m_reactionChart->showBars(
            slowest == reactions->end()
                ? QString()
                : u"%1 个字符的平均反应时间，最慢的是“%2”，%3 秒。"_s.arg(reactions->size())
                      .arg(characterText(slowest->character))
                      .arg(slowest->seconds, 0, 'f', 2),
            labels, std::move(seconds), u" 秒"_s);
        m_reactionTable->setFigures({u"字符"_s, u"平均反应时间（秒）"_s, u"测得次数"_s},
                                    static_cast<int>(reactions->size()),
                                    [reactions](int row, int column) {
                                        const record::CharacterReaction& reaction =
                                            (*reactions)[static_cast<std::size_t>(row)];
                                        return column == 0 ? characterText(reaction.character)
                                               : column == 1
                                                   ? QString::number(reaction.seconds, 'f', 2)
                                                   : QString::number(reaction.reactions);
                                    });
    }

    {
        auto fist =
            std::make_shared<std::vector<record::FistPoint>>(record::fistOverTime(practices));
        std::array<ChartLine, 3> lines = {ChartLine{u"划点比"_s, QColor(0x15, 0x65, 0xc0), {}},
                                          ChartLine{u"点长波动"_s, QColor(0xd8, 0x43, 0x15), {}},
                                          ChartLine{u"划长波动"_s, QColor(0x2e, 0x7d, 0x32), {}}};
        for (const record::FistPoint& point : *fist) {
            const auto x = static_cast<double>(point.practice);
            lines[0].points.emplace_back(x, point.dahDitRatio);
            lines[1].points.emplace_back(x, point.ditSpread);
            lines[2].points.emplace_back(x, point.dahSpread);
        }
        m_fistChart->showLines(fist->empty() ? QString()
                                             : u"手法：%1 次分析，最近一次划点比 %2，"
                                               u"点长波动 %3，划长波动 %4。"_s.arg(fist->size())
                                                   .arg(fist->back().dahDitRatio, 0, 'f', 2)
                                                   .arg(fist->back().ditSpread, 0, 'f', 2)
                                                   .arg(fist->back().dahSpread, 0, 'f', 2),
                               {lines.begin(), lines.end()}, places, 3, QString());
        m_fistTable->setFigures(
            {u"时间"_s, u"划点比"_s, u"点长波动"_s, u"划长波动"_s}, static_cast<int>(fist->size()),
            [fist, practice](int row, int column) {
                const record::FistPoint& point = (*fist)[static_cast<std::size_t>(row)];
                const std::array<double, 3> figures = {point.dahDitRatio, point.ditSpread,
                                                       point.dahSpread};
                return column == 0
                           ? timeText(practice(point.practice))
                           : QString::number(figures[static_cast<std::size_t>(column - 1)], 'f', 2);
            });
    }
}

} // namespace tinkvell::ui
