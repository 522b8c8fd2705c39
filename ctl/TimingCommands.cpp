/* SPDX-License-Identifier: MIT */
#include "TimingCommands.h"

#include "DisplayReport.h"
#include "ExitCodes.h"
#include "InputRanges.h"
#include "JsonMembers.h"
#include "OverrideTiming.h"
#include "RefusalHint.h"
#include "StandardTimingText.h"
#include "TarnixDisplayModeManager.h"
#include "VrelRecords.h"
#include "timing/DmtTable.h"
#include "timing/ExactRate.h"
#include "timing/Modeline.h"
#include "timing/TimingStandard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <ostream>

namespace {

using DisplayTiming::Timing;

// compute prints this before it looks at the standard or the code, so it also answers a request
// that pairs --interlaced with a format's code. An interlaced CTA-861 format is interlaced by its
// table entry and needs no flag.
const char kInterlacedRefusal[] =
    "--interlaced: the standards' interlaced timings are not computed; an interlaced mode is added with "
    "add-detailed --interlaced, add-modeline, or --vic for an interlaced CTA-861 format";

// Every code but HdmiVic comes out as Vic, None and DmtId included, so callers must sort those two
// out first, as formatCodeText and requestedTiming do.
DisplayTiming::VideoFormatCodes videoFormatCodes(FormatCode code)
{
    return code == FormatCode::HdmiVic ? DisplayTiming::VideoFormatCodes::HdmiVic
                                       : DisplayTiming::VideoFormatCodes::Vic;
}

std::string dmtIdText(int32_t id)
{
    // Sixteen characters hold the longest result: "0x", eight digits for a 32-bit value and the
    // closing null make eleven. The id is printed as unsigned and padded to two digits, so 4
    // becomes 0x04.
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", unsigned(id));
    return text;
}

/* "VIC 16", "HDMI VIC 1", "DMT ID 0x52": a format by its code. */
std::string formatCodeText(const TimingRequest &request)
{
    if (request.formatCode == FormatCode::DmtId)
        return "DMT ID " + dmtIdText(request.code);
    return std::string(DisplayTiming::videoFormatCodesName(videoFormatCodes(request.formatCode))) + " "
        + std::to_string(request.code);
}

/* For a rate the driver cannot compute: the standards Drellik computes
 * take any rate. */
std::string exactRateAlternative()
{
    return std::string("use --standard ") + CtlStandards::name(DisplayTiming::Standard::CvtReducedBlanking2)
        + " or a detailed timing";
}

std::string requestText(const TimingRequest &request)
{
    // A format's code takes precedence over the mode and standard. With a code given, the
    // request's mode was never read from the command line and must not be shown.
    if (request.formatCode != FormatCode::None)
        return formatCodeText(request) + (request.videoRate ? " at the video rate (x 1000/1001)" : "");
    return standardRequestText(modeText(request.mode), request.standard, request.videoOptimized);
}

/* The modeline's name: "1920x1080_60_cvt-rb2", "VIC16", "VIC16_ntsc". */
std::string modelineName(const TimingRequest &request)
{
    // The exact rate is written into the name, so requests for 60 and for 24000/1001 at one size
    // and standard get different names.
    if (request.formatCode == FormatCode::None)
        return std::to_string(request.mode.width) + "x" + std::to_string(request.mode.height) + "_"
            + DisplayTiming::frameRateText(request.mode.rate) + "_" + CtlStandards::name(request.standard);
    std::string name = formatCodeText(request);
    // Removing the spaces keeps the name one word: "HDMI VIC 1" becomes "HDMIVIC1" and "DMT ID
    // 0x52" becomes "DMTID0x52".
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name + (request.videoRate ? "_ntsc" : "");
}

/* The rate a format's table timing is known by: a whole rate or one of
 * the video rates (x 1000/1001) its clock approximates (VIC 32's
 * 74.175824 MHz for 24000/1001), else the table's rate as it is. */
DisplayTiming::FrameRate nominalRate(const Timing &tableTiming)
{
    const DisplayTiming::FrameRate table = DisplayTiming::reachedFrameRate(tableTiming);
    const int64_t whole = std::llround(table.hertz());
    // Undoes the 1000/1001 factor to find the whole rate a video rate belongs to. For VIC 32 the
    // table gives about 23.976 Hz; times 1.001 that is 24, so the candidate is 24000/1001. The
    // plain whole rate is 24 too, but lies about 1000 ppm away.
    const int64_t videoBase = std::llround(table.hertz() * 1001.0 / 1000.0);
    DisplayTiming::FrameRate best = table;
    // A candidate must come within 100 ppm of the table's rate. A whole rate and its video rate
    // are about 1000 ppm apart, so at most one of a pair such as 60 and 60000/1001 can pass. A
    // table rate of 59.8 Hz is near neither and stays as it is.
    double bestPpm = 100.0;
    for (const DisplayTiming::FrameRate candidate :
         {DisplayTiming::frameRate(whole, 1), DisplayTiming::frameRate(videoBase * 1000, 1001)}) {
        const double ppm = std::fabs(DisplayTiming::rateErrorPpm(table, candidate));
        // A table rate below half a hertz rounds to a candidate of 0, which is no rate to name and
        // is passed over.
        if (candidate.numerator > 0 && ppm < bestPpm) {
            best = candidate;
            bestPpm = ppm;
        }
    }
    return best;
}

/* The timing the request asks for, or why there is none. */
DisplayTiming::TimingResult requestedTiming(const TimingRequest &request)
{
    // The table timings return from inside the switch; None alone goes on to the standard's
    // formula. An exact rate is not applied here but in compute, so the hint and refusal texts
    // that call this again quote the table's or standard's own timing.
    switch (request.formatCode) {
    case FormatCode::Vic:
    case FormatCode::HdmiVic:
        return DisplayTiming::videoFormatTimingOf(videoFormatCodes(request.formatCode), request.code,
                                                  request.videoRate);
    case FormatCode::DmtId:
        return DisplayTiming::dmtTimingById(request.code);
    case FormatCode::None:
        break;
    }
    DisplayTiming::TimingOptions options;
    options.videoOptimized = request.videoOptimized;
    // The formula takes the rate as a floating-point number, so 24000/1001 goes in as about
    // 23.976. The exact fraction survives in askedRate, against which the error is measured later.
    return DisplayTiming::computeTiming(request.standard, request.mode.width, request.mode.height,
                                        request.mode.rate.hertz(), options);
}

const char *polarityText(DisplayTiming::SyncPolarity polarity)
{
    switch (polarity) {
    case DisplayTiming::SyncPolarity::Positive:
        return "positive";
    case DisplayTiming::SyncPolarity::Negative:
        return "negative";
    case DisplayTiming::SyncPolarity::Unspecified:
        break;
    }
    // Reached for Unspecified; the switch has no default, and a value outside the enum would end
    // here too.
    return "not given";
}


std::string hintFor(const TimingRequest &request)
{
    return smallerStandardHint(request.standard, request.mode.width, request.mode.height, request.mode.rate.hertz());
}

/* "23.976024 Hz (24000/1001 Hz asked: +0.00 ppm)": what the display will
 * run at, against what was asked, exactly. */
std::string rateReachedText(const Timing &timing, const DisplayTiming::FrameRate &asked)
{
    const DisplayTiming::FrameRate reached = DisplayTiming::reachedFrameRate(timing);
    char text[96];
    // The sign is printed even for a positive error, so a reader can tell which way the rate is
    // off. snprintf cuts a text longer than the buffer instead of running past it.
    std::snprintf(text, sizeof text, "%.6f Hz (%s Hz asked: %+.2f ppm)", reached.hertz(),
                  DisplayTiming::frameRateText(asked).c_str(), DisplayTiming::rateErrorPpm(reached, asked));
    return text;
}

/* "; the driver's own standards can make 3840x2160@120: --standard cvt or
 * gtf" for a format by its code whose timing the detailed record cannot
 * hold, when its size and whole rate are a mode the driver times itself. */
std::string driverStandardsHint(const TimingRequest &request)
{
    // The timing is computed anew from the request, since callers hand over only the request. A
    // request with no timing, or an interlaced one, has nothing to suggest and gives an empty
    // hint.
    const DisplayTiming::TimingResult result = requestedTiming(request);
    if (!result.ok || result.timing.interlaced)
        return std::string();
    const Timing &timing = result.timing;
    const double rate = DisplayTiming::refreshRateHz(timing);
    const long wholeRate = std::lround(rate);
    // The hint names a mode with a whole rate, so the format's rate must be within 0.001 Hz of
    // one. A format at 59.94 Hz rounds to 60 but misses it by 0.06 and gets no hint, as does a
    // size or rate outside the driver's ranges.
    if (std::fabs(rate - double(wholeRate)) > 0.001 || !kDriverSizeRange.contains(timing.hDisplay)
        || !kDriverSizeRange.contains(timing.vDisplay) || !kDriverRateRange.contains(wholeRate))
        return std::string();
    std::vector<std::string> names;
    for (const DisplayTiming::StandardRow &row : DisplayTiming::standardRows()) {
        // A standard that only times listed modes is suggested only if the DMT table has this size
        // and rate; for the other standards the test is true without a lookup.
        const bool listed = row.needs != DisplayTiming::StandardNeeds::ListedMode
            || DisplayTiming::findDmtMode(timing.hDisplay, timing.vDisplay, int32_t(wholeRate));
        if (row.computedByDriver() && listed)
            names.push_back(row.name);
    }
    std::string hint = "; the driver's own standards can make "
        + modeText(timing.hDisplay, timing.vDisplay, int32_t(wholeRate)) + ": --standard ";
    // The first name gets no separator, the last " or " and those between a comma: two names give
    // "cvt or gtf", three give "cvt, cvt-rb or gtf".
    for (std::size_t i = 0; i < names.size(); ++i)
        hint += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    // With no fitting standard the prepared text would end in an empty list, so it is dropped
    // whole.
    return names.empty() ? std::string() : hint;
}

/* What to try instead of a timing the record cannot hold. */
std::string recordHint(const TimingRequest &request)
{
    return request.formatCode == FormatCode::None ? hintFor(request) : driverStandardsHint(request);
}

/* A monitor's verdict as timing --json names it. */
const char *monitorVerdictKey(MonitorCheck::Verdict verdict)
{
    // These words are values in the JSON document, so changing one changes what a reader of that
    // document has to match. A value outside the enum is reported as notChecked.
    switch (verdict) {
    case MonitorCheck::Verdict::Takes:
        return "takes";
    case MonitorCheck::Verdict::Refuses:
        return "refuses";
    case MonitorCheck::Verdict::NotChecked:
        break;
    }
    return "notChecked";
}

/* The override record of a computed timing; false with why the record
 * cannot hold it. */
bool recordOf(const Timing &timing, ModeTimingRecord &record, std::string &problem)
{
    Timing values;
    // The timing is first reduced to the values the record can keep, and the record is built from
    // those only if that worked. On false the record must not be used.
    return detailedValues(timing, values, problem) && buildDetailedOverride(values, record);
}

} // namespace

