/* SPDX-License-Identifier: MIT */
#include "HostileDisplayPlatform.h"

#include "DisplayPlatform.h"
#include "VrelInterface.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

using HostileDisplayPlatform::expect;

namespace {

FuzzedDataProvider *input = nullptr;
VrelAllocator allocator = nullptr;

/* What the library last saw written, so that a read-back can agree with a
 * switch now and then, as a working driver's does. */
std::vector<ModeRecord> writtenModes;

char libraryHandle;

/* Lists hold few records so that a run stays quick; what matters is how a
 * count relates to its list, not how long the list is. */
constexpr int32_t kMaxListRecords = 6;
constexpr int32_t kMaxAdapters = 4;

/* Adapter counts the manager cannot express as a 32-bit buffer size. Counts
 * between kMaxAdapters and this are plausible to the manager, which then
 * allocates up to 2 GiB in good faith; the fuzzer's memory limit cannot
 * tell those from a fault, so they are left out. */
constexpr int32_t kFirstUnbufferableAdapterCount = INT32_MAX / int32_t(sizeof(AdapterRecord)) + 1;

FuzzedDataProvider &in()
{
    expect(input != nullptr);
    return *input;
}

/* Success unless the input says otherwise, so an exhausted input runs the
 * manager's success paths. */
int32_t resultCode()
{
    return in().ConsumeBool() ? in().ConsumeIntegral<int32_t>() : 0;
}

/* A count no list backs: zero, small, negative, past the override limit,
 * or huge. */
int32_t anyCount()
{
    switch (in().ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return in().ConsumeIntegralInRange<int32_t>(0, kMaxOverrides + 2);
    case 1:
        return in().PickValueInArray<int32_t>({-1, INT32_MIN, INT32_MAX, kMaxOverrides + 1});
    case 2:
        return in().ConsumeIntegralInRange<int32_t>(INT32_MIN, -1);
    default:
        return in().ConsumeIntegral<int32_t>();
    }
}

/* A text field: short and terminated, filling its room without a NUL, or
 * one of the texts the manager looks for. */
void fillText(char *field, std::size_t room)
{
    std::memset(field, 0, room);
    switch (in().ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
        const std::string text = in().ConsumeRandomLengthString(room - 1);
        std::memcpy(field, text.data(), text.size());
        break;
    }
    case 1: {
        std::memset(field, 'Q', room);
        const std::string text = in().ConsumeRandomLengthString(room);
        std::memcpy(field, text.data(), text.size());
        break;
    }
    default: {
        const char *known = in().PickValueInArray<const char *>(
            {"Quen 4200", "quen", "\\\\.\\DISPLAY1", "\\\\.\\DISPLAY10", "DISPLAY", ""});
        std::strncpy(field, known, room);
        break;
    }
    }
}

/* Small indexes mostly, so that records refer to each other now and then. */
int32_t anyIndex()
{
    return in().ConsumeBool() ? in().ConsumeIntegral<int32_t>() : in().ConsumeIntegralInRange<int32_t>(0, 2);
}

void fillAdapter(AdapterRecord &record)
{
    std::memset(&record, 0, sizeof record);
    record.size = in().ConsumeBool() ? int32_t(sizeof record) : in().ConsumeIntegral<int32_t>();
    record.adapterIndex = anyIndex();
    in().ConsumeData(record.reserved8, sizeof record.reserved8 / 16);
    fillText(record.adapterName, sizeof record.adapterName);
    fillText(record.deviceName, sizeof record.deviceName);
}

void fillDisplay(DisplayRecord &record, int32_t adapterIndex)
{
    std::memset(&record, 0, sizeof record);
    record.displayIndex = anyIndex();
    record.adapterIndex = in().ConsumeBool() ? in().ConsumeIntegral<int32_t>() : adapterIndex;
    fillText(record.monitorName, sizeof record.monitorName);
    record.stateBits = in().ConsumeBool() ? in().ConsumeIntegral<uint32_t>() : uint32_t(DisplayStateListed);
}

void fillMode(ModeRecord &record, int32_t position)
{
    if (!writtenModes.empty() && in().ConsumeBool()) {
        record = writtenModes[std::size_t(position) % writtenModes.size()];
        return;
    }
    std::memset(&record, 0, sizeof record);
    in().ConsumeData(&record, sizeof record);
}

void fillModeTiming(ModeTimingRecord &record)
{
    std::memset(&record, 0, sizeof record);
    in().ConsumeData(&record, sizeof record);
}

/* Reads every byte the caller vouched for, so that a short buffer shows. */
void readAll(const void *block, std::size_t size)
{
    std::vector<unsigned char> copy(size);
    if (size)
        std::memcpy(copy.data(), block, size);
}

/* A list from the program's allocation callback, as the library hands
 * lists out: a list of as many records as its count, a list with a count
 * of none, or a count without a list. */
