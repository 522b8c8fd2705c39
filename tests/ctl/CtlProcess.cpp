/* SPDX-License-Identifier: MIT */
#include "CtlProcess.h"

// Closing the input before finish lets a program that reads standard input to its end see that
// end.
CtlResult CtlProcess::run(const std::string &program, const std::vector<std::string> &arguments,
                          const std::map<std::string, std::string> &environment, const std::string &input)
{
    CtlProcess process(program, arguments, environment);
    process.write(input);
    process.closeInput();
    return process.finish();
}
