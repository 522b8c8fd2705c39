/* SPDX-License-Identifier: MIT */
/*
 * drellikctl from its command line to its exit code: the verbs of the
 * table (CtlVerbs.h) parsed, the chosen one's input read, the displays'
 * lock taken when its row says it writes, the driver started and checked
 * when it needs it, and the verb run. Apart from the program's main() so
 * that tests run the same path on the fake display library.
 */
#ifndef DRELLIK_CTL_CTLPROGRAM_H
#define DRELLIK_CTL_CTLPROGRAM_H

#include "CtlVerbs.h"

#include <iosfwd>
#include <string>

class CtlProgram {
public:
    /* versionText is what --version prints. */
    CtlProgram(std::string versionText, VerbConsole console, std::ostream &out, std::ostream &err)
        : versionText(std::move(versionText)), console(std::move(console)), out(out), err(err)
    {
    }

    /* The process exit code (ExitCodes.h). */
    int run(int argc, const char *const *argv);

private:
    int runVerb(const CtlVerb &verb, const CLI::App &command, VerbArguments &arguments, const std::string &holder);
    int runOnDriver(const CtlVerb &verb, const VerbArguments &arguments);

    std::string versionText;
    VerbConsole console;
    std::ostream &out;
    std::ostream &err;
};

#endif
