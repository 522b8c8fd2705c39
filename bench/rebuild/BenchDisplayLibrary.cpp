/* SPDX-License-Identifier: MIT */
#include "BenchDisplayLibrary.h"

#include "DisplayPlatform.h"
#include "ReferenceTiming.h"
#include "VrelInterface.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Serves the display library's entry points and the DisplayPlatform functions from one scene held
// in this file's globals. setScene builds the screens, loadLibrary and findEntryPoint hand out the
// functions through kEntryPoints, and those functions find their screen by using the adapter index
// as a position in the vector. Calls through the table and settings queries add to callCounts,
// which resetCounts clears before a stretch to be counted. controlCreate has to come before
// displayInfo, which allocates with the callback stored there.
constexpr int32_t kOk = 0;
constexpr int32_t kFailed = -1;

struct Screen {
    AdapterRecord adapter{};
    DisplayRecord display{};
    std::vector<ModeTimingRecord> overrides;
};

struct Scene {
    std::vector<Screen> screens;
    /* Device name to adapter index: the settings query must not cost more
     * with more displays, or the bench would measure itself. */
    std::unordered_map<std::string, int32_t> byDeviceName;
};

Scene scene;
BenchDisplayLibrary::CallCounts callCounts;
VrelAllocator programAllocator = nullptr;
int libraryHandle = 0;

// Entry points call this before they look at their arguments, so refused calls are counted too.
void count(BenchDisplayLibrary::EntryPoint entryPoint)
{
    ++callCounts.library[std::size_t(entryPoint)];
}

// The sign is tested first because a negative index would turn into a huge one in the cast. The
// pointer goes into the scene's vector and is good only until the next setScene.
const Screen *screenAt(int32_t adapterIndex)
{
    if (adapterIndex < 0 || std::size_t(adapterIndex) >= scene.screens.size())
        return nullptr;
    return &scene.screens[std::size_t(adapterIndex)];
}

void copyText(char *field, std::size_t room, const std::string &text)
{
    // Copies at most room - 1 characters and leaves the last byte alone, so termination of a long
    // text relies on the field having been zeroed, as Screen's initialisers do.
    std::strncpy(field, text.c_str(), room - 1);
}

ModeTimingRecord overrideRecord(int position)
{
    ModeTimingRecord record{};
    record.timingStandard = StandardGtf;
    // Each position gives a different mode: 0 is 1024x768 at 60, 9 is 1600x1056 at 69.
    record.width = 1024 + 64 * position;
    record.height = 768 + 32 * position;
    record.refreshRate = 60 + position;
    record.detailedTiming.size = kDetailedTimingSize;
    return record;
}

using namespace BenchDisplayLibrary;

int32_t controlCreate(VrelAllocator allocator, int32_t)
{
    count(Vrel_Main_Control_Create_Calls);
    // Stored even when null; displayInfo tests it again and fails then.
    programAllocator = allocator;
    return allocator ? kOk : kFailed;
}

int32_t controlDestroy()
{
    count(Vrel_Main_Control_Destroy_Calls);
    return kOk;
}

int32_t numberOfAdapters(int32_t *adapters)
{
    count(Vrel_Adapter_NumberOfAdapters_Get_Calls);
    *adapters = int32_t(scene.screens.size());
    return kOk;
}

int32_t adapterActive(int32_t adapterIndex, int32_t *active)
{
    count(Vrel_Adapter_Active_Get_Calls);
    *active = screenAt(adapterIndex) ? 1 : 0;
    return kOk;
}

int32_t adapterInfo(AdapterRecord *buffer, int32_t bufferSize)
{
    count(Vrel_Adapter_AdapterInfo_Get_Calls);
    const std::size_t bytes = scene.screens.size() * sizeof(AdapterRecord);
    // All or nothing: a buffer too small for every adapter gets no record at all. The negative
    // test guards the cast to an unsigned size.
    if (bufferSize < 0 || std::size_t(bufferSize) < bytes)
        return kFailed;
    for (std::size_t i = 0; i < scene.screens.size(); ++i)
        buffer[i] = scene.screens[i].adapter;
    return kOk;
}

