/*
 * A display library with canned answers: one adapter with one display,
 * an override list and a mode kept in memory for the life of the process.
 * The Windows tests install it as tarnixvrelxx.dll and tarnixvrelxy.dll
 * when the simulated driver is not part of the build.
 */
#include "VrelInterface.h"

#include <cstring>
#include <vector>

#ifndef CANNED_ADAPTER_NAME
// Can be predefined by the build to give the adapter another name. The text is copied with strcpy,
// so it must fit the record's name field together with its terminator.
#define CANNED_ADAPTER_NAME "Quen Canned Adapter"
#endif

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kFail = -1;

// Set by Vrel_Main_Control_Create; until then the calls that return lists fail.
VrelAllocator allocator = nullptr;
// Holds at most one entry per width, height and refresh rate, in the order they were first added.
std::vector<ModeTimingRecord> overrides;
// The fill comes before the assignments, so bytes not set by name read 0x5A instead of zero. A
// caller that drops or clears part of the record then returns something visibly different.
ModeRecord current = [] {
    ModeRecord mode{};
    std::memset(&mode, 0x5A, sizeof mode);
    mode.width = 1024;
    mode.height = 768;
    mode.refreshRate = 60.0f;
    return mode;
}();

bool isOurDisplay(int32_t adapterIndex, int32_t displayIndex)
{
    return adapterIndex == 0 && displayIndex == 0;
}

// Gets the block from the caller's allocator and never frees it here, so releasing it is up to the
// caller. Returns null before Create or when the allocator gives nothing; otherwise the records
// start zeroed, and fields the caller of this helper does not set read as 0.
template <typename Record>
Record *allocateList(int32_t count)
{
    if (!allocator)
        return nullptr;
    void *block = allocator(int32_t(sizeof(Record)) * count);
    if (block)
        std::memset(block, 0, sizeof(Record) * std::size_t(count));
    return static_cast<Record *>(block);
}

} // namespace

// C linkage keeps the exported names unmangled, so they can be looked up by their plain names.
#define CANNED_EXPORT extern "C" __declspec(dllexport)

// A null callback is stored as well as refused, so list calls after it fail too.
CANNED_EXPORT int32_t Vrel_Main_Control_Create(VrelAllocator callback, int32_t)
{
    allocator = callback;
    return callback ? kOk : kFail;
}

// Leaves the allocator, the overrides and the current mode as they are, so a later Create in the
// same process finds the earlier settings.
CANNED_EXPORT int32_t Vrel_Main_Control_Destroy(void)
{
    return kOk;
}

CANNED_EXPORT int32_t Vrel_Adapter_NumberOfAdapters_Get(int32_t *count)
{
    *count = 1;
    return kOk;
}

CANNED_EXPORT int32_t Vrel_Adapter_Active_Get(int32_t adapterIndex, int32_t *active)
{
    if (adapterIndex != 0)
        return kFail;
    *active = 1;
    return kOk;
}

// The buffer belongs to the caller and its size is in bytes. Only the first record is written, and
// its unnamed fields keep what the caller had there.
CANNED_EXPORT int32_t Vrel_Adapter_AdapterInfo_Get(AdapterRecord *buffer, int32_t bufferSize)
{
    if (!buffer || bufferSize < int32_t(sizeof(AdapterRecord)))
        return kFail;
    buffer[0].size = sizeof(AdapterRecord);
    buffer[0].adapterIndex = 0;
    std::strcpy(buffer[0].adapterName, CANNED_ADAPTER_NAME);
    std::strcpy(buffer[0].deviceName, "\\\\.\\DISPLAY1");
    return kOk;
}

// The outputs are written only on success, after the allocation has worked.
CANNED_EXPORT int32_t Vrel_Display_DisplayInfo_Get(int32_t adapterIndex, int32_t *count, DisplayRecord **list, int32_t)
{
    if (adapterIndex != 0)
        return kFail;
    DisplayRecord *records = allocateList<DisplayRecord>(1);
    if (!records)
        return kFail;
    records[0].displayIndex = 0;
    records[0].adapterIndex = 0;
    std::strcpy(records[0].monitorName, "Canned Panel");
    records[0].stateBits = DisplayStateListed;
    *count = 1;
    *list = records;
    return kOk;
}

