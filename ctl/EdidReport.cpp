/* SPDX-License-Identifier: MIT */
#include "EdidReport.h"

#include "DisplayReport.h"
#include "JsonMembers.h"
#include "MonitorLimits.h"
#include "StandardTimingText.h"
#include "TimingCommands.h"
#include "timing/VideoFormatTable.h"

#include <cstdio>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;
using MonitorEdid::Monitor;

std::string productCodeText(uint16_t code)
{
    // Six characters and the terminator need seven bytes, and a 16-bit code cannot need more: 2587
    // gives "0x0a1b".
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", unsigned(code));
    return text;
}

std::string versionText(const Monitor &monitor)
{
    // Version 1 with revision 4 reads "1.4"; the JSON document carries the same string.
    return std::to_string(monitor.version) + "." + std::to_string(monitor.revision);
}

/* How the range limits descriptor says timings are made: in the text, and
 * as the JSON document's rangeForm. */
struct RangeForm {
    // The value the table is searched by; text and key are what the two reports print for it.
    MonitorEdid::RangeKind kind;
    const char *text;
    const char *key;
};

// The first row doubles as the fallback of rangeForm, so limits only has to stay on top. The keys
// are part of the JSON document, while the texts can be reworded without touching it.
constexpr RangeForm kRangeForms[] = {
    {MonitorEdid::RangeKind::LimitsOnly, "limits only", "limits-only"},
    {MonitorEdid::RangeKind::DefaultGtf, "default GTF", "default-gtf"},
    {MonitorEdid::RangeKind::SecondaryGtf, "secondary GTF", "secondary-gtf"},
    {MonitorEdid::RangeKind::Cvt, "CVT", "cvt"},
};

// The reference points into the constant table, so it stays valid after the call. A kind without a
// row is reported as limits only.
const RangeForm &rangeForm(MonitorEdid::RangeKind kind)
{
    for (const RangeForm &form : kRangeForms) {
        if (form.kind == kind)
            return form;
    }
    return kRangeForms[0];
}

/* What the monitor gives, a placeholder said as one: it tells no two
 * monitors of the model apart. */
std::string serialText(const MonitorEdid::Identity &identity)
{
    // The flag says whether the serial does tell monitors apart, so the note is added when it is
    // false.
    const auto placeholder = [](bool tells) { return tells ? "" : " (a placeholder)"; };
    std::string text;
    // Zero counts as no number given, and the text serial is then printed without a leading comma.
    // With both present the line reads: number 42, text "AB12". Each part carries its own
    // placeholder note.
    if (identity.serialNumber != 0)
        text = "number " + std::to_string(identity.serialNumber) + placeholder(identity.serialNumberTells());
    if (!identity.serialText.empty())
        text += (text.empty() ? "" : ", ") + std::string("text \"") + identity.serialText + "\""
            + placeholder(identity.serialTextTells());
    return text.empty() ? "none given" : text;
}

void printIdentity(std::ostream &out, const Monitor &monitor)
{
    const MonitorEdid::Identity &identity = monitor.identity;
    out << "Monitor: " << (identity.name.empty() ? "(no name given)" : identity.name) << "\n";
    out << "  Maker: " << identity.maker << ", product code " << productCodeText(identity.productCode) << "\n";
    out << "  Serial: " << serialText(identity) << "\n";
    // The week is printed only along with a year; a week without one is dropped here but still
    // appears in the JSON document.
    if (identity.manufactureYear != 0) {
        out << "  Made: ";
        if (identity.manufactureWeek != 0)
            out << "week " << identity.manufactureWeek << " of ";
        out << identity.manufactureYear << "\n";
    }
    if (identity.modelYear != 0)
        out << "  Model year: " << identity.modelYear << "\n";
    // Only a count of one takes the singular, so none reads "0 extension blocks".
    out << "  EDID " << versionText(monitor) << ", " << monitor.extensionCount << " extension block"
        << (monitor.extensionCount == 1 ? "" : "s") << "\n";
}

