/* SPDX-License-Identifier: MIT */
/* The window's words for a display's monitor: whether it takes an
 * override's timing, and who it is, on EDIDs the tests build. */
#include "DisplayMonitor.h"
#include "EdidBuilder.h"
#include "TestMonitors.h"
#include "VrelRecords.h"

#include <gtest/gtest.h>

namespace {

using DisplayTiming::Timing;

using TestMonitors::timing1080;

// Uses EXPECT_TRUE because the fatal ASSERT forms need a function that returns void. A timing that
// cannot be turned into a record marks the running test as failed, and the record is returned all
// the same; hence it is to be called from within a test.
ModeTimingRecord detailedRecord(const Timing &timing)
{
    ModeTimingRecord record{};
    EXPECT_TRUE(buildDetailedOverride(timing, record));
    return record;
}

// One monitor and record with the words expected for them. With textStartsOnly set, text is only
// the beginning of what has to come out.
struct FitTextCase {
    const char *name;
    DisplayMonitor monitor;
    ModeTimingRecord record;
    const char *text;
    /* The library's own words follow. */
    bool textStartsOnly = false;
};

/* Built on first use: the EDID reader is not to run before main. */
std::vector<FitTextCase> fitTextCases()
{
    DisplayMonitor noRange = displayMonitorOf(true, EdidBuilder().detailedTiming(timing1080(148500)).bytes(), "");
    std::vector<uint8_t> broken = EdidBuilder().bytes();
    // Byte 127 is the checksum that brings the 128 bytes of the base block to a sum of 0 modulo
    // 256. Flipping its lowest bit moves the sum by one, so the block is malformed while the rest
    // of it stays as built.
    broken[127] ^= 1;
    // The cases cover each kind of answer: a fit, a refusal (165 Hz against a limit of 144), known
    // limits but no timing to hold to them, and three reasons for not knowing the limits.
    return {
        {"Fits", TestMonitors::upTo144Hz(), detailedRecord(timing1080(297000)),
         "Monitor: the monitor takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz: fits"},
        {"DoesNotFit", TestMonitors::upTo144Hz(), detailedRecord(timing1080(408380)),
         "Monitor: does not fit: needs 165 Hz; the monitor takes 48-144 Hz"},
        {"StandardRecordByItsTiming", TestMonitors::upTo144Hz(), standardOverrideRecord(StandardCvt, 1920, 1080, 60),
         "Monitor: the monitor takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz: fits"},
        {"NoTimingToHold", TestMonitors::upTo144Hz(), standardOverrideRecord(StandardDetailed + 1000, 1920, 1080, 60),
         "Monitor: the monitor takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz: not checked (no timing to hold to "
         "the monitor's limits)"},
        {"NoEdid", TestMonitors::withoutEdid(), detailedRecord(timing1080(297000)),
         "Monitor: not known (the system gives no EDID for it)"},
        {"NoRangeLimits", noRange, detailedRecord(timing1080(297000)),
         "Monitor: not known (its EDID gives no range limits)"},
        {"Malformed", displayMonitorOf(true, broken, ""), detailedRecord(timing1080(297000)),
         "Monitor: not known (its EDID is malformed: ", true},
    };
}

TEST(MonitorFitText, SaysWhetherTheMonitorTakesTheRecord)
{
    for (const FitTextCase &c : fitTextCases()) {
        SCOPED_TRACE(c.name);
        const std::string text = monitorFitText(c.monitor, c.record);
        // Cuts the text to the expected length for a case that gives only the beginning. A text
        // shorter than that stays whole and fails the comparison.
        EXPECT_EQ(c.textStartsOnly ? text.substr(0, std::string(c.text).size()) : text, c.text);
    }
}

TEST(MonitorFitText, TellsAFitTheWayTheCheckDoes)
{
    // The tool tip and drellikctl's refusal must never disagree.
    for (const FitTextCase &c : fitTextCases()) {
        SCOPED_TRACE(c.name);
        const MonitorCheck check = checkOnMonitor(c.monitor, c.record);
        const std::string text = monitorFitText(c.monitor, c.record);
        // Compares two truth values, so it fails both when a fit is not called one and when
        // anything else is. The words of a refusal, "does not fit: ", do not contain ": fits".
        EXPECT_EQ(check.verdict == MonitorCheck::Verdict::Takes, text.find(": fits") != std::string::npos) << text;
        if (check.verdict == MonitorCheck::Verdict::Refuses) {
            // A refusal has to repeat the check's own text in full after the prefix.
            EXPECT_EQ(text, "Monitor: does not fit: " + check.text);
        }
    }
}

TEST(MonitorIdentityText, NamesTheMonitorAndWhatItTakes)
{
    EXPECT_EQ(monitorIdentityText(TestMonitors::upTo144Hz()),
              "Monitor: Arvel 27Q (QXV 0x2a51)\nthe monitor takes 48-144 Hz, 30-230 kHz, up to 600.00 MHz");
    // Without a name the maker and product code stand alone, with no parentheses, and the second
    // line says that limits are missing.
    const DisplayMonitor unnamed =
        displayMonitorOf(true, EdidBuilder().name("").detailedTiming(timing1080(148500)).bytes(), "");
    EXPECT_EQ(monitorIdentityText(unnamed), "Monitor: QXV 0x2a51\nits EDID gives no range limits");
    EXPECT_EQ(monitorIdentityText(TestMonitors::withoutEdid()), "");
}

} // namespace
