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

#include <string>
#include <vector>

class TarnixDisplayModeManager;

/* The display named exactly as listed, in any case, by its short name
 * (DISPLAY1) or its device name (\\.\DISPLAY1); -1 for none. */
int32_t findDisplayNamedExactly(const TarnixDisplayModeManager &manager, const std::string &name);

/* The names of all displays, for a refusal that lists them. */
std::string displayNames(const TarnixDisplayModeManager &manager);

struct DisplayPlan {
    int index = 0; /* position in the manager's list */
    std::string name;
    std::vector<FileOverride> wanted;    /* what the file asks of it */
    std::vector<FileOverride> lacking;   /* wanted, not held */
    std::vector<ModeTimingRecord> extra; /* held, not wanted */
};

struct OverridePlan {
    std::vector<DisplayPlan> displays;
    std::vector<std::string> absent; /* file displays with no display of their name here */
};

/* The plan for the displays at targets (positions in the manager's list). */
OverridePlan planOverrides(const TarnixDisplayModeManager &manager, const std::vector<FileDisplay> &file,
                           const std::vector<int> &targets, bool matchNames);

#endif
