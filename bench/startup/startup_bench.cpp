// Start-up benchmark. Runs the baseline (a bare Qt window showing what the
// notice shows), the same window empty and the program several times each, in
// turn, and measures per run the time from process start to its first window
// painted, and its peak resident memory (VmHWM) at that moment; prints the
// medians and the program's ratios to the baseline (the goal) and to the empty
// window. The processor time each used until then is shown too: on a busy
// machine it varies less than the time on the clock.
//
// All are measured the same way: the window probe (tests/smoke/probe) is
// loaded into each through Qt's generic-plugin variables; once the first
// top-level window has painted, it writes the steady-clock time, the processor
// time so far and VmHWM into a report file and closes that window, which ends
// either program. The start time is read here, just before the spawn.
//
//   startup_bench [--runs N] [--baseline PATH] [--program PATH]
//
// The Qt platform is whatever the environment selects: run it under xvfb-run
// for the X11 (xcb) platform, or with QT_QPA_PLATFORM=offscreen.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tinkvell::bench {

namespace detail {

// The program's start-up goal: at most this many times the baseline, in time and in memory.
constexpr double kGoalRatio = 1.5;

// Longest wait for one run, from spawn to exit.
constexpr auto kPatience = std::chrono::seconds(30);

// What the probe reported for one run.
struct ProbeReport final {
    std::int64_t shownNs = 0;
    std::int64_t cpuNs = 0;
    std::int64_t vmHwmKb = 0;
};

// One measured run.
struct Sample final {
    double startMs = 0;
    double cpuMs = 0;
    double peakMiB = 0;
};

// The shown_ns, cpu_ns and vm_hwm_kb lines of a probe report; nullopt when one is missing.
std::optional<ProbeReport> parseReport(const std::string& text)
{
    std::optional<std::int64_t> shown;
    std::optional<std::int64_t> cpu;
    std::optional<std::int64_t> peak;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string_view key(line.data(), equals);
        const std::int64_t value = std::strtoll(line.c_str() + equals + 1, nullptr, 10);
        if (key == "shown_ns") {
            shown = value;
        } else if (key == "cpu_ns") {
            cpu = value;
        } else if (key == "vm_hwm_kb") {
            peak = value;
        }
    }
    if (!shown || !cpu || !peak || *peak <= 0) {
        return std::nullopt;
    }
    return ProbeReport{*shown, *cpu, *peak};
}

// The median of the values (the mean of the middle two for an even count); 0 for none.
double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The current environment with the probe's variables set; plugin paths already set come after ours.
std::vector<std::string> probeEnvironment(const std::string& pluginDir,
                                          const std::string& reportPath)
{
    std::vector<std::string> environment;
    std::string pluginPath = pluginDir;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        if (variable.starts_with("QT_PLUGIN_PATH=")) {
            pluginPath += ':';
            pluginPath += variable.substr(std::strlen("QT_PLUGIN_PATH="));
        } else if (!variable.starts_with("QT_QPA_GENERIC_PLUGINS=")) {
            environment.emplace_back(variable);
        }
    }
    environment.push_back("QT_PLUGIN_PATH=" + pluginPath);
    environment.push_back("QT_QPA_GENERIC_PLUGINS=tinkvellprobe:report=" + reportPath + ";close");
    return environment;
}

// The whole content of a file; empty when it cannot be read.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace detail

namespace {

using detail::Sample;

// What to measure and how often.
struct Settings final {
    int runs = 15;
    std::string baseline = TINKVELL_BASELINE;
    std::string program = TINKVELL_PROGRAM;
};

// The settings from the command line; nullopt (after a message) when it is wrong.
std::optional<Settings> parseArguments(int argc, char* argv[])
{
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option(argv[i]);
        if (i + 1 >= argc) {
            std::fprintf(stderr, "usage: %s [--runs N] [--baseline PATH] [--program PATH]\n",
                         argv[0]);
            return std::nullopt;
        }
        const char* value = argv[++i];
        if (option == "--runs") {
            settings.runs = std::max(1, std::atoi(value));
        } else if (option == "--baseline") {
            settings.baseline = value;
        } else if (option == "--program") {
            settings.program = value;
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i - 1]);
            return std::nullopt;
        }
    }
    return settings;
}

