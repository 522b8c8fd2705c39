/* SPDX-License-Identifier: MIT */
#include "TarnixDisplayModeManager.h"

#include "DisplayPlatform.h"
#include "OverrideText.h"
#include "VrelRecords.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Calls the display library through the entry points that initialize looks up, and keeps a list of
// the active displays with a copy of their overrides. initialize must succeed before
// enumerateDisplays, which fetches the adapter records first and then appends displays that refer
// to them by slot. The index other methods take is a position in that list, so it holds only until
// the next enumeration or release. Override writes all pass through setOverrideOnDisplay, which
// reads the display's list again afterwards. Library calls leave their code in lastResult, where
// the next call overwrites it.
constexpr int32_t kSuccess = 0;

/* The mode a switch passes through when the requested mode is already
 * running, so that the driver really programs the display again. */
constexpr int32_t kDetourWidth = 1280;
constexpr int32_t kDetourHeight = 1024;
constexpr float kDetourRefreshRate = 60.0f;

/* The size byte count of n adapter records, or -1 when it does not fit the
 * 32-bit size argument. */
int32_t adapterBufferSize(int32_t count)
{
    if (count <= 0)
        return 0;
    // The product is formed in 64 bits so that it is exact when compared. With records of 1000
    // bytes, 2147483 of them would fit, while one more would need 2147484000 bytes and give -1.
    const int64_t size = int64_t(count) * int64_t(sizeof(AdapterRecord));
    return size > INT32_MAX ? -1 : int32_t(size);
}

/* Lists handed out by the library are released with the run-time's own
 * function, whatever path the caller takes. */
struct LibraryList {
    // Owned by exactly one LibraryList: a copy would free the block twice. Null is fine, as free
    // ignores it.
    void *block = nullptr;
    ~LibraryList() { std::free(block); }
};

} // namespace

// Handed to the library in initialize, so that its lists come from malloc and match the free in
// LibraryList.
extern "C" void *allocateForLibrary(int32_t size)
{
    // Cast to std::size_t, a negative size would become a huge request.
    if (size < 0)
        return nullptr;
    return std::malloc(std::size_t(size));
}

std::string boundedText(const char *field, std::size_t room)
{
    // The search never leaves the field: four bytes A, B, C, D without a NUL give "ABCD", while A,
    // NUL, C, D give "A".
    const void *end = std::memchr(field, '\0', room);
    return std::string(field, end ? static_cast<const char *>(end) - field : room);
}

std::string shortDeviceName(const std::string &deviceName)
{
    const std::size_t at = deviceName.find("DISPLAY");
    return at == std::string::npos ? deviceName : deviceName.substr(at);
}

uint64_t queryDriverVersion()
{
    DisplayPlatform::FileVersion file = DisplayPlatform::readFileVersion(kDisplayLibraryName);
    if (!file.present)
        file = DisplayPlatform::readFileVersion(kDisplayLibraryFallbackName);
    // A file that is present with version 0 cannot be told from a missing one by the caller.
    return file.present ? file.version : 0;
}

TarnixDisplayModeManager::~TarnixDisplayModeManager()
{
    releaseDisplays();
}

bool TarnixDisplayModeManager::initialize()
{
    DisplayPlatform::LibraryHandle library = DisplayPlatform::loadLibrary(kDisplayLibraryName);
    if (!library)
        library = DisplayPlatform::loadLibrary(kDisplayLibraryFallbackName);
    if (!library)
        return false;

    /* Every entry point must be there, also those the program never calls:
     * a library without them is not the one this program was made for. */
    VrelEntryPoints found;
// Stringizes each name for the lookup and derives its pointer type from it, so the list in
// VREL_ENTRY_POINTS drives both the struct and this search. The results gather in a local, so a
// failed lookup returns with vrel unchanged.
#define DRELLIK_LOOK_UP_ENTRY_POINT(name)                                                                              \
    found.name = reinterpret_cast<name##_t>(DisplayPlatform::findEntryPoint(library, #name));                          \
    if (!found.name)                                                                                                   \
        return false;
    VREL_ENTRY_POINTS(DRELLIK_LOOK_UP_ENTRY_POINT)
#undef DRELLIK_LOOK_UP_ENTRY_POINT
    vrel = found;

    // The allocator is given here, before any call that hands out a list. libraryOpen is set only
    // after this succeeds, and enumerateDisplays does nothing until then.
    lastResult = vrel.Vrel_Main_Control_Create(allocateForLibrary, 1);
    if (lastResult != kSuccess)
        return false;
    libraryOpen = true;
    return true;
}