// Prints two sets of limits: first the monitor's own statement, then those Drellik applies, which
// can differ by the leniencies listed beneath them.
void printRange(std::ostream &out, const Monitor &monitor)
{
    // Returning here also skips the limits Drellik holds modes to, so the dereference below has a
    // value to work on.
    if (!monitor.rangeLimits) {
        out << "Range limits: none given; modes are not held to any\n";
        return;
    }
    const MonitorEdid::RangeLimits &range = *monitor.rangeLimits;
    out << "Range limits, as the monitor states them (" << rangeForm(range.kind).text << "):\n";
    out << "  Vertical: " << range.minVerticalHz << "-" << range.maxVerticalHz << " Hz\n";
    out << "  Horizontal: " << range.minHorizontalKHz << "-" << range.maxHorizontalKHz << " kHz\n";
    // A maximum of zero stands for a limit not given, and must not be printed as "up to" zero.
    out << "  Pixel clock: "
        << (range.maxPixelClockHz != 0 ? "up to " + DisplayTiming::formatClockMHz(range.maxPixelClockHz)
                                       : std::string("no limit given"))
        << "\n";
    // Reduced blanking and the longest line are shown for the CVT form alone; for other kinds the
    // text leaves both lines out.
    if (range.kind == MonitorEdid::RangeKind::Cvt) {
        out << "  Reduced blanking: " << (range.reducedBlanking ? "taken" : "not taken") << "\n";
        out << "  Line: "
            << (range.maxActivePixels != 0 ? "up to " + std::to_string(range.maxActivePixels) + " pixels"
                                           : std::string("no limit given"))
            << "\n";
    }
    // Asked for separately from the range above, since limitsOf can still give nothing.
    if (const std::optional<MonitorLimits::Limits> limits = MonitorLimits::limitsOf(monitor)) {
        out << "Limits Drellik holds modes to: " << MonitorLimits::takesText(*limits) << "\n";
        for (const std::string &leniency : limits->leniency)
            out << "  " << leniency << "\n";
    }
}

std::string timingHeadline(const DisplayTiming::Timing &timing)
{
    // For an interlaced timing the height covers both fields while the rate is marked as that of
    // fields, so the headline starts like "1920x1080i at" and has "(fields)" after the rate.
    return std::to_string(timing.hDisplay) + "x" + std::to_string(timing.vDisplay) + (timing.interlaced ? "i" : "") +
           " at " + DisplayTiming::formatRateHz(MonitorLimits::verticalHz(timing)) + (timing.interlaced ? " (fields)" : "") +
           ", line rate " + lineRateText(DisplayTiming::lineRateKHz(timing)) + ", pixel clock " +
           DisplayTiming::formatClockMHz(timing.pixelClockHz);
}

void printTiming(std::ostream &out, const DisplayTiming::Timing &timing, const std::string &indent)
{
    // Both directions go through directionText with the same order of arguments: active size, sync
    // start, sync width, total, polarity.
    out << indent << "Horizontal: "
        << directionText("pixels", timing.hDisplay, timing.hSyncStart, timing.hSyncWidth, timing.hTotal,
                         timing.hSyncPolarity)
        << "\n";
    out << indent << "Vertical: "
        << directionText("lines", timing.vDisplay, timing.vSyncStart, timing.vSyncWidth, timing.vTotal,
                         timing.vSyncPolarity)
        << (timing.interlaced ? ", interlaced (both fields)" : "") << "\n";
}

void printTimings(std::ostream &out, const Monitor &monitor)
{
    // The preferred timing is a pointer that may be null, even though detailed timings can follow
    // below.
    if (const DisplayTiming::Timing *preferred = monitor.preferredTiming())
        out << "Preferred timing: " << timingHeadline(*preferred) << "\n";
    else
        out << "Preferred timing: none given\n";
    if (monitor.detailedTimings.empty()) {
        out << "Detailed timings: none\n";
        return;
    }
    out << "Detailed timings:\n";
    for (std::size_t i = 0; i < monitor.detailedTimings.size(); ++i) {
        // This must stay a reference: the preferred timing is recognised by its address within
        // detailedTimings, and a copy would never match. Comparing addresses also marks a single
        // entry when two timings have equal values.
        const DisplayTiming::Timing &timing = monitor.detailedTimings[i];
        out << "  " << i + 1 << ". " << timingHeadline(timing)
            << (&timing == monitor.preferredTiming() ? " (preferred)" : "") << "\n";
        // Five spaces line the details up with the headline after "  1. ".
        printTiming(out, timing, "     ");
    }
}