std::string directionText(const char *unit, int32_t display, int32_t syncStart, int32_t syncWidth, int32_t total,
                          DisplayTiming::SyncPolarity polarity)
{
    // Sync start is a position counted from the start of the line or frame, not a distance from
    // the picture's end. With 2560 displayed, start 2608, width 32 and total 2720, the front porch
    // is 2608 - 2560 = 48, sync ends at 2640 and the back porch is 80.
    return std::to_string(display) + " displayed, sync start " + std::to_string(syncStart) + ", sync width "
        + std::to_string(syncWidth) + " " + unit + ", total " + std::to_string(total) + ", sync polarity "
        + polarityText(polarity);
}

// Fills timing and askedRate only on success; on any other status the reason has been printed and
// neither may be relied on. The output code reads askedRate from the object, so this must have
// succeeded before anything is printed.
int TimingCommands::compute(const TimingRequest &request, Timing &timing)
{
    if (request.interlaced) {
        err << kInterlacedRefusal << "\n";
        return ExitUsage;
    }
    const DisplayTiming::TimingResult result = requestedTiming(request);
    if (!result.ok) {
        err << requestText(request) << ": " << result.error << "\n";
        return ExitUsage;
    }
    // Without a clock the record holds there is no rate to make exact:
    // the standard's timing stays, and the record's limit is told.
    // A format by its code asks for the rate its table's clock gives,
    // which the record's 10 kHz steps may miss (VIC 32 by 56 ppm).
    askedRate = request.formatCode == FormatCode::None ? request.mode.rate : nominalRate(result.timing);
    // Only the timing is taken from the exact-rate result, not whether a better one was found, so
    // a request that cannot be improved still goes on to the record check.
    timing = request.exactRate ? DisplayTiming::exactRateTiming(result.timing, askedRate).timing : result.timing;
    return ExitSuccess;
}

