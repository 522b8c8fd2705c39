/* SPDX-License-Identifier: MIT */
/*
 * A scriptable stand-in for the display library and the display platform.
 *
 * Link a test with drellik_display and drellik_fake_display (never with
 * drellik_platform): this library defines the DisplayPlatform functions,
 * and the "display library" it loads is a set of functions inside the test
 * executable that answer from a small in-memory model or from the test's
 * own hooks. It also links the test with -Wl,--wrap=free so that it sees
 * every release of a list it handed out.
 *
 * Usage, one fake per test (create it before the manager or the dialog
 * that uses it, destroy it after them):
 *
 *     FakeDisplayLibrary fake;                    // xx loads, version 6.14.10.1050
 *     FakeAdapter &adapter = fake.addAdapter(0, "Quen Vistra 8", "\\\\.\\DISPLAY1");
 *     FakeDisplay &display = fake.addDisplay(adapter, 0, "Arvel Panel 24");
 *     display.modes = {fakeMode(1920, 1080, 60.0f)};
 *     fake.hooks.Vrel_Adapter_Active_Get = [](int32_t, int32_t *active) { *active = 0; return 0; };
 *     ... run the code under test ...
 *     EXPECT_EQ(fake.callNames(), (std::vector<std::string>{...}));
 *     EXPECT_TRUE(fake.everyListReleasedOnce());
 *
 * Every entry point, and every DisplayPlatform function, first records the
 * call in the log, then either runs the test's hook (when one is set) or a
 * scripted return code (when one is queued) or the model's default
 * behaviour. A hook may call the default itself through fake.model.
 *
 * Lists the library hands out are allocated through the callback the
 * program passed to Vrel_Main_Control_Create, exactly as the real library
 * does. When the program releases such a list, the fake keeps the block
 * (poisoned with 0xDD) instead of giving it back to the heap, so a second
 * release is counted, not crashed on, and addresses stay unique for the
 * whole test. The blocks are freed when the fake is destroyed.
 *
 * Only one FakeDisplayLibrary may exist at a time. Entry points called
 * while none exists fail with kFakeFailure. Not thread-safe: use it from
 * the test's own thread, as the program uses the library.
 */
#ifndef DRELLIK_FAKEDISPLAYLIBRARY_H
#define DRELLIK_FAKEDISPLAYLIBRARY_H

#include "DisplayPlatform.h"
#include "VrelInterface.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

/* The code the model returns for a call it cannot answer (unknown adapter
 * or display, no allocator, full override list). */
constexpr int32_t kFakeFailure = -1;

/* A display mode record with the three fields the program uses; the other
 * 48 bytes carry a recognisable pattern so a test can see they survive. */
ModeRecord fakeMode(int32_t width, int32_t height, float refreshRate);

/* An override record as a driver would list it. */
ModeTimingRecord fakeOverride(int32_t width, int32_t height, int32_t refreshRate, int32_t timingStandard = StandardGtf);

/* One display of the model; lives inside its FakeAdapter. */
struct FakeDisplay {
    int32_t displayIndex = 0;
    /* The adapterIndex written into its DisplayRecord; addDisplay sets the
     * owning adapter's index. Change it to fake a record of another adapter. */
    int32_t recordAdapterIndex = 0;
    /* Copied into the 528-byte field without adding a NUL: a longer name
     * fills the field with no terminator. */
    std::string monitorName;
    uint32_t stateBits = DisplayStateListed;
    /* The driver's override list. */
    std::vector<ModeTimingRecord> overrides;
    /* When set, Vrel_Display_ModeTimingOverrideList_Get reports this count
     * instead of the number of records it wrote (for negative or huge counts). */
    std::optional<int32_t> reportedOverrideCount;
    /* Vrel_Display_Modes_Get hands out these records; the first is the
     * mode the display runs, and Vrel_Display_Modes_Set replaces it. The
     * others are the modes the display takes, the running one among them
     * where it can be set again; the first alone lists nothing. */
    std::vector<ModeRecord> modes;
    int32_t bitsPerPixel = 32;
    /* What Vrel_Display_ModeTimingOverride_Get answers when no override
     * matches the asked mode. */
    ModeTimingRecord currentTiming{};
};

/* One adapter of the model. */
struct FakeAdapter {
    int32_t adapterIndex = 0;
    /* Copied into the 256- and 1036-byte fields without adding a NUL. */
    std::string adapterName;
    std::string deviceName;
    bool active = true;
    std::vector<FakeDisplay> displays;
};

