/* SPDX-License-Identifier: MIT */
/*
 * The display mode manager through whole runs against a display library
 * whose every answer comes from the fuzz input: start-up, enumeration,
 * every query, every writing operation, release, and all of it again.
 *
 * Besides memory errors, leaks and undefined behaviour, a run traps when
 * the manager's answers contradict its own list: an override count outside
 * 0 to 10, an override text for a record it does not hold, a position it
 * does not have.
 */
#include "HostileDisplayPlatform.h"
#include "TarnixDisplayModeManager.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

using HostileDisplayPlatform::expect;

namespace {

// Valid positions run from 0 to displayCount() - 1, so with an empty list every index is absent.
// The sign is tested first, so the cast to an unsigned size only sees non-negative values.
bool isListed(const TarnixDisplayModeManager &manager, int index)
{
    return index >= 0 && std::size_t(index) < manager.displayCount();
}

/* An entry position: every listed one and the absent ones around them, or
 * anything at all. */
int anyPosition(const TarnixDisplayModeManager &manager, FuzzedDataProvider &input)
{
    if (input.ConsumeBool())
        return input.ConsumeIntegral<int>();
    // The range includes both ends: two displays give -1 to 2, with -1 and 2 absent. An empty list
    // gives -1 to 0, which is still a valid range for the provider.
    return input.ConsumeIntegralInRange<int>(-1, int(manager.displayCount()));
}

// The fields are drawn independently, so negative, zero and contradictory timings all reach the
// manager.
VideoTiming anyTiming(FuzzedDataProvider &input)
{
    VideoTiming timing;
    timing.hTotal = input.ConsumeIntegral<int16_t>();
    timing.hDisplay = input.ConsumeIntegral<int16_t>();
    timing.hSyncStart = input.ConsumeIntegral<int16_t>();
    timing.hSyncWidth = input.ConsumeIntegral<int16_t>();
    timing.vTotal = input.ConsumeIntegral<int16_t>();
    timing.vDisplay = input.ConsumeIntegral<int16_t>();
    timing.vSyncStart = input.ConsumeIntegral<int16_t>();
    timing.vSyncWidth = input.ConsumeIntegral<int16_t>();
    timing.pixelClock = input.ConsumeIntegral<uint32_t>();
    timing.interlaced = input.ConsumeBool();
    return timing;
}

ModeTimingRecord anyOverrideRecord(FuzzedDataProvider &input)
{
    ModeTimingRecord record;
    // ConsumeData copies only what the input still holds. Clearing first makes the rest of the
    // record zero instead of indeterminate, so the same input replays the same run.
    std::memset(&record, 0, sizeof record);
    input.ConsumeData(&record, sizeof record);
    // Random bytes would seldom form the removal marker, so a drawn bool sets it outright.
    if (input.ConsumeBool())
        record.timingStandard = StandardRemove;
    return record;
}

void checkOverrides(const TarnixDisplayModeManager &manager, int index)
{
    const int32_t count = manager.overrideCount(index);
    expect(count >= 0 && count <= kMaxOverrides);
    expect(isListed(manager, index) || count == 0);
    // Both neighbours of the valid range are asked too: a count of 2 tries -1, 0, 1 and 2, and
    // only 0 and 1 may give a text. For an absent display the count is 0, so -1 and 0 must both
    // come back empty.
    for (int position = -1; position <= count; ++position) {
        const bool held = isListed(manager, index) && position >= 0 && position < count;
        expect(manager.getOverrideText(index, position).empty() != held);
    }
    // A listed display must give a non-null pointer even when it holds no overrides.
    expect((manager.overrideRecords(index) != nullptr) == isListed(manager, index));
}

void queryDisplay(TarnixDisplayModeManager &manager, int index)
{
    const bool listed = isListed(manager, index);
    checkOverrides(manager, index);
    const std::string adapterName = manager.getAdapterName(index);
    const std::string deviceName = manager.getDeviceName(index);
    const std::string monitorName = manager.getMonitorName(index);
    expect(listed || (adapterName.empty() && deviceName.empty() && monitorName.empty()));

    // Starting at -1 shows whether the call wrote its outputs: for an absent display it must set
    // both to 0, not leave them alone.
    int32_t width = -1;
    int32_t height = -1;
    manager.getCurrentResolution(index, width, height);
    expect(listed || (width == 0 && height == 0));
    const int32_t refreshRate = manager.getCurrentRefreshRate(index);
    expect(listed || refreshRate == 0);

    VideoTiming timing;
    // The timing query has the opposite rule: for an absent display the caller's value must
    // survive, and 7 marks it.
    timing.hTotal = 7;
    manager.getCurrentTiming(index, timing);
    expect(listed || timing.hTotal == 7);
}

void findDisplays(const TarnixDisplayModeManager &manager, FuzzedDataProvider &input)
{
    const int32_t listed = int32_t(manager.displayCount());
    std::string name = input.ConsumeRandomLengthString(40);
    // The count is tested first because an empty list would ask the provider for the invalid range
    // 0 to -1.
    if (listed > 0 && input.ConsumeBool())
        name = shortDeviceName(manager.getDeviceName(input.ConsumeIntegralInRange<int>(0, listed - 1)));
    const int32_t found = manager.findDisplay(name);
    expect(found >= -1 && found < listed);
    const int32_t named = manager.findDisplayByName(name);
    expect(named >= -1 && named < listed);
    // The match is by substring, so an empty name is satisfied by any listed display. The range
    // checks above come first, so the index is known to be listed here.
    expect(found == -1 || manager.getDeviceName(found).find(name) != std::string::npos);
    expect(named == -1 || manager.getDeviceName(named).find(name) != std::string::npos);
}

void queryEverything(TarnixDisplayModeManager &manager, FuzzedDataProvider &input)
{
    const bool workstation = manager.isWorkstationAdapter();
    expect(!workstation || manager.displayCount() > 0);
    for (int index = -1; index <= int(manager.displayCount()); ++index)
        queryDisplay(manager, index);
    queryDisplay(manager, anyPosition(manager, input));
    findDisplays(manager, input);
}

void writeOnce(TarnixDisplayModeManager &manager, FuzzedDataProvider &input)
{
    const int32_t listed = int32_t(manager.displayCount());
    int32_t written = 0;
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {
        const int32_t width = input.ConsumeIntegral<int32_t>();
        const int32_t height = input.ConsumeIntegral<int32_t>();
        const int32_t refreshRate = input.ConsumeIntegral<int32_t>();
        // The first three numbers go into locals because C++ leaves the evaluation order of
        // arguments open. With a single draw left in the call, the same input gives the same
        // arguments under any compiler.
        written = manager.addStandardOverride(width, height, refreshRate, input.ConsumeIntegral<int32_t>());
        break;
    }
    case 1:
        written = manager.addDetailedOverride(anyTiming(input));
        break;
    case 2:
        written = manager.setOverrideOnAllDisplays(anyOverrideRecord(input));
        break;
    default: {
        const int index = anyPosition(manager, input);
        int32_t width = input.ConsumeIntegral<int32_t>();
        int32_t height = input.ConsumeIntegral<int32_t>();
        int32_t refreshRate = input.ConsumeIntegral<int32_t>();
        /* The mode the display runs takes the detour through another one. */
        if (input.ConsumeBool()) {
            manager.getCurrentResolution(index, width, height);
            refreshRate = manager.getCurrentRefreshRate(index);
        }
        const bool switched = manager.switchDisplayMode(index, width, height, refreshRate);
        // Failure is acceptable for any position, but success is only possible for a listed one.
        expect(!switched || isListed(manager, index));
        break;
    }
    }
    // Each write reports between 0 and the number of listed displays. A mode switch leaves this at
    // 0.
    expect(written >= 0 && written <= listed);
    expect(int32_t(manager.displayCount()) == listed);
    for (int index = 0; index < listed; ++index)
        checkOverrides(manager, index);
}

