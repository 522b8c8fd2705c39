/* SPDX-License-Identifier: MIT */
/*
 * drellik-startup-pairs: starts two programs in turn, A B A B ..., and
 * reports for each the time from its start to its first expose (the line
 * a FirstExposeProbe prints), the time from its start to its exit, the
 * processor time it used (user and system, to its exit), and its maximum
 * resident set, as medians with their spread, plus the ratio
 * A / B taken pair by pair. Pairing keeps the ratio honest on a machine
 * whose speed drifts while it runs.
 *
 *     drellik-startup-pairs [--pairs N] [--warmup N] PROGRAM_A PROGRAM_B
 *
 * The programs get no arguments and inherit the environment; their
 * standard error passes through.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr const char *kTag = "first-expose-ns";

struct Run {
    double exposeMs = 0;
    double exitMs = 0;
    double cpuMs = 0;
    double peakMiB = 0;
};

struct Series {
    std::vector<double> expose, exit, cpu, peak;
    void add(const Run &run)
    {
        expose.push_back(run.exposeMs);
        exit.push_back(run.exitMs);
        cpu.push_back(run.cpuMs);
        peak.push_back(run.peakMiB);
    }
};

int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/* Starts the program, reads its output for the probe's line, reaps it.
 * False, with a message, when it could not start, failed, or ended
 * without an expose. */
bool runOnce(const std::string &program, Run &run)
{
    int channel[2];
    if (pipe(channel) != 0) {
        std::perror("pipe");
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    posix_spawn_file_actions_addclose(&actions, channel[1]);

    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t child = 0;
    const int64_t started = monotonicNanoseconds();
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (error != 0) {
        close(channel[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(error));
        return false;
    }

    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got > 0)
            output.append(buffer, std::size_t(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(channel[0]);

    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {}
    const int64_t ended = monotonicNanoseconds();

    const std::size_t at = output.find(kTag);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
        std::fprintf(stderr, "%s did not reach its first expose (status %d)\n", program.c_str(), status);
        return false;
    }
    const long long exposed = std::strtoll(output.c_str() + at + std::strlen(kTag), nullptr, 10);
    run.exposeMs = double(exposed - started) / 1e6;
    run.exitMs = double(ended - started) / 1e6;
    run.cpuMs = (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3
        + (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
    run.peakMiB = double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
    return true;
}

void printRow(const char *what, const char *unit, const std::vector<double> &values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("| %-28s | %10.2f | %10.2f | %10.2f | %s |\n", what, median(values), *low, *high, unit);
}

void printRatios(const char *what, const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size(); ++i)
        ratios.push_back(a[i] / b[i]);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("| %-28s | %10.3f | %10.3f | %10.3f | A / B |\n", what, median(ratios), *low, *high);
}

int usage()
{
    std::fprintf(stderr, "usage: drellik-startup-pairs [--pairs N] [--warmup N] PROGRAM_A PROGRAM_B\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int pairs = 20;
    int warmup = 2;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--pairs" || argument == "--warmup") && i + 1 < argc)
            (argument == "--pairs" ? pairs : warmup) = std::atoi(argv[++i]);
        else if (!argument.empty() && argument[0] != '-')
            programs.push_back(argument);
        else
            return usage();
    }
    if (programs.size() != 2 || pairs < 1 || warmup < 0)
        return usage();

    Run run;
    for (int i = 0; i < warmup; ++i) {
        if (!runOnce(programs[0], run) || !runOnce(programs[1], run))
            return 1;
    }
    Series a, b;
    for (int i = 0; i < pairs; ++i) {
        if (!runOnce(programs[0], run))
            return 1;
        a.add(run);
        if (!runOnce(programs[1], run))
            return 1;
        b.add(run);
    }

    std::printf("A: %s\nB: %s\n%d pairs, A B A B ..., after %d warm-up pairs\n\n", programs[0].c_str(),
                programs[1].c_str(), pairs, warmup);
    std::printf("| %-28s | %10s | %10s | %10s | unit |\n", "figure", "median", "min", "max");
    std::printf("|%s|%s|%s|%s|------|\n", std::string(30, '-').c_str(), std::string(12, '-').c_str(),
                std::string(12, '-').c_str(), std::string(12, '-').c_str());
    printRow("A start to first expose", "ms", a.expose);
    printRow("B start to first expose", "ms", b.expose);
    printRatios("ratio, start to first expose", a.expose, b.expose);
    printRow("A start to exit", "ms", a.exit);
    printRow("B start to exit", "ms", b.exit);
    printRatios("ratio, start to exit", a.exit, b.exit);
    printRow("A processor time (user+sys)", "ms", a.cpu);
    printRow("B processor time (user+sys)", "ms", b.cpu);
    printRatios("ratio, processor time", a.cpu, b.cpu);
    printRow("A peak resident set", "MiB", a.peak);
    printRow("B peak resident set", "MiB", b.peak);
    printRatios("ratio, peak resident set", a.peak, b.peak);
    return 0;
}
