#include "bench/ui/window_bench.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "app/window_registry.h"
#include "ui/framework/app_setup.h"
#include "ui/framework/window_manager.h"

namespace tinkvell::bench {

namespace {

std::unique_ptr<ui::WindowManager>& managerInstance()
{
    static std::unique_ptr<ui::WindowManager> instance;
    return instance;
}

} // namespace

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void layOutEveryBlock(QPlainTextEdit* box)
{
    QTextDocument* document = box->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        benchmark::DoNotOptimize(layout->blockBoundingRect(block));
    }
}

ui::WindowManager& windowManager() { return *managerInstance(); }

RatioReporter::RatioReporter(const RatioTable& table) : m_table(table) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const bool hasRatio = run.counters.count("ratio") != 0;
        if (!run.error_occurred && (hasRatio || m_table.withoutBaseline != nullptr)) {
            m_runs.push_back(run);
        }
    }
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    const int width = m_table.nameWidth;
    std::printf("\n%-*s %11s %11s %7s %11s %11s %7s  goal: ratio <= %.2f\n", width, m_table.heading,
                "reaction", "baseline", "ratio", "react. CPU", "base. CPU", "ratio", kRatioGoal);
    for (const Run& run : m_runs) {
        const auto counter = [&run](const char* name) { return run.counters.at(name).value; };
        if (run.counters.count("ratio") == 0) {
            std::printf("%-*s %8.1f ms %11s %7s %8.1f ms  %s\n", width,
                        run.run_name.function_name.c_str(), run.GetAdjustedRealTime(), "-", "-",
                        counter("cpu_ms"), m_table.withoutBaseline);
            continue;
        }
        const double ratio = counter("ratio");
        std::printf("%-*s %8.1f ms %8.1f ms %7.3f %8.1f ms %8.1f ms %7.3f  %s\n", width,
                    run.run_name.function_name.c_str(), run.GetAdjustedRealTime(),
                    counter("base_ms"), ratio, counter("cpu_ms"), counter("base_cpu_ms"),
                    counter("cpu_ratio"), ratio <= kRatioGoal ? "met" : "MISSED");
    }
}

int runWindowBenchmarks(int argc, char** argv, void (*registerCases)(), const RatioTable& table)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ui::installFontSubstitutions();
    managerInstance() = std::make_unique<ui::WindowManager>();
    ui::registerWindows(*managerInstance());

    benchmark::Initialize(&argc, argv);
    registerCases();
    RatioReporter reporter(table);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    managerInstance().reset();
    return 0;
}

} // namespace tinkvell::bench
