/* SPDX-License-Identifier: MIT */
/*
 * What a baseline file asks of this machine's displays: per display, the
 * overrides it lacks and those it holds that the file does not list. The
 * file's overrides go to every display, or with names matched, each file
 * display's to the display of the same name here. import carries a plan
 * out; check only reports it.
 */
#ifndef DRELLIK_CTL_OVERRIDEPLAN_H
#define DRELLIK_CTL_OVERRIDEPLAN_H

#include "OverrideFile.h"

#include <optional>
#include <string>
#include <vector>

class TarnixDisplayModeManager;

/* The display named exactly as listed, in any case, by its short name
 * (DISPLAY1) or its device name (\\.\DISPLAY1); -1 for none. */
int32_t findDisplayNamedExactly(const TarnixDisplayModeManager &manager, const std::string &name);

/* The names of all displays, for a refusal that lists them. */
std::string displayNames(const TarnixDisplayModeManager &manager);

/* A mode the display holds with another override than the file's. */
struct DifferingOverride {
    FileOverride wanted;
    ModeTimingRecord held;
};

struct DisplayPlan {
    int index = 0; /* position in the manager's list */
    std::string name;
    std::vector<FileOverride> wanted;         /* what the file asks of it, one per mode */
    std::vector<FileOverride> lacking;        /* wanted, its mode not held */
    std::vector<DifferingOverride> differing; /* wanted, its mode held with another timing */
    std::vector<ModeTimingRecord> extra;      /* held, its mode not wanted */
};

/* A file display the plan places on no display here, and why. */
struct AbsentDisplay {
    std::string name;
    std::string why; /* "no display of that name here" */
};

struct OverridePlan {
    std::vector<DisplayPlan> displays;
    std::vector<AbsentDisplay> absent;
};

/* How the file's displays find theirs here: all onto every display, by
 * name, or by monitor (maker and product code; a serial both have, or
 * else the name, tells two monitors of one model apart; a placeholder
 * serial is none). */
struct PlanMatching {
    bool byNames = false;
    bool byMonitors = false;
    /* For byMonitors: each display's monitor by its position in the
     * manager's list; none where its EDID is not known. */
    std::vector<std::optional<MonitorEdid::Identity>> monitors;
};

/* The plan for the displays at targets (positions in the manager's list).
 * False, with the places named, when the file asks one display for two
 * overrides of one mode: the driver holds one per mode, so no display
 * could ever hold what such a file asks. */
bool planOverrides(const TarnixDisplayModeManager &manager, const std::vector<FileDisplay> &file,
                   const std::vector<int> &targets, const PlanMatching &matching, OverridePlan &plan,
                   std::string &error);

#endif