// The status follows a fixed order: a request without a timing fails first, then a timing the
// record cannot hold, and only a held one is put to the monitor.
int TimingCommands::timing(const TimingRequest &request, TimingOutput output, const DisplayMonitor *monitor)
{
    Timing timing;
    // compute has already told the reason. The test relies on ExitSuccess being zero.
    if (const int status = compute(request, timing))
        return status;
    // One answer, for every output form, to whether the record holds it.
    std::string problem;
    ModeTimingRecord record;
    const bool held = recordOf(timing, record, problem);
    switch (output) {
    case TimingOutput::Json:
        // The document's timing is the record's: one the record cannot
        // hold has none to show.
        if (!held) {
            err << "No timing document: " << problem << "\n";
            return ExitCommandFailed;
        }
        // The document is built from the record, not from the computed timing, so its clock and
        // rates are those left after rounding to 10 kHz steps.
        printTimingJson(record, monitor);
        break;
    case TimingOutput::Modeline:
        // The line carries the timing as computed, even one the record cannot hold; the remarks
        // that follow tell the difference between this clock and the recorded one.
        out << DisplayTiming::formatModeline(timing, modelineName(request)) << "\n";
        // Standard output stays a modeline to paste.
        err << "Rate reached: " << rateReachedText(DisplayTiming::asRecorded(timing), askedRate) << "\n";
        if (!held)
            err << notHeldText(request, problem) << "\n";
        break;
    case TimingOutput::Text:
        printTimingText(request, timing, held ? std::string() : problem);
        break;
    }
    // Text and modeline output have shown the timing by now, and a caller learns from the status
    // that it cannot be added. The monitor is not asked, since there is no recorded timing to
    // judge.
    if (!held)
        return ExitCommandFailed;
    if (!monitor)
        return ExitSuccess;
    // The monitor sees what the record keeps.
    const Timing recorded = DisplayTiming::asRecorded(timing);
    (output == TimingOutput::Text ? out : err) << "  Monitor: " << monitorVerdictText(*monitor, recorded) << "\n";
    // Only a clear refusal changes the status. A monitor whose limits could not be checked counts
    // as success, and its line says so.
    return checkTimingOnMonitor(*monitor, recorded).verdict == MonitorCheck::Verdict::Refuses ? ExitOutsideMonitor
                                                                                              : ExitSuccess;
}

