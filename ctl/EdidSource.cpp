/* SPDX-License-Identifier: MIT */
#include "EdidSource.h"

#include "EdidBytes.h"
#include "ExitCodes.h"
#include "OverridePlan.h"
#include "TarnixDisplayModeManager.h"

#include <ostream>

namespace {

EdidSource refused(int status)
{
    EdidSource source;
    source.status = status;
    return source;
}

EdidSource fromDisplay(const std::string &display, const DisplayMonitor &monitor, std::ostream &err)
{
    if (monitor.state != DisplayMonitor::State::Known) {
        err << display << ": " << monitor.why << "\n";
        return refused(ExitBadEdid);
    }
    EdidSource source;
    source.status = ExitSuccess;
    source.monitor = monitor.monitor;
    return source;
}

EdidSource fromFile(const std::string &path, const StandardInputReader &readStandardInput, std::ostream &err)
{
    std::string contents, message;
    if (!readInputText(path, readStandardInput, contents, message)) {
        err << message << "\n";
        return refused(ExitBadFile);
    }
    const EdidBytes::Bytes bytes = EdidBytes::fromFileContents(contents);
    if (!bytes.ok) {
        err << inputName(path) << ": " << bytes.error << "\n";
        return refused(ExitBadEdid);
    }
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(bytes.bytes);
    if (!read.ok) {
        err << inputName(path) << ": " << read.error << "\n";
        return refused(ExitBadEdid);
    }
    EdidSource source;
    source.status = ExitSuccess;
    source.monitor = read.monitor;
    return source;
}

} // namespace

EdidSource readEdidSource(const std::string &argument, const TarnixDisplayModeManager *manager,
                          const MonitorSource &monitorSource, const StandardInputReader &readStandardInput,
                          std::ostream &err)
{
    if (manager && argument != kStandardStreamName) {
        const int32_t position = findDisplayNamedExactly(*manager, argument);
        if (position >= 0) {
            const std::string device = manager->getDeviceName(position);
            return fromDisplay(shortDeviceName(device), monitorSource(device), err);
        }
    }
    return fromFile(argument, readStandardInput, err);
}
