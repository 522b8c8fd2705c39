/* SPDX-License-Identifier: MIT */
/*
 * X11 modelines: the lines cvt and edid-decode -X print and X11
 * configuration files hold are read to the timing they describe, with a
 * note for what the driver's record will not keep; malformed lines are
 * refused with the place named; and a written modeline reads back.
 */
#include "timing/Modeline.h"
#include "timing/TimingStandard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using DisplayTiming::ModelineResult;
using DisplayTiming::Standard;
using DisplayTiming::SyncPolarity;
using DisplayTiming::Timing;

namespace {

// A fatal assertion cannot be used in a function that returns a value, so a refused request is
// recorded as a failure and the caller still goes on with whatever timing the result holds.
Timing computed(Standard standard, int width, int height, int rate, bool videoOptimized = false)
{
    DisplayTiming::TimingOptions options;
    options.videoOptimized = videoOptimized;
    const DisplayTiming::TimingResult result = DisplayTiming::computeTiming(standard, width, height, rate, options);
    EXPECT_TRUE(result.ok) << result.error;
    return result.timing;
}

// Both lists follow the order of a modeline: displayed, sync start, sync end, total. They are
// indexed without a check, so each needs four entries.
Timing timing(uint64_t clockHz, std::vector<int32_t> h, std::vector<int32_t> v, SyncPolarity hPolarity,
              SyncPolarity vPolarity, bool interlaced = false)
{
    Timing result;
    result.pixelClockHz = clockHz;
    result.hDisplay = h[0];
    result.hSyncStart = h[1];
    // A modeline says where the sync ends, while Timing holds its width: 2048 and 2248 become a
    // start of 2048 and a width of 200.
    result.hSyncWidth = h[2] - h[1];
    result.hTotal = h[3];
    result.vDisplay = v[0];
    result.vSyncStart = v[1];
    result.vSyncWidth = v[2] - v[1];
    result.vTotal = v[3];
    result.hSyncPolarity = hPolarity;
    result.vSyncPolarity = vPolarity;
    result.interlaced = interlaced;
    return result;
}

// Each member has its own non-fatal check, so one run shows all the differences between two
// timings instead of stopping at the first.
void expectSameTiming(const Timing &actual, const Timing &expected)
{
    EXPECT_EQ(actual.pixelClockHz, expected.pixelClockHz);
    EXPECT_EQ(actual.hDisplay, expected.hDisplay);
    EXPECT_EQ(actual.hSyncStart, expected.hSyncStart);
    EXPECT_EQ(actual.hSyncWidth, expected.hSyncWidth);
    EXPECT_EQ(actual.hTotal, expected.hTotal);
    EXPECT_EQ(actual.vDisplay, expected.vDisplay);
    EXPECT_EQ(actual.vSyncStart, expected.vSyncStart);
    EXPECT_EQ(actual.vSyncWidth, expected.vSyncWidth);
    EXPECT_EQ(actual.vTotal, expected.vTotal);
    EXPECT_EQ(actual.hSyncPolarity, expected.hSyncPolarity);
    EXPECT_EQ(actual.vSyncPolarity, expected.vSyncPolarity);
    EXPECT_EQ(actual.interlaced, expected.interlaced);
}

/* CVT's 1920x1080 at 60 Hz as cvt and edid-decode give it, written out
 * as the modelines' own reference. */
Timing cvt1080p60()
{
    // Typing the numbers in keeps this reference apart from computeTiming, so an error in the CVT
    // formula cannot hide one in the parser. They agree with the comment line cvt prints:
    // 173000000 / (2576 x 1120) is 59.96 Hz.
    return timing(173000000, {1920, 2048, 2248, 2576}, {1080, 1083, 1088, 1120}, SyncPolarity::Negative,
                  SyncPolarity::Positive);
}

// One text and everything the parser must make of it. The label in what is used only to name the
// row when a check fails.
struct ValidLine {
    const char *what;
    const char *text;
    // The timing as the line states it, before the record's limits apply: the row with 25.175 MHz
    // expects 25175000 Hz here although its note speaks of 25.18 MHz.
    Timing expected;
    const char *name;
    // Compared as a whole, so order and wording both count. The clock's note precedes the one on
    // polarities, and the flags are quoted in the spelling of the input, such as +HSYNC or -hsync.
    std::vector<std::string> notes;
};

} // namespace

