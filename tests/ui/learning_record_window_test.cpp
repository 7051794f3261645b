// The learner's record window: a record created or opened takes every
// practice finished from then on and is saved at once; practices finished
// before are offered to it; a file that is no readable record is named with
// what is wrong and changes nothing; a failed save keeps the record in memory
// and lets the learner save it elsewhere.

#include <array>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "record/learner_record.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/window_checks.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/practice_log.h"
#include "ui/widgets/progress_chart.h"
#include "ui/windows/learning_record_window.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::PromptResponder;

namespace {

tinkvell::record::Practice practiceOfLesson(int lesson)
{
    tinkvell::record::Practice practice;
    practice.mode = tinkvell::record::Mode::Koch;
    practice.lesson = lesson;
    practice.characterWpm = 20;
    practice.effectiveWpm = 10;
    practice.right = 48;
    practice.total = 50;
    practice.passed = true;
    practice.characters = {{.character = U'k', .sent = 25, .right = 24}};
    return practice;
}

// The record in the file, or nothing when it cannot be read.
std::optional<tinkvell::record::Record> recordIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    return tinkvell::record::readRecord(std::string_view(bytes.constData(), bytes.size())).record;
}

// While it lives, a process of the superuser acts as nobody, to whom permissions apply.
class EffectiveUser final {
public:
    EffectiveUser() : m_user(geteuid())
    {
        if (m_user == 0 && seteuid(kNobody) != 0) {
            qFatal("cannot act as nobody");
        }
    }
    EffectiveUser(const EffectiveUser&) = delete;
    EffectiveUser& operator=(const EffectiveUser&) = delete;
    ~EffectiveUser()
    {
        if (m_user == 0 && seteuid(0) != 0) {
            qFatal("cannot act as the superuser again");
        }
    }

private:
    static constexpr uid_t kNobody = 65534;
    uid_t m_user;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class LearningRecordWindowTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void newRecordTakesEveryPracticeUntilClosed();
    void openedRecordGoesOnWhereItWas();
    void badFileWarnsAndChangesNothing_data();
    void badFileWarnsAndChangesNothing();
    void failedSaveKeepsTheRecordToSaveElsewhere();
    void readOnlyFileStaysAsItWas();
    void titleBarCloseKeepsTheRecordOpen();
    void buttonsChooseTheFileInADialog();
    void picturesShowTheOpenRecord();

private:
    // Clicks the button and answers its file dialog with the path, as a user types it.
    bool chooseInDialog(QPushButton* button, const QString& path);

    LearningRecordWindow* showWindow()
    {
        return qobject_cast<LearningRecordWindow*>(manager().show(WindowId::LearningRecord));
    }
};

void LearningRecordWindowTest::newRecordTakesEveryPracticeUntilClosed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"me.json"_s);
    PracticeLog& log = practiceLog(manager());
    log.report(practiceOfLesson(1)); // before any record
    LearningRecordWindow* window = showWindow();
    QVERIFY(window != nullptr);
    TINKVELL_FIND_CONTROL(QLabel, label, window, "Label1");
    TINKVELL_FIND_CONTROL(QPushButton, closeButton, window, "Command3");
    QVERIFY(label->text().startsWith(u"没有打开学习记录"_s));
    QVERIFY(!closeButton->isEnabled());

    {
        PromptResponder responder({QMessageBox::Yes});
        QVERIFY(window->createRecord(path));
        QCOMPARE(responder.texts(),
                 QStringList{
                     u"本次运行中已完成 1 次练习，还没有存进学习记录。要把它们加入这个记录吗？"_s});
    }
    QVERIFY(log.unrecorded().empty());
    QCOMPARE(recordIn(path)->practices().size(), 1U);
    QCOMPARE(recordIn(path)->course.lesson, 2);
    QCOMPARE(label->text(),
             u"已打开学习记录：%1\n每次练习完成后，结果都会立即保存到这个文件。"_s.arg(
                 QDir::toNativeSeparators(path)));
    QVERIFY(closeButton->isEnabled());

    // Each practice is in the file as soon as it is finished, stamped with its time.
    log.report(practiceOfLesson(2));
    const std::optional<tinkvell::record::Record> saved = recordIn(path);
    QVERIFY(saved.has_value());
    QCOMPARE(saved->practices().size(), 2U);
    QCOMPARE(saved->course.lesson, 3);
    QVERIFY(!saved->practices().back().time.empty());
    QCOMPARE(*saved, *window->openedRecord());

    // Closed, it takes nothing more; the practice waits for the next record.
    closeButton->click();
    QVERIFY(!window->openedRecord().has_value());
    QCOMPARE(log.course(), nullptr);
    QVERIFY(label->text().startsWith(u"没有打开学习记录"_s));
    log.report(practiceOfLesson(3));
    QCOMPARE(recordIn(path)->practices().size(), 2U);
    QCOMPARE(log.unrecorded().size(), 1U);
}

