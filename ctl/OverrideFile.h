/* SPDX-License-Identifier: MIT */
/*
 * The file `drellikctl export` writes and `drellikctl import` reads: every
 * display's overrides with their full timings, versioned (kOverrideFileFormat
 * in JsonMembers.h; docs/drellikctl-json.md). Reading
 * checks the whole file before anything is written, and names the place
 * of the first fault as a JSON pointer.
 */
#ifndef DRELLIK_CTL_OVERRIDEFILE_H
#define DRELLIK_CTL_OVERRIDEFILE_H

#include "DisplayMonitor.h"
#include "MonitorEdid.h"
#include "VrelInterface.h"
#include "timing/Timing.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

class TarnixDisplayModeManager;

/* One override of the file, as it would be written to the driver. */
struct FileOverride {
    ModeTimingRecord record{};
    DisplayTiming::Timing timing; /* for detailed overrides: what the manager is given */
    std::string place;            /* JSON pointer of its first occurrence */
};

/* One display of the file with its overrides, each once, in file order. */
struct FileDisplay {
    std::string name;
    std::vector<FileOverride> overrides;
    /* Its monitor, where the exporting machine knew it from the EDID. */
    std::optional<MonitorEdid::Identity> monitor;
};

/* Every display's overrides, and its monitor's identity where the monitor
 * source knows it. */
nlohmann::ordered_json overrideFileJson(const TarnixDisplayModeManager &manager, const MonitorSource &monitors);

/* The identity as the file keeps it. */
nlohmann::ordered_json monitorIdentityJson(const MonitorEdid::Identity &identity);

/* The file's displays. False with a message naming the place when the
 * text is not a valid file of this version. */
bool readOverrideFile(const std::string &text, std::vector<FileDisplay> &displays, std::string &error);

/* The file's overrides over all its displays, each once, in file order. */
bool readOverrideFile(const std::string &text, std::vector<FileOverride> &overrides, std::string &error);

/* Whether one of the overrides is the same as the record (sameOverride). */
bool listsOverride(const std::vector<FileOverride> &overrides, const ModeTimingRecord &record);

/* Whether a display's listed override is the same one: standard ones by
 * standard and mode, detailed ones by their whole timing. */
bool sameOverride(const ModeTimingRecord &listed, const ModeTimingRecord &wanted);

/* Whether two overrides are of one mode, WxH@R: the driver holds one
 * override per mode, so a second one replaces the first. */
bool sameMode(const ModeTimingRecord &a, const ModeTimingRecord &b);

/* How an override held here differs from the file's override of the same
 * mode, member by member ("hTotal 4000 here, 3920 in the file; ..."), or
 * by standard; empty when they are the same override. */
std::string overrideDifference(const ModeTimingRecord &here, const ModeTimingRecord &file);

#endif