TEST(Modeline, ReadsWhatTheToolsAndConfigurationFilesHold)
{
    // The rows vary what may surround the nine numbers: a comment before or after them, leading
    // blanks, the keyword in either case or left out, and a name with quotes, without them or
    // absent. Where no polarity flag is given, the polarity is Unspecified and there is no note
    // about it.
    const ValidLine lines[] = {
        {"cvt 1920 1080 60, its whole output",
         "# 1920x1080 59.96 Hz (CVT 2.07M9) hsync: 67.16 kHz; pclk: 173.00 MHz\n"
         "Modeline \"1920x1080_60.00\"  173.00  1920 2048 2248 2576  1080 1083 1088 1120 -hsync +vsync\n",
         cvt1080p60(),
         "1920x1080_60.00",
         {"the sync polarities (-hsync +vsync) are dropped: the driver's record has none"}},
        {"cvt -r 2560 1440 120 (libxcvt's older reduced blanking)",
         "Modeline \"2560x1440R\"  497.25  2560 2608 2640 2720  1440 1443 1448 1525 +hsync -vsync",
         timing(497250000, {2560, 2608, 2640, 2720}, {1440, 1443, 1448, 1525}, SyncPolarity::Positive,
                SyncPolarity::Negative),
         "2560x1440R",
         {"the sync polarities (+hsync -vsync) are dropped: the driver's record has none"}},
        {"edid-decode -X, reduced blanking v2",
         "  Modeline \"1920x1080_60.00\" 133.320  1920 1928 1960 2000  1080 1097 1105 1111  +HSync -VSync",
         computed(Standard::CvtReducedBlanking2, 1920, 1080, 60),
         "1920x1080_60.00",
         {"the sync polarities (+HSync -VSync) are dropped: the driver's record has none"}},
        {"edid-decode -X, a GTF clock between 10 kHz steps",
         "  Modeline \"1280x1024_75.00\" 138.542  1280 1368 1504 1728  1024 1025 1028 1069  -HSync +VSync",
         computed(Standard::Gtf, 1280, 1024, 75),
         "1280x1024_75.00",
         {"the clock 138.542 MHz is rounded to 138.54 MHz: the driver's record holds it in 10 kHz steps",
          "the sync polarities (-HSync +VSync) are dropped: the driver's record has none"}},
        {"no keyword, no name, no flags",
         "148.5 1920 2008 2052 2200 1080 1084 1089 1125",
         timing(148500000, {1920, 2008, 2052, 2200}, {1080, 1084, 1089, 1125}, SyncPolarity::Unspecified,
                SyncPolarity::Unspecified),
         "",
         {}},
        {"configuration file: keyword in lower case, unquoted name, comment after it",
         "\tmodeline 1920x1080 148.5 1920 2008 2052 2200 1080 1084 1089 1125 +HSYNC +VSYNC # from the manual",
         computed(Standard::Dmt, 1920, 1080, 60),
         "1920x1080",
         {"the sync polarities (+HSYNC +VSYNC) are dropped: the driver's record has none"}},
        {"interlaced, flags in any order",
         "Modeline \"1920x1080i\" 74.25 1920 2008 2052 2200 1080 1084 1094 1125 Interlace +hsync +vsync",
         timing(74250000, {1920, 2008, 2052, 2200}, {1080, 1084, 1094, 1125}, SyncPolarity::Positive,
                SyncPolarity::Positive, true),
         "1920x1080i",
         {"the sync polarities (+hsync +vsync) are dropped: the driver's record has none"}},
        {"a clock with more digits than the record keeps, no polarity",
         "Modeline \"odd\" 25.175 640 656 752 800 480 490 492 525",
         timing(25175000, {640, 656, 752, 800}, {480, 490, 492, 525}, SyncPolarity::Unspecified,
                SyncPolarity::Unspecified),
         "odd",
         {"the clock 25.175 MHz is rounded to 25.18 MHz: the driver's record holds it in 10 kHz steps"}},
    };
    for (const ValidLine &line : lines) {
        SCOPED_TRACE(line.what);
        const ModelineResult result = DisplayTiming::parseModeline(line.text);
        // Nothing after this line means anything for a text that was refused, so the test stops
        // here and prints the parser's own reason.
        ASSERT_TRUE(result.ok) << result.error;
        expectSameTiming(result.timing, line.expected);
        EXPECT_EQ(result.name, line.name);
        EXPECT_EQ(result.notes, line.notes);
    }
}