void LearningRecordWindowTest::openedRecordGoesOnWhereItWas()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"me.json"_s);
    tinkvell::record::Record earlier;
    tinkvell::record::Practice fifth = practiceOfLesson(5);
    fifth.time = "2026-03-01T20:00:00+08:00";
    earlier.addPractice(fifth);
    earlier.extra["later"] = "kept";
    const std::string text = earlier.toText();
    writeFile(path, QByteArray::fromStdString(text));

    practiceLog(manager()).report(practiceOfLesson(6));
    LearningRecordWindow* window = showWindow();
    {
        // Declined, the run's practice stays out of the record.
        PromptResponder responder({QMessageBox::No});
        QVERIFY(window->openRecord(path));
        QCOMPARE(responder.shown().size(), 1);
    }
    QCOMPARE(window->openedRecord()->course.lesson, 6);
    // The practice windows start from the open record's course.
    QCOMPARE(practiceLog(manager()).course(), &window->openedRecord()->course);
    QCOMPARE(recordIn(path)->practices().size(), 1U);
    practiceLog(manager()).report(practiceOfLesson(6));
    const std::optional<tinkvell::record::Record> saved = recordIn(path);
    QCOMPARE(saved->practices().size(), 2U);
    QCOMPARE(saved->course.lesson, 7);
    QVERIFY(saved->extra.value("later", std::string()) == "kept");
}

void LearningRecordWindowTest::badFileWarnsAndChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    tinkvell::record::Record good;
    good.addPractice(practiceOfLesson(1));
    const QByteArray text = QByteArray::fromStdString(good.toText());
    QTest::addRow("not a record") << QByteArray(R"({"name":"x"})")
                                  << u"文件“%1”不是学习记录（没有“tinkvell-record”格式标记）。"_s;
    QTest::addRow("truncated") << text.left(text.size() / 2)
                               << u"学习记录“%1”不完整：文件在中途断了。"_s;
    QTest::addRow("not JSON") << QByteArray("#")
                              << u"学习记录“%1”已损坏：第 1 个字节处不是有效的 JSON 文本。"_s;
    QTest::addRow("newer version")
        << QByteArray(R"({"format":"tinkvell-record","version":2})")
        << u"学习记录“%1”是第 2 版格式，由较新的程序写成；本程序只能读取第 1 版。"_s;
    QByteArray badLesson = text;
    badLesson.replace("\"lesson\":2", "\"lesson\":99");
    QTest::addRow("lesson out of range")
        << badLesson << u"学习记录“%1”中“course.lesson”的值不对（缺少、类型不对或超出范围）。"_s;
    QTest::addRow("over 64 MiB") << QByteArray() << u"文件“%1”超过 64 MiB，不是学习记录。"_s;
}

void LearningRecordWindowTest::badFileWarnsAndChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString goodPath = dir.filePath(u"good.json"_s);
    const QString badPath = dir.filePath(u"bad.json"_s);
    if (bytes.isEmpty()) {
        // A sparse file just over the limit.
        QFile file(badPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(static_cast<qint64>(tinkvell::record::kMaximumBytes) + 1));
    } else {
        writeFile(badPath, bytes);
    }
    LearningRecordWindow* window = showWindow();
    QVERIFY(window->createRecord(goodPath));
    const tinkvell::record::Record before = *window->openedRecord();

    PromptResponder responder({QMessageBox::Ok});
    QVERIFY(!window->openRecord(badPath));
    QCOMPARE(responder.texts(), QStringList{message.arg(QDir::toNativeSeparators(badPath)) +
                                            u"\n已打开的学习记录不变。"_s});
    QCOMPARE(window->recordPath(), goodPath);
    QCOMPARE(*window->openedRecord(), before);
    if (!bytes.isEmpty()) {
        QFile file(badPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
}

void LearningRecordWindowTest::failedSaveKeepsTheRecordToSaveElsewhere()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"gone"_s));
    const QString path = dir.filePath(u"gone/me.json"_s);
    LearningRecordWindow* window = showWindow();
    QVERIFY(window->createRecord(path));
    QVERIFY(QDir(dir.filePath(u"gone"_s)).removeRecursively());

    {
        PromptResponder responder({QMessageBox::Ok});
        practiceLog(manager()).report(practiceOfLesson(4));
        QCOMPARE(responder.shown().size(), 1);
        QVERIFY2(responder.texts().front().startsWith(
                     u"无法保存学习记录“%1”："_s.arg(QDir::toNativeSeparators(path))),
                 qPrintable(responder.texts().front()));
        QVERIFY(responder.texts().front().endsWith(
            u"文件保持原样；记录仍保留在程序中，可以按“新建记录…”把它另存到别处。"_s));
    }
    QCOMPARE(window->openedRecord()->practices().size(), 1U);
    QVERIFY(!QFile::exists(path));

    // Saved elsewhere, the record goes on there, its practice with it, and no question is asked.
    const QString elsewhere = dir.filePath(u"elsewhere.json"_s);
    PromptResponder none({});
    QVERIFY(window->createRecord(elsewhere));
    QCOMPARE(none.shown().size(), 0);
    QCOMPARE(recordIn(elsewhere)->practices().size(), 1U);
    QCOMPARE(window->recordPath(), elsewhere);
}