/* One logged call: a library entry point (named as exported) or a
 * platform function ("loadLibrary", "findEntryPoint", "readFileVersion",
 * "currentSettings", "monitorEdid"). */
struct FakeCall {
    std::string name;
    /* Integer arguments in order; pointers as their address (0 for null). */
    std::vector<int64_t> args;
    /* The string argument of platform calls. */
    std::string text;
    /* Bytes of records passed in: the ModeQueryRecord of
     * ModeTimingOverride_Get, the ModeTimingRecord of ModeTimingOverride_Set,
     * the whole list of Modes_Set (count x 60 bytes, when count is sane). */
    std::vector<uint8_t> bytes;
};

/* One block handed out through the program's allocation callback. */
struct FakeAllocation {
    void *block = nullptr;
    int32_t size = 0;
    std::string byCall; /* the entry point that handed it out */
    int releases = 0;   /* how often the program released it */
};

/* Hooks named after the entry points, with their exact signatures. */
struct FakeHooks {
#define DRELLIK_FAKE_HOOK(name) std::function<std::remove_pointer_t<name##_t>> name;
    VREL_ENTRY_POINTS(DRELLIK_FAKE_HOOK)
#undef DRELLIK_FAKE_HOOK
    std::function<DisplayPlatform::LibraryHandle(const char *windowsFileName)> loadLibrary;
    std::function<void *(DisplayPlatform::LibraryHandle, const char *name)> findEntryPoint;
    std::function<DisplayPlatform::FileVersion(const char *windowsFileName)> readFileVersion;
    std::function<bool(const char *deviceName, DisplayPlatform::DisplaySettings &)> currentSettings;
    std::function<bool(const char *deviceName, std::vector<uint8_t> &edid, std::string &why)> monitorEdid;
};

class FakeDisplayLibrary;

/* The default behaviour of every entry point, over the model's data. */
class FakeDisplayModel {
public:
    explicit FakeDisplayModel(FakeDisplayLibrary &owner) : owner(owner) {}

    std::vector<FakeAdapter> adapters;
    /* When set, Vrel_Adapter_NumberOfAdapters_Get reports this instead of
     * adapters.size() (negative, huge). */
    std::optional<int32_t> reportedAdapterCount;
    /* What Vrel_Main_Control_Create returns. */
    int32_t createResult = 0;

    FakeAdapter *findAdapter(int32_t adapterIndex);
    FakeDisplay *findDisplay(int32_t adapterIndex, int32_t displayIndex);

#define DRELLIK_FAKE_MODEL_CALL(name) std::remove_pointer_t<name##_t> name;
    VREL_ENTRY_POINTS(DRELLIK_FAKE_MODEL_CALL)
#undef DRELLIK_FAKE_MODEL_CALL

    /* The platform's defaults (see FakeDisplayLibrary for their data). */
    DisplayPlatform::LibraryHandle loadLibrary(const char *windowsFileName);
    void *findEntryPoint(DisplayPlatform::LibraryHandle library, const char *name);
    DisplayPlatform::FileVersion readFileVersion(const char *windowsFileName);
    bool currentSettings(const char *deviceName, DisplayPlatform::DisplaySettings &settings);
    bool monitorEdid(const char *deviceName, std::vector<uint8_t> &edid, std::string &why);

private:
    FakeDisplayLibrary &owner;
};

class FakeDisplayLibrary {
public:
    FakeDisplayLibrary();
    ~FakeDisplayLibrary();
    FakeDisplayLibrary(const FakeDisplayLibrary &) = delete;
    FakeDisplayLibrary &operator=(const FakeDisplayLibrary &) = delete;

    /* The live fake, or null. */
    static FakeDisplayLibrary *current();

    FakeDisplayModel model{*this};
    FakeHooks hooks;

    /* ---- the model, built by the test ---- */

    /* Appends an adapter (active) and returns it. References stay valid
     * until the next addAdapter. */
    FakeAdapter &addAdapter(int32_t adapterIndex, const std::string &adapterName, const std::string &deviceName);
    /* Appends a listed display with the adapter's index in its record. */
    FakeDisplay &addDisplay(FakeAdapter &adapter, int32_t displayIndex, const std::string &monitorName);
    /* The standard scene for user-interface tests: one active adapter
     * "Quen Vistra 8" (index 0, "\\.\DISPLAY1") with one display 0,
     * "Arvel Panel 24", running 1920x1080@60, 32 bits, with the overrides
     * 1280x1024@75 Hz and 1600x1200@60 Hz. */
    void addStandardScene();