std::string videoFormatText(int32_t vic)
{
    // The code is looked up as a VIC, the numbering the monitor's list uses; a code the table
    // lacks gives null.
    const DisplayTiming::VideoFormat *format =
        DisplayTiming::findVideoFormat(DisplayTiming::VideoFormatCodes::Vic, vic);
    if (!format)
        return "not a format Drellik knows";
    // The rate is asked for with the same flag as in videoFormatsJson, so text and JSON agree on
    // it.
    return std::to_string(format->width) + "x" + std::to_string(format->height) + (format->interlaced ? "i" : "") +
           "@" + DisplayTiming::formatRateHz(DisplayTiming::videoFormatRateHz(*format, false));
}

void printVideoFormats(std::ostream &out, const Monitor &monitor)
{
    // Without formats the heading is left out altogether, unlike the detailed timings, which say
    // that there are none.
    if (monitor.videoFormats.empty())
        return;
    out << "CTA formats:\n";
    for (const MonitorEdid::VideoFormatCode &code : monitor.videoFormats)
        out << "  VIC " << code.vic << ": " << videoFormatText(code.vic) << (code.native ? " (native)" : "") << "\n";
}

void printWarnings(std::ostream &out, const Monitor &monitor)
{
    // The heading appears only when there is a warning to list under it.
    if (monitor.warnings.empty())
        return;
    out << "libdisplay-info's warnings:\n";
    for (const std::string &warning : monitor.warnings)
        out << "  " << warning << "\n";
}

Json identityJson(const Monitor &monitor)
{
    const MonitorEdid::Identity &identity = monitor.identity;
    // Values the monitor did not give become null instead of being left out, so the object has the
    // same members for every monitor. The value is passed by copy and built even when it is not
    // used, which is harmless for a zero or an empty string.
    auto orNull = [](bool given, Json value) { return given ? value : Json(nullptr); };
    // The product code is a plain number here and hexadecimal in the text. Serials are given as
    // they are, without the text's placeholder note.
    return Json{{JsonMember::kName, orNull(!identity.name.empty(), identity.name)},
                {JsonMember::kMaker, identity.maker},
                {JsonMember::kProductCode, identity.productCode},
                {JsonMember::kSerialNumber, orNull(identity.serialNumber != 0, identity.serialNumber)},
                {JsonMember::kSerialText, orNull(!identity.serialText.empty(), identity.serialText)},
                {JsonMember::kMadeWeek, orNull(identity.manufactureWeek != 0, identity.manufactureWeek)},
                {JsonMember::kMadeYear, orNull(identity.manufactureYear != 0, identity.manufactureYear)},
                {JsonMember::kModelYear, orNull(identity.modelYear != 0, identity.modelYear)}};
}

// Shared by the stated range and the limits held to, so both objects have the same members and
// units and can be compared one by one. The four leading parameters have one type: swapping
// vertical and horizontal would compile without complaint.
Json limitsJson(int32_t minV, int32_t maxV, int32_t minH, int32_t maxH, uint64_t clockHz, int32_t activePixels)
{
    // Zero clock or pixels means no limit and becomes null; otherwise 594000000 Hz is written as
    // 594000 kHz.
    return Json{{JsonMember::kMinVerticalHz, minV},
                {JsonMember::kMaxVerticalHz, maxV},
                {JsonMember::kMinHorizontalKHz, minH},
                {JsonMember::kMaxHorizontalKHz, maxH},
                {JsonMember::kMaxPixelClockKHz, clockHz != 0 ? Json(clockHz / 1000) : Json(nullptr)},
                {JsonMember::kMaxActivePixels, activePixels != 0 ? Json(activePixels) : Json(nullptr)}};
}