TEST(Modeline, RefusesMalformedLinesNamingThePlace)
{
    // One byte more than a name may have. The table below keeps only a pointer into this string,
    // so it has to be declared first and outlive the table.
    const std::string longName = "Modeline \"" + std::string(DisplayTiming::kMaxModelineNameLength + 1, 'x')
        + "\" 148.5 1920 2008 2052 2200 1080 1084 1089 1125";
    // Fields are counted from the clock as field 1, and neither the keyword nor the name is
    // counted. In the row with missing fields eight numbers follow the name, so vtotal, field 9,
    // is the one reported. Most rows spoil a single value of an otherwise good line, which leaves
    // one place for the message to name.
    const struct {
        const char *what;
        const char *text;
        const char *error;
    } lines[] = {
        {"missing fields", "Modeline \"x\" 148.5 1920 2008 2052 2200 1080 1084 1089",
         "the modeline ends before vtotal (field 9); it needs 9 numbers after the name"},
        {"only a name", "Modeline \"x\"",
         "the modeline ends before clock (field 1); it needs 9 numbers after the name"},
        {"horizontal sync end before its start", "148.5 1920 2052 2008 2200 1080 1084 1089 1125",
         "hsyncend (field 4): 2008 must come after hsyncstart 2052"},
        {"vertical sync start inside the picture", "148.5 1920 2008 2052 2200 1080 1070 1089 1125",
         "vsyncstart (field 7): 1070 comes before vdisp 1080"},
        {"total before sync end", "148.5 1920 2008 2052 2040 1080 1084 1089 1125",
         "htotal (field 5): 2040 comes before hsyncend 2052"},
        {"negative position", "148.5 1920 2008 2052 2200 1080 1084 -1089 1125",
         "vsyncend (field 8): -1089 is negative"},
        {"negative clock", "-148.5 1920 2008 2052 2200 1080 1084 1089 1125",
         "clock (field 1): the clock must be more than 0 MHz, not -148.5"},
        {"zero clock", "0 1920 2008 2052 2200 1080 1084 1089 1125",
         "clock (field 1): the clock must be more than 0 MHz, not 0"},
        {"huge clock", "99999999 1920 2008 2052 2200 1080 1084 1089 1125",
         "clock (field 1): 99999999 MHz is out of range"},
        {"huge position", "148.5 1920 2008 2052 99999999 1080 1084 1089 1125",
         "htotal (field 5): 99999999 is out of range"},
        {"not a number", "148.5 1920 20x8 2052 2200 1080 1084 1089 1125",
         "hsyncstart (field 3): '20x8' is not a whole number"},
        {"a fraction of a line", "148.5 1920 2008 2052 2200 1080.5 1084 1089 1125",
         "vdisp (field 6): '1080.5' is not a whole number"},
        {"nothing displayed", "148.5 0 2008 2052 2200 1080 1084 1089 1125", "hdisp (field 2): nothing displayed"},
        {"DoubleScan", "Modeline \"320x200\" 12.59 320 336 384 400 200 204 205 225 DoubleScan",
         "flag 'DoubleScan': the driver's record cannot describe a line-doubled mode"},
        {"a flag the record cannot carry", "148.5 1920 2008 2052 2200 1080 1084 1089 1125 +CSync",
         "flag '+CSync' is not supported (+HSync, -HSync, +VSync, -VSync and Interlace are)"},
        {"contradicting polarities", "148.5 1920 2008 2052 2200 1080 1084 1089 1125 +hsync -HSync",
         "flag '-HSync' contradicts the polarity given before it"},
        {"name without its closing quote", "Modeline \"1920x1080 148.5 1920 2008 2052 2200 1080 1084 1089 1125",
         "the mode name's closing quote is missing"},
        {"a name beyond the limit", longName.c_str(),
         "the mode name is longer than 255 bytes, the most a modeline's name may have"},
        {"nothing but a comment", "# 1920x1080 59.96 Hz (CVT 2.07M9)\n", "no modeline given"},
        {"two modelines", "148.5 1920 2008 2052 2200 1080 1084 1089 1125\n74.25 1280 1390 1430 1650 720 725 730 750",
         "2 modelines given: one without a name, one without a name"},
        {"a decimal comma, which no name is made of", "25,175 640 656 752 800 480 490 492 525",
         "clock (field 1): '25,175' is not a number of MHz (its decimals follow a point, not a comma)"},
        {"a decimal comma after a name", "Modeline \"x\" 25,175 640 656 752 800 480 490 492 525",
         "clock (field 1): '25,175' is not a number of MHz (its decimals follow a point, not a comma)"},
    };
    for (const auto &line : lines) {
        SCOPED_TRACE(line.what);
        const ModelineResult result = DisplayTiming::parseModeline(line.text);
        EXPECT_FALSE(result.ok);
        // The full message is compared, so a change of wording in the parser has to be made in
        // this table too.
        EXPECT_EQ(result.error, line.error);
    }
}