// Runs the executable once with the probe, with `option` as its one argument unless empty;
// nullopt (after a message) when the run failed.
std::optional<Sample> measure(const std::string& executable, const std::string& option,
                              const std::filesystem::path& scratch)
{
    const std::filesystem::path reportPath = scratch / "report.txt";
    const std::filesystem::path logPath = scratch / "stderr.txt";
    std::filesystem::remove(reportPath);

    std::vector<std::string> environment =
        detail::probeEnvironment(TINKVELL_PROBE_PLUGIN_DIR, reportPath.string());
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string path = executable;
    std::string argument = option;
    std::array<char*, 3> argv{path.data(), option.empty() ? nullptr : argument.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);

    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", path.c_str(), std::strerror(spawned));
        return std::nullopt;
    }

    int status = 0;
    bool ended = false;
    while (std::chrono::steady_clock::now() - started < detail::kPatience) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            ended = done == pid;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        std::fprintf(stderr, "%s did not end within %lld s\n", path.c_str(),
                     static_cast<long long>(detail::kPatience.count()));
        return std::nullopt;
    }

    const std::optional<detail::ProbeReport> report =
        detail::parseReport(detail::fileText(reportPath));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !report) {
        std::fprintf(stderr, "%s failed (exit status %d, %s report); its standard error:\n%s\n",
                     path.c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                     report ? "with" : "no", detail::fileText(logPath).c_str());
        return std::nullopt;
    }
    const std::int64_t startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(started.time_since_epoch()).count();
    return Sample{static_cast<double>(report->shownNs - startNs) / 1e6,
                  static_cast<double>(report->cpuNs) / 1e6,
                  static_cast<double>(report->vmHwmKb) / 1024.0};
}

// The medians of a series of samples.
Sample medians(const std::vector<Sample>& samples)
{
    std::vector<double> times;
    std::vector<double> cpus;
    std::vector<double> peaks;
    for (const Sample& sample : samples) {
        times.push_back(sample.startMs);
        cpus.push_back(sample.cpuMs);
        peaks.push_back(sample.peakMiB);
    }
    return {detail::median(times), detail::median(cpus), detail::median(peaks)};
}

// The platform the runs use, as the environment selects it.
std::string platformName()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') {
        return platform;
    }
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0' ? std::string("xcb, DISPLAY=") + display
                                                  : std::string("Qt's default");
}

} // namespace

} // namespace tinkvell::bench

int main(int argc, char* argv[])
{
    using namespace tinkvell::bench;
    const std::optional<Settings> settings = parseArguments(argc, argv);
    if (!settings) {
        return 2;
    }

    std::string scratchTemplate =
        (std::filesystem::temp_directory_path() / "tinkvell-startup-XXXXXX").string();
    if (mkdtemp(scratchTemplate.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path scratch(scratchTemplate);

    struct Subject final {
        const char* label;
        std::string path;
        std::string option;
        std::vector<Sample> samples;
    };
    // The empty window is not what the goal is measured against; it shows what drawing the
    // notice's text costs any program.
    std::array subjects{Subject{"empty window", settings->baseline, "--empty", {}},
                        Subject{"baseline window", settings->baseline, {}, {}},
                        Subject{"tinkvell", settings->program, {}, {}}};

    bool failed = false;
    // One unmeasured run each first, so that all start with warm file caches; then in turn.
    for (int run = -1; run < settings->runs && !failed; ++run) {
        for (Subject& subject : subjects) {
            const std::optional<Sample> sample = measure(subject.path, subject.option, scratch);
            failed = failed || !sample;
            if (sample && run >= 0) {
                subject.samples.push_back(*sample);
            }
        }
    }
    std::filesystem::remove_all(scratch);
    if (failed) {
        return 1;
    }

    const Sample empty = medians(subjects[0].samples);
    const Sample base = medians(subjects[1].samples);
    const Sample prog = medians(subjects[2].samples);
    const double timeRatio = prog.startMs / base.startMs;
    const double memoryRatio = prog.peakMiB / base.peakMiB;
    const bool met = timeRatio <= detail::kGoalRatio && memoryRatio <= detail::kGoalRatio;

    std::printf("Start to first painted window, medians of %d runs (platform: %s)\n\n",
                settings->runs, platformName().c_str());
    std::printf("%-16s %10s %16s %14s\n", "", "time (ms)", "peak mem (MiB)", "(cpu ms)");
    for (const Subject& subject : subjects) {
        const Sample m = medians(subject.samples);
        std::printf("%-16s %10.1f %16.1f %14.1f\n", subject.label, m.startMs, m.peakMiB, m.cpuMs);
    }
    std::printf("%-16s %10.2f %16.2f %14.2f\n", "ratio", timeRatio, memoryRatio,
                prog.cpuMs / base.cpuMs);
    std::printf("%-16s %10.2f %16.2f %14.2f\n", "(to empty)", prog.startMs / empty.startMs,
                prog.peakMiB / empty.peakMiB, prog.cpuMs / empty.cpuMs);
    std::printf("\ngoal: both ratios at most %.2f: %s\n", detail::kGoalRatio,
                met ? "met" : "MISSED");
    return 0;
}
