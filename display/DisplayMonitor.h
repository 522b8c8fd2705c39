/* SPDX-License-Identifier: MIT */
/*
 * The monitor on a display, as far as its EDID tells, and whether it
 * takes what an override record asks: the check both front ends make
 * before a mode is written or switched to. Where the monitor gives no
 * EDID nothing is checked and the texts say so.
 */
#ifndef DRELLIK_DISPLAYMONITOR_H
#define DRELLIK_DISPLAYMONITOR_H

#include "MonitorEdid.h"
#include "MonitorLimits.h"
#include "VrelInterface.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct DisplayMonitor {
    enum class State { Known, NoEdid, Unreadable };
    State state = State::NoEdid;
    MonitorEdid::Monitor monitor;
    /* None when the EDID gives no range limits. */
    std::optional<MonitorLimits::Limits> limits;
    /* Why nothing is known, when the state says so. */
    std::string why;
};

/* The monitor of raw EDID bytes, or why none: got is false when the
 * source had no EDID to give, with its reason. */
DisplayMonitor displayMonitorOf(bool got, const std::vector<uint8_t> &bytes, const std::string &why);

/* The monitor of a display device (\\.\DISPLAY1) as the system gives it. */
DisplayMonitor systemMonitorOf(const std::string &deviceName);

/* How commands find a display's monitor: the system's in the program, a
 * test's own otherwise. */
using MonitorSource = std::function<DisplayMonitor(const std::string &deviceName)>;

/* The timing a record asks for: its detailed timing, or for a standard the
 * driver computes, the timing that standard gives the mode here. None for
 * a record of neither kind or a mode the standard gives no timing. */
std::optional<DisplayTiming::Timing> askedTiming(const ModeTimingRecord &record);

struct MonitorCheck {
    enum class Verdict { Takes, Refuses, NotChecked };
    Verdict verdict = Verdict::NotChecked;
    /* Refuses: "2560x1440@165 needs 252.8 kHz; the monitor takes
     * 30-160 kHz". NotChecked: why not. Takes: empty. */
    std::string text;
};

MonitorCheck checkOnMonitor(const DisplayMonitor &monitor, const ModeTimingRecord &record);
/* The same for a timing no record holds yet (the calculator's). */
MonitorCheck checkTimingOnMonitor(const DisplayMonitor &monitor, const DisplayTiming::Timing &timing);

/* Displays by the names the operator sees, each with its monitor. */
using DisplayMonitors = std::vector<std::pair<std::string, DisplayMonitor>>;

/* What the monitors of the displays a write or a switch reaches say of a
 * record, in the words both front ends give: a line for each display whose
 * monitor refuses it ("DISPLAY1: 1920x1080@165 needs 165 Hz; the monitor
 * takes 50-75 Hz"), and the displays not held to a monitor, each with why
 * (for notCheckedText). */
/* One display's refusal as both front ends print it: "DISPLAY1:
 * 1920x1080@165 needs 165 Hz; the monitor takes 50-75 Hz". */
std::string monitorRefusalText(const std::string &display, const ModeTimingRecord &record, const MonitorCheck &check);

struct MonitorsVerdict {
    std::vector<std::string> refusals;
    std::vector<std::pair<std::string, std::string>> notChecked;
};
MonitorsVerdict monitorsVerdict(const DisplayMonitors &displays, const ModeTimingRecord &record);

/* The texts drellikctl and the window share. */
constexpr const char *kForceHintText = "--force writes it all the same";
/* One line for every display whose monitor is not known, each with why:
 * "Not held to the monitor's limits: DISPLAY1 (the system gives no EDID
 * for it), DISPLAY2 (its EDID gives no range limits)". */
std::string notCheckedText(const std::vector<std::pair<std::string, std::string>> &displaysAndWhy);

/* Whether the monitor takes a timing, in the window's words: "the monitor
 * takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz: fits", "does not fit:
 * needs 165 Hz; the monitor takes 48-144 Hz", or "not known (the system
 * gives no EDID for it)". */
std::string monitorVerdictText(const DisplayMonitor &monitor, const DisplayTiming::Timing &timing);

/* An override's tool tip line: "Monitor: " and the verdict on the timing
 * the record asks for. */
std::string monitorFitText(const DisplayMonitor &monitor, const ModeTimingRecord &record);

/* A display's tool tip: the monitor by name and model, then what it
 * takes; empty when its EDID is not known. */
std::string monitorIdentityText(const DisplayMonitor &monitor);

#endif
