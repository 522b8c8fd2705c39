/* SPDX-License-Identifier: MIT */
#include "VerbOptions.h"

#include <functional>

namespace {

/* Reads an option's text into its value; false with what is wrong. */
using TextReader = std::function<bool(const std::string &text, std::string &error)>;

/* An option read by read when the command line is parsed. Its refusal is
 * CLI11's own for a failed check ("mode: ..."), and typeName is shown as
 * CLI11 shows a checked text's ("TEXT:WxH@R"). */
CLI::Option *addReadOption(CLI::App &command, const std::string &name, const std::string &description,
                           const std::string &typeName, TextReader read)
{
    CLI::Option *option = command.add_option(
        name,
        [name, read](const CLI::results_t &texts) {
            std::string error;
            if (!read(texts.back(), error))
                throw CLI::ValidationError(name, error);
            return true;
        },
        description);
    option->type_name(typeName);
    return option;
}

/* "{cvt,cvt-rb,cvt-rb2,gtf,dmt}", as the help and a refusal list them. */
std::string standardSet()
{
    std::string set;
    for (DisplayTiming::Standard standard : CtlStandards::offered())
        set += (set.empty() ? "{" : ",") + std::string(CtlStandards::name(standard));
    return set + "}";
}

} // namespace

void addModeArgument(CLI::App &command, ModeText &mode)
{
    addReadOption(command, "mode", "The mode, WxH@R", "TEXT:WxH@R",
                  [&mode](const std::string &text, std::string &error) { return parseModeText(text, mode, error); })
        ->required();
}

void addModeArgument(CLI::App &command, RatedModeText &mode)
{
    addReadOption(command, "mode", "The mode, WxH@R; R may be a decimal or a fraction (59.94, 24000/1001)",
                  "TEXT:WxH@R", [&mode](const std::string &text, std::string &error) {
                      return parseRatedModeText(text, mode, error);
                  })
        ->required();
}

void addStandardOptions(CLI::App &command, TimingRequest &request)
{
    const std::string set = standardSet();
    addReadOption(command, "--standard", "Timing standard", "TEXT:" + set,
                  [&request, set](const std::string &text, std::string &error) {
                      if (CtlStandards::fromName(text, request.standard))
                          return true;
                      error = text + " not in " + set;
                      return false;
                  })
        ->default_str(CtlStandards::name(request.standard));
    command.add_flag("--video-optimized", request.videoOptimized,
                     "cvt-rb2 only: the clock for the rate x 1000/1001 (59.94 Hz for 60)");
    command.add_flag("--exact-rate", request.exactRate,
                     "Standards Drellik computes: totals near the standard's and a clock in the record's 10 kHz "
                     "steps whose rate is closest to R");
}

void addWaitOption(CLI::App &command, int &seconds)
{
    command.add_option("--wait", seconds, "Seconds to wait while another drellikctl or Drellik changes the displays")
        ->check(CLI::Range(0, 86400))
        ->capture_default_str();
}

void addDisplayOption(CLI::App &command, std::string &name)
{
    command.add_option("--display", name, "Act on this display only, named exactly as listed (DISPLAY1)");
}

void addTimingValueOption(CLI::App &command, const char *name, int16_t &value, const char *what)
{
    command.add_option(name, value, what)->required()->check(inputRangeCheck(kRecordFieldRange));
}

CLI::Validator inputRangeCheck(const InputRange &range)
{
    const std::string description
        = "INT in [" + std::to_string(range.minimum) + " - " + std::to_string(range.maximum) + "]";
    return CLI::Validator(
        [range](std::string &text) {
            long long value = 0;
            if (!CLI::detail::lexical_cast(text, value))
                return text + " is not a whole number";
            return range.contains(value) ? std::string() : text + " " + range.outsideText(value);
        },
        description);
}
