/* SPDX-License-Identifier: MIT */
#include "SimReport.h"

#include "DisplayPlatform.h"
#include "timing/DriverCodeNames.h"
#include "timing/StandardTable.h"

#include <cstdarg>
#include <cstdio>

namespace {

#ifdef __MINGW32__
/* The Windows build uses MinGW's C99 printf (__USE_MINGW_ANSI_STDIO), not
 * the system's, whose formats the plain printf archetype describes. */
std::string format(const char *pattern, ...) __attribute__((format(gnu_printf, 1, 2)));
#elif defined(__GNUC__)
// Renders the simulated driver as plain text through one printf-style helper. describeDriver walks
// the topology for adapters and displays and looks up the matching state of each display, so
// names, EDID and state bits come from the configuration while mode and overrides come from the
// state. Each override becomes one line through describeOverride. Nothing here changes the driver.
std::string format(const char *pattern, ...) __attribute__((format(printf, 1, 2)));
#else
std::string format(const char *pattern, ...);
#endif

std::string format(const char *pattern, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, pattern);
    // The output is bounded by the buffer: text beyond 511 characters is cut off, and the NUL
    // still fits.
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

std::string stateBitsText(uint32_t bits)
{
    std::string text;
    if (bits & DisplayStateConnected)
        text = "connected";
    // The separator depends on what is there already: both bits give "connected, mapped", the
    // second alone gives "mapped".
    if (bits & DisplayStateMapped)
        text += text.empty() ? "mapped" : ", mapped";
    return text.empty() ? "neither connected nor mapped" : text;
}

/* A standard the driver computes by its label, a detailed timing by the
 * word the topology file gives it. */
std::string standardText(int32_t timingStandard)
{
    // The table is asked first; a detailed timing is named separately only when no row matches its
    // code.
    if (const DisplayTiming::StandardRow *row = DisplayTiming::standardOfDriverCode(timingStandard))
        return row->label;
    if (timingStandard == StandardDetailed)
        return DisplayTiming::timingStandardKey(timingStandard);
    return "unknown";
}

} // namespace

std::string describeOverride(const ModeTimingRecord &record)
{
    const DetailedTimingRecord &t = record.detailedTiming;
    // The clock is an integer in hundredths of a MHz, printed without floating point: 14805 gives
    // 148 and 5, and the two-digit padding makes that "148.05" rather than "148.5". The string
    // from standardText is a temporary that lives until the call is over, so its c_str() stays
    // valid.
    return format("%dx%d@%d Hz %s: hTotal %d hDisplay %d hSyncStart %d hSyncWidth %d vTotal %d vDisplay %d "
                  "vSyncStart %d vSyncWidth %d pixelClock %u.%02u MHz %s",
                  int(record.width), int(record.height), int(record.refreshRate),
                  standardText(record.timingStandard).c_str(), t.hTotal, t.hDisplay, t.hSyncStart, t.hSyncWidth,
                  t.vTotal, t.vDisplay, t.vSyncStart, t.vSyncWidth, unsigned(t.pixelClock / 100),
                  unsigned(t.pixelClock % 100), (t.timingFlags & TimingFlagInterlaced) ? "interlaced" : "progressive");
}

std::string describeDriver(const SimDriver &driver)
{
    std::string text;
    for (const SimAdapter &adapter : driver.topology().adapters) {
        text += format("Adapter %d: \"%s\" %s, %s\n", int(adapter.adapterIndex), adapter.name.c_str(),
                       adapter.deviceName.c_str(), adapter.active ? "active" : "inactive");
        for (const SimDisplay &display : adapter.displays) {
            const SimDisplayState *state = driver.state().find(adapter.adapterIndex, display.displayIndex);
            // A display of the topology that has no entry in the state is left out of the report
            // altogether.
            if (!state)
                continue;
            text += format("  Display %d: monitor \"%s\", %s\n", int(display.displayIndex), display.monitorName.c_str(),
                           stateBitsText(display.stateBits).c_str());
            // The line appears only for a display with an EDID; 256 bytes in blocks of 128 show as
            // 2 blocks.
            if (!display.edid.empty())
                text += format("    Monitor EDID: %zu bytes (%zu blocks)\n", display.edid.size(),
                               display.edid.size() / DisplayPlatform::kEdidBlockSize);
            text += format("    Current mode: %dx%d@%.2f Hz, %d bits per pixel\n", int(state->mode.width),
                           int(state->mode.height), double(state->mode.refreshRate), int(state->mode.bitsPerPixel));
            text += format("    Overrides: %zu of %d\n", state->overrides.size(), int(kMaxOverrides));
            for (const ModeTimingRecord &record : state->overrides)
                text += "      " + describeOverride(record) + "\n";
        }
    }
    return text;
}