CANNED_EXPORT int32_t Vrel_Display_Position_Get(int32_t, int32_t, int32_t *x, int32_t *y)
{
    *x = 0;
    *y = 0;
    return kOk;
}

// Derives the timing from the requested size alone, without consulting the stored overrides. The
// added figures are those of 1024x768 at 60 Hz: sync starts at 1048 and 771, totals are 1344 and
// 806. Widths up to 32447 keep the horizontal total within int16_t.
CANNED_EXPORT int32_t Vrel_Display_ModeTimingOverride_Get(int32_t adapterIndex, int32_t displayIndex,
                                                          ModeQueryRecord *mode, ModeTimingRecord *timing)
{
    if (!isOurDisplay(adapterIndex, displayIndex) || mode->width <= 0 || mode->height <= 0)
        return kFail;
    timing->timingStandard = StandardDmt;
    timing->width = mode->width;
    timing->height = mode->height;
    timing->refreshRate = mode->refreshRate;
    DetailedTimingRecord &detailed = timing->detailedTiming;
    detailed.hDisplay = int16_t(mode->width);
    detailed.hSyncStart = int16_t(mode->width + 24);
    detailed.hSyncWidth = 136;
    detailed.hTotal = int16_t(mode->width + 320);
    detailed.vDisplay = int16_t(mode->height);
    detailed.vSyncStart = int16_t(mode->height + 3);
    detailed.vSyncWidth = 6;
    detailed.vTotal = int16_t(mode->height + 38);
    return kOk;
}

CANNED_EXPORT int32_t Vrel_Display_ModeTimingOverride_Set(int32_t adapterIndex, int32_t displayIndex,
                                                          ModeTimingRecord *timing, int32_t)
{
    if (!isOurDisplay(adapterIndex, displayIndex))
        return kFail;
    // Looks for an entry with the same size and rate first, so replacing or removing one still
    // works when the list is full.
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it->width == timing->width && it->height == timing->height && it->refreshRate == timing->refreshRate) {
            // Erasing invalidates the iterator, which is why the function returns without
            // continuing the loop.
            if (timing->timingStandard == StandardRemove)
                overrides.erase(it);
            else
                *it = *timing;
            return kOk;
        }
    }
    // Reached only when nothing matched: there is no entry to remove, or a new one needs a free
    // place.
    if (timing->timingStandard == StandardRemove || overrides.size() >= std::size_t(kMaxOverrides))
        return kFail;
    overrides.push_back(*timing);
    return kOk;
}

CANNED_EXPORT int32_t Vrel_Display_ModeTimingOverrideList_Get(int32_t adapterIndex, int32_t displayIndex,
                                                              int32_t maxCount, ModeTimingRecord *buffer,
                                                              int32_t *count)
{
    if (!isOurDisplay(adapterIndex, displayIndex))
        return kFail;
    int32_t written = 0;
    for (const ModeTimingRecord &record : overrides) {
        // A short buffer truncates the list without an error: three overrides with a maxCount of 2
        // give two records, a count of 2 and kOk. A maxCount of 0 or less gives a count of 0.
        if (written >= maxCount)
            break;
        buffer[written++] = record;
    }
    *count = written;
    return kOk;
}

CANNED_EXPORT int32_t Vrel_Display_Modes_Get(int32_t adapterIndex, int32_t displayIndex, int32_t *count,
                                             ModeRecord **list)
{
    if (!isOurDisplay(adapterIndex, displayIndex))
        return kFail;
    ModeRecord *modes = allocateList<ModeRecord>(1);
    if (!modes)
        return kFail;
    // The list is a copy of the one current mode, so changing it has no effect until it is passed
    // to Vrel_Display_Modes_Set.
    modes[0] = current;
    *count = 1;
    *list = modes;
    return kOk;
}

CANNED_EXPORT int32_t Vrel_Display_Modes_Set(int32_t adapterIndex, int32_t displayIndex, int32_t count,
                                             ModeRecord *list)
{
    if (!isOurDisplay(adapterIndex, displayIndex) || count < 1 || !list)
        return kFail;
    // Only the first record is taken, whole and without checking its size or rate; the next
    // Vrel_Display_Modes_Get returns it.
    current = list[0];
    return kOk;
}
