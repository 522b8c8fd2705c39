/* SPDX-License-Identifier: MIT */
/*
 * Where drellikctl takes a monitor's EDID from: a display by its name, as
 * the system gives its monitor's, or else a file (binary or a hex dump) or
 * "-" for standard input.
 */
#ifndef DRELLIK_CTL_EDIDSOURCE_H
#define DRELLIK_CTL_EDIDSOURCE_H

#include "DisplayEdid.h"
#include "DisplayMonitor.h"
#include "InputText.h"
#include "MonitorEdid.h"

#include <iosfwd>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TarnixDisplayModeManager;

/* edidOfNamedDisplay's form; tests hand their own. */
using DisplayEdidReader =
    std::function<DisplayEdidLookup(const std::string &name, std::vector<uint8_t> &bytes, std::string &why)>;

struct EdidSource {
    /* ExitSuccess, ExitBadFile or ExitBadEdid. */
    int status = 0;
    MonitorEdid::Monitor monitor;
};

/* The EDID bytes of a file, binary or a hex dump, or of standard input for
 * "-": ExitSuccess, or ExitBadFile or ExitBadEdid with the message printed. */
int readEdidFile(const std::string &path, const StandardInputReader &readStandardInput, std::vector<uint8_t> &bytes,
                 std::ostream &err);

/* The EDID bytes of a display by its name when the reader finds one, else
 * of a file as readEdidFile reads it. */
int readEdidBytes(const std::string &source, const DisplayEdidReader &readDisplay,
                  const StandardInputReader &readStandardInput, std::vector<uint8_t> &bytes, std::ostream &err);

/* The EDID the argument names. A display's name wins over a file of that
 * name; without a manager every argument is a file. What is wrong is
 * printed on err. */
EdidSource readEdidSource(const std::string &argument, const TarnixDisplayModeManager *manager,
                          const MonitorSource &monitorSource, const StandardInputReader &readStandardInput,
                          std::ostream &err);

#endif
