/* SPDX-License-Identifier: MIT */
#include "EdidCommand.h"

#include "EdidBytes.h"
#include "EdidReport.h"
#include "EdidSource.h"
#include "ExitCodes.h"
#include "MonitorEdid.h"

#include <ostream>

// Nothing reaches out until the bytes have been both read and parsed, so a failed run leaves
// standard output empty.
int EdidCommand::show(const std::string &source, bool json)
{
    std::vector<uint8_t> bytes;
    // Any status other than zero ends the run and becomes the exit code unchanged.
    if (const int status = readEdidBytes(source, readDisplay, readStandardInput, bytes, err))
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
