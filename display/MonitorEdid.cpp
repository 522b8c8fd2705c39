/* SPDX-License-Identifier: MIT */
#include "MonitorEdid.h"

#include "MonitorEdidText.h"

extern "C" {
#include <libdisplay-info/cta.h>
#include <libdisplay-info/edid.h>
#include <libdisplay-info/info.h>
}

#include <cstdio>
#include <memory>

namespace MonitorEdid {

namespace {

constexpr uint8_t kHeader[8] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
constexpr std::size_t kVersionByte = 18;
constexpr std::size_t kExtensionCountByte = 126;

// Only the low byte is printed, so a block sum of 0x1234 gives "0x34".
std::string hexByte(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", value & 0xffu);
    return text;
}

/* Empty when the bytes are whole blocks that add up, the way the
 * library's own checks would pass them; otherwise what is wrong, in
 * the words an operator can check with a hex dump. */
std::string structureProblem(const std::vector<uint8_t> &bytes)
{
    // The checks run from size to content: once the size is a whole number of blocks and not zero,
    // the header bytes and the extension count can be read without further bounds checks.
    const std::size_t size = bytes.size();
    if (size == 0)
        return "the EDID is empty";
    if (size > kMaxEdidBytes)
        return std::to_string(size) + " bytes are more than an EDID holds (" + std::to_string(kMaxBlocks) +
               " blocks of " + std::to_string(kBlockSize) + ", " + std::to_string(kMaxEdidBytes) + " bytes)";
    if (size < kBlockSize)
        return "a short block: " + std::to_string(size) + " bytes, where an EDID block has " +
               std::to_string(kBlockSize);
    if (size % kBlockSize != 0)
        return "ends in a short block: " + std::to_string(size) + " bytes are not whole blocks of " +
               std::to_string(kBlockSize);
    for (std::size_t i = 0; i < sizeof kHeader; ++i) {
        if (bytes[i] != kHeader[i])
            return "block 0 does not start with the EDID header 00 ff ff ff ff ff ff 00";
    }
    const std::size_t blocks = size / kBlockSize;
    const std::size_t counted = bytes[kExtensionCountByte];
    // Two blocks with a count of 2 fail here, as 2 + 1 is more than 2: "block 0 counts 2 extension
    // blocks but only 1 follows". Blocks beyond the count are let through; readEdid cuts them off.
    if (counted + 1 > blocks)
        return "block 0 counts " + std::to_string(counted) + " extension block" + (counted == 1 ? "" : "s") +
               " but only " + std::to_string(blocks - 1) + " follow" + (blocks - 1 == 1 ? "s" : "");
    // Runs over the base block and the counted extensions, hence the <=. The check above keeps the
    // index within the bytes, and blocks past the count are not summed.
    for (std::size_t block = 0; block <= counted; ++block) {
        unsigned sum = 0;
        for (std::size_t i = 0; i < kBlockSize; ++i)
            sum += bytes[block * kBlockSize + i];
        if ((sum & 0xffu) != 0)
            return "block " + std::to_string(block) + "'s checksum is wrong: its bytes add up to " + hexByte(sum) +
                   ", not 0x00";
    }
    return std::string();
}

// Lets a unique_ptr own the library's decoded EDID, so that each return from readEdid frees it.
// unique_ptr does not call the deleter for null, which is what a failed parse gives.
struct InfoDeleter {
    void operator()(di_info *info) const { di_info_destroy(info); }
};
using InfoPointer = std::unique_ptr<di_info, InfoDeleter>;

Identity identityOf(const di_edid *edid)
{
    Identity identity;
    const di_edid_vendor_product *product = di_edid_get_vendor_product(edid);
    // The maker is a fixed array without a terminator, so its length comes from the array's size.
    identity.maker.assign(product->manufacturer, sizeof product->manufacturer);
    identity.productCode = product->product;
    identity.serialNumber = product->serial;
    identity.manufactureYear = product->manufacture_year;
    identity.manufactureWeek = product->manufacture_week;
    identity.modelYear = product->model_year;
    for (const di_edid_display_descriptor *const *d = di_edid_get_display_descriptors(edid); *d; ++d) {
        const di_edid_display_descriptor_tag tag = di_edid_display_descriptor_get_tag(*d);
        // The first descriptor with text wins: a later one of the same tag is used only while the
        // field is still empty.
        if (tag == DI_EDID_DISPLAY_DESCRIPTOR_PRODUCT_NAME && identity.name.empty())
            identity.name = descriptorText(di_edid_display_descriptor_get_string(*d));
        else if (tag == DI_EDID_DISPLAY_DESCRIPTOR_PRODUCT_SERIAL && identity.serialText.empty())
            identity.serialText = descriptorText(di_edid_display_descriptor_get_string(*d));
    }
    return identity;
}

RangeKind rangeKindOf(di_edid_display_range_limits_type type)
{
    // There is no default label, so a compiler can point out a kind added to the library's enum.
    // Bare limits and values not listed both end as LimitsOnly.
    switch (type) {
    case DI_EDID_DISPLAY_RANGE_LIMITS_DEFAULT_GTF:
        return RangeKind::DefaultGtf;
    case DI_EDID_DISPLAY_RANGE_LIMITS_SECONDARY_GTF:
        return RangeKind::SecondaryGtf;
    case DI_EDID_DISPLAY_RANGE_LIMITS_CVT:
        return RangeKind::Cvt;
    case DI_EDID_DISPLAY_RANGE_LIMITS_BARE:
        break;
    }
    return RangeKind::LimitsOnly;
}

// Takes the first range limits descriptor and ignores later ones; nullopt when the EDID has none.
std::optional<RangeLimits> rangeLimitsOf(const di_edid *edid)
{
    for (const di_edid_display_descriptor *const *d = di_edid_get_display_descriptors(edid); *d; ++d) {
        const di_edid_display_range_limits *limits = di_edid_display_descriptor_get_range_limits(*d);
        if (!limits)
            continue;
        RangeLimits range;
        range.minVerticalHz = limits->min_vert_rate_hz;
        range.maxVerticalHz = limits->max_vert_rate_hz;
        /* The library keeps whole kHz in Hz. */
        range.minHorizontalKHz = limits->min_horiz_rate_hz / 1000;
        range.maxHorizontalKHz = limits->max_horiz_rate_hz / 1000;
        // The library's clock is signed. Zero and negative values become 0, which stands for no
        // limit; cast directly, a negative one would turn into a huge limit.
        range.maxPixelClockHz = limits->max_pixel_clock_hz > 0 ? uint64_t(limits->max_pixel_clock_hz) : 0;
        range.kind = rangeKindOf(limits->type);
        // cvt is set only for the CVT form; otherwise both fields keep their defaults, false and
        // 0.
        if (limits->cvt) {
            range.reducedBlanking = limits->cvt->reduced_blanking;
            range.maxActivePixels = limits->cvt->max_horiz_px;
        }
        return range;
    }
    return std::nullopt;
}

DisplayTiming::SyncPolarity polarityOf(di_edid_detailed_timing_def_sync_polarity polarity)
{
    return polarity == DI_EDID_DETAILED_TIMING_DEF_SYNC_POSITIVE ? DisplayTiming::SyncPolarity::Positive
                                                                 : DisplayTiming::SyncPolarity::Negative;
}

/* Borders are left out, as the kernel leaves them out: a timing runs
 * from the addressable pixels through the blanking. An interlaced
 * descriptor counts a field; the frame has two and half a line more. */
DisplayTiming::Timing timingOf(const di_edid_detailed_timing_def &def)
{
    // An interlaced field of 540 lines with a front porch of 2, a sync of 5 and a blanking of 22
    // gives a frame of 1080 lines, sync start 1084, sync width 10 and total 2 * 562 + 1 = 1125.
    const int32_t fields = def.interlaced ? 2 : 1;
    DisplayTiming::Timing timing;
    timing.hDisplay = def.horiz_video;
    // Sync starts and totals count from the first displayed pixel, while the descriptor gives
    // distances: 1920 pixels with a front porch of 88 and a blanking of 280 give a sync start of
    // 2008 and a total of 2200.
    timing.hSyncStart = def.horiz_video + def.horiz_front_porch;
    timing.hSyncWidth = def.horiz_sync_pulse;
    timing.hTotal = def.horiz_video + def.horiz_blank;
    timing.vDisplay = fields * def.vert_video;
    timing.vSyncStart = fields * (def.vert_video + def.vert_front_porch);
    timing.vSyncWidth = fields * def.vert_sync_pulse;
    timing.vTotal = fields * (def.vert_video + def.vert_blank) + (def.interlaced ? 1 : 0);
    timing.pixelClockHz = def.pixel_clock_hz > 0 ? uint64_t(def.pixel_clock_hz) : 0;
    timing.interlaced = def.interlaced;
    // Only digital separate sync states both polarities here; for other kinds the pointer is null
    // and Timing's own defaults stay.
    if (def.digital_separate) {
        timing.hSyncPolarity = polarityOf(def.digital_separate->sync_horiz_polarity);
        timing.vSyncPolarity = polarityOf(def.digital_separate->sync_vert_polarity);
    }
    return timing;
}

// Appends up to the list's closing null; a null list adds nothing. Since it appends, the order of
// the calls is the order of Monitor's timings.
void addTimings(const di_edid_detailed_timing_def *const *defs, std::vector<DisplayTiming::Timing> &timings)
{
    for (; defs && *defs; ++defs)
        timings.push_back(timingOf(**defs));
}

void addExtensions(const di_edid *edid, Monitor &monitor)
{
    for (const di_edid_ext *const *ext = di_edid_get_extensions(edid); *ext; ++ext) {
        // Null for an extension that is not CTA-861. Such a block adds no timings or formats but
        // still counts in extensionCount.
        const di_edid_cta *cta = di_edid_ext_get_cta(*ext);
        if (!cta)
            continue;
        addTimings(di_edid_cta_get_detailed_timing_defs(cta), monitor.detailedTimings);
        for (const di_cta_data_block *const *block = di_edid_cta_get_data_blocks(cta); *block; ++block) {
            // Data blocks of other kinds give a null list, so svd is tested before it is followed.
            for (const di_cta_svd *const *svd = di_cta_data_block_get_svds(*block); svd && *svd; ++svd)
                monitor.videoFormats.push_back({(*svd)->vic, (*svd)->native});
        }
    }
}

/* The library's lines, each read as a descriptor's text is: they may
 * quote what the monitor wrote. */
std::vector<std::string> linesOf(const char *text)
{
    std::vector<std::string> lines;
    if (!text)
        return lines;
    std::string line;
    for (const char *c = text; *c; ++c) {
        // Lines are split on the raw bytes before descriptorText runs, because that would turn a
        // line feed into a glyph. Empty lines are dropped: "a\n\nb" gives "a" and "b".
        if (*c == '\n') {
            if (!line.empty())
                lines.push_back(descriptorText(line.c_str()));
            line.clear();
        } else {
            line += *c;
        }
    }
    // The last line may lack a line feed and is still kept.
    if (!line.empty())
        lines.push_back(descriptorText(line.c_str()));
    return lines;
}

} // namespace

ReadResult readEdid(const std::vector<uint8_t> &bytes)
{
    ReadResult result;
    result.error = structureProblem(bytes);
    if (!result.error.empty())
        return result;
    /* Blocks past the count are no part of the EDID; handed over, the
     * library would only note that the size does not match. */
    const std::size_t used = (std::size_t(bytes[kExtensionCountByte]) + 1) * kBlockSize;
    // info owns what edid and the records below point to, so everything kept is copied into the
    // result before it goes out of scope.
    const InfoPointer info(di_info_parse_edid(bytes.data(), used));
    const di_edid *edid = info ? di_info_get_edid(info.get()) : nullptr;
    if (!edid) {
        // With no decoded EDID to ask, the version comes from the raw bytes, which the structure
        // check has shown to hold at least one block.
        result.error = bytes[kVersionByte] != 1
                           ? "EDID version " + std::to_string(bytes[kVersionByte]) + " is not one this reader takes"
                           : "libdisplay-info could not decode it";
        return result;
    }
    Monitor &monitor = result.monitor;
    monitor.version = di_edid_get_version(edid);
    monitor.revision = di_edid_get_revision(edid);
    monitor.digitalInput = di_edid_get_video_input_digital(edid) != nullptr;
    monitor.identity = identityOf(edid);
    /* The count the EDID gives, which the structure check held to the
     * blocks there are: the library leaves out blocks of kinds it does
     * not know, which are extensions all the same. */
    monitor.extensionCount = bytes[kExtensionCountByte];
    monitor.rangeLimits = rangeLimitsOf(edid);
    monitor.hasPreferredTiming = di_edid_get_misc_features(edid)->has_preferred_timing;
    // The base block's timings must go in before the extensions': preferredTiming returns the
    // front of this list.
    addTimings(di_edid_get_detailed_timing_defs(edid), monitor.detailedTimings);
    addExtensions(edid, monitor);
    monitor.warnings = linesOf(di_info_get_failure_msg(info.get()));
    // Set only once everything is filled in, so a result returned earlier reads as a failure.
    result.ok = true;
    return result;
}

bool isPlaceholderSerial(uint32_t number)
{
    // The multiplication repeats the low byte four times: 0x01 gives 0x01010101, and 0 gives 0. A
    // number like 1111 (0x457) fails this test and is caught by its decimal text instead, as is a
    // number of a single digit, such as 7.
    const bool oneByte = number == (number & 0xffu) * 0x01010101u;
    return oneByte || isPlaceholderSerial(std::to_string(number));
}

bool isPlaceholderSerial(const std::string &text)
{
    // Looks for a character that differs from the first: none in "0000", the last in "0001". The
    // space only keeps front() from being called on an empty text, which counts as a placeholder.
    return text.find_first_not_of(text.empty() ? ' ' : text.front()) == std::string::npos;
}

std::string modelText(const Identity &identity)
{
    char product[8];
    // Padded to four digits, so 0x1a prints as "0x001a"; a 16-bit code always fits the buffer.
    std::snprintf(product, sizeof product, "0x%04x", unsigned(identity.productCode));
    return identity.maker + " " + product;
}

} // namespace MonitorEdid
