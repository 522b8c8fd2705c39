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
    // The callback runs when the command line is parsed, long after this function has returned, so
    // it holds its own copies of name and read. A bad text is thrown as a ValidationError, which
    // puts the option's name before the message; returning false would give CLI11's general
    // conversion error instead.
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
    // Built from the offered standards, so the help and the refusal stay in step with what
    // --standard accepts.
    std::string set;
    for (DisplayTiming::Standard standard : CtlStandards::offered())
        set += (set.empty() ? "{" : ",") + std::string(CtlStandards::name(standard));
    return set + "}";
}

} // namespace

CLI::Option *addModeArgument(CLI::App &command, ModeText &mode)
{
    // mode is captured by reference and filled during parsing, so it must outlive the command. The
    // argument is required here; addFormatCodeOptions lifts that where a code may stand in for it.
    return addReadOption(
               command, "mode", "The mode, WxH@R", "TEXT:WxH@R",
               [&mode](const std::string &text, std::string &error) { return parseModeText(text, mode, error); })
        ->required();
}

CLI::Option *addModeArgument(CLI::App &command, RatedModeText &mode)
{
    return addReadOption(command, "mode", "The mode, WxH@R; R may be a decimal or a fraction (59.94, 24000/1001)",
                         "TEXT:WxH@R",
                         [&mode](const std::string &text, std::string &error) {
                             return parseRatedModeText(text, mode, error);
                         })
        ->required();
}

StandardOptions addStandardOptions(CLI::App &command, TimingRequest &request)
{
    // The callback keeps its own copy of this text, because the local one is gone by the time a
    // standard is parsed.
    const std::string set = standardSet();
    StandardOptions options;
    options.standard = addReadOption(command, "--standard", "Timing standard", "TEXT:" + set,
                                     [&request, set](const std::string &text, std::string &error) {
                                         if (CtlStandards::fromName(text, request.standard))
                                             return true;
                                         error = text + " not in " + set;
                                         return false;
                                     })
                           ->default_str(CtlStandards::name(request.standard));
    // The default shown in the help is taken from the request as it stands now, so a different
    // default must be set before this call. Both options are returned for addFormatCodeOptions to
    // exclude.
    options.videoOptimized = command.add_flag("--video-optimized", request.videoOptimized,
                                              "cvt-rb2 only: the clock for the rate x 1000/1001 (59.94 Hz for 60)");
    // Not among the returned options, so it can be combined with a format's code; the timing then
    // aims at the rate that format is known by.
    command.add_flag("--exact-rate", request.exactRate,
                     "Standards Drellik computes: totals near the standard's and a clock in the record's 10 kHz "
                     "steps whose rate is closest to R");
    return options;
}

namespace {

/* A code as written: decimal, or hexadecimal after 0x (DMT IDs are
 * written so: 0x52); false for anything else. */
bool readCode(const std::string &text, int32_t &code, std::string &error)
{
    // More than two characters are needed, so a bare "0x" is read as decimal and fails on its x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    const char *allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    // Four digits at most keep the value to 9999, or 65535 in hexadecimal, so std::stol cannot
    // overflow and the result fits 32 bits. Signs and spaces are not among the allowed characters.
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of(allowed) != std::string::npos) {
        error = "\"" + text + "\" is not a code (a number such as 16, or 0x52)";
        return false;
    }
    // The base is given outright, so a leading zero does not mean octal: "010" is 10, and "0x52"
    // is 82. Whether a format has that code is settled later, when its timing is looked up.
    code = int32_t(std::stol(digits, nullptr, hex ? 16 : 10));
    return true;
}

} // namespace

