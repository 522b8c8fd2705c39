/* SPDX-License-Identifier: MIT */
/*
 * drellikctl's commands on the timings a standard or an X11 modeline
 * gives: `timing` prints one without asking the driver, `add` with any
 * standard and `add-modeline` write one (the computed and pasted ones as
 * detailed overrides, through add-detailed's own path), and `list
 * --modelines` prints the overrides back as modelines. An add by standard
 * that the driver refuses is explained with the numbers the standard
 * gives and a hint that leads somewhere (display/RefusalHint.h).
 */
#ifndef DRELLIK_CTL_TIMINGCOMMANDS_H
#define DRELLIK_CTL_TIMINGCOMMANDS_H

#include "CtlCommands.h"
#include "CtlStandards.h"
#include "DisplayMonitor.h"
#include "ModeText.h"
#include "StandardTimingText.h"
#include "VrelInterface.h"
#include "timing/Timing.h"
#include "timing/VideoFormatTable.h"

#include <iosfwd>
#include <string>
#include <vector>

class TarnixDisplayModeManager;

/* A format asked for by its code, in place of a mode and a standard. */
enum class FormatCode { None, Vic, HdmiVic, DmtId };

/* A mode and the standard asked to time it, or a format's code, as the
 * command line read them. */
struct TimingRequest {
    RatedModeText mode;
    DisplayTiming::Standard standard = CtlStandards::kDefault;
    bool videoOptimized = false;
    bool interlaced = false;
    FormatCode formatCode = FormatCode::None;
    int32_t code = 0;
    /* --ntsc: a VIC's or HDMI VIC's clock x 1000/1001. */
    bool videoRate = false;
    /* Totals and a record clock chosen for the rate asked
     * (timing/ExactRate.h). */
    bool exactRate = false;
};

enum class TimingOutput { Text, Json, Modeline };

/* The first line of list --modelines: the driver's record keeps no mode
 * name, so the names it lists are the modes'. */
constexpr const char kModelineNamesComment[] =
    "# The driver keeps no mode names: each modeline is named by its mode (WxH@R).";

/* One direction of a timing: "2560 displayed, sync start 2608, sync width
 * 32 pixels, total 2720, sync polarity positive". */
std::string directionText(const char *unit, int32_t display, int32_t syncStart, int32_t syncWidth, int32_t total,
                          DisplayTiming::SyncPolarity polarity);

class TimingCommands {
public:
    TimingCommands(std::ostream &out, std::ostream &err) : out(out), err(err) {}

    /* With a monitor, also whether it takes the timing: a line, and
     * ExitOutsideMonitor where it does not. */
    int timing(const TimingRequest &request, TimingOutput output, const DisplayMonitor *monitor = nullptr);
    int add(CtlCommands &commands, const TimingRequest &request);
    /* The modeline text as pasted, on one or more lines; name picks one
     * of several. */
    int addModeline(CtlCommands &commands, const std::string &text, const std::string &name = std::string());
    int listModelines(TarnixDisplayModeManager &manager);
    /* The standards' table; with vics, the VICs and HDMI VICs instead, each
     * with its size, rates, clock and whether the record holds it. */
    int standards(bool vics);

private:
    /* The request's timing, and askedRate set to the rate it asks for. */
    int compute(const TimingRequest &request, DisplayTiming::Timing &timing);
    void printVideoFormats(DisplayTiming::VideoFormatCodes codes);
    int addComputed(CtlCommands &commands, const TimingRequest &request, const DisplayTiming::Timing &timing);
    void explainRefusal(const TimingRequest &request, const std::vector<DisplayTiming::Timing> &held);
    /* problem: why the record cannot hold the timing; empty when it can. */
    void printTimingText(const TimingRequest &request, const DisplayTiming::Timing &timing, const std::string &problem);
    /* With a monitor, its verdict on the record's timing too. */
    void printTimingJson(const ModeTimingRecord &record, const DisplayMonitor *monitor);
    static std::string notHeldText(const TimingRequest &request, const std::string &problem);

    std::ostream &out;
    std::ostream &err;
    DisplayTiming::FrameRate askedRate;
};

#endif
