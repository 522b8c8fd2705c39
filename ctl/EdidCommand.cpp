/* SPDX-License-Identifier: MIT */
#include "EdidCommand.h"

#include "EdidBytes.h"
#include "EdidReport.h"
#include "ExitCodes.h"
#include "MonitorEdid.h"

#include <ostream>

int EdidCommand::show(const std::string &source, bool json)
{
    std::vector<uint8_t> bytes;
    if (const int status = readSource(source, bytes))
        return status;
    const MonitorEdid::ReadResult read = MonitorEdid::readEdid(bytes);
    if (!read.ok) {
        err << inputName(source) << ": " << read.error << "\n";
        return ExitBadEdid;
    }
    if (json)
        out << edidReportJson(read.monitor).dump(2) << "\n";
    else
        out << edidReportText(read.monitor);
    return ExitSuccess;
}

int EdidCommand::readSource(const std::string &source, std::vector<uint8_t> &bytes)
{
    if (source != kStandardStreamName) {
        std::string why;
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
    return readFileSource(source, bytes);
}

int EdidCommand::readFileSource(const std::string &source, std::vector<uint8_t> &bytes)
{
    const FilePlatform::ReadResult read = readInput(source, readStandardInput, EdidBytes::kMaxFileBytes);
    switch (read.outcome) {
    case FilePlatform::ReadOutcome::Failed:
        err << cannotBeReadText(source, read.error) << "\n";
        return ExitBadFile;
    case FilePlatform::ReadOutcome::TooLarge:
        // Bounded, so that /dev/zero handed by mistake is refused, not read
        // until memory runs out.
        err << inputName(source) << ": more than " << EdidBytes::kMaxFileBytes
            << " bytes, more than an EDID file holds in any form\n";
        return ExitBadEdid;
    case FilePlatform::ReadOutcome::Read:
        break;
    }
    const EdidBytes::Bytes parsed = EdidBytes::fromFileContents(read.contents);
    if (!parsed.ok) {
        err << inputName(source) << ": " << parsed.error << "\n";
        return ExitBadEdid;
    }
    bytes = parsed.bytes;
    return ExitSuccess;
}
