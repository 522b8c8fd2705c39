/* SPDX-License-Identifier: MIT */
/*
 * What `drellikctl list` prints: every active display with adapter,
 * monitor, current mode and timing, and every override with its full
 * timing, as text or as the versioned JSON document that docs/drellikctl-
 * json.md describes. The override objects are the same in the export file.
 */
#ifndef DRELLIK_CTL_DISPLAYREPORT_H
#define DRELLIK_CTL_DISPLAYREPORT_H

#include "VrelInterface.h"
#include "timing/Timing.h"

#include <nlohmann/json.hpp>

#include <string>

class TarnixDisplayModeManager;

/* A record's full timing as the list, the export file and `drellikctl
 * timing --json` give it: the one home of its member names. */
nlohmann::ordered_json timingObjectJson(const DetailedTimingRecord &timing);
/* The same object for a timing that is no record's, as a monitor's EDID
 * gives it (its clock in 10 kHz steps too). */
nlohmann::ordered_json timingObjectJson(const DisplayTiming::Timing &timing);

/* An override as the driver lists it: mode, standard and full timing. */
nlohmann::ordered_json overrideJson(const ModeTimingRecord &record);

nlohmann::ordered_json displayReportJson(TarnixDisplayModeManager &manager);
std::string displayReportText(TarnixDisplayModeManager &manager);

#endif
