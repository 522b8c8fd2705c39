/* SPDX-License-Identifier: MIT */
/*
 * The simulated display library's own cost, through its C entry points as
 * the program reaches them (dlopen of libtarnixvrelxx.so): an enumeration
 * as the manager performs it, an override write, and a mode switch. Every
 * call reads the state file again and every change writes it back (synced
 * and renamed), so both are part of each figure.
 *
 * Each benchmark runs on a scene of N adapters with one display each
 * (SimScene), with a state file of its own.
 */
#include "SimScene.h"
#include "VrelRecords.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <vector>

#ifndef DRELLIK_BENCH_SIM_LIBRARY
#error "DRELLIK_BENCH_SIM_LIBRARY must name the simulated display library"
#endif

namespace {

struct Library {
#define DRELLIK_BENCH_DECLARE(name) name##_t name = nullptr;
    VREL_ENTRY_POINTS(DRELLIK_BENCH_DECLARE)
#undef DRELLIK_BENCH_DECLARE
    void *handle = nullptr;
};

Library &library()
{
    static Library loaded = [] {
        Library result;
        result.handle = dlopen(DRELLIK_BENCH_SIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!result.handle) {
            std::fprintf(stderr, "cannot load %s: %s\n", DRELLIK_BENCH_SIM_LIBRARY, dlerror());
            std::exit(1);
        }
#define DRELLIK_BENCH_LOOK_UP(name) result.name = reinterpret_cast<name##_t>(dlsym(result.handle, #name));
        VREL_ENTRY_POINTS(DRELLIK_BENCH_LOOK_UP)
#undef DRELLIK_BENCH_LOOK_UP
        return result;
    }();
    return loaded;
}

void *allocate(int32_t size)
{
    return size < 0 ? nullptr : std::malloc(std::size_t(size));
}

/* A driver context on its own scene and state file, for one benchmark. */
class Session {
public:
    explicit Session(int displays, int overridesPerDisplay = 0) : scene(displays, overridesPerDisplay)
    {
        ok = library().Vrel_Main_Control_Create(allocate, 1) == 0;
    }

    /* A driver that has been written to keeps the state it wrote for as
     * long as the file is unchanged; a fresh one starts from the
     * configuration. */
    bool writeStateFile()
    {
        int32_t count = 0;
        ModeRecord *modes = nullptr;
        if (library().Vrel_Display_Modes_Get(0, 0, &count, &modes) != 0 || count < 1)
            return false;
        ModeRecord running = modes[0]; // the same mode again: a change all the same
        std::free(modes);
        library().Vrel_Display_Modes_Set(0, 0, 1, &running);
        return scene.stateBytes() > 0;
    }
    ~Session() { library().Vrel_Main_Control_Destroy(); }

    SimScene scene;
    bool ok = false;
};

/* The manager's enumeration: adapters, their records, and for each active
 * adapter its display list and each listed display's override list. */
int32_t enumerate(int &calls)
{
    Library &vrel = library();
    int32_t adapters = 0;
    calls = 2;
    if (vrel.Vrel_Adapter_NumberOfAdapters_Get(&adapters) != 0 || adapters <= 0)
        return 0;
    std::vector<AdapterRecord> records(std::size_t(adapters), AdapterRecord{});
    if (vrel.Vrel_Adapter_AdapterInfo_Get(records.data(), int32_t(records.size() * sizeof(AdapterRecord))) != 0)
        return 0;
    int32_t listed = 0;
    for (const AdapterRecord &adapter : records) {
        int32_t active = 0;
        ++calls;
        if (vrel.Vrel_Adapter_Active_Get(adapter.adapterIndex, &active) != 0 || !active)
            continue;
        int32_t count = 0;
        DisplayRecord *displays = nullptr;
        ++calls;
        if (vrel.Vrel_Display_DisplayInfo_Get(adapter.adapterIndex, &count, &displays, 0) == 0) {
            for (int32_t i = 0; i < count; ++i) {
                ModeTimingRecord overrides[kMaxOverrides] = {};
                int32_t overrideCount = 0;
                ++calls;
                vrel.Vrel_Display_ModeTimingOverrideList_Get(adapter.adapterIndex, displays[i].displayIndex,
                                                             kMaxOverrides, overrides, &overrideCount);
                ++listed;
            }
        }
        std::free(displays);
    }
    return listed;
}

void enumeration(benchmark::State &state)
{
    const int displays = int(state.range(0));
    Session session(displays, int(state.range(1)));
    if (!session.ok || (state.range(2) != 0 && !session.writeStateFile())) {
        state.SkipWithError("the simulated driver did not start");
        return;
    }
    int calls = 0;
    for (auto _ : state) {
        if (enumerate(calls) != displays) {
            state.SkipWithError("the enumeration did not list every display");
            return;
        }
    }
    state.counters["calls"] = calls;
}

/* One write per iteration: an addition, then on the next its deletion,
 * so the list stays as it was. */
void overrideWrite(benchmark::State &state)
{
    Session session(int(state.range(0)));
    if (!session.ok) {
        state.SkipWithError("the simulated driver did not start");
        return;
    }
    const ModeTimingRecord add = standardOverrideRecord(StandardGtf, 1600, 900, 60);
    const ModeTimingRecord remove = removalRecord(1600, 900, 60);
    bool adding = true;
    for (auto _ : state) {
        ModeTimingRecord record = adding ? add : remove;
        if (library().Vrel_Display_ModeTimingOverride_Set(0, 0, &record, 1) != 0) {
            state.SkipWithError("the driver refused the override");
            return;
        }
        adding = !adding;
    }
    state.counters["state_bytes"] = session.scene.stateBytes();
}

/* One switch per iteration, between two modes the monitor supports. */
void modeSwitch(benchmark::State &state)
{
    Session session(int(state.range(0)));
    int32_t count = 0;
    ModeRecord *modes = nullptr;
    if (!session.ok || library().Vrel_Display_Modes_Get(0, 0, &count, &modes) != 0 || count < 1) {
        state.SkipWithError("the simulated driver gave no modes");
        return;
    }
    std::vector<ModeRecord> targets(2, modes[0]);
    std::free(modes);
    targets[1].width = 1280;
    targets[1].height = 1024;
    targets[1].refreshRate = 60.0f;
    std::size_t next = 1;
    for (auto _ : state) {
        ModeRecord record = targets[next];
        if (library().Vrel_Display_Modes_Set(0, 0, 1, &record) != 0) {
            state.SkipWithError("the driver refused the mode");
            return;
        }
        next = 1 - next;
    }
    state.counters["state_bytes"] = session.scene.stateBytes();
}

BENCHMARK(enumeration)
    ->ArgNames({"displays", "overrides", "state_file"})
    ->ArgsProduct({{1, 4, 16, 64}, {0, 10}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(overrideWrite)->ArgName("displays")->Arg(1)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(modeSwitch)->ArgName("displays")->Arg(1)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