int32_t TarnixDisplayModeManager::enumerateDisplays()
{
    if (!libraryOpen)
        return 0;
    // Ends the life of every entry and of the pointers overrideRecords gave out; a failure further
    // down therefore leaves an empty list, not the previous one.
    releaseDisplays();

    int32_t adapterCount = 0;
    lastResult = vrel.Vrel_Adapter_NumberOfAdapters_Get(&adapterCount);
    const int32_t bufferSize = adapterBufferSize(adapterCount);
    if (lastResult != kSuccess || bufferSize < 0) {
        releaseDisplays();
        return 0;
    }

    /* A count whose records fit the size argument may still be more than
     * the memory there is: that fails as a failed call does. The buffer is
     * zeroed so that records the library leaves unwritten read as zeros. */
    if (adapterCount > 0) {
        adapterRecords.reset(new (std::nothrow) AdapterRecord[std::size_t(adapterCount)]());
        if (!adapterRecords) {
            releaseDisplays();
            return 0;
        }
    }
    // With no adapters this passes a null buffer and size 0, and the loop below adds nothing.
    lastResult = vrel.Vrel_Adapter_AdapterInfo_Get(adapterRecords.get(), bufferSize);
    if (lastResult != kSuccess) {
        releaseDisplays();
        return 0;
    }

    // An adapter whose queries fail adds no displays and does not stop the others, so the count
    // returned may cover only some adapters.
    for (int32_t slot = 0; slot < adapterCount; ++slot)
        appendDisplaysOfAdapter(slot);
    return int32_t(displays.size());
}

void TarnixDisplayModeManager::appendDisplaysOfAdapter(int32_t adapterSlot)
{
    // The slot is the position in adapterRecords, the index is the library's own number for the
    // adapter; library calls need the index, entries keep the slot.
    const int32_t adapterIndex = adapterRecords[std::size_t(adapterSlot)].adapterIndex;

    int32_t active = 0;
    lastResult = vrel.Vrel_Adapter_Active_Get(adapterIndex, &active);
    if (lastResult != kSuccess || active == 0)
        return;

    int32_t count = 0;
    DisplayRecord *records = nullptr;
    lastResult = vrel.Vrel_Display_DisplayInfo_Get(adapterIndex, &count, &records, 0);
    // Takes the list over before the result is tested, so that the early return below frees it
    // too.
    const LibraryList list{records};
    if (lastResult != kSuccess || !records || count <= 0)
        return;

    for (int32_t i = 0; i < count; ++i) {
        const DisplayRecord &record = records[i];
        // All bits of DisplayStateListed must be set, not just one of them. A record naming
        // another adapter is skipped, since its entry would be tied to this adapter's slot.
        if ((record.stateBits & DisplayStateListed) != DisplayStateListed || record.adapterIndex != adapterIndex)
            continue;
        DisplayEntry entry;
        entry.adapterSlot = adapterSlot;
        entry.displayIndex = record.displayIndex;
        // Finds the adapter and display through the two fields set above, so it has to come after
        // them.
        readOverrideList(entry);
        displays.push_back(entry);
    }
}

void TarnixDisplayModeManager::readOverrideList(DisplayEntry &entry)
{
    const int32_t adapterIndex = adapterOf(entry).adapterIndex;
    /* The library may count more records than it writes; those must read as
     * zeros, not as what the buffer held before a write. */
    entry.overrides.fill(ModeTimingRecord{});
    lastResult = vrel.Vrel_Display_ModeTimingOverrideList_Get(adapterIndex, entry.displayIndex, kMaxOverrides,
                                                              entry.overrides.data(), &entry.overrideCount);
    // Keeps the count within 0..kMaxOverrides whatever the library reports, since other methods
    // use it as the bound for reading the array. A failed read counts as no overrides.
    if (lastResult != kSuccess || entry.overrideCount < 0)
        entry.overrideCount = 0;
    else if (entry.overrideCount > kMaxOverrides)
        entry.overrideCount = kMaxOverrides;
}

// Entries refer to adapterRecords by slot, so both go together; an entry left behind would make
// adapterOf index a null array. The library stays open, so an enumeration can follow.
void TarnixDisplayModeManager::releaseDisplays()
{
    displays.clear();
    adapterRecords.reset();
}