int32_t displayInfo(int32_t adapterIndex, int32_t *displays, DisplayRecord **list, int32_t)
{
    count(Vrel_Display_DisplayInfo_Get_Calls);
    const Screen *screen = screenAt(adapterIndex);
    if (!screen || !programAllocator)
        return kFailed;
    // The block comes from the program's own allocator and no pointer to it is kept here, so
    // releasing it is up to the caller.
    auto *block = static_cast<DisplayRecord *>(programAllocator(int32_t(sizeof(DisplayRecord))));
    if (!block)
        return kFailed;
    *block = screen->display;
    *list = block;
    *displays = 1;
    return kOk;
}

int32_t position(int32_t, int32_t, int32_t *x, int32_t *y)
{
    count(Vrel_Display_Position_Get_Calls);
    *x = 0;
    *y = 0;
    return kOk;
}

int32_t timingOverrideGet(int32_t adapterIndex, int32_t, ModeQueryRecord *, ModeTimingRecord *timing)
{
    count(Vrel_Display_ModeTimingOverride_Get_Calls);
    if (!screenAt(adapterIndex))
        return kFailed;
    // Only the detailed timing is filled in, the same reference for every display; the caller's
    // other fields stay as they were.
    timing->detailedTiming = referenceTimingRecord().detailedTiming;
    return kOk;
}

int32_t timingOverrideSet(int32_t, int32_t, ModeTimingRecord *, int32_t)
{
    count(Vrel_Display_ModeTimingOverride_Set_Calls);
    return kFailed; // the report never writes
}

int32_t overrideList(int32_t adapterIndex, int32_t, int32_t maxCount, ModeTimingRecord *buffer, int32_t *listed)
{
    count(Vrel_Display_ModeTimingOverrideList_Get_Calls);
    const Screen *screen = screenAt(adapterIndex);
    if (!screen)
        return kFailed;
    // A short buffer is no error: with 10 overrides and a maxCount of 4, four are copied and 4 is
    // reported.
    const int32_t n = std::min(maxCount, int32_t(screen->overrides.size()));
    for (int32_t i = 0; i < n; ++i)
        buffer[i] = screen->overrides[std::size_t(i)];
    *listed = n;
    return kOk;
}

int32_t modesGet(int32_t, int32_t, int32_t *, ModeRecord **)
{
    count(Vrel_Display_Modes_Get_Calls);
    // Fails without touching the count or the list, so the caller must not read either.
    return kFailed;
}

int32_t modesSet(int32_t, int32_t, int32_t, ModeRecord *)
{
    count(Vrel_Display_Modes_Set_Calls);
    return kFailed;
}

struct NamedEntryPoint {
    const char *name;
    void *address;
};

// The rows must stand in the order of the EntryPoint enumerators, because entryPointName uses the
// enumerator as the row index. The assertion below compares only the number of rows.
const NamedEntryPoint kEntryPoints[] = {
    {"Vrel_Main_Control_Create", reinterpret_cast<void *>(&controlCreate)},
    {"Vrel_Main_Control_Destroy", reinterpret_cast<void *>(&controlDestroy)},
    {"Vrel_Adapter_NumberOfAdapters_Get", reinterpret_cast<void *>(&numberOfAdapters)},
    {"Vrel_Adapter_Active_Get", reinterpret_cast<void *>(&adapterActive)},
    {"Vrel_Adapter_AdapterInfo_Get", reinterpret_cast<void *>(&adapterInfo)},
    {"Vrel_Display_DisplayInfo_Get", reinterpret_cast<void *>(&displayInfo)},
    {"Vrel_Display_Position_Get", reinterpret_cast<void *>(&position)},
    {"Vrel_Display_ModeTimingOverride_Get", reinterpret_cast<void *>(&timingOverrideGet)},
    {"Vrel_Display_ModeTimingOverride_Set", reinterpret_cast<void *>(&timingOverrideSet)},
    {"Vrel_Display_ModeTimingOverrideList_Get", reinterpret_cast<void *>(&overrideList)},
    {"Vrel_Display_Modes_Get", reinterpret_cast<void *>(&modesGet)},
    {"Vrel_Display_Modes_Set", reinterpret_cast<void *>(&modesSet)},
};
static_assert(sizeof kEntryPoints / sizeof kEntryPoints[0] == BenchDisplayLibrary::EntryPointCount,
              "one address per entry point");

} // namespace