/* An X11 configuration file's Monitor section, as an administrator
 * keeps it: the modelines among other lines, one picked by its name. */
const char kMonitorSection[] = R"(Section "Monitor"
    Identifier "Wall left"
    Modeline "2560x1440_100" 400.00 2560 2608 2640 2720 1440 1443 1448 1471 +hsync -vsync
    Modeline "1920x1080_60.00" 173.00 1920 2048 2248 2576 1080 1083 1088 1120 -hsync +vsync
    Option "PreferredMode" "1920x1080_60.00"
EndSection
)";

/* edid-decode -X on a timing: its report line, then the modeline. */
const char kEdidDecodeReport[] = "VIC  16:  1920x1080   60.000000 Hz  16:9     67.500 kHz    148.500000 MHz\n"
                                 "  Modeline \"1920x1080_60.00\" 148.500  1920 2008 2052 2200  1080 1084 1089 1125  "
                                 "+HSync +VSync\n";

TEST(Modeline, PicksTheModelineOfATextByItsName)
{
    // The Monitor section names 1920x1080_60.00 twice, once in a Modeline and once in an Option,
    // and only the first may count as a modeline. The edid-decode report likewise has a line full
    // of numbers that must be passed over, and the xrandr command has words before the name.
    const struct {
        const char *what;
        const char *text;
        const char *name;
        const char *error;   /* empty: read */
        uint64_t clockHz;    /* of the one read */
        // Set where several modelines remain to choose from, either because no name was given or
        // because two share it. A name that matches nothing is an error too, but not an ambiguous
        // one.
        bool ambiguous;
    } cases[] = {
        {"a Monitor section, by name", kMonitorSection, "1920x1080_60.00", "", 173000000, false},
        {"a Monitor section, the other", kMonitorSection, "2560x1440_100", "", 400000000, false},
        {"a Monitor section without a name", kMonitorSection, "",
         "2 modelines given: \"2560x1440_100\", \"1920x1080_60.00\"", 0, true},
        {"a name not given", kMonitorSection, "2560x1440_60",
         "no modeline is named \"2560x1440_60\"; given: \"2560x1440_100\", \"1920x1080_60.00\"", 0, false},
        {"edid-decode's report around the line", kEdidDecodeReport, "", "", 148500000, false},
        {"xrandr --newmode, the name unquoted as the shell leaves it",
         "xrandr --newmode 1920x1080_75.00 220.75 1920 2064 2264 2608 1080 1083 1088 1130 -hsync +vsync", "", "",
         220750000, false},
        {"a name picks a line without keyword",
         "1920x1080@60 173.00 1920 2048 2248 2576 1080 1083 1088 1120\n"
         "1920x1080@50 141.50 1920 2032 2232 2544 1080 1083 1088 1114",
         "1920x1080@50", "", 141500000, false},
        {"two of the same name",
         "Modeline \"m\" 173.00 1920 2048 2248 2576 1080 1083 1088 1120\n"
         "Modeline \"m\" 141.50 1920 2032 2232 2544 1080 1083 1088 1114",
         "m", "2 modelines given named so: \"m\", \"m\"", 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ModelineResult result = DisplayTiming::parseModeline(c.text, c.name);
        // The message is checked before ok, so a row that fails shows what the parser said and not
        // just that it refused.
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.ok, c.error[0] == '\0');
        EXPECT_EQ(result.ambiguous, c.ambiguous);
        if (result.ok) {
            // The clock is enough to tell which line was picked, because the modelines within each
            // text have different clocks, such as 400 and 173 MHz in the Monitor section. Rows
            // that are refused hold a 0 that is never compared.
            EXPECT_EQ(result.timing.pixelClockHz, c.clockHz);
        }
    }
}