// The range check behind the getters: a bad index gives null, which each of them turns into its
// own empty answer. The pointer is good until the list is rebuilt.
const DisplayEntry *TarnixDisplayModeManager::entryAt(int index) const
{
    if (index < 0 || std::size_t(index) >= displays.size())
        return nullptr;
    return &displays[std::size_t(index)];
}

const AdapterRecord &TarnixDisplayModeManager::adapterOf(const DisplayEntry &entry) const
{
    // The slot is not checked here; it came from the enumeration loop, and the records live as
    // long as the entries do.
    return adapterRecords[std::size_t(entry.adapterSlot)];
}

bool TarnixDisplayModeManager::isWorkstationAdapter() const
{
    // Judged by the first listed display's adapter alone, with a case-sensitive search in its
    // name.
    return !displays.empty() && getAdapterName(0).find("Quen") != std::string::npos;
}

int32_t TarnixDisplayModeManager::overrideCount(int index) const
{
    const DisplayEntry *entry = entryAt(index);
    return entry ? entry->overrideCount : 0;
}

// Points at the whole array, of which only the first overrideCount(index) records count. A later
// write or reread changes them in place.
const ModeTimingRecord *TarnixDisplayModeManager::overrideRecords(int index) const
{
    const DisplayEntry *entry = entryAt(index);
    return entry ? entry->overrides.data() : nullptr;
}

std::string TarnixDisplayModeManager::getAdapterName(int index) const
{
    const DisplayEntry *entry = entryAt(index);
    if (!entry)
        return std::string();
    const AdapterRecord &adapter = adapterOf(*entry);
    return boundedText(adapter.adapterName, sizeof adapter.adapterName);
}

std::string TarnixDisplayModeManager::getDeviceName(int index) const
{
    const DisplayEntry *entry = entryAt(index);
    if (!entry)
        return std::string();
    const AdapterRecord &adapter = adapterOf(*entry);
    return boundedText(adapter.deviceName, sizeof adapter.deviceName);
}

std::string TarnixDisplayModeManager::getMonitorName(int index)
{
    const DisplayEntry *entry = entryAt(index);
    if (!entry)
        return std::string();

    int32_t count = 0;
    DisplayRecord *records = nullptr;
    // The name is not kept in the entry but asked for on each call, which sets lastResult and is
    // why this getter is not const.
    lastResult = vrel.Vrel_Display_DisplayInfo_Get(adapterOf(*entry).adapterIndex, &count, &records, 0);
    const LibraryList list{records};
    if (lastResult != kSuccess)
        return std::string();

    std::string name;
    for (int32_t i = 0; records && i < count; ++i) {
        if (records[i].displayIndex == entry->displayIndex)
            name = boundedText(records[i].monitorName, sizeof records[i].monitorName);
    }
    // The name is empty both when no record matched and when the monitor reported none, and both
    // get the generic name. A failed query has already returned an empty text.
    if (name.empty())
        name = "Default PnP Monitor";
    return name;
}

void TarnixDisplayModeManager::getCurrentResolution(int index, int32_t &width, int32_t &height)
{
    // Set before the index is tested, so that a bad index gives 0 by 0 rather than the caller's
    // old values.
    width = 0;
    height = 0;
    if (!entryAt(index))
        return;
    DisplayPlatform::DisplaySettings settings;
    DisplayPlatform::currentSettings(getDeviceName(index).c_str(), settings);
    width = settings.width;
    height = settings.height;
}

int32_t TarnixDisplayModeManager::getCurrentRefreshRate(int index)
{
    if (!entryAt(index))
        return 0;
    DisplayPlatform::DisplaySettings settings;
    DisplayPlatform::currentSettings(getDeviceName(index).c_str(), settings);
    return settings.refreshRate;
}

void TarnixDisplayModeManager::getCurrentTiming(int index, VideoTiming &timing)
{
    const DisplayEntry *entry = entryAt(index);
    if (!entry)
        return;

    DisplayPlatform::DisplaySettings settings;
    DisplayPlatform::currentSettings(getDeviceName(index).c_str(), settings);
    // The driver is asked for the timing of one particular mode, so the query carries the mode the
    // display runs now.
    ModeQueryRecord query{};
    query.height = settings.height;
    query.width = settings.width;
    query.bitsPerPixel = settings.bitsPerPixel;
    query.refreshRate = settings.refreshRate;

    ModeTimingRecord answer = emptyOverrideRecord();
    lastResult = vrel.Vrel_Display_ModeTimingOverride_Get(adapterOf(*entry).adapterIndex, entry->displayIndex, &query,
                                                          &answer);
    // On a failed query the caller's timing stays whole, since it is replaced only at the very
    // end.
    if (lastResult != kSuccess)
        return;

    // The geometry only: the clock and interlace stay as the caller had them.
    VideoTiming read = videoTimingOf(fromDetailedRecord(answer.detailedTiming));
    read.pixelClock = timing.pixelClock;
    read.interlaced = timing.interlaced;
    timing = read;
}