std::string TimingCommands::notHeldText(const TimingRequest &request, const std::string &problem)
{
    // For a standard the advice depends on the size and rate asked, so those go along. A format's
    // code has no standard to swap for a smaller one, and its advice is to let the driver time the
    // same size and rate.
    if (request.formatCode == FormatCode::None)
        return recordRefusalText(problem, request.standard, request.mode.width, request.mode.height,
                                 request.mode.rate.hertz());
    return kNotHeldText + problem + driverStandardsHint(request);
}

void TimingCommands::printTimingText(const TimingRequest &request, const Timing &timing, const std::string &problem)
{
    // The fit decides which clock the rates are worked out from and how they are labelled, while
    // problem, found by the caller, decides the closing line on whether the record holds the
    // timing.
    const DisplayTiming::RecordFit fit = DisplayTiming::checkRecordFit(timing);
    // The rates the display will run at come from the clock the record
    // keeps, not from the formula's.
    const Timing rated = fit.fits ? DisplayTiming::asRecorded(timing) : timing;
    out << requestText(request) << "\n";
    out << "  Horizontal: "
        << directionText("pixels", timing.hDisplay, timing.hSyncStart, timing.hSyncWidth, timing.hTotal,
                         timing.hSyncPolarity)
        << "\n";
    out << "  Vertical: "
        << directionText("lines", timing.vDisplay, timing.vSyncStart, timing.vSyncWidth, timing.vTotal,
                         timing.vSyncPolarity)
        << "\n";
    // The formula's clock is shown to three decimals so that what rounding to 10 kHz steps takes
    // away stays visible next to the recorded clock.
    out << "  Pixel clock: " << DisplayTiming::formatClockMHz(timing.pixelClockHz, 3) << " by the formula, ";
    if (fit.fits)
        out << DisplayTiming::formatClockMHz(rated.pixelClockHz) << " in the driver's record (10 kHz steps)\n";
    else
        out << "more than the driver's record holds\n";
    out << "  Refresh rate: " << DisplayTiming::formatRateHz(DisplayTiming::refreshRateHz(rated))
        << ", line rate: " << lineRateText(DisplayTiming::lineRateKHz(rated))
        << (fit.fits ? " (from the record's clock)" : " (from the formula's clock)") << "\n";
    out << "  Rate reached: " << rateReachedText(rated, askedRate) << "\n";
    if (problem.empty())
        out << "  " << kRecordHoldsItText << "\n";
    else
        out << "  " << notHeldText(request, problem) << "\n";
    // For these standards add hands the driver only the mode and a code, so the override it makes
    // may differ from the numbers above.
    if (request.formatCode == FormatCode::None && CtlStandards::driverComputes(request.standard))
        out << "The driver computes its own timing for " << CtlStandards::name(request.standard)
            << "; this is what the standard gives.\n";
}