// A record file the learner may not write (and a folder where nothing new may be made): the
// practice is kept in memory and the file is left as it was.
void LearningRecordWindowTest::readOnlyFileStaysAsItWas()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"me.json"_s);
    LearningRecordWindow* window = showWindow();
    QVERIFY(window->createRecord(path));
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!before.isEmpty());
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                                        QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(dir.path(), readOnly));
    {
        // The superuser may write anything: the save is tried as nobody.
        const EffectiveUser nobody;
        PromptResponder responder({QMessageBox::Ok});
        practiceLog(manager()).report(practiceOfLesson(4));
        QCOMPARE(responder.shown().size(), 1);
        QVERIFY2(responder.texts().front().startsWith(
                     u"无法保存学习记录“%1”："_s.arg(QDir::toNativeSeparators(path))),
                 qPrintable(responder.texts().front()));
    }
    QVERIFY(QFile::setPermissions(dir.path(), readOnly | QFile::WriteOwner));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"me.json"_s});
    QCOMPARE(window->openedRecord()->practices().size(), 1U);

    const QString elsewhere = QDir(dir.path()).filePath(u"elsewhere.json"_s);
    QVERIFY(window->createRecord(elsewhere));
    QCOMPARE(recordIn(elsewhere)->practices().size(), 1U);
}

void LearningRecordWindowTest::titleBarCloseKeepsTheRecordOpen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"me.json"_s);
    LearningRecordWindow* window = showWindow();
    QVERIFY(window->createRecord(path));
    window->close();
    QVERIFY(!window->isVisible());
    QCOMPARE(manager().windowAs<LearningRecordWindow>(WindowId::LearningRecord), window);
    practiceLog(manager()).report(practiceOfLesson(1));
    QCOMPARE(recordIn(path)->practices().size(), 1U);
}

bool LearningRecordWindowTest::chooseInDialog(QPushButton* button, const QString& path)
{
    return tinkvell::test::chooseInFileDialog(button, path);
}

// "新建记录…" and "打开记录…" go through the file dialogs to the file chosen.
void LearningRecordWindowTest::buttonsChooseTheFileInADialog()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(u"first.json"_s);
    const QString second = dir.filePath(u"second.json"_s);
    tinkvell::record::Record other;
    other.course.lesson = 9;
    writeFile(second, QByteArray::fromStdString(other.toText()));
    LearningRecordWindow* window = showWindow();
    TINKVELL_FIND_CONTROL(QPushButton, create, window, "Command1");
    TINKVELL_FIND_CONTROL(QPushButton, open, window, "Command2");

    QVERIFY(chooseInDialog(create, first));
    QCOMPARE(window->recordPath(), first);
    QVERIFY(recordIn(first).has_value());

    QVERIFY(chooseInDialog(open, second));
    QCOMPARE(window->recordPath(), second);
    QCOMPARE(window->openedRecord()->course.lesson, 9);
}

