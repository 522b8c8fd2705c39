/* SPDX-License-Identifier: MIT */
#include "ExitCodes.h"

#include <algorithm>

// Builds the exit code list for --help from kExitCodes, one line per entry.
std::string exitCodesHelp()
{
    std::string help = "Exit codes:";
    for (const ExitCodeMeaning &entry : kExitCodes) {
        std::string code = std::to_string(int(entry.code));
        if (entry.code == ExitInterrupted)
            code += "+n";
        // Pads "0" and "128+n" alike to seven columns, with at least one space.
        code.resize(std::max<std::size_t>(code.size() + 1, 7), ' ');
        help += "\n  " + code + entry.meaning;
    }
    return help;
}