namespace BenchDisplayLibrary {

const char *entryPointName(int entryPoint)
{
    return entryPoint >= 0 && entryPoint < EntryPointCount ? kEntryPoints[entryPoint].name : "";
}

int64_t CallCounts::libraryTotal() const
{
    int64_t total = 0;
    for (int64_t calls : library)
        total += calls;
    return total;
}

void setScene(int displays, int overridesPerDisplay)
{
    // Drops the old screens and the name index together, so the two stay in step. The call counts
    // and the stored allocator are left as they are.
    scene = Scene();
    for (int i = 0; i < displays; ++i) {
        Screen screen;
        screen.adapter.size = int32_t(sizeof(AdapterRecord));
        screen.adapter.adapterIndex = i;
        copyText(screen.adapter.adapterName, sizeof screen.adapter.adapterName, "Quen Vistra 8 Workstation");
        // Names count from 1 while indexes count from 0: adapter 0 is DISPLAY1. The same string
        // becomes the key in byDeviceName, so a query with the adapter's deviceName finds it as
        // long as the field holds the whole name.
        const std::string device = "\\\\.\\DISPLAY" + std::to_string(i + 1);
        copyText(screen.adapter.deviceName, sizeof screen.adapter.deviceName, device);
        screen.display.displayIndex = i;
        screen.display.adapterIndex = i;
        screen.display.stateBits = DisplayStateListed;
        copyText(screen.display.monitorName, sizeof screen.display.monitorName,
                 "Arvel Panel 24 #" + std::to_string(i + 1));
        for (int j = 0; j < overridesPerDisplay; ++j)
            screen.overrides.push_back(overrideRecord(j));
        scene.byDeviceName.emplace(device, i);
        scene.screens.push_back(std::move(screen));
    }
}

const CallCounts &counts()
{
    return callCounts;
}

void resetCounts()
{
    callCounts = CallCounts();
}

} // namespace BenchDisplayLibrary

namespace DisplayPlatform {

LibraryHandle loadLibrary(const char *windowsFileName)
{
    // The address of libraryHandle is the handle; its value is never read, and findEntryPoint only
    // compares the address.
    return std::strcmp(windowsFileName, kDisplayLibraryName) == 0 ? &libraryHandle : nullptr;
}

void *findEntryPoint(LibraryHandle library, const char *name)
{
    if (library != &libraryHandle)
        return nullptr;
    for (const NamedEntryPoint &entry : kEntryPoints) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.address;
    }
    return nullptr;
}

FileVersion readFileVersion(const char *windowsFileName)
{
    FileVersion file;
    if (std::strcmp(windowsFileName, kDisplayLibraryName) == 0) {
        file.present = true;
        // Four 16-bit parts, highest first: 0x0006 is 6, 0x000E is 14, 0x000A is 10 and 0x041A is
        // 1050.
        file.version = 0x0006000E000A041AULL; // 6.14.10.1050
    }
    return file;
}

bool currentSettings(const char *deviceName, DisplaySettings &settings)
{
    // Counted before the lookup, so queries for unknown names are included; those also leave
    // settings reset to its defaults.
    ++callCounts.settingsQueries;
    settings = DisplaySettings();
    // Null has to be ruled out first, since find builds a std::string from the pointer.
    if (!deviceName || scene.byDeviceName.find(deviceName) == scene.byDeviceName.end())
        return false;
    settings.width = 1920;
    settings.height = 1080;
    settings.bitsPerPixel = 32;
    settings.refreshRate = 60;
    return true;
}

} // namespace DisplayPlatform
