/* SPDX-License-Identifier: MIT */
/*
 * The display library's binary interface: the records that cross the
 * library boundary, the timing-standard codes and the entry points.
 *
 * This header is the one place where these layouts are written down. The
 * program, the simulated driver and the tests all include it, so a record
 * that drifts from the driver's layout fails to compile here rather than
 * corrupting memory at run time.
 *
 * Every record is little-endian, naturally aligned, with the offsets
 * asserted below. Bytes the program neither reads nor writes are kept as
 * named reserved space so that the sizes stay exact.
 */
#ifndef DRELLIK_VRELINTERFACE_H
#define DRELLIK_VRELINTERFACE_H

#include "DriverTimingStandard.h"

#include <cstddef>
#include <cstdint>

/* DetailedTimingRecord::timingFlags: the program writes exactly one of them. */
enum : uint16_t {
    TimingFlagInterlaced = 2,
    TimingFlagProgressive = 16,
};

/* DisplayRecord::stateBits: a display is listed only with both set. */
enum : uint32_t {
    DisplayStateConnected = 1,
    DisplayStateMapped = 2,
    DisplayStateListed = DisplayStateConnected | DisplayStateMapped,
};

/* The most overrides a display keeps, and the size of every override list. */
constexpr int32_t kMaxOverrides = 10;

/* The size every DetailedTimingRecord the program prepares carries. */
constexpr int32_t kDetailedTimingSize = 36;

struct AdapterRecord {
    int32_t size;
    int32_t adapterIndex;
    char reserved8[272];
    char adapterName[256];
    /* The device name runs to the end of the record. */
    char deviceName[1036];
};

struct DisplayRecord {
    int32_t displayIndex;
    int32_t reserved4;
    int32_t adapterIndex;
    char reserved12[8];
    /* The monitor name runs up to the state bits. */
    char monitorName[528];
    uint32_t stateBits;
};

struct ModeQueryRecord {
    int32_t height;
    int32_t width;
    int32_t bitsPerPixel;
    int32_t refreshRate;
};

struct DetailedTimingRecord {
    int32_t size;
    uint16_t timingFlags;
    int16_t hTotal;
    int16_t hDisplay;
    int16_t hSyncStart;
    int16_t hSyncWidth;
    int16_t vTotal;
    int16_t vDisplay;
    int16_t vSyncStart;
    int16_t vSyncWidth;
    /* Units of 10 kHz. */
    uint16_t pixelClock;
    uint16_t reserved[6];
};

struct ModeTimingRecord {
    int32_t timingStandard;
    int32_t possibleStandards;
    int32_t refreshRate;
    int32_t width;
    int32_t height;
    DetailedTimingRecord detailedTiming;
};

/* One display mode as the driver reports it. The program touches only
 * width, height and refreshRate; the driver owns the other 48 bytes and
 * the program hands them back unchanged. */
struct ModeRecord {
    uint8_t driverData0[28];
    int32_t width;
    int32_t height;
    uint8_t driverData36[4];
    float refreshRate;
    uint8_t driverData44[16];
};

static_assert(sizeof(AdapterRecord) == 1572, "AdapterRecord size");
static_assert(offsetof(AdapterRecord, adapterIndex) == 4, "AdapterRecord.adapterIndex");
static_assert(offsetof(AdapterRecord, adapterName) == 280, "AdapterRecord.adapterName");
static_assert(offsetof(AdapterRecord, deviceName) == 536, "AdapterRecord.deviceName");

static_assert(sizeof(DisplayRecord) == 552, "DisplayRecord size");
static_assert(offsetof(DisplayRecord, displayIndex) == 0, "DisplayRecord.displayIndex");
static_assert(offsetof(DisplayRecord, adapterIndex) == 8, "DisplayRecord.adapterIndex");
static_assert(offsetof(DisplayRecord, monitorName) == 20, "DisplayRecord.monitorName");
static_assert(offsetof(DisplayRecord, stateBits) == 548, "DisplayRecord.stateBits");

