/* SPDX-License-Identifier: MIT */
/*
 * The program's only gateway to the display library: it opens the library,
 * keeps the list of active displays with their mode timing overrides,
 * answers the report's queries, and writes overrides and mode switches.
 *
 * Plain C++ on purpose: the user interface is one client, the tests and
 * the fuzzers are others. Failures come back as return values (false, 0,
 * -1, an empty text or an untouched output); nothing here throws or
 * shows a message.
 */
#ifndef DRELLIK_TARNIXDISPLAYMODEMANAGER_H
#define DRELLIK_TARNIXDISPLAYMODEMANAGER_H

#include "VideoTiming.h"
#include "VrelInterface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/* One active display of the last enumeration. */
struct DisplayEntry {
    int32_t adapterSlot = 0;   /* position in adapterRecords, not the library's index */
    int32_t displayIndex = 0;  /* the library's display index */
    int32_t overrideCount = 0; /* valid records in overrides, 0..kMaxOverrides */
    std::array<ModeTimingRecord, kMaxOverrides> overrides{};
};

/* What one display made of an override record written to every display:
 * the driver took it, the display had no room for it (and was not asked),
 * or the driver refused it. */
enum class OverrideWrite { Written, NoRoom, Refused };
using OverrideWrites = std::vector<OverrideWrite>;

/* What a mode switch did, for a caller that must undo it: whether the
 * driver was asked to switch at all, and what a read afterwards showed. */
struct ModeSwitchReport {
    bool written = false;  /* Vrel_Display_Modes_Set was called */
    bool readBack = false; /* the modes were read afterwards; the fields below hold the first */
    int32_t width = 0;
    int32_t height = 0;
    float refreshRate = 0.0f;
};

/* The display library's entry points, as looked up by initialize(). */
struct VrelEntryPoints {
#define DRELLIK_DECLARE_ENTRY_POINT(name) name##_t name = nullptr;
    VREL_ENTRY_POINTS(DRELLIK_DECLARE_ENTRY_POINT)
#undef DRELLIK_DECLARE_ENTRY_POINT
};

class TarnixDisplayModeManager {
public:
    TarnixDisplayModeManager() = default;
    virtual ~TarnixDisplayModeManager();

    TarnixDisplayModeManager(const TarnixDisplayModeManager &) = delete;
    TarnixDisplayModeManager &operator=(const TarnixDisplayModeManager &) = delete;

    bool initialize();
    int32_t enumerateDisplays();
    void releaseDisplays();

    bool isWorkstationAdapter() const;
    std::size_t displayCount() const { return displays.size(); }
    int32_t overrideCount(int index) const;
    std::string getAdapterName(int index) const;
    std::string getDeviceName(int index) const;
    std::string getMonitorName(int index);
    void getCurrentResolution(int index, int32_t &width, int32_t &height);
    int32_t getCurrentRefreshRate(int index);
    void getCurrentTiming(int index, VideoTiming &timing);
    std::string getOverrideText(int index, int overrideIndex) const;
    int32_t findDisplay(const std::string &text) const;
    /* The display the operator named by its shortened device name: an exact
     * match wins, so "DISPLAY1" is never taken for "\\.\DISPLAY10"; without
     * one, the first device name that contains the text, as findDisplay. */
    int32_t findDisplayByName(const std::string &name) const;

    /* The writes return how many displays took the record; with writes
     * given, it also gets one outcome per display in list order (none when
     * a detailed timing cannot be written at all). */
    int32_t addStandardOverride(int32_t width, int32_t height, int32_t refreshRate, int32_t standard,
                                OverrideWrites *writes = nullptr);
    int32_t addDetailedOverride(VideoTiming timing, OverrideWrites *writes = nullptr);
    int32_t setOverrideOnAllDisplays(const ModeTimingRecord &record, OverrideWrites *writes = nullptr);
    /* The same write to one display, for a caller that chooses them. */
    OverrideWrite setOverrideOnDisplay(int index, const ModeTimingRecord &record);
    bool switchDisplayMode(int index, int32_t width, int32_t height, int32_t refreshRate,
                           ModeSwitchReport *report = nullptr);
    /* The same switch to a rate as the driver reads it back (59.94), for
     * putting a display back into the mode it ran. */
    bool switchDisplayModeAtRate(int index, int32_t width, int32_t height, float refreshRate,
                                 ModeSwitchReport *report = nullptr);
    /* The display's modes as the driver lists them, the one it runs first;
     * false, with none, when they cannot be read. */
    bool readDisplayModes(int index, std::vector<ModeRecord> &modes);
    /* Reads every listed display's overrides again, for a writer that has
     * just taken the lock after another may have written. */
    void rereadOverrideLists();

    bool isLibraryOpen() const { return libraryOpen; }
    int32_t lastResultCode() const { return lastResult; }
    /* The entry's override records, for callers that need more than the text. */
    const ModeTimingRecord *overrideRecords(int index) const;

private:
    const DisplayEntry *entryAt(int index) const;
    const AdapterRecord &adapterOf(const DisplayEntry &entry) const;
    void readOverrideList(DisplayEntry &entry);
    void appendDisplaysOfAdapter(int32_t adapterSlot);

    bool libraryOpen = false;
    int32_t lastResult = 0;
    std::unique_ptr<AdapterRecord[]> adapterRecords;
    std::vector<DisplayEntry> displays;
    VrelEntryPoints vrel;
};

/* The display library's 64-bit file version, 0 when it is not available. */
uint64_t queryDriverVersion();

/* A device name as the operator sees it: the part from the first "DISPLAY"
 * on (\\.\DISPLAY2 gives DISPLAY2), or the whole name without one. */
std::string shortDeviceName(const std::string &deviceName);

/* The text of a fixed-size field that the library may have filled without
 * a terminating NUL: it ends at the first NUL or where its room ends. */
std::string boundedText(const char *field, std::size_t room);

#endif