void TimingCommands::printTimingJson(const ModeTimingRecord &record, const DisplayMonitor *monitor)
{
    // Read back from the record, so the rate, its error and the monitor's verdict all describe the
    // same stored values.
    const Timing recorded = fromDetailedRecord(record.detailedTiming);
    const DisplayTiming::FrameRate reached = DisplayTiming::reachedFrameRate(recorded);
    // ordered_json keeps members in the order they are put in, so the document's layout follows
    // this list. The asked rate is text because a fraction such as 24000/1001 has no exact decimal
    // form; the reached rate and error are numbers.
    nlohmann::ordered_json document{{JsonMember::kFormat, kTimingFormat},
                                    {JsonMember::kVersion, kTimingVersion},
                                    {JsonMember::kTiming, timingObjectJson(record.detailedTiming)},
                                    {JsonMember::kRateAsked, DisplayTiming::frameRateText(askedRate)},
                                    {JsonMember::kRateReachedHz, reached.hertz()},
                                    {JsonMember::kRateErrorPpm, DisplayTiming::rateErrorPpm(reached, askedRate)}};
    // The member is missing altogether when no monitor was given, which a reader can tell from a
    // verdict of notChecked.
    if (monitor)
        document[JsonMember::kMonitorCheck] = {
            {JsonMember::kVerdict, monitorVerdictKey(checkTimingOnMonitor(*monitor, recorded).verdict)},
            {JsonMember::kText, monitorVerdictText(*monitor, recorded)}};
    out << document.dump(2) << "\n";
}

int TimingCommands::add(CtlCommands &commands, const TimingRequest &request)
{
    // Splits the two ways to add. A format's code, or a standard the driver does not compute, is
    // timed here and written as a detailed override; for the rest the driver gets a mode and a
    // standard's code and does the timing itself.
    if (request.formatCode != FormatCode::None || !CtlStandards::driverComputes(request.standard)) {
        Timing timing;
        if (const int status = compute(request, timing))
            return status;
        return addComputed(commands, request, timing);
    }
    // Past this point the driver receives nothing but a mode and a code, so a request for a
    // special clock would be lost without a word. Both such flags are therefore refused before
    // anything is written.
    if (request.videoOptimized) {
        err << "--video-optimized: only reduced blanking v2 (cvt-rb2) has a video-optimized timing\n";
        return ExitUsage;
    }
    if (request.exactRate) {
        err << "--exact-rate: the driver computes " << CtlStandards::name(request.standard)
            << " itself and chooses its own clock; " << exactRateAlternative() << "\n";
        return ExitUsage;
    }
    ModeText mode;
    // The driver's mode has a whole number for its rate. 60 carries over, while 59.94 is refused
    // with a pointer to a standard that can time it, rather than being rounded to another mode.
    if (!wholeRateMode(request.mode, mode)) {
        err << modeText(request.mode) << ": "
            << notWholeRateText(request.standard, DisplayTiming::frameRateText(request.mode.rate),
                                exactRateAlternative())
            << "\n";
        return ExitUsage;
    }
    if (const std::string problem = driverModeProblem(mode); !problem.empty()) {
        err << problem << "\n";
        return ExitUsage;
    }
    OverrideWrites writes;
    // writes receives the outcome for each display, which the status alone does not give.
    const int status = commands.addStandard(mode, CtlStandards::driverCode(request.standard), &writes);
    // The numbers help only where the driver turned a write down, so a failure of another kind is
    // left to what addStandard reports. The timings held by the refusing displays go along for the
    // explanation to draw on.
    if (status != ExitSuccess && std::count(writes.begin(), writes.end(), OverrideWrite::Refused) > 0)
        explainRefusal(request, commands.timingsHeldByRefusers(writes));
    return status;
}

