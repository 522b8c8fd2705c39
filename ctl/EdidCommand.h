/* SPDX-License-Identifier: MIT */
/*
 * `drellikctl edid DISPLAY|FILE|-`: a monitor's EDID shown as Drellik
 * reads it. A display's name is tried first, then a file (binary or a hex
 * dump), or standard input for "-". It writes nothing and takes no lock;
 * the driver is asked only whether the name is a display's.
 */
#ifndef DRELLIK_CTL_EDIDCOMMAND_H
#define DRELLIK_CTL_EDIDCOMMAND_H

#include "EdidSource.h"
#include "InputText.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class EdidCommand {
public:
    EdidCommand(std::ostream &out, std::ostream &err) : out(out), err(err) {}

    void setStandardInput(StandardInputReader reader) { readStandardInput = std::move(reader); }
    void setDisplayReader(DisplayEdidReader reader) { readDisplay = std::move(reader); }

    /* The exit code: ExitBadEdid for bytes that are no EDID or a display
     * whose monitor gives none, ExitBadFile for a file that cannot be read. */
    int show(const std::string &source, bool json);

private:

    std::ostream &out;
    std::ostream &err;
    StandardInputReader readStandardInput = FilePlatform::readStandardInput;
    DisplayEdidReader readDisplay = edidOfNamedDisplay;
};

#endif
