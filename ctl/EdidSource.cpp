/* SPDX-License-Identifier: MIT */
#include "EdidSource.h"

#include "EdidBytes.h"
#include "ExitCodes.h"
#include "OverridePlan.h"
#include "TarnixDisplayModeManager.h"

#include <ostream>

namespace {

// Turns a command's argument into EDID data from a display, a file or standard input.
// readEdidSource yields a parsed monitor and readEdidBytes the raw bytes; both try a display of
// that name first, then go through readEdidFile, and neither looks "-" up as a display. Failures
// print one line on err and come back as a status, so callers must test the status before using
// the monitor or bytes.
EdidSource refused(int status)
{
    EdidSource source;
    source.status = status;
    return source;
}

EdidSource fromDisplay(const std::string &display, const DisplayMonitor &monitor, std::ostream &err)
{
    // The lookup has already put its reason in why, so a monitor in another state is refused with
    // that text.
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
    std::vector<uint8_t> bytes;
    // ExitSuccess is 0, so a nonzero status is a failure whose message readEdidFile has already
    // printed.
    if (const int status = readEdidFile(path, readStandardInput, bytes, err))
        return refused(status);
    // Bytes that decode from binary or hex can still be a malformed EDID, hence this second check.
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(bytes);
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

int readEdidFile(const std::string &path, const StandardInputReader &readStandardInput, std::vector<uint8_t> &bytes,
                 std::ostream &err)
{
    const FilePlatform::ReadResult read = readInput(path, readStandardInput, EdidBytes::kMaxFileBytes);
    switch (read.outcome) {
    case FilePlatform::ReadOutcome::Failed:
        err << cannotBeReadText(path, read.error) << "\n";
        return ExitBadFile;
    case FilePlatform::ReadOutcome::TooLarge:
        // Bounded, so that /dev/zero handed by mistake is refused, not read
        // until memory runs out.
        err << inputName(path) << ": more than " << EdidBytes::kMaxFileBytes
            << " bytes, more than an EDID file holds in any form\n";
        return ExitBadEdid;
    case FilePlatform::ReadOutcome::Read:
        break;
    }
    const EdidBytes::Bytes parsed = EdidBytes::fromFileContents(read.contents);
    if (!parsed.ok) {
        err << inputName(path) << ": " << parsed.error << "\n";
        return ExitBadEdid;
    }
    // Assigned only here, so a failed read leaves the caller's bytes as they were.
    bytes = parsed.bytes;
    return ExitSuccess;
}

int readEdidBytes(const std::string &source, const DisplayEdidReader &readDisplay,
                  const StandardInputReader &readStandardInput, std::vector<uint8_t> &bytes, std::ostream &err)
{
    if (source != kStandardStreamName) {
        std::string why;
        // Only NoSuchDisplay goes on to the file; a display that exists but gives no EDID ends
        // here, even if a file has that name.
        switch (readDisplay(source, bytes, why)) {
        case DisplayEdidLookup::Read:
            return ExitSuccess;
        case DisplayEdidLookup::NotGiven:
            err << why << "\n";
            return ExitBadEdid;
        case DisplayEdidLookup::NoSuchDisplay:
            break;
        }
    }
    return readEdidFile(source, readStandardInput, bytes, err);
}

EdidSource readEdidSource(const std::string &argument, const TarnixDisplayModeManager *manager,
                          const MonitorSource &monitorSource, const StandardInputReader &readStandardInput,
                          std::ostream &err)
{
    if (manager && argument != kStandardStreamName) {
        const int32_t position = findDisplayNamedExactly(*manager, argument);
        // Position 0 is a valid display; a negative one means no match, and the argument is then
        // read as a file.
        if (position >= 0) {
            const std::string device = manager->getDeviceName(position);
            return fromDisplay(shortDeviceName(device), monitorSource(device), err);
        }
    }
    return fromFile(argument, readStandardInput, err);
}