int TimingCommands::addComputed(CtlCommands &commands, const TimingRequest &request, const Timing &timing)
{
    Timing values;
    std::string problem;
    // Checked before the driver is called, which is what makes "Nothing was written" true. The
    // problem text continues the sentence begun by the request, and the hint brings its own
    // separator.
    if (!detailedValues(timing, values, problem)) {
        err << requestText(request) << " " << problem << recordHint(request) << ".\nNothing was written.\n";
        return ExitCommandFailed;
    }
    OverrideWrites writes;
    // The driver gets the values fitted to the record, not the timing as computed.
    const int status = commands.addDetailed(values, &writes);
    if (status != ExitSuccess && std::count(writes.begin(), writes.end(), OverrideWrite::Refused) > 0)
        explainRefusal(request, commands.timingsHeldByRefusers(writes));
    return status;
}

void TimingCommands::explainRefusal(const TimingRequest &request, const std::vector<Timing> &held)
{
    // Only a standard's explanation makes use of the timings the refusing displays hold; for a
    // format's code held is not looked at.
    if (request.formatCode == FormatCode::None) {
        err << standardRefusalText(requestText(request), request.standard, request.mode.width, request.mode.height,
                                   request.mode.rate.hertz(), request.videoOptimized, held)
            << "\n";
        return;
    }
    // Works the format's timing out again from its table, so the clock quoted is the table's even
    // when an exact rate was asked for and a nearby clock was sent.
    const DisplayTiming::TimingResult result = requestedTiming(request);
    if (!result.ok) {
        err << requestText(request) << ": " << result.error << "\n";
        return;
    }
    const Timing &timing = result.timing;
    err << requestText(request) << " needs a pixel clock of " << DisplayTiming::formatClockMHz(timing.pixelClockHz)
        << " and a line rate of " << lineRateText(DisplayTiming::lineRateKHz(timing))
        << refusalHintText(RefusalHint(), std::string())
        << "\n";
}

int TimingCommands::addModeline(CtlCommands &commands, const std::string &text, const std::string &name)
{
    // A text with several modelines is ambiguous unless name picks one, and then the error points
    // to --name. Nothing reaches the driver until the text has been read in full.
    const DisplayTiming::ModelineResult read = DisplayTiming::parseModeline(text, name);
    if (!read.ok) {
        err << "modeline: " << read.error << (read.ambiguous ? "; --name NAME picks one" : "") << "\n";
        return ExitUsage;
    }
    // Standard output is the per-display outcome a script reads.
    for (const std::string &note : read.notes)
        err << "Note: " << note << ".\n";
    Timing values;
    std::string problem;
    // The same fitting step as for computed timings, so a pasted modeline meets the same limits
    // and is refused before any display is written.
    if (!detailedValues(read.timing, values, problem)) {
        err << "modeline: " << problem << ".\nNothing was written.\n";
        return ExitCommandFailed;
    }
    OverrideWrites writes;
    const int status = commands.addDetailed(values, &writes);
    if (status != ExitSuccess && std::count(writes.begin(), writes.end(), OverrideWrite::Refused) > 0) {
        // Quotes the clock as the record keeps it, since that is what the driver was asked for; a
        // pasted clock with finer steps may differ slightly.
        const Timing recorded = DisplayTiming::asRecorded(read.timing);
        err << "The modeline's timing needs a pixel clock of " << DisplayTiming::formatClockMHz(recorded.pixelClockHz)
            << " and a line rate of " << lineRateText(DisplayTiming::lineRateKHz(recorded)) << "\n";
    }
    return status;
}