void addFormatCodeOptions(CLI::App &command, TimingRequest &request, CLI::Option *mode,
                          const StandardOptions &standard, CLI::Option *alternative)
{
    struct CodeOption {
        const char *name;
        FormatCode code;
        const char *description;
    };
    // The order matters: the check after parsing takes positions 0 and 1 for the two kinds of VIC
    // and 2 for the DMT ID.
    static const CodeOption kOptions[] = {
        {"--vic", FormatCode::Vic, "A CTA-861 video format by its VIC, in place of a mode and a standard"},
        {"--hdmi-vic", FormatCode::HdmiVic, "An HDMI video format by its HDMI VIC, in place of a mode and a standard"},
        {"--dmt-id", FormatCode::DmtId, "A VESA DMT mode by its ID (0x52), in place of a mode and a standard"},
    };
    std::vector<CLI::Option *> codes;
    for (const CodeOption &option : kOptions) {
        const FormatCode code = option.code;
        CLI::Option *added = addReadOption(command, option.name, option.description, "CODE",
                                           [&request, code](const std::string &text, std::string &error) {
                                               // Runs only if this option is given, so the request
                                               // stays at None, meaning a mode and a standard, when
                                               // no code is used.
                                               request.formatCode = code;
                                               return readCode(text, request.code, error);
                                           });
        added->excludes(standard.standard)->excludes(standard.videoOptimized);
        // CLI11 records an exclusion on both options, so excluding the ones added earlier covers
        // each pair.
        for (CLI::Option *other : codes)
            added->excludes(other);
        if (alternative)
            added->excludes(alternative);
        codes.push_back(added);
    }
    if (alternative)
        alternative->excludes(mode)->excludes(standard.standard)->excludes(standard.videoOptimized);
    CLI::Option *ntsc = command.add_flag("--ntsc", request.videoRate,
                                         "With --vic or --hdmi-vic: the video rate, the clock x 1000/1001 (59.94 Hz "
                                         "for 60)");
    // A mode or a code, not both; --ntsc with a VIC or HDMI VIC only.
    mode->required(false);
    // The vector is copied into the callback, while the options it points to belong to the command
    // and live as long as it does. A command keeps one such callback, so setting another later
    // would drop these checks.
    command.parse_complete_callback([mode, codes, ntsc, alternative]() {
        const bool byCode = codes[0]->count() + codes[1]->count() + codes[2]->count() > 0;
        if (byCode && mode->count() > 0)
            throw CLI::ValidationError("mode", "a mode or --vic, --hdmi-vic or --dmt-id, not both");
        // Throws what CLI11 itself throws for a missing required argument, so the user sees the
        // usual message.
        if (!byCode && mode->count() == 0 && !(alternative && alternative->count() > 0))
            throw CLI::RequiredError("mode");
        // A DMT ID passes the exclusions together with --ntsc, so that pair is caught here, as is
        // --ntsc with a plain mode.
        if (ntsc->count() > 0 && codes[0]->count() + codes[1]->count() == 0)
            throw CLI::ValidationError("--ntsc", "only with --vic or --hdmi-vic");
    });
}

void addWaitOption(CLI::App &command, int &seconds)
{
    // The upper limit is one day in seconds. The default in the help is the value seconds has at
    // this call, so it must be set beforehand.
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
    // CLI11 checks the text before converting it to 16 bits, so a number that is too large is
    // answered with the allowed range.
    command.add_option(name, value, what)->required()->check(inputRangeCheck(kRecordFieldRange));
}

CLI::Validator inputRangeCheck(const InputRange &range)
{
    const std::string description
        = "INT in [" + std::to_string(range.minimum) + " - " + std::to_string(range.maximum) + "]";
    // The range is copied into the check, which may run after the caller's own is gone. An empty
    // result means the text passed.
    return CLI::Validator(
        [range](std::string &text) {
            // Read into a wide type first, so 70000 for a 16-bit field counts as a number outside
            // the range and not as an unreadable one.
            long long value = 0;
            if (!CLI::detail::lexical_cast(text, value))
                return text + " is not a whole number";
            return range.contains(value) ? std::string() : text + " " + range.outsideText(value);
        },
        description);
}

void addForceOption(CLI::App &command, bool &force)
{
    command.add_flag("--force", force,
                     "Write or switch to the mode even where the monitor's EDID says it does not take it "
                     "(exit code 18 without)");
}

void addApplyForceOption(CLI::App &command, bool &force)
{
    // Registers the same flag name as addForceOption, and CLI11 refuses a name twice on one
    // command, so a command takes one or the other.
    command.add_flag("--force", force,
                     "Switch even where the monitor's EDID says it does not take the mode (exit code 18 without) "
                     "or where the switch back could not restore what the display runs (exit code 19 without)");
}
