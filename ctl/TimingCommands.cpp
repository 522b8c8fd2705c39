/* SPDX-License-Identifier: MIT */
#include "TimingCommands.h"

#include "DisplayReport.h"
#include "ExitCodes.h"
#include "JsonMembers.h"
#include "OverrideTiming.h"
#include "StandardTimingText.h"
#include "TarnixDisplayModeManager.h"
#include "VrelRecords.h"
#include "timing/ExactRate.h"
#include "timing/Modeline.h"
#include "timing/TimingStandard.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace {

using DisplayTiming::Timing;

const char kInterlacedRefusal[] =
    "--interlaced: interlaced timings are not computed: the CVT library at hand gives an interlaced frame a "
    "line short of the standard's, and no other standard's interlaced timing is implemented; an interlaced "
    "mode is added with add-detailed --interlaced or add-modeline";

/* For a rate the driver cannot compute: the standards Drellik computes
 * take any rate. */
std::string exactRateAlternative()
{
    return std::string("use --standard ") + CtlStandards::name(DisplayTiming::Standard::CvtReducedBlanking2)
        + " or a detailed timing";
}

std::string requestText(const TimingRequest &request)
{
    return standardRequestText(modeText(request.mode), request.standard, request.videoOptimized);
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
    return "not given";
}

std::string directionText(const char *unit, int32_t display, int32_t syncStart, int32_t syncWidth, int32_t total,
                          DisplayTiming::SyncPolarity polarity)
{
    return std::to_string(display) + " displayed, sync start " + std::to_string(syncStart) + ", sync width "
        + std::to_string(syncWidth) + " " + unit + ", total " + std::to_string(total) + ", sync polarity "
        + polarityText(polarity);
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
    std::snprintf(text, sizeof text, "%.6f Hz (%s Hz asked: %+.2f ppm)", reached.hertz(),
                  DisplayTiming::frameRateText(asked).c_str(), DisplayTiming::rateErrorPpm(reached, asked));
    return text;
}

} // namespace

int TimingCommands::compute(const TimingRequest &request, Timing &timing)
{
    if (request.interlaced) {
        err << kInterlacedRefusal << "\n";
        return ExitUsage;
    }
    DisplayTiming::TimingOptions options;
    options.videoOptimized = request.videoOptimized;
    const DisplayTiming::TimingResult result = DisplayTiming::computeTiming(
        request.standard, request.mode.width, request.mode.height, request.mode.rate.hertz(), options);
    if (!result.ok) {
        err << requestText(request) << ": " << result.error << "\n";
        return ExitUsage;
    }
    // Without a clock the record holds there is no rate to make exact:
    // the standard's timing stays, and the record's limit is told.
    timing = request.exactRate ? DisplayTiming::exactRateTiming(result.timing, request.mode.rate).timing
                               : result.timing;
    return ExitSuccess;
}

int TimingCommands::timing(const TimingRequest &request, TimingOutput output)
{
    Timing timing;
    if (const int status = compute(request, timing))
        return status;
    // One answer, for every output form, to whether the record holds it.
    Timing values;
    std::string problem;
    ModeTimingRecord record;
    const bool held = detailedValues(timing, values, problem) && buildDetailedOverride(values, record);
    switch (output) {
    case TimingOutput::Json:
        // The document's timing is the record's: one the record cannot
        // hold has none to show.
        if (!held) {
            err << "No timing document: " << problem << "\n";
            return ExitCommandFailed;
        }
        printTimingJson(request, record);
        return ExitSuccess;
    case TimingOutput::Modeline:
        out << DisplayTiming::formatModeline(
            timing,
            std::to_string(request.mode.width) + "x" + std::to_string(request.mode.height) + "_"
                + DisplayTiming::frameRateText(request.mode.rate) + "_" + CtlStandards::name(request.standard))
            << "\n";
        // Standard output stays a modeline to paste.
        err << "Rate reached: " << rateReachedText(DisplayTiming::asRecorded(timing), request.mode.rate) << "\n";
        if (!held)
            err << notHeldText(request, problem) << "\n";
        break;
    case TimingOutput::Text:
        printTimingText(request, timing, held ? std::string() : problem);
        break;
    }
    return held ? ExitSuccess : ExitCommandFailed;
}

std::string TimingCommands::notHeldText(const TimingRequest &request, const std::string &problem)
{
    return "Does not fit the driver's record: " + problem + hintFor(request);
}

