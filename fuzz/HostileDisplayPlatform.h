/* SPDX-License-Identifier: MIT */
/*
 * A platform layer and display library for fuzzing: every answer the
 * manager gets from either (the library file, its entry points, return
 * codes, counts, lists, record bytes, texts, display settings, the file
 * version) is taken from the fuzz input.
 *
 * It keeps only the promises that no library can break without corrupting
 * the caller's memory by itself: it writes no more than the room it was
 * given, and a list it hands out holds as many records as the count it
 * reports with it (or none at all, with a count of zero or less). Where
 * the manager breaks a promise of its own (calls an entry point it must
 * never call, passes a buffer too small for the size it names, or hands
 * over a list that is not the one the library gave), the run traps.
 */
#ifndef DRELLIK_HOSTILEDISPLAYPLATFORM_H
#define DRELLIK_HOSTILEDISPLAYPLATFORM_H

#include <fuzzer/FuzzedDataProvider.h>

namespace HostileDisplayPlatform {

/* Every answer comes from input until the next call; null ends the run,
 * after which any call into the platform or the library traps. */
void answerFrom(FuzzedDataProvider *input);

/* Stops the run when the manager broke a promise. */
inline void expect(bool promise)
{
    if (!promise)
        __builtin_trap();
}

} // namespace HostileDisplayPlatform

#endif