Json rangeJson(const Monitor &monitor)
{
    // nullptr converts to a JSON null, so the member stays in the document without a value.
    if (!monitor.rangeLimits)
        return nullptr;
    const MonitorEdid::RangeLimits &range = *monitor.rangeLimits;
    Json json = limitsJson(range.minVerticalHz, range.maxVerticalHz, range.minHorizontalKHz, range.maxHorizontalKHz,
                           range.maxPixelClockHz, range.maxActivePixels);
    json[JsonMember::kRangeForm] = rangeForm(range.kind).key;
    // Null says that the form has no such statement; false says that a CVT monitor does not take
    // reduced blanking.
    json[JsonMember::kReducedBlanking] =
        range.kind == MonitorEdid::RangeKind::Cvt ? Json(range.reducedBlanking) : Json(nullptr);
    return json;
}

Json heldToJson(const Monitor &monitor)
{
    // Null here is separate from a null range: it means that there are no limits to hold modes to.
    const std::optional<MonitorLimits::Limits> limits = MonitorLimits::limitsOf(monitor);
    if (!limits)
        return nullptr;
    Json json = limitsJson(limits->minVerticalHz, limits->maxVerticalHz, limits->minHorizontalKHz,
                           limits->maxHorizontalKHz, limits->maxPixelClockHz, limits->maxActivePixels);
    // The explanations go in as an array of strings, empty when no limit was relaxed.
    json[JsonMember::kLeniency] = limits->leniency;
    return json;
}

Json timingsJson(const Monitor &monitor)
{
    Json timings = Json::array();
    // A reference again, because the preferred member below compares addresses with the monitor's
    // own entry.
    for (const DisplayTiming::Timing &timing : monitor.detailedTimings)
        timings.push_back(Json{{JsonMember::kWidth, timing.hDisplay},
                               {JsonMember::kHeight, timing.vDisplay},
                               {JsonMember::kRefreshRate, MonitorLimits::verticalHz(timing)},
                               {JsonMember::kLineRateKHz, DisplayTiming::lineRateKHz(timing)},
                               {JsonMember::kPreferred, &timing == monitor.preferredTiming()},
                               {JsonMember::kTiming, timingObjectJson(timing)}});
    return timings;
}

Json videoFormatsJson(const Monitor &monitor)
{
    Json formats = Json::array();
    for (const MonitorEdid::VideoFormatCode &code : monitor.videoFormats) {
        // An unknown code keeps its entry, with its number and native flag, and has null for size,
        // rate and interlace, so the array has as many entries as the monitor listed.
        const DisplayTiming::VideoFormat *format =
            DisplayTiming::findVideoFormat(DisplayTiming::VideoFormatCodes::Vic, code.vic);
        formats.push_back(
            Json{{JsonMember::kVic, code.vic},
                 {JsonMember::kNative, code.native},
                 {JsonMember::kWidth, format ? Json(format->width) : Json(nullptr)},
                 {JsonMember::kHeight, format ? Json(format->height) : Json(nullptr)},
                 {JsonMember::kRefreshRate,
                  format ? Json(DisplayTiming::videoFormatRateHz(*format, false)) : Json(nullptr)},
                 {JsonMember::kInterlaced, format ? Json(format->interlaced) : Json(nullptr)}});
    }
    return formats;
}

} // namespace

std::string edidReportText(const Monitor &monitor)
{
    // The sections share one stream and each ends its last line itself, so the caller prints the
    // result without adding a line break.
    std::ostringstream out;
    printIdentity(out, monitor);
    printRange(out, monitor);
    printTimings(out, monitor);
    printVideoFormats(out, monitor);
    printWarnings(out, monitor);
    return out.str();
}

Json edidReportJson(const Monitor &monitor)
{
    // Format and version come first to let a reader tell the document before using the rest. The
    // stated range and the limits held to are separate members; either can be null, while the
    // lists are empty arrays when there is nothing to tell.
    return Json{{JsonMember::kFormat, kEdidFormat},
                {JsonMember::kVersion, kEdidFormatVersion},
                {JsonMember::kIdentity, identityJson(monitor)},
                {JsonMember::kEdidVersion, versionText(monitor)},
                {JsonMember::kExtensionCount, monitor.extensionCount},
                {JsonMember::kRangeLimits, rangeJson(monitor)},
                {JsonMember::kLimitsHeldTo, heldToJson(monitor)},
                {JsonMember::kDetailedTimings, timingsJson(monitor)},
                {JsonMember::kVideoFormats, videoFormatsJson(monitor)},
                {JsonMember::kWarnings, monitor.warnings}};
}