std::string TarnixDisplayModeManager::getOverrideText(int index, int overrideIndex) const
{
    const DisplayEntry *entry = entryAt(index);
    // Bounded by the valid count rather than the array size, as records past the count are not
    // overrides.
    if (!entry || overrideIndex < 0 || overrideIndex >= entry->overrideCount)
        return std::string();
    const ModeTimingRecord &record = entry->overrides[std::size_t(overrideIndex)];
    return formatOverrideText(record.width, record.height, record.refreshRate);
}

int32_t TarnixDisplayModeManager::findDisplay(const std::string &text) const
{
    /* An empty text is found in any non-empty name, but never in an empty
     * one: a display without a device name is nothing to find. */
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const std::string name = getDeviceName(int(i));
        if (!name.empty() && name.find(text) != std::string::npos)
            return int32_t(i);
    }
    return -1;
}

int32_t TarnixDisplayModeManager::findDisplayByName(const std::string &name) const
{
    /* As in findDisplay, a display without a device name is nothing to
     * find, not an exact match for an empty name. */
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const std::string deviceName = getDeviceName(int(i));
        if (!deviceName.empty() && shortDeviceName(deviceName) == name)
            return int32_t(i);
    }
    // With only \\.\DISPLAY10 listed, "DISPLAY1" has no exact match above and finds DISPLAY10
    // here.
    return findDisplay(name);
}

int32_t TarnixDisplayModeManager::addStandardOverride(int32_t width, int32_t height, int32_t refreshRate,
                                                      int32_t standard, OverrideWrites *writes)
{
    return setOverrideOnAllDisplays(standardOverrideRecord(writtenStandardCode(standard), width, height, refreshRate),
                                    writes);
}

int32_t TarnixDisplayModeManager::addDetailedOverride(VideoTiming timing, OverrideWrites *writes)
{
    ModeTimingRecord record;
    // A timing that no record can be built from reaches no display; the outcomes are cleared so
    // that those of an earlier call are not taken for this one.
    if (!buildDetailedOverride(timingOf(timing), record)) {
        if (writes)
            writes->clear();
        return 0;
    }
    return setOverrideOnAllDisplays(record, writes);
}

int32_t TarnixDisplayModeManager::setOverrideOnAllDisplays(const ModeTimingRecord &record, OverrideWrites *writes)
{
    int32_t written = 0;
    if (writes)
        writes->clear();
    // One display's refusal does not stop the rest and nothing is undone: outcomes of Written,
    // NoRoom and Written return 2, with the record on the first and third display.
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const OverrideWrite outcome = setOverrideOnDisplay(int(i), record);
        if (outcome == OverrideWrite::Written)
            ++written;
        if (writes)
            writes->push_back(outcome);
    }
    return written;
}

OverrideWrite TarnixDisplayModeManager::setOverrideOnDisplay(int index, const ModeTimingRecord &record)
{
    if (index < 0 || std::size_t(index) >= displays.size())
        return OverrideWrite::Refused;
    DisplayEntry &entry = displays[std::size_t(index)];
    /* An addition needs room for one more, and the driver is given one
     * spare; a deletion frees room, so it reaches full displays too. */
    const bool deletion = record.timingStandard == StandardRemove;
    // With a limit of N, an addition goes ahead at N-2 overrides held and gets NoRoom at N-1,
    // without the driver being called.
    if (!deletion && entry.overrideCount + 1 >= kMaxOverrides)
        return OverrideWrite::NoRoom;
    // The call gets the address of a copy, so the record for the next display is unchanged
    // whatever the library does with this one.
    ModeTimingRecord copy = record;
    lastResult = vrel.Vrel_Display_ModeTimingOverride_Set(adapterOf(entry).adapterIndex, entry.displayIndex, &copy, 1);
    // The outcome must be taken before the reread, which overwrites lastResult; lastResultCode
    // afterwards tells of the reread, not of the write.
    const OverrideWrite outcome = lastResult == kSuccess ? OverrideWrite::Written : OverrideWrite::Refused;
    // Done after a refusal as well, so that the entry shows what the driver holds and not what was
    // asked of it.
    readOverrideList(entry);
    return outcome;
}