    /* ---- the platform ---- */

    /* Windows file names that load; default {"tarnixvrelxx.dll"}. */
    std::set<std::string> loadableFiles{kDisplayLibraryName};
    /* Entry points findEntryPoint does not find (by name). */
    std::set<std::string> missingEntryPoints;
    /* File version per Windows file name; default xx: present, 6.14.10.1050.
     * Files not listed have no version information. */
    std::map<std::string, DisplayPlatform::FileVersion> fileVersions;
    /* Current settings per device name; nullopt makes the query fail.
     * Device names not listed answer from the model: the first mode of the
     * first display of the adapter with that device name, or fail. */
    std::map<std::string, std::optional<DisplayPlatform::DisplaySettings>> settingsByDevice;
    void setFileVersion(const std::string &windowsFileName, uint16_t major, uint16_t minor, uint16_t build,
                        uint16_t revision);
    void setCurrentSettings(const std::string &deviceName, int32_t width, int32_t height, int32_t refreshRate,
                            int32_t bitsPerPixel = 32);
    void failCurrentSettings(const std::string &deviceName);
    /* The EDID of the monitor per device name, given as it is; device
     * names not listed give none, with the platform's reason. */
    std::map<std::string, std::vector<uint8_t>> edidByDevice;

    /* ---- scripted return codes ---- */

    /* The next calls of the entry point return these codes, one per call;
     * a non-zero code skips the model (nothing written, no list). A hook,
     * when set, wins over scripted codes. */
    void scriptResults(const std::string &entryPoint, std::vector<int32_t> codes);

    /* ---- the call log ---- */

    const std::vector<FakeCall> &calls() const { return log; }
    /* Library calls only (names starting "Vrel_"), or every call. */
    std::vector<std::string> callNames(bool withPlatformCalls = false) const;
    std::vector<FakeCall> callsOf(const std::string &name) const;
    int countOf(const std::string &name) const;
    void clearLog() { log.clear(); }
    /* The whole log as readable lines, for failure messages. */
    std::string describeLog() const;

    /* ---- lists and their releases ---- */

    /* The callback the program passed to Vrel_Main_Control_Create, or null. */
    VrelAllocator allocator() const { return programAllocator; }
    /* A block of size bytes from the program's callback, recorded as handed
     * out by byCall; null (and nothing recorded) without a callback or for
     * a negative size. For hooks that hand out lists of their own. */
    void *allocateList(int32_t size, const std::string &byCall);
    template <typename Record> Record *allocateRecords(const std::vector<Record> &records, const std::string &byCall);

    const std::vector<FakeAllocation> &allocations() const { return handedOut; }
    /* Lists not released yet. */
    int unreleasedLists() const;
    /* Every list handed out was released exactly once. */
    bool everyListReleasedOnce() const;
    /* How often the program released this block (-1: not handed out here). */
    int releasesOf(const void *block) const;

    /* Called by the free() wrapper; true when the block is one of ours. */
    bool noteRelease(void *block);

private:
    friend class FakeDisplayModel;
    void record(FakeCall call) { log.push_back(std::move(call)); }
    /* A queued code for the entry point, if any. */
    std::optional<int32_t> takeScriptedResult(const std::string &entryPoint);

    std::vector<FakeCall> log;
    std::map<std::string, std::deque<int32_t>> scripted;
    VrelAllocator programAllocator = nullptr;
    std::vector<FakeAllocation> handedOut;

public:
    /* Used by the exported entry points; not for tests. */
    void noteCall(FakeCall call) { record(std::move(call)); }
    std::vector<uint8_t> &lastCallBytes() { return log.back().bytes; }
    std::optional<int32_t> scriptedResult(const std::string &entryPoint) { return takeScriptedResult(entryPoint); }
    void setAllocator(VrelAllocator allocator) { programAllocator = allocator; }
};

template <typename Record>
Record *FakeDisplayLibrary::allocateRecords(const std::vector<Record> &records, const std::string &byCall)
{
    const int64_t size = int64_t(records.size()) * int64_t(sizeof(Record));
    if (records.empty() || size > INT32_MAX)
        return nullptr;
    auto *block = static_cast<Record *>(allocateList(int32_t(size), byCall));
    for (std::size_t i = 0; block && i < records.size(); ++i)
        block[i] = records[i];
    return block;
}

#endif