void TimingCommands::printTimingText(const TimingRequest &request, const Timing &timing, const std::string &problem)
{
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
    out << "  Pixel clock: " << DisplayTiming::formatClockMHz(timing.pixelClockHz, 3) << " by the formula, ";
    if (fit.fits)
        out << DisplayTiming::formatClockMHz(rated.pixelClockHz) << " in the driver's record (10 kHz steps)\n";
    else
        out << "more than the driver's record holds\n";
    out << "  Refresh rate: " << DisplayTiming::formatRateHz(DisplayTiming::refreshRateHz(rated))
        << ", line rate: " << lineRateText(DisplayTiming::lineRateKHz(rated))
        << (fit.fits ? " (from the record's clock)" : " (from the formula's clock)") << "\n";
    out << "  Rate reached: " << rateReachedText(rated, request.mode.rate) << "\n";
    if (problem.empty())
        out << "  " << kRecordHoldsItText << "\n";
    else
        out << "  " << notHeldText(request, problem) << "\n";
    if (CtlStandards::driverComputes(request.standard))
        out << "The driver computes its own timing for " << CtlStandards::name(request.standard)
            << "; this is what the standard gives.\n";
}

void TimingCommands::printTimingJson(const TimingRequest &request, const ModeTimingRecord &record)
{
    const DisplayTiming::FrameRate reached =
        DisplayTiming::reachedFrameRate(fromDetailedRecord(record.detailedTiming));
    const nlohmann::ordered_json document{
        {JsonMember::kFormat, kTimingFormat},
        {JsonMember::kVersion, kTimingVersion},
        {JsonMember::kTiming, timingObjectJson(record.detailedTiming)},
        {JsonMember::kRateAsked, DisplayTiming::frameRateText(request.mode.rate)},
        {JsonMember::kRateReachedHz, reached.hertz()},
        {JsonMember::kRateErrorPpm, DisplayTiming::rateErrorPpm(reached, request.mode.rate)}};
    out << document.dump(2) << "\n";
}

int TimingCommands::add(CtlCommands &commands, const TimingRequest &request)
{
    if (!CtlStandards::driverComputes(request.standard)) {
        Timing timing;
        if (const int status = compute(request, timing))
            return status;
        return addComputed(commands, request, timing);
    }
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
    if (!wholeRateMode(request.mode, mode)) {
        err << modeText(request.mode) << ": the driver computes " << CtlStandards::name(request.standard)
            << " from whole hertz; " << DisplayTiming::frameRateText(request.mode.rate) << " is not whole: "
            << exactRateAlternative() << "\n";
        return ExitUsage;
    }
    if (const std::string problem = driverModeProblem(mode); !problem.empty()) {
        err << problem << "\n";
        return ExitUsage;
    }
    OverrideWrites writes;
    const int status = commands.addStandard(mode, CtlStandards::driverCode(request.standard), &writes);
    if (status != ExitSuccess && std::count(writes.begin(), writes.end(), OverrideWrite::Refused) > 0)
        explainRefusal(request, commands.timingsHeldByRefusers(writes));
    return status;
}

int TimingCommands::addComputed(CtlCommands &commands, const TimingRequest &request, const Timing &timing)
{
    Timing values;
    std::string problem;
    if (!detailedValues(timing, values, problem)) {
        err << requestText(request) << " " << problem << hintFor(request) << ".\nNothing was written.\n";
        return ExitCommandFailed;
    }
    OverrideWrites writes;
    const int status = commands.addDetailed(values, &writes);
    if (status != ExitSuccess && std::count(writes.begin(), writes.end(), OverrideWrite::Refused) > 0)
        explainRefusal(request, commands.timingsHeldByRefusers(writes));
    return status;
}

void TimingCommands::explainRefusal(const TimingRequest &request, const std::vector<Timing> &held)
{
    err << standardRefusalText(requestText(request), request.standard, request.mode.width, request.mode.height,
                               request.mode.rate.hertz(), request.videoOptimized, held)
        << "\n";
}

int TimingCommands::addModeline(CtlCommands &commands, const std::string &text, const std::string &name)
{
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
    if (!detailedValues(read.timing, values, problem)) {
        err << "modeline: " << problem << ".\nNothing was written.\n";
        return ExitCommandFailed;
    }
    OverrideWrites writes;
    const int status = commands.addDetailed(values, &writes);
    if (status != ExitSuccess && std::count(writes.begin(), writes.end(), OverrideWrite::Refused) > 0) {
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
        out << "# " << shortDeviceName(manager.getDeviceName(i)) << "\n";
        for (int j = 0; j < manager.overrideCount(i); ++j) {
            const ModeTimingRecord &record = manager.overrideRecords(i)[j];
            const std::string name = modeText(record.width, record.height, record.refreshRate);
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
    return ExitSuccess;
}