template <typename Record, typename Fill> Record *handOutList(int32_t *count, Fill fill)
{
    switch (in().ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
        const int32_t records = in().ConsumeIntegralInRange<int32_t>(0, kMaxListRecords);
        Record *list = static_cast<Record *>(allocator(records * int32_t(sizeof(Record))));
        for (int32_t i = 0; list && i < records; ++i)
            fill(list[i], i);
        *count = records;
        return list;
    }
    case 1: {
        const int32_t records = in().ConsumeIntegralInRange<int32_t>(0, 1);
        Record *list = static_cast<Record *>(allocator(records * int32_t(sizeof(Record))));
        for (int32_t i = 0; list && i < records; ++i)
            fill(list[i], i);
        *count = in().ConsumeIntegralInRange<int32_t>(INT32_MIN, 0);
        return list;
    }
    default:
        /* The callback refuses what no block can hold. */
        if (in().ConsumeBool())
            expect(allocator(in().ConsumeIntegralInRange<int32_t>(INT32_MIN, -1)) == nullptr);
        if (in().ConsumeBool())
            *count = anyCount();
        return nullptr;
    }
}

/* The entry points. */

int32_t controlCreate(VrelAllocator allocateForLibrary, int32_t connectedAdaptersOnly)
{
    expect(allocateForLibrary != nullptr && connectedAdaptersOnly == 1);
    allocator = allocateForLibrary;
    return resultCode();
}

int32_t controlDestroy()
{
    /* The library context lives as long as the process. */
    expect(false);
    return 0;
}

int32_t numberOfAdapters(int32_t *count)
{
    expect(count != nullptr);
    switch (in().ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        *count = in().ConsumeIntegralInRange<int32_t>(0, kMaxAdapters);
        break;
    case 1:
        *count = in().ConsumeIntegralInRange<int32_t>(INT32_MIN, 0);
        break;
    case 2:
        *count = in().ConsumeIntegralInRange<int32_t>(kFirstUnbufferableAdapterCount, INT32_MAX);
        break;
    default:
        break;
    }
    return resultCode();
}

int32_t adapterActive(int32_t, int32_t *active)
{
    expect(active != nullptr);
    if (in().ConsumeBool())
        *active = in().ConsumeBool() ? in().ConsumeIntegral<int32_t>() : 1;
    return resultCode();
}

int32_t adapterInfo(AdapterRecord *buffer, int32_t bufferSize)
{
    expect(bufferSize >= 0 && (bufferSize == 0 || buffer != nullptr));
    expect(bufferSize % int32_t(sizeof(AdapterRecord)) == 0);
    readAll(buffer, std::size_t(bufferSize));
    const int32_t room = bufferSize / int32_t(sizeof(AdapterRecord));
    const int32_t written = in().ConsumeIntegralInRange<int32_t>(0, room);
    for (int32_t i = 0; i < written; ++i)
        fillAdapter(buffer[i]);
    return resultCode();
}

int32_t displayInfo(int32_t adapterIndex, int32_t *count, DisplayRecord **list, int32_t forceDetect)
{
    expect(count != nullptr && list != nullptr && forceDetect == 0);
    *list = handOutList<DisplayRecord>(
        count, [adapterIndex](DisplayRecord &record, int32_t) { fillDisplay(record, adapterIndex); });
    return resultCode();
}

int32_t displayPosition(int32_t, int32_t, int32_t *, int32_t *)
{
    expect(false);
    return 0;
}

int32_t overrideGet(int32_t, int32_t, ModeQueryRecord *mode, ModeTimingRecord *timing)
{
    expect(mode != nullptr && timing != nullptr);
    readAll(mode, sizeof *mode);
    readAll(timing, sizeof *timing);
    if (in().ConsumeBool())
        fillModeTiming(*timing);
    return resultCode();
}

int32_t overrideSet(int32_t, int32_t, ModeTimingRecord *timing, int32_t forceUpdate)
{
    expect(timing != nullptr && forceUpdate == 1);
    readAll(timing, sizeof *timing);
    return resultCode();
}

int32_t overrideList(int32_t, int32_t, int32_t maxCount, ModeTimingRecord *buffer, int32_t *count)
{
    expect(maxCount == kMaxOverrides && buffer != nullptr && count != nullptr);
    readAll(buffer, std::size_t(maxCount) * sizeof *buffer);
    const int32_t written = in().ConsumeIntegralInRange<int32_t>(0, maxCount);
    for (int32_t i = 0; i < written; ++i)
        fillModeTiming(buffer[i]);
    switch (in().ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        *count = written;
        break;
    case 1:
        *count = anyCount();
        break;
    default:
        break;
    }
    return resultCode();
}

