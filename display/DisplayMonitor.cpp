/* SPDX-License-Identifier: MIT */
#include "DisplayMonitor.h"

#include "VrelRecords.h"
#include "timing/StandardTable.h"
#include "timing/TimingStandard.h"

// Turns a display's EDID into what its monitor takes, holds timings to those limits and words the
// outcome. displayMonitorOf builds the DisplayMonitor that the later functions take. A record
// passes through askedTiming and checkOnMonitor to checkTimingOnMonitor, where the verdict is
// made; a timing without a record enters at that last step. Lack of knowledge does not refuse a
// mode: it ends as NotChecked with the reason, which the text functions pass on.
DisplayMonitor displayMonitorOf(bool got, const std::vector<uint8_t> &bytes, const std::string &why)
{
    DisplayMonitor result;
    if (!got) {
        result.why = why;
        return result;
    }
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(bytes);
    if (!read.ok) {
        result.state = DisplayMonitor::State::Unreadable;
        result.why = "its EDID is malformed: " + read.error;
        return result;
    }
    result.state = DisplayMonitor::State::Known;
    result.monitor = read.monitor;
    result.limits = MonitorLimits::limitsOf(read.monitor);
    // The state stays Known, so the monitor can still be named. Whoever needs limits must
    // therefore test them as well as the state.
    if (!result.limits)
        result.why = "its EDID gives no range limits";
    return result;
}

std::optional<DisplayTiming::Timing> askedTiming(const ModeTimingRecord &record)
{
    // A detailed record carries its own timing, so no standard is looked up and nothing is
    // computed.
    if (record.timingStandard == StandardDetailed)
        return fromDetailedRecord(record.detailedTiming);
    const DisplayTiming::StandardRow *row = DisplayTiming::standardOfDriverCode(record.timingStandard);
    if (!row)
        return std::nullopt;
    const DisplayTiming::TimingResult computed =
        DisplayTiming::computeTiming(row->standard, record.width, record.height, record.refreshRate);
    if (!computed.ok)
        return std::nullopt;
    return computed.timing;
}

MonitorCheck checkTimingOnMonitor(const DisplayMonitor &monitor, const DisplayTiming::Timing &timing)
{
    MonitorCheck check;
    // Both tests come before the limits are dereferenced below. The verdict keeps its default,
    // NotChecked, and the text says why.
    if (monitor.state != DisplayMonitor::State::Known || !monitor.limits) {
        check.text = monitor.why;
        return check;
    }
    const MonitorLimits::Fit fit = MonitorLimits::checkFit(monitor.monitor, *monitor.limits, timing);
    check.verdict = fit.fits ? MonitorCheck::Verdict::Takes : MonitorCheck::Verdict::Refuses;
    check.text = fit.problem;
    return check;
}

MonitorCheck checkOnMonitor(const DisplayMonitor &monitor, const ModeTimingRecord &record)
{
    const std::optional<DisplayTiming::Timing> timing = askedTiming(record);
    // Without this test a record that gives no timing would have an empty one held to real limits.
    // When the monitor itself is unknown, the code falls through, so the monitor's reason is told
    // rather than the missing timing.
    if (!timing && monitor.state == DisplayMonitor::State::Known && monitor.limits) {
        MonitorCheck check;
        check.text = "no timing to hold to the monitor's limits";
        return check;
    }
    // The empty Timing gets here only when the monitor is not known or has no limits, and
    // checkTimingOnMonitor then returns before looking at it.
    return checkTimingOnMonitor(monitor, timing ? *timing : DisplayTiming::Timing());
}

std::string monitorRefusalText(const std::string &display, const ModeTimingRecord &record, const MonitorCheck &check)
{
    return display + ": " + std::to_string(record.width) + "x" + std::to_string(record.height) + "@"
        + std::to_string(record.refreshRate) + " " + check.text;
}

MonitorsVerdict monitorsVerdict(const DisplayMonitors &displays, const ModeTimingRecord &record)
{
    MonitorsVerdict verdict;
    // A monitor that takes the record leaves no entry, so two empty lists mean that no display
    // objected or went unchecked, which also holds for an empty list of displays.
    for (const auto &[display, monitor] : displays) {
        const MonitorCheck check = checkOnMonitor(monitor, record);
        if (check.verdict == MonitorCheck::Verdict::Refuses)
            verdict.refusals.push_back(monitorRefusalText(display, record, check));
        else if (check.verdict == MonitorCheck::Verdict::NotChecked)
            verdict.notChecked.emplace_back(display, check.text);
    }
    return verdict;
}

std::string notCheckedText(const std::vector<std::pair<std::string, std::string>> &displaysAndWhy)
{
    std::string text = "Not held to the monitor's limits:";
    for (std::size_t i = 0; i < displaysAndWhy.size(); ++i)
        text += (i == 0 ? " " : ", ") + displaysAndWhy[i].first + " (" + displaysAndWhy[i].second + ")";
    return text;
}

namespace {

/* The verdict's words, whether the timing came from a record or from the
 * calculator. */
std::string verdictText(const DisplayMonitor &monitor, const MonitorCheck &check)
{
    switch (check.verdict) {
    case MonitorCheck::Verdict::Takes:
        // Takes is given only where limits exist, so they are dereferenced without a test.
        return MonitorLimits::takesText(*monitor.limits) + ": fits";
    case MonitorCheck::Verdict::Refuses:
        return "does not fit: " + check.text;
    case MonitorCheck::Verdict::NotChecked:
        break;
    }
    // NotChecked has two causes. Without limits there is nothing to quote; with them, it was the
    // record that gave no timing, and the limits are still shown.
    if (monitor.state != DisplayMonitor::State::Known || !monitor.limits)
        return "not known (" + check.text + ")";
    return MonitorLimits::takesText(*monitor.limits) + ": not checked (" + check.text + ")";
}

} // namespace

std::string monitorVerdictText(const DisplayMonitor &monitor, const DisplayTiming::Timing &timing)
{
    return verdictText(monitor, checkTimingOnMonitor(monitor, timing));
}

std::string monitorFitText(const DisplayMonitor &monitor, const ModeTimingRecord &record)
{
    return "Monitor: " + verdictText(monitor, checkOnMonitor(monitor, record));
}

std::string monitorIdentityText(const DisplayMonitor &monitor)
{
    if (monitor.state != DisplayMonitor::State::Known)
        return std::string();
    const MonitorEdid::Identity &identity = monitor.monitor.identity;
    const std::string model = MonitorEdid::modelText(identity);
    std::string text = "Monitor: " + (identity.name.empty() ? model : identity.name + " (" + model + ")");
    // For a Known monitor without limits, why was filled when the EDID was read, so the second
    // line is not left blank.
    text += "\n" + (monitor.limits ? MonitorLimits::takesText(*monitor.limits) : monitor.why);
    return text;
}
