/* SPDX-License-Identifier: MIT */
#include "FakeDisplayLibrary.h"

#include "FileVersion.h"
#include "MonitorEdidReasons.h"

#include "ReferenceTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Plays the part of a display driver library and of the platform calls that load it, so the code
// under test runs against data a test sets up. A call enters through a platform function or
// through a pointer from the export table, finds the live fake in one global pointer, is logged,
// and is then answered by a hook, a queued code or the model. Lists reach the program through the
// allocator it passed at creation, so the create call must come before any call that returns a
// list. Releases come back through the wrapped free, which looks the block up among those handed
// out. The fake must outlive the code that still holds its lists or entry points.
extern "C" void __real_free(void *block);

namespace {

// The exported functions have plain C signatures with no room for an object, so this pointer is
// how they find their fake. The constructor sets it and the destructor clears it; null makes
// library calls fail and lets free behave normally.
FakeDisplayLibrary *liveFake = nullptr;

// Overwrites a list at its first release, so a program that reads the list afterwards sees 0xDD
// bytes rather than its old records.
constexpr uint8_t kReleasedPoison = 0xDD;

// Going through intptr_t sign-extends where pointers are 32 bits wide, so a high address is logged
// as a negative number there. A null pointer is logged as 0.
int64_t address(const void *pointer)
{
    return int64_t(reinterpret_cast<intptr_t>(pointer));
}

// Takes a snapshot of the raw bytes, padding included, so the log keeps what the caller passed
// even if the record is changed later. The records must be readable for the full count.
template <typename T> std::vector<uint8_t> bytesOf(const T *records, std::size_t count)
{
    // A call with a null record is still logged; its byte list just stays empty.
    if (!records)
        return {};
    const auto *begin = reinterpret_cast<const uint8_t *>(records);
    return std::vector<uint8_t>(begin, begin + count * sizeof(T));
}

/* Copies a text into a fixed field the way a careless driver could: no NUL
 * is added when the text fills the field. */
void copyText(char *field, std::size_t room, const std::string &text)
{
    // Clearing the whole field first gives a shorter text its terminator and leaves no stale bytes
    // behind it. With room 4, "ab" becomes a, b, 0, 0, while "abcd" fills all four bytes and has
    // no terminator.
    std::memset(field, 0, room);
    std::memcpy(field, text.data(), std::min(room, text.size()));
}

/* Runs the test's hook, else a queued code, else the model. */
template <typename Hook, typename Method, typename... Args>
int32_t dispatch(FakeDisplayLibrary &fake, const char *name, Hook &hook, Method method, Args... args)
{
    // A set hook returns before the queue is looked at, so codes queued for this entry point stay
    // there until the hook is removed.
    if (hook)
        return hook(args...);
    // Reading the code also takes it off the queue. A queued 0 therefore uses up one turn and lets
    // the model answer: with {0, -1} queued, the first call runs the model and the second returns
    // -1 without touching any output.
    if (const std::optional<int32_t> code = fake.scriptedResult(name); code && *code != 0)
        return *code;
    return (fake.model.*method)(args...);
}

// Declares the local variable fake that the rest of the function uses, and returns from the
// enclosing function when there is none, so it has to be the first statement. The call is logged
// before it is answered, which means failed calls appear in the log too.
#define DRELLIK_FAKE_ENTER(name, ...)                                                                                  \
    FakeDisplayLibrary *fake = FakeDisplayLibrary::current();                                                          \
    if (!fake)                                                                                                         \
        return kFakeFailure;                                                                                           \
    fake->noteCall(FakeCall{#name, {__VA_ARGS__}, {}, {}})

// One name yields the queue key, the hook and the model method, so the three cannot drift apart.
// It needs the variable declared by DRELLIK_FAKE_ENTER and at least one argument after the name.
#define DRELLIK_FAKE_RUN(name, ...) dispatch(*fake, #name, fake->hooks.name, &FakeDisplayModel::name, __VA_ARGS__)

int32_t exportedCreate(VrelAllocator allocator, int32_t connectedAdaptersOnly)
{
    DRELLIK_FAKE_ENTER(Vrel_Main_Control_Create, address(reinterpret_cast<const void *>(allocator)),
                       connectedAdaptersOnly);
    /* The library keeps the callback whatever it answers. */
    fake->setAllocator(allocator);
    return DRELLIK_FAKE_RUN(Vrel_Main_Control_Create, allocator, connectedAdaptersOnly);
}

int32_t exportedDestroy()
{
    // The empty last argument gives the log entry an empty argument list. The steps of dispatch
    // are written out below because DRELLIK_FAKE_RUN would leave a trailing comma in a call
    // without arguments; keep their order the same as in dispatch.
    DRELLIK_FAKE_ENTER(Vrel_Main_Control_Destroy, );
    if (fake->hooks.Vrel_Main_Control_Destroy)
        return fake->hooks.Vrel_Main_Control_Destroy();
    if (const std::optional<int32_t> code = fake->scriptedResult("Vrel_Main_Control_Destroy"); code && *code != 0)
        return *code;
    return fake->model.Vrel_Main_Control_Destroy();
}

int32_t exportedNumberOfAdapters(int32_t *count)
{
    DRELLIK_FAKE_ENTER(Vrel_Adapter_NumberOfAdapters_Get, address(count));
    return DRELLIK_FAKE_RUN(Vrel_Adapter_NumberOfAdapters_Get, count);
}

int32_t exportedActive(int32_t adapterIndex, int32_t *active)
{
    DRELLIK_FAKE_ENTER(Vrel_Adapter_Active_Get, adapterIndex, address(active));
    return DRELLIK_FAKE_RUN(Vrel_Adapter_Active_Get, adapterIndex, active);
}

int32_t exportedAdapterInfo(AdapterRecord *buffer, int32_t bufferSize)
{
    DRELLIK_FAKE_ENTER(Vrel_Adapter_AdapterInfo_Get, address(buffer), bufferSize);
    return DRELLIK_FAKE_RUN(Vrel_Adapter_AdapterInfo_Get, buffer, bufferSize);
}

int32_t exportedDisplayInfo(int32_t adapterIndex, int32_t *count, DisplayRecord **list, int32_t forceDetect)
{
    DRELLIK_FAKE_ENTER(Vrel_Display_DisplayInfo_Get, adapterIndex, address(count), address(list), forceDetect);
    return DRELLIK_FAKE_RUN(Vrel_Display_DisplayInfo_Get, adapterIndex, count, list, forceDetect);
}

int32_t exportedPosition(int32_t adapterIndex, int32_t displayIndex, int32_t *x, int32_t *y)
{
    DRELLIK_FAKE_ENTER(Vrel_Display_Position_Get, adapterIndex, displayIndex, address(x), address(y));
    return DRELLIK_FAKE_RUN(Vrel_Display_Position_Get, adapterIndex, displayIndex, x, y);
}

int32_t exportedOverrideGet(int32_t adapterIndex, int32_t displayIndex, ModeQueryRecord *mode, ModeTimingRecord *timing)
{
    DRELLIK_FAKE_ENTER(Vrel_Display_ModeTimingOverride_Get, adapterIndex, displayIndex, address(mode), address(timing));
    // Must directly follow the logging step, since it fills in the newest log entry. It also has
    // to run before the answer, because a hook may change the record or make logged calls of its
    // own.
    fake->lastCallBytes() = bytesOf(mode, 1);
    return DRELLIK_FAKE_RUN(Vrel_Display_ModeTimingOverride_Get, adapterIndex, displayIndex, mode, timing);
}

int32_t exportedOverrideSet(int32_t adapterIndex, int32_t displayIndex, ModeTimingRecord *timing, int32_t forceUpdate)
{
    DRELLIK_FAKE_ENTER(Vrel_Display_ModeTimingOverride_Set, adapterIndex, displayIndex, address(timing), forceUpdate);
    fake->lastCallBytes() = bytesOf(timing, 1);
    return DRELLIK_FAKE_RUN(Vrel_Display_ModeTimingOverride_Set, adapterIndex, displayIndex, timing, forceUpdate);
}

int32_t exportedOverrideList(int32_t adapterIndex, int32_t displayIndex, int32_t maxCount, ModeTimingRecord *buffer,
                             int32_t *count)
{
    DRELLIK_FAKE_ENTER(Vrel_Display_ModeTimingOverrideList_Get, adapterIndex, displayIndex, maxCount, address(buffer),
                       address(count));
    return DRELLIK_FAKE_RUN(Vrel_Display_ModeTimingOverrideList_Get, adapterIndex, displayIndex, maxCount, buffer,
                            count);
}

int32_t exportedModesGet(int32_t adapterIndex, int32_t displayIndex, int32_t *count, ModeRecord **list)
{
    DRELLIK_FAKE_ENTER(Vrel_Display_Modes_Get, adapterIndex, displayIndex, address(count), address(list));
    return DRELLIK_FAKE_RUN(Vrel_Display_Modes_Get, adapterIndex, displayIndex, count, list);
}

int32_t exportedModesSet(int32_t adapterIndex, int32_t displayIndex, int32_t count, ModeRecord *list)
{
    DRELLIK_FAKE_ENTER(Vrel_Display_Modes_Set, adapterIndex, displayIndex, count, address(list));
    // The count comes from the code under test and may be wrong, so the list is read only for 1 to
    // 4096 records. Outside that range the call is still logged and answered, but with no bytes.
    if (count > 0 && count <= 4096)
        fake->lastCallBytes() = bytesOf(list, std::size_t(count));
    return DRELLIK_FAKE_RUN(Vrel_Display_Modes_Set, adapterIndex, displayIndex, count, list);
}

#undef DRELLIK_FAKE_RUN
#undef DRELLIK_FAKE_ENTER

// Turns an exported name into the address the program will call. The names must match exactly, and
// a new entry point needs a line here as well as its exported function, or the lookup gives null
// for it.
void *exportedAddress(const std::string &name)
{
    static const std::map<std::string, void *> table = {
        {"Vrel_Main_Control_Create", reinterpret_cast<void *>(&exportedCreate)},
        {"Vrel_Main_Control_Destroy", reinterpret_cast<void *>(&exportedDestroy)},
        {"Vrel_Adapter_NumberOfAdapters_Get", reinterpret_cast<void *>(&exportedNumberOfAdapters)},
        {"Vrel_Adapter_Active_Get", reinterpret_cast<void *>(&exportedActive)},
        {"Vrel_Adapter_AdapterInfo_Get", reinterpret_cast<void *>(&exportedAdapterInfo)},
        {"Vrel_Display_DisplayInfo_Get", reinterpret_cast<void *>(&exportedDisplayInfo)},
        {"Vrel_Display_Position_Get", reinterpret_cast<void *>(&exportedPosition)},
        {"Vrel_Display_ModeTimingOverride_Get", reinterpret_cast<void *>(&exportedOverrideGet)},
        {"Vrel_Display_ModeTimingOverride_Set", reinterpret_cast<void *>(&exportedOverrideSet)},
        {"Vrel_Display_ModeTimingOverrideList_Get", reinterpret_cast<void *>(&exportedOverrideList)},
        {"Vrel_Display_Modes_Get", reinterpret_cast<void *>(&exportedModesGet)},
        {"Vrel_Display_Modes_Set", reinterpret_cast<void *>(&exportedModesSet)},
    };
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

// Width, height and refresh rate together are the key of an override. The timing standard and the
// detailed timing take no part, so two records that differ just in those count as the same
// override.
bool sameMode(const ModeTimingRecord &a, const ModeTimingRecord &b)
{
    return a.width == b.width && a.height == b.height && a.refreshRate == b.refreshRate;
}

} // namespace

// The linker's --wrap=free option sends calls to free here and makes __real_free the name of the
// original. A block the fake handed out is kept and counted; null, foreign blocks and calls made
// while no fake lives go on to the real function.
extern "C" void __wrap_free(void *block)
{
    if (block && liveFake && liveFake->noteRelease(block))
        return;
    __real_free(block);
}

ModeRecord fakeMode(int32_t width, int32_t height, float refreshRate)
{
    ModeRecord mode;
    auto *bytes = reinterpret_cast<uint8_t *>(&mode);
    // Byte i starts as 0xA0 + i, which for a 60-byte record runs from 0xA0 to 0xDB. The values are
    // all different, so a shifted or partly copied record shows, and none equals the 0xDD written
    // into released lists. The three known fields are then set over the pattern.
    for (std::size_t i = 0; i < sizeof mode; ++i)
        bytes[i] = uint8_t(0xA0 + i);
    mode.width = width;
    mode.height = height;
    mode.refreshRate = refreshRate;
    return mode;
}

ModeTimingRecord fakeOverride(int32_t width, int32_t height, int32_t refreshRate, int32_t timingStandard)
{
    // The helper takes the standard first and the size after it, unlike this function's own
    // parameters.
    ModeTimingRecord record = standardOverrideRecord(timingStandard, width, height, refreshRate);
    record.detailedTiming.timingFlags = TimingFlagProgressive;
    return record;
}

/* ---- the model ---- */

FakeAdapter *FakeDisplayModel::findAdapter(int32_t adapterIndex)
{
    // If two adapters share an index, the first one added answers. The pointer goes stale when the
    // adapters vector grows.
    for (FakeAdapter &adapter : adapters) {
        if (adapter.adapterIndex == adapterIndex)
            return &adapter;
    }
    return nullptr;
}

// Searches the displays of the one adapter found, so a display index needs to be unique just
// within its adapter. Null covers both an unknown adapter and an unknown display.
FakeDisplay *FakeDisplayModel::findDisplay(int32_t adapterIndex, int32_t displayIndex)
{
    FakeAdapter *adapter = findAdapter(adapterIndex);
    if (!adapter)
        return nullptr;
    for (FakeDisplay &display : adapter->displays) {
        if (display.displayIndex == displayIndex)
            return &display;
    }
    return nullptr;
}

int32_t FakeDisplayModel::Vrel_Main_Control_Create(VrelAllocator, int32_t)
{
    return createResult;
}

int32_t FakeDisplayModel::Vrel_Main_Control_Destroy()
{
    return 0;
}

int32_t FakeDisplayModel::Vrel_Adapter_NumberOfAdapters_Get(int32_t *count)
{
    // The reported count may differ from the number of records Vrel_Adapter_AdapterInfo_Get
    // writes, which always follows the adapters vector.
    if (!count)
        return kFakeFailure;
    *count = reportedAdapterCount.value_or(int32_t(adapters.size()));
    return 0;
}

int32_t FakeDisplayModel::Vrel_Adapter_Active_Get(int32_t adapterIndex, int32_t *active)
{
    const FakeAdapter *adapter = findAdapter(adapterIndex);
    if (!adapter || !active)
        return kFakeFailure;
    *active = adapter->active ? 1 : 0;
    return 0;
}

int32_t FakeDisplayModel::Vrel_Adapter_AdapterInfo_Get(AdapterRecord *buffer, int32_t bufferSize)
{
    if (bufferSize < 0 || (bufferSize > 0 && !buffer))
        return kFakeFailure;
    // Whole records only: a buffer of two and a half records has room for two, and the rest is
    // left untouched. A buffer too small for all adapters is filled as far as it goes and still
    // counts as success, as does a size of 0 with a null buffer.
    const std::size_t room = std::size_t(bufferSize) / sizeof(AdapterRecord);
    for (std::size_t i = 0; i < std::min(room, adapters.size()); ++i) {
        AdapterRecord &record = buffer[i];
        std::memset(&record, 0, sizeof record);
        record.size = int32_t(sizeof record);
        record.adapterIndex = adapters[i].adapterIndex;
        copyText(record.adapterName, sizeof record.adapterName, adapters[i].adapterName);
        copyText(record.deviceName, sizeof record.deviceName, adapters[i].deviceName);
    }
    return 0;
}

int32_t FakeDisplayModel::Vrel_Display_DisplayInfo_Get(int32_t adapterIndex, int32_t *count, DisplayRecord **list,
                                                       int32_t)
{
    const FakeAdapter *adapter = findAdapter(adapterIndex);
    if (!adapter || !count || !list)
        return kFakeFailure;
    std::vector<DisplayRecord> records;
    for (const FakeDisplay &display : adapter->displays) {
        DisplayRecord record{};
        record.displayIndex = display.displayIndex;
        record.adapterIndex = display.recordAdapterIndex;
        copyText(record.monitorName, sizeof record.monitorName, display.monitorName);
        record.stateBits = display.stateBits;
        records.push_back(record);
    }
    *list = owner.allocateRecords(records, "Vrel_Display_DisplayInfo_Get");
    // No displays is a success with a null list and a count of 0. A null list for existing
    // displays means there was no allocator or it gave no memory; the call then fails, with the
    // caller's count left as it was.
    if (!records.empty() && !*list)
        return kFakeFailure;
    *count = int32_t(records.size());
    return 0;
}

int32_t FakeDisplayModel::Vrel_Display_Position_Get(int32_t adapterIndex, int32_t displayIndex, int32_t *x, int32_t *y)
{
    if (!findDisplay(adapterIndex, displayIndex) || !x || !y)
        return kFakeFailure;
    *x = 0;
    *y = 0;
    return 0;
}

int32_t FakeDisplayModel::Vrel_Display_ModeTimingOverride_Get(int32_t adapterIndex, int32_t displayIndex,
                                                              ModeQueryRecord *mode, ModeTimingRecord *timing)
{
    const FakeDisplay *display = findDisplay(adapterIndex, displayIndex);
    if (!display || !mode || !timing)
        return kFakeFailure;
    // The query record has another type than the stored overrides, so its three key fields are
    // copied into a timing record that sameMode can compare. When nothing matches, the current
    // timing is returned with the same success code.
    ModeTimingRecord asked{};
    asked.width = mode->width;
    asked.height = mode->height;
    asked.refreshRate = mode->refreshRate;
    for (const ModeTimingRecord &record : display->overrides) {
        if (sameMode(record, asked)) {
            *timing = record;
            return 0;
        }
    }
    *timing = display->currentTiming;
    return 0;
}

int32_t FakeDisplayModel::Vrel_Display_ModeTimingOverride_Set(int32_t adapterIndex, int32_t displayIndex,
                                                              ModeTimingRecord *timing, int32_t)
{
    FakeDisplay *display = findDisplay(adapterIndex, displayIndex);
    if (!display || !timing)
        return kFakeFailure;
    auto &list = display->overrides;
    // One search serves removal, replacement and the decision to append, which keeps at most one
    // override per mode when records are added through this call.
    const auto same = std::find_if(list.begin(), list.end(),
                                   [timing](const ModeTimingRecord &record) { return sameMode(record, *timing); });
    // Removal is asked for through the timing standard in the record. Removing a mode that has no
    // override fails and leaves the list unchanged.
    if (timing->timingStandard == StandardRemove) {
        if (same == list.end())
            return kFakeFailure;
        list.erase(same);
        return 0;
    }
    // Replacing comes before the size check, so an existing override can still be changed when the
    // list already holds kMaxOverrides records; a new mode is then refused.
    if (same != list.end()) {
        *same = *timing;
        return 0;
    }
    if (list.size() >= std::size_t(kMaxOverrides))
        return kFakeFailure;
    list.push_back(*timing);
    return 0;
}

int32_t FakeDisplayModel::Vrel_Display_ModeTimingOverrideList_Get(int32_t adapterIndex, int32_t displayIndex,
                                                                  int32_t maxCount, ModeTimingRecord *buffer,
                                                                  int32_t *count)
{
    const FakeDisplay *display = findDisplay(adapterIndex, displayIndex);
    if (!display || !count || (maxCount > 0 && !buffer))
        return kFakeFailure;
    // A negative maxCount is raised to 0 before the unsigned conversion, which would otherwise
    // turn it into a huge size. With two overrides and a maxCount of 1, one record is written and
    // the count is 1, unless the test set a count of its own.
    const std::size_t written = std::min(std::size_t(std::max(maxCount, 0)), display->overrides.size());
    std::copy_n(display->overrides.begin(), written, buffer);
    *count = display->reportedOverrideCount.value_or(int32_t(written));
    return 0;
}

int32_t FakeDisplayModel::Vrel_Display_Modes_Get(int32_t adapterIndex, int32_t displayIndex, int32_t *count,
                                                 ModeRecord **list)
{
    const FakeDisplay *display = findDisplay(adapterIndex, displayIndex);
    if (!display || !count || !list)
        return kFakeFailure;
    *list = owner.allocateRecords(display->modes, "Vrel_Display_Modes_Get");
    // An empty mode list succeeds with a null pointer and a count of 0, so null is a failure only
    // when there were modes to hand out.
    if (!display->modes.empty() && !*list)
        return kFakeFailure;
    *count = int32_t(display->modes.size());
    return 0;
}

int32_t FakeDisplayModel::Vrel_Display_Modes_Set(int32_t adapterIndex, int32_t displayIndex, int32_t count,
                                                 ModeRecord *list)
{
    FakeDisplay *display = findDisplay(adapterIndex, displayIndex);
    if (!display || count < 1 || !list)
        return kFakeFailure;
    // The first record becomes the running mode and any further ones passed in are ignored. The
    // other modes of the display stay as they are, and a display without modes gains its first.
    if (display->modes.empty())
        display->modes.push_back(list[0]);
    else
        display->modes[0] = list[0];
    return 0;
}

DisplayPlatform::LibraryHandle FakeDisplayModel::loadLibrary(const char *windowsFileName)
{
    if (!windowsFileName)
        return nullptr;
    const auto found = owner.loadableFiles.find(windowsFileName);
    // The handle is the address of the matching name inside the set. It stays the same while other
    // names are added or removed, but dangles once this name is erased.
    return found == owner.loadableFiles.end() ? nullptr : const_cast<std::string *>(&*found);
}

void *FakeDisplayModel::findEntryPoint(DisplayPlatform::LibraryHandle library, const char *name)
{
    // Any non-null handle is accepted, whichever file it was loaded as. A name listed as missing
    // gives null even though the export table has it, which is how a test imitates a driver
    // lacking that function.
    if (!library || !name || owner.missingEntryPoints.count(name))
        return nullptr;
    return exportedAddress(name);
}

DisplayPlatform::FileVersion FakeDisplayModel::readFileVersion(const char *windowsFileName)
{
    if (!windowsFileName)
        return {};
    const auto found = owner.fileVersions.find(windowsFileName);
    return found == owner.fileVersions.end() ? DisplayPlatform::FileVersion() : found->second;
}

bool FakeDisplayModel::currentSettings(const char *deviceName, DisplayPlatform::DisplaySettings &settings)
{
    settings = DisplayPlatform::DisplaySettings();
    if (!deviceName)
        return false;
    const auto found = owner.settingsByDevice.find(deviceName);
    // An entry for the device settles the matter, so a failure set by the test is not papered over
    // by the model's data. Without an entry, the search below goes through the adapters.
    if (found != owner.settingsByDevice.end()) {
        if (!found->second)
            return false;
        settings = *found->second;
        return true;
    }
    for (const FakeAdapter &adapter : adapters) {
        // An adapter that matches by name but has no display, or whose first display has no mode,
        // is passed over, so a later adapter with the same device name can still answer.
        if (adapter.deviceName != deviceName || adapter.displays.empty() || adapter.displays[0].modes.empty())
            continue;
        const FakeDisplay &display = adapter.displays[0];
        settings.width = display.modes[0].width;
        settings.height = display.modes[0].height;
        settings.bitsPerPixel = display.bitsPerPixel;
        // The mode holds a fractional rate and the settings a whole one, so it is rounded to the
        // nearest: 59.94 becomes 60, where a plain conversion would give 59.
        settings.refreshRate = int32_t(std::lround(display.modes[0].refreshRate));
        return true;
    }
    return false;
}

bool FakeDisplayModel::monitorEdid(const char *deviceName, std::vector<uint8_t> &edid, std::string &why)
{
    edid.clear();
    why.clear();
    if (!deviceName) {
        why = DisplayPlatform::noDeviceNamedReason();
        return false;
    }
    const auto found = owner.edidByDevice.find(deviceName);
    // An empty entry counts as no EDID, the same as a device that is not listed. On failure the
    // bytes stay empty and the reason is filled in; on success it is the other way round.
    if (found == owner.edidByDevice.end() || found->second.empty()) {
        why = DisplayPlatform::noEdidReason(deviceName);
        return false;
    }
    edid = found->second;
    return true;
}

/* ---- the fake ---- */

FakeDisplayLibrary::FakeDisplayLibrary()
{
    // A second fake would take over the calls of the first, so the process stops at once instead
    // of letting tests mix their logs.
    if (liveFake)
        std::abort(); /* one fake at a time: the entry points are global */
    liveFake = this;
    setFileVersion(kDisplayLibraryName, 6, 14, 10, 1050);
}

FakeDisplayLibrary::~FakeDisplayLibrary()
{
    // Cleared before the blocks are freed, so from here on the wrapper no longer consults a fake
    // that is being torn down. The blocks must come from the malloc family, since they end in the
    // real free whatever allocator the program supplied.
    liveFake = nullptr;
    for (const FakeAllocation &allocation : handedOut)
        __real_free(allocation.block);
}

FakeDisplayLibrary *FakeDisplayLibrary::current()
{
    return liveFake;
}

FakeAdapter &FakeDisplayLibrary::addAdapter(int32_t adapterIndex, const std::string &adapterName,
                                            const std::string &deviceName)
{
    FakeAdapter adapter;
    adapter.adapterIndex = adapterIndex;
    adapter.adapterName = adapterName;
    adapter.deviceName = deviceName;
    model.adapters.push_back(adapter);
    return model.adapters.back();
}

FakeDisplay &FakeDisplayLibrary::addDisplay(FakeAdapter &adapter, int32_t displayIndex, const std::string &monitorName)
{
    // The display is built locally and copied in, so the caller has to go on with the returned
    // reference. That reference lasts until the next display is added to the same adapter.
    FakeDisplay display;
    display.displayIndex = displayIndex;
    display.recordAdapterIndex = adapter.adapterIndex;
    display.monitorName = monitorName;
    adapter.displays.push_back(display);
    return adapter.displays.back();
}

void FakeDisplayLibrary::addStandardScene()
{
    FakeAdapter &adapter = addAdapter(0, "Quen Vistra 8", "\\\\.\\DISPLAY1");
    FakeDisplay &display = addDisplay(adapter, 0, "Arvel Panel 24");
    display.modes = {fakeMode(1920, 1080, 60.0f)};
    display.overrides = {fakeOverride(1280, 1024, 75), fakeOverride(1600, 1200, 60)};

    display.currentTiming = referenceTimingRecord();
}

void FakeDisplayLibrary::setFileVersion(const std::string &windowsFileName, uint16_t major, uint16_t minor,
                                        uint16_t build, uint16_t revision)
{
    DisplayPlatform::FileVersion version;
    version.present = true;
    version.version = packFileVersion(major, minor, build, revision);
    fileVersions[windowsFileName] = version;
}

void FakeDisplayLibrary::setCurrentSettings(const std::string &deviceName, int32_t width, int32_t height,
                                            int32_t refreshRate, int32_t bitsPerPixel)
{
    DisplayPlatform::DisplaySettings settings;
    settings.width = width;
    settings.height = height;
    settings.refreshRate = refreshRate;
    settings.bitsPerPixel = bitsPerPixel;
    settingsByDevice[deviceName] = settings;
}

void FakeDisplayLibrary::failCurrentSettings(const std::string &deviceName)
{
    settingsByDevice[deviceName] = std::nullopt;
}

void FakeDisplayLibrary::scriptResults(const std::string &entryPoint, std::vector<int32_t> codes)
{
    std::deque<int32_t> &queue = scripted[entryPoint];
    // New codes go behind those still waiting: queuing {1} and then {2} gives 1 to the next call
    // and 2 to the one after.
    queue.insert(queue.end(), codes.begin(), codes.end());
}

std::optional<int32_t> FakeDisplayLibrary::takeScriptedResult(const std::string &entryPoint)
{
    // Uses find rather than the index operator, so asking about an entry point nobody scripted
    // does not create an empty queue for it.
    const auto found = scripted.find(entryPoint);
    if (found == scripted.end() || found->second.empty())
        return std::nullopt;
    const int32_t code = found->second.front();
    found->second.pop_front();
    return code;
}

std::vector<std::string> FakeDisplayLibrary::callNames(bool withPlatformCalls) const
{
    std::vector<std::string> names;
    for (const FakeCall &call : log) {
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        if (withPlatformCalls || call.name.rfind("Vrel_", 0) == 0)
            names.push_back(call.name);
    }
    return names;
}

std::vector<FakeCall> FakeDisplayLibrary::callsOf(const std::string &name) const
{
    std::vector<FakeCall> found;
    std::copy_if(log.begin(), log.end(), std::back_inserter(found),
                 [&name](const FakeCall &call) { return call.name == name; });
    return found;
}

int FakeDisplayLibrary::countOf(const std::string &name) const
{
    return int(std::count_if(log.begin(), log.end(), [&name](const FakeCall &call) { return call.name == name; }));
}

std::string FakeDisplayLibrary::describeLog() const
{
    std::ostringstream text;
    for (const FakeCall &call : log) {
        text << call.name << '(';
        // The text comes first and in quotes, then the numbers, as in
        // findEntryPoint("Vrel_Adapter_Active_Get", 4096). An empty text is left out, so a null or
        // empty name shows no quotes.
        if (!call.text.empty())
            text << '"' << call.text << '"';
        for (std::size_t i = 0; i < call.args.size(); ++i)
            text << (i || !call.text.empty() ? ", " : "") << call.args[i];
        text << ")\n";
    }
    return text.str();
}

void *FakeDisplayLibrary::allocateList(int32_t size, const std::string &byCall)
{
    if (!programAllocator || size < 0)
        return nullptr;
    void *block = programAllocator(size);
    // A refusal by the program's allocator is passed on and not recorded; otherwise it would count
    // as a list never released.
    if (block)
        handedOut.push_back(FakeAllocation{block, size, byCall, 0});
    return block;
}

int FakeDisplayLibrary::unreleasedLists() const
{
    return int(std::count_if(handedOut.begin(), handedOut.end(),
                             [](const FakeAllocation &allocation) { return allocation.releases == 0; }));
}

bool FakeDisplayLibrary::everyListReleasedOnce() const
{
    // Also true when no list was handed out at all, so a test that expects a list should check
    // allocations() too. A list released twice makes it false, although unreleasedLists() would be
    // 0.
    return std::all_of(handedOut.begin(), handedOut.end(),
                       [](const FakeAllocation &allocation) { return allocation.releases == 1; });
}

int FakeDisplayLibrary::releasesOf(const void *block) const
{
    for (const FakeAllocation &allocation : handedOut) {
        if (allocation.block == block)
            return allocation.releases;
    }
    return -1;
}

bool FakeDisplayLibrary::noteRelease(void *block)
{
    /* No allocation in here: this runs inside free(). */
    for (FakeAllocation &allocation : handedOut) {
        if (allocation.block != block)
            continue;
        // Poisons at the first release and just counts later ones. Writing is possible because the
        // block is still allocated: returning true tells the wrapper to keep it.
        if (allocation.releases++ == 0)
            std::memset(block, kReleasedPoison, std::size_t(allocation.size));
        return true;
    }
    return false;
}

/* ---- the platform, as the manager sees it ---- */

namespace DisplayPlatform {

LibraryHandle loadLibrary(const char *windowsFileName)
{
    FakeDisplayLibrary *fake = FakeDisplayLibrary::current();
    if (!fake)
        return nullptr;
    // A null name is logged as empty text, since a string cannot be built from null, but the hook
    // or the model gets the original pointer and can tell the two apart. The other platform
    // functions below do the same.
    fake->noteCall(FakeCall{"loadLibrary", {}, windowsFileName ? windowsFileName : "", {}});
    return fake->hooks.loadLibrary ? fake->hooks.loadLibrary(windowsFileName)
                                   : fake->model.loadLibrary(windowsFileName);
}

void *findEntryPoint(LibraryHandle library, const char *name)
{
    FakeDisplayLibrary *fake = FakeDisplayLibrary::current();
    if (!fake)
        return nullptr;
    fake->noteCall(FakeCall{"findEntryPoint", {address(library)}, name ? name : "", {}});
    return fake->hooks.findEntryPoint ? fake->hooks.findEntryPoint(library, name)
                                      : fake->model.findEntryPoint(library, name);
}

FileVersion readFileVersion(const char *windowsFileName)
{
    FakeDisplayLibrary *fake = FakeDisplayLibrary::current();
    if (!fake)
        return FileVersion();
    fake->noteCall(FakeCall{"readFileVersion", {}, windowsFileName ? windowsFileName : "", {}});
    return fake->hooks.readFileVersion ? fake->hooks.readFileVersion(windowsFileName)
                                       : fake->model.readFileVersion(windowsFileName);
}

bool currentSettings(const char *deviceName, DisplaySettings &settings)
{
    // Resets the output before anything can fail, so without a fake, or with a hook that writes
    // nothing, the caller sees default settings and not those of an earlier query.
    settings = DisplaySettings();
    FakeDisplayLibrary *fake = FakeDisplayLibrary::current();
    if (!fake)
        return false;
    fake->noteCall(FakeCall{"currentSettings", {}, deviceName ? deviceName : "", {}});
    return fake->hooks.currentSettings ? fake->hooks.currentSettings(deviceName, settings)
                                       : fake->model.currentSettings(deviceName, settings);
}

bool monitorEdid(const char *deviceName, std::vector<uint8_t> &edid, std::string &why)
{
    edid.clear();
    why.clear();
    FakeDisplayLibrary *fake = FakeDisplayLibrary::current();
    if (!fake) {
        // With no fake alive the caller still gets a reason with the failure, worded for an empty
        // device name when the pointer is null.
        why = noEdidReason(deviceName ? deviceName : "");
        return false;
    }
    fake->noteCall(FakeCall{"monitorEdid", {}, deviceName ? deviceName : "", {}});
    return fake->hooks.monitorEdid ? fake->hooks.monitorEdid(deviceName, edid, why)
                                   : fake->model.monitorEdid(deviceName, edid, why);
}

} // namespace DisplayPlatform
