/* SPDX-License-Identifier: MIT */
/*
 * The JSON documents drellikctl writes and reads (docs/drellikctl-json.md):
 * their member names, and each document's format name and version. Every
 * writer and the override file's reader take them from here, so that a name
 * changes in one place. The timing object's positions are named by
 * DisplayTiming::kTimingFields (timing/Timing.h).
 */
#ifndef DRELLIK_CTL_JSONMEMBERS_H
#define DRELLIK_CTL_JSONMEMBERS_H

namespace JsonMember {

/* Every document. */
constexpr const char *kFormat = "format";
constexpr const char *kVersion = "version";
constexpr const char *kDisplays = "displays";

/* A display: in list, export and import, and check. */
constexpr const char *kName = "name";
constexpr const char *kOverrides = "overrides";
constexpr const char *kDeviceName = "deviceName";
constexpr const char *kAdapter = "adapter";
constexpr const char *kMonitor = "monitor";
constexpr const char *kCurrentMode = "currentMode";
constexpr const char *kCurrentTiming = "currentTiming";

/* An override, and the current mode's first three. */
constexpr const char *kWidth = "width";
constexpr const char *kHeight = "height";
constexpr const char *kRefreshRate = "refreshRate";
constexpr const char *kStandard = "standard";
constexpr const char *kTiming = "timing";

/* A timing object's members besides its positions. */
constexpr const char *kPixelClockKHz = "pixelClockKHz";
constexpr const char *kInterlaced = "interlaced";

/* timing --json: the rate asked ("24000/1001", "59.94", "60"), the
 * rate the record's clock gives, and how far apart they are. */
constexpr const char *kRateAsked = "rateAsked";
constexpr const char *kRateReachedHz = "rateReachedHz";
constexpr const char *kRateErrorPpm = "rateErrorPpm";
/* timing --monitor --json: whether the monitor takes the timing
 * ("takes", "refuses" or "notChecked") and the text form's words. */
constexpr const char *kMonitorCheck = "monitorCheck";
constexpr const char *kVerdict = "verdict";
constexpr const char *kText = "text";

/* The monitor on a display, as its EDID names it: the override file keys
 * a fleet's displays by it (--match-monitors). */
constexpr const char *kMonitorIdentity = "monitorIdentity";
constexpr const char *kMaker = "maker";
constexpr const char *kProductCode = "productCode";
constexpr const char *kSerialNumber = "serialNumber";
constexpr const char *kSerialText = "serialText";

/* check's report. */
constexpr const char *kCompliant = "compliant";
constexpr const char *kMissing = "missing";
constexpr const char *kExtra = "extra";
constexpr const char *kAbsent = "absent";

/* edid --json: the monitor's identity (kMaker to kSerialText above)... */
constexpr const char *kIdentity = "identity";
constexpr const char *kMadeWeek = "madeWeek";
constexpr const char *kMadeYear = "madeYear";
constexpr const char *kModelYear = "modelYear";
constexpr const char *kEdidVersion = "edidVersion";
constexpr const char *kExtensionCount = "extensionCount";
/* ...its range limits as it states them, and as modes are held to them... */
constexpr const char *kRangeLimits = "rangeLimits";
constexpr const char *kLimitsHeldTo = "limitsHeldTo";
constexpr const char *kMinVerticalHz = "minVerticalHz";
constexpr const char *kMaxVerticalHz = "maxVerticalHz";
constexpr const char *kMinHorizontalKHz = "minHorizontalKHz";
constexpr const char *kMaxHorizontalKHz = "maxHorizontalKHz";
constexpr const char *kMaxPixelClockKHz = "maxPixelClockKHz";
constexpr const char *kRangeForm = "rangeForm";
constexpr const char *kReducedBlanking = "reducedBlanking";
constexpr const char *kMaxActivePixels = "maxActivePixels";
constexpr const char *kLeniency = "leniency";
/* ...its timings, formats and what libdisplay-info warned of. */
constexpr const char *kDetailedTimings = "detailedTimings";
constexpr const char *kPreferred = "preferred";
constexpr const char *kLineRateKHz = "lineRateKHz";
constexpr const char *kVideoFormats = "videoFormats";
constexpr const char *kVic = "vic";
constexpr const char *kNative = "native";
constexpr const char *kWarnings = "warnings";

/* All of the above, for the test that holds the documentation to them. */
constexpr const char *kAll[] = {
    kFormat,          kVersion,          kDisplays,        kName,            kOverrides,     kDeviceName,
    kAdapter,         kMonitor,          kCurrentMode,     kCurrentTiming,   kWidth,         kHeight,
    kRefreshRate,     kStandard,         kTiming,          kPixelClockKHz,   kInterlaced,    kCompliant,
    kMissing,         kExtra,            kAbsent,          kRateAsked,       kRateReachedHz, kRateErrorPpm,
    kIdentity,        kMaker,            kProductCode,     kSerialNumber,    kSerialText,    kMadeWeek,
    kMadeYear,        kModelYear,        kEdidVersion,     kExtensionCount,  kRangeLimits,   kLimitsHeldTo,
    kMinVerticalHz,   kMaxVerticalHz,    kMinHorizontalKHz, kMaxHorizontalKHz, kMaxPixelClockKHz, kRangeForm,
    kReducedBlanking, kMaxActivePixels,  kLeniency,        kDetailedTimings, kPreferred,     kLineRateKHz,
    kVideoFormats,    kVic,              kNative,          kWarnings,        kMonitorIdentity, kMonitorCheck,
    kVerdict,         kText};

} // namespace JsonMember

/* Each document's first two members: its format name and version. A reader
 * refuses a version it does not know; a later version adds members or
 * changes meanings. */
constexpr const char *kListFormat = "drellikctl-list"; /* list --json */
constexpr int kListVersion = 1;
constexpr const char *kOverrideFileFormat = "drellikctl-overrides"; /* export, import, check */
constexpr int kOverrideFileVersion = 2;
/* Version 1 lacks only the monitors' identities, and is read still. */
constexpr int kOverrideFileOldestVersion = 1;
constexpr const char *kCheckFormat = "drellikctl-check"; /* check --json */
constexpr int kCheckVersion = 1;
constexpr const char *kTimingFormat = "drellikctl-timing"; /* timing --json */
constexpr int kTimingVersion = 3;
constexpr const char *kEdidFormat = "drellikctl-edid"; /* edid --json */
constexpr int kEdidFormatVersion = 1;

/* All of them, for the test that holds the documentation to them. */
struct JsonDocumentFormat {
    const char *name;
    int version;
};
constexpr JsonDocumentFormat kJsonDocumentFormats[] = {{kListFormat, kListVersion},
                                                       {kOverrideFileFormat, kOverrideFileVersion},
                                                       {kCheckFormat, kCheckVersion},
                                                       {kTimingFormat, kTimingVersion},
                                                       {kEdidFormat, kEdidFormatVersion}};

#endif
