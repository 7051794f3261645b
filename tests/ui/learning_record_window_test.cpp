// The learner's record window: a record created or opened takes every
// practice finished from then on and is saved at once; practices finished
// before are offered to it; a file that is no readable record is named with
// what is wrong and changes nothing; a failed save keeps the record in memory
// and lets the learner save it elsewhere.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "record/learner_record.h"
#include "tests/ui/support/prompt_responder.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/practice_log.h"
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
    void titleBarCloseKeepsTheRecordOpen();
    void buttonsChooseTheFileInADialog();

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
    bool answered = false;
    int unanswered = 0;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || answered) {
            return;
        }
        // Typed into the name box; the dialog's view of the folder may still be filling.
        if (auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)) {
            name->setText(path);
        } else {
            dialog->selectFile(path);
        }
        if (dialog->selectedFiles() != QStringList{path} && ++unanswered < 250) {
            return;
        }
        answered = true;
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    poll.start();
    button->click();
    poll.stop();
    return answered;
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

QTEST_MAIN(LearningRecordWindowTest)
#include "learning_record_window_test.moc"