static_assert(sizeof(ModeQueryRecord) == 16, "ModeQueryRecord size");
static_assert(offsetof(ModeQueryRecord, height) == 0, "ModeQueryRecord.height");
static_assert(offsetof(ModeQueryRecord, width) == 4, "ModeQueryRecord.width");
static_assert(offsetof(ModeQueryRecord, bitsPerPixel) == 8, "ModeQueryRecord.bitsPerPixel");
static_assert(offsetof(ModeQueryRecord, refreshRate) == 12, "ModeQueryRecord.refreshRate");

static_assert(sizeof(DetailedTimingRecord) == 36, "DetailedTimingRecord size");
static_assert(offsetof(DetailedTimingRecord, size) == 0, "DetailedTimingRecord.size");
static_assert(offsetof(DetailedTimingRecord, timingFlags) == 4, "DetailedTimingRecord.timingFlags");
static_assert(offsetof(DetailedTimingRecord, hTotal) == 6, "DetailedTimingRecord.hTotal");
static_assert(offsetof(DetailedTimingRecord, hDisplay) == 8, "DetailedTimingRecord.hDisplay");
static_assert(offsetof(DetailedTimingRecord, hSyncStart) == 10, "DetailedTimingRecord.hSyncStart");
static_assert(offsetof(DetailedTimingRecord, hSyncWidth) == 12, "DetailedTimingRecord.hSyncWidth");
static_assert(offsetof(DetailedTimingRecord, vTotal) == 14, "DetailedTimingRecord.vTotal");
static_assert(offsetof(DetailedTimingRecord, vDisplay) == 16, "DetailedTimingRecord.vDisplay");
static_assert(offsetof(DetailedTimingRecord, vSyncStart) == 18, "DetailedTimingRecord.vSyncStart");
static_assert(offsetof(DetailedTimingRecord, vSyncWidth) == 20, "DetailedTimingRecord.vSyncWidth");
static_assert(offsetof(DetailedTimingRecord, pixelClock) == 22, "DetailedTimingRecord.pixelClock");
static_assert(offsetof(DetailedTimingRecord, reserved) == 24, "DetailedTimingRecord.reserved");

static_assert(sizeof(ModeTimingRecord) == 56, "ModeTimingRecord size");
static_assert(offsetof(ModeTimingRecord, timingStandard) == 0, "ModeTimingRecord.timingStandard");
static_assert(offsetof(ModeTimingRecord, possibleStandards) == 4, "ModeTimingRecord.possibleStandards");
static_assert(offsetof(ModeTimingRecord, refreshRate) == 8, "ModeTimingRecord.refreshRate");
static_assert(offsetof(ModeTimingRecord, width) == 12, "ModeTimingRecord.width");
static_assert(offsetof(ModeTimingRecord, height) == 16, "ModeTimingRecord.height");
static_assert(offsetof(ModeTimingRecord, detailedTiming) == 20, "ModeTimingRecord.detailedTiming");

static_assert(sizeof(ModeRecord) == 60, "ModeRecord size");
static_assert(offsetof(ModeRecord, width) == 28, "ModeRecord.width");
static_assert(offsetof(ModeRecord, height) == 32, "ModeRecord.height");
static_assert(offsetof(ModeRecord, refreshRate) == 40, "ModeRecord.refreshRate");
static_assert(sizeof(float) == 4, "ModeRecord.refreshRate is a 32-bit float");

