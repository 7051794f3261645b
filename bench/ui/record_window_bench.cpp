// 学习记录 at 10,000 practices: "打开记录…" on the file, then every progress
// picture painted (goal: at most 200 ms for both), and one more practice
// added, saved and drawn. Wall-clock and thread CPU time are both reported;
// on a busy machine the CPU time says more.

#include <string>

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include "bench/ui/window_bench.h"
#include "record/learner_record.h"
#include "ui/framework/window_manager.h"
#include "ui/practice/practice_log.h"
#include "ui/widgets/progress_chart.h"
#include "ui/windows/learning_record_window.h"

namespace {

using namespace tinkvell;
using namespace Qt::StringLiterals;

constexpr int kPractices = 10'000;
constexpr char32_t kCharacters[] = U"kmuresnaptlwi.jz=foy,vg5/q92h38b?47c1d60x";

// As the record benchmark: lesson 20, its 21 characters, every fourth one 单字符速认, every
// tenth a 手法分析.
record::Practice practiceOf(int index)
{
    record::Practice practice;
    practice.time = "2026-03-01T20:15:03+08:00";
    if (index % 10 == 9) {
        practice.mode = record::Mode::FistAnalysis;
        practice.fist = record::FistFigures{.wpm = 18.0 + index % 5,
                                            .dahDitRatio = 2.8 + (index % 7) * 0.05,
                                            .ditSpread = 0.1 + (index % 3) * 0.02,
                                            .dahSpread = 0.12};
        return practice;
    }
    practice.mode = index % 4 == 0 ? record::Mode::Recognition : record::Mode::Koch;
    practice.lesson = 20;
    practice.characterWpm = 20;
    practice.effectiveWpm = 10;
    practice.right = 230 + index % 20;
    practice.total = 250;
    practice.passed = index % 7 == 0;
    const bool timed = practice.mode == record::Mode::Recognition;
    for (int i = 0; i < 21; ++i) {
        practice.characters.push_back({.character = kCharacters[i],
                                       .sent = 12,
                                       .right = 10 + (index + i) % 3,
                                       .reactions = timed ? 3 : 0,
                                       .reactionSeconds = timed ? 0.625 : 0.0});
    }
    return practice;
}

// Paints every picture of the window, as the learner turning through its tabs sees them.
void paintPictures(ui::LearningRecordWindow* window)
{
    auto* tabs = window->findChild<QTabWidget*>(u"ProgressTabs"_s);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        for (ui::ProgressChart* chart : tabs->widget(tab)->findChildren<ui::ProgressChart*>()) {
            benchmark::DoNotOptimize(chart->grab());
        }
    }
}

void openAndDraw(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"record.json"_s);
    {
        record::Record made;
        for (int i = 0; i < kPractices; ++i) {
            made.addPractice(practiceOf(i));
        }
        const std::string text = made.toText();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size())) {
            state.SkipWithError("cannot write the record");
            return;
        }
    }
    ui::WindowManager& manager = bench::windowManager();
    auto* window =
        qobject_cast<ui::LearningRecordWindow*>(manager.show(ui::WindowId::LearningRecord));
    bench::Elapsed total;
    for (auto _ : state) {
        window->closeRecord();
        paintPictures(window);
        const bench::Elapsed elapsed = bench::measure([&] {
            if (!window->openRecord(path)) {
                state.SkipWithError("cannot open the record");
            }
            paintPictures(window);
        });
        state.SetIterationTime(elapsed.wall / 1000);
        total += elapsed;
    }
    state.counters["cpu_ms"] = total.cpu / static_cast<double>(state.iterations());

    bench::Elapsed added;
    int index = kPractices;
    for (int i = 0; i < 5; ++i) {
        added += bench::measure([&] {
            ui::practiceLog(manager).report(practiceOf(index++));
            paintPictures(window);
        });
    }
    state.counters["add_save_draw_ms"] = added.wall / 5;
    window->closeRecord();
}

void registerCases()
{
    benchmark::RegisterBenchmark("RecordWindow/openAndDraw10000", openAndDraw)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
}

} // namespace

int main(int argc, char** argv)
{
    return tinkvell::bench::runWindowBenchmarks(argc, argv, registerCases,
                                                {.heading = "record", .nameWidth = 32});
}