// Querying before and after the writes holds the manager to the same rules once its overrides and
// modes may have changed.
void runOnce(TarnixDisplayModeManager &manager, FuzzedDataProvider &input)
{
    const int32_t listed = manager.enumerateDisplays();
    expect(listed >= 0 && std::size_t(listed) == manager.displayCount());
    queryEverything(manager, input);
    const int writes = input.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < writes; ++i)
        writeOnce(manager, input);
    queryEverything(manager, input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The harness's choices and the library's answers draw from this one provider, so it must be
    // in place before the first call that can reach the platform.
    HostileDisplayPlatform::answerFrom(&input);

    queryDriverVersion();
    {
        // The inner scope destroys the manager while the platform can still answer; any call its
        // destructor makes after the input is withdrawn would trap.
        TarnixDisplayModeManager manager;
        /* Before the library is open nothing reaches it. */
        expect(manager.enumerateDisplays() == 0 && manager.displayCount() == 0);
        queryEverything(manager, input);

        if (manager.initialize()) {
            // The second round enumerates again on the same manager, so state left over from the
            // released list would show up.
            for (int round = 0; round < 2; ++round) {
                runOnce(manager, input);
                manager.releaseDisplays();
                expect(manager.displayCount() == 0);
            }
            /* The last list goes with the manager. */
            runOnce(manager, input);
        }
    }

    HostileDisplayPlatform::answerFrom(nullptr);
    return 0;
}