int32_t modesGet(int32_t, int32_t, int32_t *count, ModeRecord **list)
{
    expect(count != nullptr && list != nullptr);
    *list = handOutList<ModeRecord>(count, fillMode);
    return resultCode();
}

int32_t modesSet(int32_t, int32_t, int32_t count, ModeRecord *list)
{
    /* The manager writes back a list the library gave it, never an empty one. */
    expect(count > 0 && count <= kMaxListRecords && list != nullptr);
    writtenModes.assign(list, list + count);
    return resultCode();
}

struct EntryPoint {
    const char *name;
    void *address;
};

template <typename Function> void *address(Function function)
{
    return reinterpret_cast<void *>(function);
}

const EntryPoint entryPoints[] = {
    {"Vrel_Main_Control_Create", address<Vrel_Main_Control_Create_t>(controlCreate)},
    {"Vrel_Main_Control_Destroy", address<Vrel_Main_Control_Destroy_t>(controlDestroy)},
    {"Vrel_Adapter_NumberOfAdapters_Get", address<Vrel_Adapter_NumberOfAdapters_Get_t>(numberOfAdapters)},
    {"Vrel_Adapter_Active_Get", address<Vrel_Adapter_Active_Get_t>(adapterActive)},
    {"Vrel_Adapter_AdapterInfo_Get", address<Vrel_Adapter_AdapterInfo_Get_t>(adapterInfo)},
    {"Vrel_Display_DisplayInfo_Get", address<Vrel_Display_DisplayInfo_Get_t>(displayInfo)},
    {"Vrel_Display_Position_Get", address<Vrel_Display_Position_Get_t>(displayPosition)},
    {"Vrel_Display_ModeTimingOverride_Get", address<Vrel_Display_ModeTimingOverride_Get_t>(overrideGet)},
    {"Vrel_Display_ModeTimingOverride_Set", address<Vrel_Display_ModeTimingOverride_Set_t>(overrideSet)},
    {"Vrel_Display_ModeTimingOverrideList_Get", address<Vrel_Display_ModeTimingOverrideList_Get_t>(overrideList)},
    {"Vrel_Display_Modes_Get", address<Vrel_Display_Modes_Get_t>(modesGet)},
    {"Vrel_Display_Modes_Set", address<Vrel_Display_Modes_Set_t>(modesSet)},
};

} // namespace

namespace HostileDisplayPlatform {

void answerFrom(FuzzedDataProvider *provider)
{
    input = provider;
    allocator = nullptr;
    writtenModes.clear();
}

} // namespace HostileDisplayPlatform

namespace DisplayPlatform {

LibraryHandle loadLibrary(const char *windowsFileName)
{
    expect(windowsFileName != nullptr);
    return in().ConsumeIntegralInRange<int>(0, 7) == 7 ? nullptr : &libraryHandle;
}

void *findEntryPoint(LibraryHandle library, const char *name)
{
    expect(library == &libraryHandle && name != nullptr);
    if (in().ConsumeIntegralInRange<int>(0, 31) == 31)
        return nullptr;
    for (const EntryPoint &entry : entryPoints) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.address;
    }
    return nullptr;
}

FileVersion readFileVersion(const char *windowsFileName)
{
    expect(windowsFileName != nullptr);
    FileVersion version;
    version.present = in().ConsumeBool();
    version.version = in().ConsumeIntegral<uint64_t>();
    return version;
}

bool currentSettings(const char *deviceName, DisplaySettings &settings)
{
    expect(deviceName != nullptr);
    readAll(deviceName, std::strlen(deviceName));
    settings = DisplaySettings();
    if (in().ConsumeBool())
        return false;
    if (!writtenModes.empty() && in().ConsumeBool()) {
        settings.width = writtenModes.front().width;
        settings.height = writtenModes.front().height;
        const float rate = writtenModes.front().refreshRate;
        settings.refreshRate = std::isfinite(rate) && std::fabs(rate) < 1e9f ? int32_t(rate) : 0;
    } else {
        settings.width = in().ConsumeIntegral<int32_t>();
        settings.height = in().ConsumeIntegral<int32_t>();
        settings.refreshRate = in().ConsumeIntegral<int32_t>();
    }
    settings.bitsPerPixel = in().ConsumeIntegral<int32_t>();
    return true;
}

/* Any bytes at all, of any size the platform lets through: judging them is
 * the EDID reader's work, never the platform's. */
bool monitorEdid(const char *deviceName, std::vector<uint8_t> &edid, std::string &why)
{
    expect(deviceName != nullptr);
    readAll(deviceName, std::strlen(deviceName));
    edid = in().ConsumeBytes<uint8_t>(in().ConsumeIntegralInRange<std::size_t>(0, kMaxEdidSize));
    why = edid.empty() ? "no EDID" : "";
    return !edid.empty();
}

} // namespace DisplayPlatform
