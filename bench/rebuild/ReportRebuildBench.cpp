/* SPDX-License-Identifier: MIT */
/*
 * The report rebuild (ulvMavrin::updateModeInformation) for 1, 4, 16 and 64
 * displays with 0 and 10 overrides each, timing shown and not.
 *
 * drellik-bench-rebuild runs it on the lean display library, which costs
 * next to nothing, so the figures are the program's own;
 * drellik-bench-rebuild-sim (built beside drellik) runs it on the simulated
 * display library through the real platform layer, end to end. Three ways
 * to run them (--calls on the lean library only):
 *
 *   drellik-bench-rebuild [Google Benchmark options]
 *       time per rebuild;
 *   drellik-bench-rebuild --calls
 *       display library calls and settings queries per display and rebuild;
 *   drellik-bench-rebuild --rebuilds N --displays D --overrides O --timing 0|1
 *       N rebuilds inside drellikBenchRebuilds, for
 *       valgrind --tool=callgrind --toggle-collect=drellikBenchRebuilds.
 *
 * The dialog is not shown: the rebuild is what the slot does; painting the
 * new text is the toolkit's, later and once however often it changed.
 */
#include "ulvMavrin.h"
#ifdef DRELLIK_BENCH_ON_SIMULATED_DRIVER
#include "SimScene.h"
#include "VrelInterface.h"

#include <dlfcn.h>
#else
#include "BenchDisplayLibrary.h"
#endif

#include <QApplication>
#include <QCheckBox>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

#ifdef DRELLIK_BENCH_ON_SIMULATED_DRIVER
/* Has the simulated driver write its state file, by setting the first
 * display's running mode again: from then on it reads that file on every
 * call, as a driver does once anything was changed. */
bool writeSimulatedState()
{
    void *library = dlopen(DRELLIK_BENCH_SIM_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return false;
    const auto getModes = reinterpret_cast<Vrel_Display_Modes_Get_t>(dlsym(library, "Vrel_Display_Modes_Get"));
    const auto setModes = reinterpret_cast<Vrel_Display_Modes_Set_t>(dlsym(library, "Vrel_Display_Modes_Set"));
    int32_t count = 0;
    ModeRecord *modes = nullptr;
    bool written = getModes && setModes && getModes(0, 0, &count, &modes) == 0 && count > 0
        && setModes(0, 0, 1, modes) == 0;
    std::free(modes);
    dlclose(library);
    return written;
}
#endif

/* A started main dialog on a scene, the check box set as asked. */
class Rig {
public:
    Rig(int displays, int overrides, bool showTiming, bool stateFile = false)
    {
#ifdef DRELLIK_BENCH_ON_SIMULATED_DRIVER
        scene = std::make_unique<SimScene>(displays, overrides);
#else
        BenchDisplayLibrary::setScene(displays, overrides);
        (void)stateFile;
#endif
        dialog = std::make_unique<ulvMavrin>();
        if (!dialog->initializeTool()) {
            std::fprintf(stderr, "the start-up checks refused the bench scene\n");
            std::exit(1);
        }
#ifdef DRELLIK_BENCH_ON_SIMULATED_DRIVER
        if (stateFile && !writeSimulatedState()) {
            std::fprintf(stderr, "the simulated driver did not write its state file\n");
            std::exit(1);
        }
#endif
        auto *checkBox = dialog->findChild<QCheckBox *>(QStringLiteral("checkBoxShowTiming"));
        if (!checkBox) {
            std::fprintf(stderr, "no checkBoxShowTiming in the main dialog\n");
            std::exit(1);
        }
        checkBox->setChecked(showTiming); // rebuilds once more when it changes
    }

    ulvMavrin &main()
    {
        return *dialog;
    }

private:
#ifdef DRELLIK_BENCH_ON_SIMULATED_DRIVER
    std::unique_ptr<SimScene> scene; // outlives the dialog
#endif
    std::unique_ptr<ulvMavrin> dialog;
};

void reportRebuild(benchmark::State &state)
{
    const int displays = int(state.range(0));
#ifdef DRELLIK_BENCH_ON_SIMULATED_DRIVER
    const bool stateFile = state.range(3) != 0;
#else
    const bool stateFile = false;
#endif
    Rig rig(displays, int(state.range(1)), state.range(2) != 0, stateFile);
    for (auto _ : state)
        rig.main().updateModeInformation();
    state.counters["per_display"] = benchmark::Counter(
        double(displays), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

#ifdef DRELLIK_BENCH_ON_SIMULATED_DRIVER
// The timing check box changes no call, so the driver's figures show it on.
BENCHMARK(reportRebuild)
    ->ArgNames({"displays", "overrides", "timing", "state_file"})
    ->ArgsProduct({{1, 4, 16, 64}, {0, 10}, {1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
#else
BENCHMARK(reportRebuild)
    ->ArgNames({"displays", "overrides", "timing"})
    ->ArgsProduct({{1, 4, 16, 64}, {0, 10}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
#endif

#ifndef DRELLIK_BENCH_ON_SIMULATED_DRIVER
int printCallsPerDisplay()
{
    using namespace BenchDisplayLibrary;
    std::printf("| displays | overrides | timing | library calls / display | settings queries / display | calls by "
                "entry point / display |\n");
    std::printf("|---:|---:|---:|---:|---:|---|\n");
    for (int displays : {1, 4, 16, 64}) {
        for (int overrides : {0, 10}) {
            for (int timing : {0, 1}) {
                Rig rig(displays, overrides, timing != 0);
                resetCounts();
                rig.main().updateModeInformation();
                const CallCounts &calls = counts();
                std::string byName;
                for (int i = 0; i < EntryPointCount; ++i) {
                    if (calls.library[std::size_t(i)] == 0)
                        continue;
                    byName += (byName.empty() ? "" : ", ") + std::string(entryPointName(i)) + " "
                        + std::to_string(double(calls.library[std::size_t(i)]) / displays).substr(0, 4);
                }
                std::printf("| %d | %d | %s | %.2f | %.2f | %s |\n", displays, overrides, timing ? "shown" : "not",
                            double(calls.libraryTotal()) / displays, double(calls.settingsQueries) / displays,
                            byName.c_str());
            }
        }
    }
    return 0;
}
#endif

} // namespace

/* The only code callgrind collects in the instruction-count mode. */
extern "C" __attribute__((noinline)) void drellikBenchRebuilds(ulvMavrin *dialog, int rebuilds)
{
    for (int i = 0; i < rebuilds; ++i)
        dialog->updateModeInformation();
}

namespace {

int countInstructions(int argc, char *argv[])
{
    int rebuilds = 10, displays = 1, overrides = 0, timing = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (option == "--rebuilds")
            rebuilds = value;
        else if (option == "--displays")
            displays = value;
        else if (option == "--overrides")
            overrides = value;
        else if (option == "--timing")
            timing = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    Rig rig(displays, overrides, timing != 0);
    // Warm: the first layouts load fonts and fill caches once per process.
    for (int i = 0; i < 3; ++i)
        rig.main().updateModeInformation();
    drellikBenchRebuilds(&rig.main(), rebuilds);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

#ifndef DRELLIK_BENCH_ON_SIMULATED_DRIVER
    if (argc > 1 && std::strcmp(argv[1], "--calls") == 0)
        return printCallsPerDisplay();
#endif
    if (argc > 1 && std::strcmp(argv[1], "--rebuilds") == 0)
        return countInstructions(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
