/* SPDX-License-Identifier: MIT */
/*
 * A lean display library and display platform for timing the report: a
 * scene of N adapters with one display each, answered from memory at
 * constant cost per call, with a counter per entry point and one for the
 * settings query. Unlike the tests' fake it keeps no call log and holds on
 * to no released list, so a million rebuilds cost the same each.
 *
 * Link instead of drellik_platform (it defines the DisplayPlatform
 * functions) together with drellik_display.
 */
#ifndef DRELLIK_BENCH_BENCHDISPLAYLIBRARY_H
#define DRELLIK_BENCH_BENCHDISPLAYLIBRARY_H

#include "VrelInterface.h"

#include <array>
#include <cstdint>
#include <string>

namespace BenchDisplayLibrary {

/* The entry points in the order of VREL_ENTRY_POINTS. */
enum EntryPoint : int {
#define DRELLIK_BENCH_ENTRY_POINT_ENUM(name) name##_Calls,
    VREL_ENTRY_POINTS(DRELLIK_BENCH_ENTRY_POINT_ENUM)
#undef DRELLIK_BENCH_ENTRY_POINT_ENUM
        EntryPointCount
};

const char *entryPointName(int entryPoint);

struct CallCounts {
    std::array<int64_t, EntryPointCount> library{};
    int64_t settingsQueries = 0;

    int64_t libraryTotal() const;
};

/* Replaces the scene: displays adapters, all active, each with one
 * listed display running 1920x1080@60 and overridesPerDisplay overrides.
 * The first adapter's name marks it a workstation adapter. */
void setScene(int displays, int overridesPerDisplay);

const CallCounts &counts();
void resetCounts();

} // namespace BenchDisplayLibrary

#endif
