/* SPDX-License-Identifier: MIT */
/*
 * The options several verbs share, set up one way for all of them. A
 * mode and a standard are read into their types as the command line is
 * parsed, once: what is wrong with the text is said there, after the
 * option's name, and no verb sees the text again.
 */
#ifndef DRELLIK_CTL_VERBOPTIONS_H
#define DRELLIK_CTL_VERBOPTIONS_H

#include "InputRanges.h"
#include "ModeText.h"
#include "TimingCommands.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

/* The required positional WxH@R. */
CLI::Option *addModeArgument(CLI::App &command, ModeText &mode);
/* The same for a mode a standard times, whose rate may be a decimal or
 * a fraction. */
CLI::Option *addModeArgument(CLI::App &command, RatedModeText &mode);

struct StandardOptions {
    CLI::Option *standard = nullptr;
    CLI::Option *videoOptimized = nullptr;
};

/* --standard by the timing library's names, in any case,
 * --video-optimized and --exact-rate. */
StandardOptions addStandardOptions(CLI::App &command, TimingRequest &request);

/* --vic, --hdmi-vic and --dmt-id, each in place of the mode and the
 * standard (the mode is then no longer required), and --ntsc. An
 * alternative (add --from-edid) stands in place of all of them. */
void addFormatCodeOptions(CLI::App &command, TimingRequest &request, CLI::Option *mode,
                          const StandardOptions &standard, CLI::Option *alternative = nullptr);

void addWaitOption(CLI::App &command, int &seconds);
void addDisplayOption(CLI::App &command, std::string &name);
/* --force: write or switch to a mode outside the monitor's limits. */
void addForceOption(CLI::App &command, bool &force);
/* apply's --force, which also switches where there is no way back. */
void addApplyForceOption(CLI::App &command, bool &force);

/* One of add-detailed's required timing values, in the record's range. */
void addTimingValueOption(CLI::App &command, const char *name, int16_t &value, const char *what);

/* A whole number within the range, refused with whose limit it passes
 * ("--h-total: 40000 is more than the driver's record holds (32767)"). */
CLI::Validator inputRangeCheck(const InputRange &range);

#endif
