// shiftbot_bench: runs every registered benchmark, then the target checks, and ends with one
// line per target. --smoke runs each benchmark only briefly (for CI, which checks that they
// run, not how fast). --checks=NAME,NAME runs only those target checks (by the names their
// files give them: city, combat, scaling, ...), --checks= none.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "targets.h"

namespace {

struct Target {
    std::string name;
    double measured;
    double limit;
    bool is_maximum;
    std::string unit;  // "" or " KiB", after each figure
};

struct Check {
    const char* name;
    TargetCheck run;
};

std::vector<Target>& targets() {
    static std::vector<Target> list;
    return list;
}

std::vector<Check>& checks() {
    static std::vector<Check> list;
    return list;
}

// CPU seconds per iteration by benchmark name; the median wins over single runs when
// repetitions are asked for.
std::map<std::string, double>& timings() {
    static std::map<std::string, double> table;
    return table;
}

bool g_smoke = false;

struct ChildEntry {
    const char* flag;
    ChildMode mode;
};
std::vector<ChildEntry>& child_modes() {
    static std::vector<ChildEntry> list;
    return list;
}

// Prints as the console reporter does and keeps each benchmark's time per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration) {
                if (!medians_.count(name)) timings()[name] = seconds;
            } else if (run.aggregate_name == "median") {
                medians_.insert(name);
                timings()[name] = seconds;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians_;
};

std::string format_figure(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// Whether name is one of the comma-separated words of list.
bool listed(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* word = list; *word;) {
        const char* end = std::strchr(word, ',');
        const size_t size = end ? size_t(end - word) : std::strlen(word);
        if (size == length && std::strncmp(word, name, length) == 0) return true;
        if (!end) break;
        word = end + 1;
    }
    return false;
}

}  // namespace

void report_target(const std::string& name, double measured, double limit, bool is_maximum) {
    targets().push_back({name, measured, limit, is_maximum, ""});
}

void report_target(const std::string& name, double measured, double limit, bool is_maximum, const std::string& unit) {
    targets().push_back({name, measured, limit, is_maximum, " " + unit});
}

double seconds_per_iteration(const std::string& benchmark_name) {
    auto it = timings().find(benchmark_name);
    return it == timings().end() ? 0.0 : it->second;
}

bool smoke_mode() { return g_smoke; }

bool register_child_mode(const char* flag, ChildMode mode) {
    child_modes().push_back({flag, mode});
    return true;
}

bool register_target_check(const char* name, TargetCheck check) {
    checks().push_back({name, check});
    return true;
}

int main(int argc, char** argv) {
    if (argc >= 2)
        for (const ChildEntry& child : child_modes())
            if (std::strcmp(argv[1], child.flag) == 0) {
                g_smoke = argc >= 3 && std::strcmp(argv[2], "--smoke") == 0;
                return child.mode();
            }
    std::vector<char*> args;
    static char smoke_time[] = "--benchmark_min_time=0.001";
    const char* wanted_checks = nullptr;  // a comma-separated list, or nullptr: every check
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--checks=", 9) == 0) {
            wanted_checks = argv[i] + 9;
        } else if (std::strcmp(argv[i], "--smoke") == 0) {
            g_smoke = true;
            args.push_back(smoke_time);
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const Check& check : checks())
        if (!wanted_checks || listed(wanted_checks, check.name)) check.run();

    // A missed target is a finding for the reader, not a failure of the program. A smoke run
    // measures too briefly for any verdict to mean something, so it gives none.
    std::fflush(stdout);
    if (g_smoke) {
        std::printf("smoke run: every benchmark ran, briefly; %zu targets not judged (scripts/bench measures them)\n",
                    targets().size());
        return 0;
    }
    for (const Target& t : targets()) {
        const bool ok = t.is_maximum ? t.measured <= t.limit : t.measured >= t.limit;
        std::printf("target %s: %s%s (limit %s%s) %s\n", t.name.c_str(), format_figure(t.measured).c_str(),
                    t.unit.c_str(), format_figure(t.limit).c_str(), t.unit.c_str(), ok ? "ok" : "missed");
    }
    std::fflush(stdout);
    return 0;
}
