#pragma once

// Shared by the window benchmarks: the program's windows on the offscreen
// platform, wall-clock and thread CPU timing, and the table of reaction to
// baseline ratios printed after the console output.
//
//   void registerCases() { benchmark::RegisterBenchmark(...); }
//   int main(int argc, char** argv)
//   {
//       return tinkvell::bench::runWindowBenchmarks(argc, argv, registerCases,
//                                                   {.heading = "button", .nameWidth = 40});
//   }

#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

class QPlainTextEdit;

namespace tinkvell::ui {
class WindowManager;
}

namespace tinkvell::bench {

// The most a reaction may take, as a multiple of its baseline.
inline constexpr double kRatioGoal = 1.25;

// Wall-clock and thread CPU time, in milliseconds.
struct Elapsed final {
    double wall = 0;
    double cpu = 0;

    Elapsed& operator+=(const Elapsed& other)
    {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

// The CPU time this thread has used so far, in milliseconds.
double threadCpuMilliseconds();

// The wall-clock and thread CPU time of one call of `run`.
template <class F>
Elapsed measure(F&& run)
{
    const double cpuStart = threadCpuMilliseconds();
    const auto wallStart = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double, std::milli> wall =
        std::chrono::steady_clock::now() - wallStart;
    return {wall.count(), threadCpuMilliseconds() - cpuStart};
}

// Lays out every block of the box's document, which the box otherwise does
// only as far as it needs to.
void layOutEveryBlock(QPlainTextEdit* box);

// The manager with every window of the program registered; valid while
// runWindowBenchmarks runs the benchmarks.
ui::WindowManager& windowManager();

// How the ratio table names its rows.
struct RatioTable final {
    const char* heading = "";              // the first column's title
    int nameWidth = 24;                    // its width in characters
    const char* withoutBaseline = nullptr; // the note on runs without a ratio; nullptr: left out
};

// The console output, then one line per run: reaction and baseline, wall and
// CPU, their ratios and whether the wall-clock ratio meets kRatioGoal. Reads
// the counters base_ms, ratio, cpu_ms, base_cpu_ms and cpu_ratio.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(const RatioTable& table);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    RatioTable m_table;
    std::vector<Run> m_runs;
};

// Sets up the application (the offscreen platform unless QT_QPA_PLATFORM is
// set, the program's font substitutions, every window registered), runs the
// benchmarks `registerCases` adds, printing a RatioReporter table, and tears
// down the windows before the application; the program's exit code.
int runWindowBenchmarks(int argc, char** argv, void (*registerCases)(), const RatioTable& table);

} // namespace tinkvell::bench
