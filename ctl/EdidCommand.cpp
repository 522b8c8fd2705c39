/* SPDX-License-Identifier: MIT */
#include "EdidCommand.h"

#include "EdidBytes.h"
#include "EdidReport.h"
#include "EdidSource.h"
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
    return readEdidFile(source, readStandardInput, bytes, err);
}