void TarnixDisplayModeManager::rereadOverrideLists()
{
    // Refreshes the overrides of the displays already listed; displays that came or went need
    // enumerateDisplays.
    for (DisplayEntry &entry : displays)
        readOverrideList(entry);
}

bool TarnixDisplayModeManager::readDisplayModes(int index, std::vector<ModeRecord> &modes)
{
    modes.clear();
    const DisplayEntry *entry = entryAt(index);
    if (!entry)
        return false;
    int32_t count = 0;
    ModeRecord *records = nullptr;
    lastResult = vrel.Vrel_Display_Modes_Get(adapterOf(*entry).adapterIndex, entry->displayIndex, &count, &records);
    const LibraryList list{records};
    if (lastResult != kSuccess || !records || count <= 0)
        return false;
    // Copied, because the library's list is freed on return.
    modes.assign(records, records + count);
    return true;
}

bool TarnixDisplayModeManager::switchDisplayMode(int index, int32_t width, int32_t height, int32_t refreshRate,
                                                 ModeSwitchReport *report)
{
    return switchDisplayModeAtRate(index, width, height, float(refreshRate), report);
}

bool TarnixDisplayModeManager::switchDisplayModeAtRate(int index, int32_t width, int32_t height, float refreshRate,
                                                       ModeSwitchReport *report)
{
    ModeSwitchReport ignored;
    // Stands for the caller's report or a throwaway one, so the steps below need no null checks.
    // The reset that follows clears what an earlier switch left in it.
    ModeSwitchReport &done = report ? *report : ignored;
    done = ModeSwitchReport();
    const DisplayEntry *entry = entryAt(index);
    if (!entry)
        return false;
    const int32_t adapterIndex = adapterOf(*entry).adapterIndex;

    int32_t count = 0;
    ModeRecord *modes = nullptr;
    lastResult = vrel.Vrel_Display_Modes_Get(adapterIndex, entry->displayIndex, &count, &modes);
    const LibraryList written{modes};
    if (lastResult != kSuccess || !modes || count <= 0)
        return false;

    DisplayPlatform::DisplaySettings current;
    DisplayPlatform::currentSettings(getDeviceName(index).c_str(), current);
    // Set before the first write: from here on the display may have changed even if the result is
    // false, and the caller may have to put it back.
    done.written = true;
    // The match must be exact: a request for 59.94 differs from a current rate of 59 or 60 and
    // skips the detour.
    if (width == current.width && height == current.height && refreshRate == float(current.refreshRate)) {
        modes[0].width = kDetourWidth;
        modes[0].height = kDetourHeight;
        modes[0].refreshRate = kDetourRefreshRate;
        // The detour's result is not examined; the write of the requested mode follows either way.
        lastResult = vrel.Vrel_Display_Modes_Set(adapterIndex, entry->displayIndex, count, modes);
    }

    // Only size and rate of the first record change; its other fields and the remaining modes go
    // back as they were read.
    modes[0].width = width;
    modes[0].height = height;
    modes[0].refreshRate = refreshRate;
    // This code is overwritten by the read below, so success is judged by the mode the driver then
    // lists first, not by what the write returned.
    lastResult = vrel.Vrel_Display_Modes_Set(adapterIndex, entry->displayIndex, count, modes);

    int32_t readCount = 0;
    ModeRecord *readModes = nullptr;
    lastResult = vrel.Vrel_Display_Modes_Get(adapterIndex, entry->displayIndex, &readCount, &readModes);
    const LibraryList readBack{readModes};
    if (lastResult != kSuccess || !readModes || readCount <= 0)
        return false;
    done.readBack = true;
    done.width = readModes[0].width;
    done.height = readModes[0].height;
    done.refreshRate = readModes[0].refreshRate;
    // Compares the whole record, so a difference in a field other than size and rate also gives
    // false. If 60 was asked for and 59.94 is read back, the result is false while readBack is
    // true and the report holds 59.94.
    return std::memcmp(&modes[0], &readModes[0], sizeof(ModeRecord)) == 0;
}