TEST(Modeline, AClockBeyondTheRecordReadsButDoesNotFit)
{
    // Reading and fitting are separate steps. The parser accepts 712.75 MHz as written, and
    // checkRecordFit then refuses it: 71275 steps of 10 kHz are more than the 65535 that sixteen
    // bits hold.
    const ModelineResult result = DisplayTiming::parseModeline(
        "Modeline \"big\" 712.75 3840 4152 4576 5312 2160 2163 2168 2237 -hsync +vsync");
    ASSERT_TRUE(result.ok) << result.error;
    const DisplayTiming::RecordFit fit = DisplayTiming::checkRecordFit(result.timing);
    EXPECT_FALSE(fit.fits);
    EXPECT_EQ(fit.message, "needs 712.75 MHz; the driver's record holds at most 655.35 MHz");
}

TEST(Modeline, WrittenLinesReadBack)
{
    // The expected lines pin down the clock's decimals: three where the kHz need them, as in
    // 522.614, otherwise two, as in 173.00. The sync end is put together again from start and
    // width, here 3848 + 32 = 3880.
    EXPECT_EQ(DisplayTiming::formatModeline(computed(Standard::CvtReducedBlanking2, 3840, 2160, 60), "3840x2160_60.00"),
              "Modeline \"3840x2160_60.00\" 522.614  3840 3848 3880 3920  2160 2208 2216 2222 +HSync -VSync");
    EXPECT_EQ(DisplayTiming::formatModeline(cvt1080p60(), "1920x1080_60.00"),
              "Modeline \"1920x1080_60.00\" 173.00  1920 2048 2248 2576  1080 1083 1088 1120 -HSync +VSync");
    /* As the record gives it back: no polarities. */
    Timing interlaced = timing(74250000, {1920, 2008, 2052, 2200}, {1080, 1084, 1094, 1125}, SyncPolarity::Unspecified,
                               SyncPolarity::Unspecified, true);
    // An Unspecified polarity writes no flag at all, which leaves Interlace as the only one.
    EXPECT_EQ(DisplayTiming::formatModeline(interlaced, "1080i"),
              "Modeline \"1080i\" 74.25  1920 2008 2052 2200  1080 1084 1094 1125 Interlace");

    // The set mixes computed timings from four standards with hand-written ones, and includes a
    // video-optimized timing, an interlaced one and one without polarities, so each kind of flag
    // takes part in the round trip.
    const Timing timings[] = {
        cvt1080p60(),
        computed(Standard::CvtReducedBlanking, 2560, 1440, 120),
        computed(Standard::CvtReducedBlanking2, 3840, 2160, 24, true),
        computed(Standard::Gtf, 1366, 768, 60),
        computed(Standard::Dmt, 640, 480, 60),
        interlaced,
    };
    for (const Timing &original : timings) {
        const std::string line = DisplayTiming::formatModeline(original, "mode");
        SCOPED_TRACE(line);
        // The name is not passed to the parser, so the check on it below tests what was written in
        // the line.
        const ModelineResult read = DisplayTiming::parseModeline(line);
        ASSERT_TRUE(read.ok) << read.error;
        // The clock is compared to the Hz. Had 522.614 MHz been written with two decimals, it
        // would come back 4000 Hz low.
        expectSameTiming(read.timing, original);
        EXPECT_EQ(read.name, "mode");
    }
}