int TimingCommands::listModelines(TarnixDisplayModeManager &manager)
{
    // Pasted back, the lines give the same overrides, and a line's name
    // picks it; the name given when it was added is not among them.
    out << kModelineNamesComment << "\n";
    for (int i = 0; i < int(manager.displayCount()); ++i) {
        // The display's name is itself a comment line, so the whole output can be pasted back with
        // the headings in it.
        out << "# " << shortDeviceName(manager.getDeviceName(i)) << "\n";
        for (int j = 0; j < manager.overrideCount(i); ++j) {
            const ModeTimingRecord &record = manager.overrideRecords(i)[j];
            const std::string name = modeText(record.width, record.height, record.refreshRate);
            // The refresh rate is the clock divided by the product of both totals, so a record
            // lacking either total has no timing to write as a modeline.
            const bool timed = record.detailedTiming.hTotal > 0 && record.detailedTiming.vTotal > 0;
            const std::string line = timed
                ? DisplayTiming::formatModeline(fromDetailedRecord(record.detailedTiming), name)
                : "no timing listed";
            // An override by standard code is the driver's to time: shown
            // as a comment, so that pasting the list adds no detailed
            // override in its place.
            if (record.timingStandard == StandardDetailed && timed)
                out << line << "\n";
            else
                out << "# " << name << " " << timingStandardKey(record.timingStandard)
                    << ", timed by the driver: " << line << "\n";
        }
    }
    // A display without overrides shows its heading alone, and that too is success.
    return ExitSuccess;
}

int TimingCommands::standards(bool vics)
{
    // The format lists replace the standards' table rather than follow it.
    if (vics) {
        printVideoFormats(DisplayTiming::VideoFormatCodes::Vic);
        printVideoFormats(DisplayTiming::VideoFormatCodes::HdmiVic);
        return ExitSuccess;
    }
    out << "Timing standards, for --standard (" << CtlStandards::name(CtlStandards::kDefault)
        << " when none is given):\n";
    for (const DisplayTiming::StandardRow &row : DisplayTiming::standardRows()) {
        char line[96];
        // Pads both columns to eight characters so the remarks line up. A longer name would push
        // its remark to the right, not be cut to eight.
        std::snprintf(line, sizeof line, "  %-8s %-8s ", row.name, row.label);
        out << line
            << (row.computedByDriver() ? "the driver computes it" : "computed here, added as a detailed override")
            << (row.videoOptimized ? "; --video-optimized for the rate x 1000/1001" : "") << "\n";
    }
    out << "By code, computed here and added as detailed overrides: --vic N and --hdmi-vic N (CTA-861; --ntsc "
           "for the video rate x 1000/1001 where the format has one), --dmt-id N (VESA DMT). "
           "drellikctl standards --vics lists the VICs.\n";
    return ExitSuccess;
}

// Goes through one table and tries each format against the record without writing anything, so the
// list shows beforehand which codes add would have to turn down.
void TimingCommands::printVideoFormats(DisplayTiming::VideoFormatCodes codes)
{
    std::size_t count = 0;
    const DisplayTiming::VideoFormat *formats = DisplayTiming::videoFormats(codes, count);
    for (std::size_t i = 0; i < count; ++i) {
        const DisplayTiming::VideoFormat &format = formats[i];
        // False asks for the format without the 1000/1001 factor. The clock shown and the verdict
        // on the record both belong to this variant, even where a video rate is listed too.
        const Timing timing = DisplayTiming::videoFormatTiming(format, false);
        out << DisplayTiming::videoFormatCodesName(codes) << " " << format.code << ": " << format.width << "x"
            << format.height << (format.interlaced ? "i" : "") << ", "
            << DisplayTiming::formatRateHz(DisplayTiming::videoFormatRateHz(format, false));
        if (format.hasVideoRate)
            out << " (" << DisplayTiming::formatRateHz(DisplayTiming::videoFormatRateHz(format, true))
                << " with --ntsc)";
        out << ", " << format.aspectRatio << ", " << DisplayTiming::formatClockMHz(timing.pixelClockHz, 3) << ": ";
        std::string problem;
        ModeTimingRecord record;
        // The record is built only to learn whether it can be and is then dropped. It and problem
        // are new for each format, so no earlier reason can carry over.
        if (recordOf(timing, record, problem))
            out << "the record holds it\n";
        else
            out << "does not fit the driver's record: " << problem << "\n";
    }
}