// Each picture and its table show the open record, follow every practice added, and are empty
// without a record.
void LearningRecordWindowTest::picturesShowTheOpenRecord()
{
    using tinkvell::record::Mode;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"me.json"_s);
    tinkvell::record::Record earlier;
    tinkvell::record::Practice koch = practiceOfLesson(3);
    koch.time = "2026-03-01T20:15:03+08:00";
    earlier.addPractice(koch); // 48 of 50 at 20 字/分
    tinkvell::record::Practice recognition;
    recognition.time = "2026-03-02T08:00:00+08:00";
    recognition.mode = Mode::Recognition;
    recognition.characterWpm = 25;
    recognition.right = 1;
    recognition.total = 4;
    recognition.characters = {
        {.character = U'k', .sent = 2, .right = 1, .reactions = 1, .reactionSeconds = 0.5},
        {.character = U'm', .sent = 2, .right = 0, .reactions = 2, .reactionSeconds = 1.25}};
    earlier.addPractice(recognition);
    writeFile(path, QByteArray::fromStdString(earlier.toText()));

    LearningRecordWindow* window = showWindow();
    TINKVELL_FIND_CONTROL(QTabWidget, tabs, window, "ProgressTabs");
    QCOMPARE(tabs->accessibleName(), u"进度图"_s);
    QCOMPARE(tabs->count(), 5);
    struct Picture final {
        const char* name;
        ProgressChart* chart = nullptr;
        QTableView* table = nullptr;
    };
    std::array<Picture, 5> pictures = {{{"正确率"}, {"速度"}, {"字符"}, {"反应时间"}, {"手法"}}};
    for (Picture& picture : pictures) {
        const QString name = QString::fromUtf8(picture.name);
        picture.chart = window->findChild<ProgressChart*>(name + u"图"_s);
        picture.table = window->findChild<QTableView*>(name + u"表"_s);
        QVERIFY2(picture.chart != nullptr && picture.table != nullptr, picture.name);
        QCOMPARE(picture.chart->accessibleName(), name + u"图"_s);
        QCOMPARE(picture.table->accessibleName(), name + u"表"_s);
        QCOMPARE(picture.chart->summary(), u"暂无数据"_s);
        QCOMPARE(picture.table->model()->rowCount(), 0);
    }
    const auto cell = [](const Picture& picture, int row, int column) {
        const QAbstractItemModel* model = picture.table->model();
        return model->data(model->index(row, column)).toString();
    };
    const auto rows = [](const Picture& picture) { return picture.table->model()->rowCount(); };

    QVERIFY(window->openRecord(path));
    const auto& [accuracy, speed, grid, reaction, fist] = pictures;
    QCOMPARE(accuracy.chart->summary(), u"正确率：2 次练习，最近一次 25 %，最高 96 %。"_s);
    QCOMPARE(rows(accuracy), 2);
    QCOMPARE((QStringList{cell(accuracy, 0, 0), cell(accuracy, 0, 1), cell(accuracy, 0, 2)}),
             (QStringList{u"2026-03-01 20:15"_s, u"科赫练习"_s, u"96 %"_s}));
    QCOMPARE(speed.chart->summary(),
             u"速度（最近一次）：科赫练习 20 字/分，单字符速认 25 字/分。"_s);
    QCOMPARE(cell(speed, 1, 1), u"单字符速认"_s);
    QCOMPARE(cell(speed, 1, 2), u"25"_s);
    // k in both practices, m only in the second.
    QCOMPARE(rows(grid), 2);
    QCOMPARE(grid.table->model()->headerData(1, Qt::Horizontal).toString(), u"2026-03-01 20:15"_s);
    QCOMPARE((QStringList{cell(grid, 0, 0), cell(grid, 0, 1), cell(grid, 0, 2)}),
             (QStringList{u"k"_s, u"96 %"_s, u"50 %"_s}));
    QCOMPARE((QStringList{cell(grid, 1, 0), cell(grid, 1, 1), cell(grid, 1, 2)}),
             (QStringList{u"m"_s, u"未出现"_s, u"0 %"_s}));
    QCOMPARE(reaction.chart->summary(), u"2 个字符的平均反应时间，最慢的是“m”，1.25 秒。"_s);
    QCOMPARE((QStringList{cell(reaction, 1, 0), cell(reaction, 1, 1), cell(reaction, 1, 2)}),
             (QStringList{u"m"_s, u"1.25"_s, u"2"_s}));
    QCOMPARE(fist.chart->summary(), u"暂无数据"_s);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab); // each picture paints from its figures
        QVERIFY(!pictures[static_cast<std::size_t>(tab)].chart->grab().isNull());
    }

    // A practice finished now is in the pictures at once.
    tinkvell::record::Practice keyed;
    keyed.mode = Mode::FistAnalysis;
    keyed.fist = tinkvell::record::FistFigures{
        .wpm = 18, .dahDitRatio = 2.9, .ditSpread = 0.125, .dahSpread = 0.25};
    practiceLog(manager()).report(keyed);
    QCOMPARE(fist.chart->summary(),
             u"手法：1 次分析，最近一次划点比 2.90，点长波动 0.13，划长波动 0.25。"_s);
    QCOMPARE(rows(fist), 1);
    QCOMPARE(cell(fist, 0, 1), u"2.90"_s);
    QCOMPARE(rows(speed), 3);
    QCOMPARE(cell(speed, 2, 1), u"手法分析"_s);
    QCOMPARE(cell(speed, 2, 2), u"18"_s);

    window->closeRecord();
    for (const Picture& picture : pictures) {
        QCOMPARE(picture.chart->summary(), u"暂无数据"_s);
        QCOMPARE(rows(picture), 0);
    }
}

QTEST_MAIN(LearningRecordWindowTest)
#include "learning_record_window_test.moc"
