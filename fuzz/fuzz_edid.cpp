/* SPDX-License-Identifier: MIT */
/*
 * A monitor's EDID as drellikctl edid and the checks before a write read
 * it: the file's contents to bytes (binary or a hex dump), the reader's
 * own structure checks before libdisplay-info decodes, and the limits a
 * timing is held to. The input is taken both as a file's contents and as
 * the bytes themselves, so that the structure checks see every length and
 * count the fuzzer makes, not only those a hex dump spells.
 *
 * What must hold for any input: whatever the reader takes is whole blocks
 * with the extensions its count names, and the limits a monitor is held
 * to take its own detailed timings.
 */
#include "EdidBytes.h"
#include "MonitorEdid.h"
#include "MonitorLimits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void expect(bool promise)
{
    if (!promise)
        __builtin_trap();
}

/* 2560x1440 at 60 Hz with reduced blanking: a mode an operator adds. */
DisplayTiming::Timing fixedTiming()
{
    DisplayTiming::Timing timing;
    timing.hDisplay = 2560;
    timing.hSyncStart = 2608;
    timing.hSyncWidth = 32;
    timing.hTotal = 2720;
    timing.vDisplay = 1440;
    timing.vSyncStart = 1443;
    timing.vSyncWidth = 5;
    timing.vTotal = 1481;
    timing.pixelClockHz = 241500000;
    return timing;
}

void checkMonitor(const std::vector<uint8_t> &bytes)
{
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(bytes);
    expect(read.ok == read.error.empty());
    if (!read.ok)
        return;
    expect(bytes.size() >= MonitorEdid::kBlockSize && bytes.size() % MonitorEdid::kBlockSize == 0);
    expect((std::size_t(bytes[126]) + 1) * MonitorEdid::kBlockSize <= bytes.size());
    const MonitorEdid::Monitor &monitor = read.monitor;
    expect(monitor.extensionCount == bytes[126]);
    expect(!monitor.hasPreferredTiming || monitor.preferredTiming() == nullptr ||
           monitor.preferredTiming() == &monitor.detailedTimings.front());
    const std::optional<MonitorLimits::Limits> limits = MonitorLimits::limitsOf(monitor);
    expect(limits.has_value() == monitor.rangeLimits.has_value());
    if (!limits)
        return;
    expect(!MonitorLimits::takesText(*limits).empty());
    const MonitorLimits::Fit fit = MonitorLimits::checkFit(monitor, *limits, fixedTiming());
    expect(fit.fits == fit.problem.empty());
    // The monitor's own timings are taken as they are, whatever the range
    // says; the range is not widened to take them.
    for (const DisplayTiming::Timing &own : monitor.detailedTimings) {
        expect(MonitorLimits::isOwnTiming(monitor, own));
        expect(MonitorLimits::checkFit(monitor, *limits, own).fits);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const EdidBytes::Bytes file = EdidBytes::fromFileContents(std::string(reinterpret_cast<const char *>(data), size));
    expect(file.ok == file.error.empty());
    if (file.ok) {
        expect(!file.bytes.empty() && file.bytes.size() <= EdidBytes::kMaxFileBytes);
        checkMonitor(file.bytes);
    }
    checkMonitor(std::vector<uint8_t>(data, data + size));
    return 0;
}