extern "C" {

/* The allocation callback handed to Vrel_Main_Control_Create. Every list
 * the library returns is allocated through it and released by the caller
 * with std::free. */
typedef void *(*VrelAllocator)(int32_t size);

/* The twelve entry points, in the order the program looks them up. */
typedef int32_t (*Vrel_Main_Control_Create_t)(VrelAllocator allocator, int32_t connectedAdaptersOnly);
typedef int32_t (*Vrel_Main_Control_Destroy_t)(void);
typedef int32_t (*Vrel_Adapter_NumberOfAdapters_Get_t)(int32_t *count);
typedef int32_t (*Vrel_Adapter_Active_Get_t)(int32_t adapterIndex, int32_t *active);
typedef int32_t (*Vrel_Adapter_AdapterInfo_Get_t)(AdapterRecord *buffer, int32_t bufferSize);
typedef int32_t (*Vrel_Display_DisplayInfo_Get_t)(int32_t adapterIndex, int32_t *count, DisplayRecord **list,
                                                  int32_t forceDetect);
typedef int32_t (*Vrel_Display_Position_Get_t)(int32_t adapterIndex, int32_t displayIndex, int32_t *x, int32_t *y);
typedef int32_t (*Vrel_Display_ModeTimingOverride_Get_t)(int32_t adapterIndex, int32_t displayIndex,
                                                         ModeQueryRecord *mode, ModeTimingRecord *timing);
typedef int32_t (*Vrel_Display_ModeTimingOverride_Set_t)(int32_t adapterIndex, int32_t displayIndex,
                                                         ModeTimingRecord *timing, int32_t forceUpdate);
typedef int32_t (*Vrel_Display_ModeTimingOverrideList_Get_t)(int32_t adapterIndex, int32_t displayIndex,
                                                             int32_t maxCount, ModeTimingRecord *buffer,
                                                             int32_t *count);
typedef int32_t (*Vrel_Display_Modes_Get_t)(int32_t adapterIndex, int32_t displayIndex, int32_t *count,
                                            ModeRecord **list);
typedef int32_t (*Vrel_Display_Modes_Set_t)(int32_t adapterIndex, int32_t displayIndex, int32_t count,
                                            ModeRecord *list);

/* POSIX only: the current settings of a display device, which POSIX has
 * no system service for. Optional; without it every settings query fails. */
typedef int32_t (*Vrel_Posix_DisplaySettings_Get_t)(const char *deviceName, int32_t *width, int32_t *height,
                                                    int32_t *bitsPerPixel, int32_t *refreshRate);

/* POSIX only: the EDID of the monitor on a display device, which POSIX has
 * no system service for either. Optional; without it no monitor gives an
 * EDID. *size receives the EDID's size in bytes, 0 when the monitor gives
 * none; the bytes are copied into buffer only when they fit in bufferSize,
 * so a caller that finds *size larger than its buffer asks again with room
 * for them (null and 0 ask for the size alone). An EDID the system gives
 * is at most 256 blocks of 128 bytes (DisplayPlatform::kMaxEdidSize). */
typedef int32_t (*Vrel_Posix_Monitor_Edid_Get_t)(const char *deviceName, uint8_t *buffer, int32_t bufferSize,
                                                 int32_t *size);

/* Hands out a block of the C run-time heap; null for a negative size. */
void *allocateForLibrary(int32_t size);

} // extern "C"

/* Entry point names, in lookup order. */
#define VREL_ENTRY_POINTS(X)                                                                                           \
    X(Vrel_Main_Control_Create)                                                                                        \
    X(Vrel_Main_Control_Destroy)                                                                                       \
    X(Vrel_Adapter_NumberOfAdapters_Get)                                                                               \
    X(Vrel_Adapter_Active_Get)                                                                                         \
    X(Vrel_Adapter_AdapterInfo_Get)                                                                                    \
    X(Vrel_Display_DisplayInfo_Get)                                                                                    \
    X(Vrel_Display_Position_Get)                                                                                       \
    X(Vrel_Display_ModeTimingOverride_Get)                                                                             \
    X(Vrel_Display_ModeTimingOverride_Set)                                                                             \
    X(Vrel_Display_ModeTimingOverrideList_Get)                                                                         \
    X(Vrel_Display_Modes_Get)                                                                                          \
    X(Vrel_Display_Modes_Set)

/* The library's file names as the driver installs them on Windows; the
 * platform layer maps them to its own file names. */
constexpr const char *kDisplayLibraryName = "tarnixvrelxx.dll";
constexpr const char *kDisplayLibraryFallbackName = "tarnixvrelxy.dll";

#endif
