/* SPDX-License-Identifier: MIT */
/*
 * drellikctl: the driver's mode timing overrides from the command line, on
 * the same manager, start-up checks and command rules as the dialog, for
 * operators who deploy the same modes to many workstations by script.
 */
#include "CheckedOutput.h"
#include "ConsolePlatform.h"
#include "CtlProgram.h"

#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    // Every command's output, the early ones' (timing, --help) too, is
    // checked once it is flushed.
    CheckedOutput output(stdout);
    std::streambuf *const standard = std::cout.rdbuf(&output);
    const VerbConsole console{ConsolePlatform::readLine, ConsolePlatform::holdInterrupts,
                              ConsolePlatform::interruptExitStatus, ConsolePlatform::interruptHandled};
    CtlProgram program(std::string("drellikctl ") + DRELLIK_VERSION, console, std::cout, std::cerr);
    const int status = program.run(argc, argv);
    std::cout.rdbuf(standard);
    return exitStatusWithOutput(output, status, std::cerr);
}
