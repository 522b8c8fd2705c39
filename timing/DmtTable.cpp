/* SPDX-License-Identifier: MIT */
#include "DmtTable.h"

#include <iterator>

namespace DisplayTiming {

namespace {

/* Porches and sync widths in pixels and lines, the clock in kHz, the
 * sync polarities horizontal then vertical. The
 * interlaced 1024x768 mode (ID 0x0f) is left out: overrides here are
 * progressive. Rows are in ID order. */
constexpr DmtMode kDmtModes[] = {
    {0x01, 640, 350, 85, 32, 64, 96, 32, 3, 60, 31500, false, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x02, 640, 400, 85, 32, 64, 96, 1, 3, 41, 31500, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x03, 720, 400, 85, 36, 72, 108, 1, 3, 42, 35500, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x04, 640, 480, 60, 16, 96, 48, 10, 2, 33, 25175, false, SyncPolarity::Negative, SyncPolarity::Negative},
    {0x05, 640, 480, 72, 24, 40, 128, 9, 3, 28, 31500, false, SyncPolarity::Negative, SyncPolarity::Negative},
    {0x06, 640, 480, 75, 16, 64, 120, 1, 3, 16, 31500, false, SyncPolarity::Negative, SyncPolarity::Negative},
    {0x07, 640, 480, 85, 56, 56, 80, 1, 3, 25, 36000, false, SyncPolarity::Negative, SyncPolarity::Negative},
    {0x08, 800, 600, 56, 24, 72, 128, 1, 2, 22, 36000, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x09, 800, 600, 60, 40, 128, 88, 1, 4, 23, 40000, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x0a, 800, 600, 72, 56, 120, 64, 37, 6, 23, 50000, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x0b, 800, 600, 75, 16, 80, 160, 1, 3, 21, 49500, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x0c, 800, 600, 85, 32, 64, 152, 1, 3, 27, 56250, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x0d, 800, 600, 120, 48, 32, 80, 3, 4, 29, 73250, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x0e, 848, 480, 60, 16, 112, 112, 6, 8, 23, 33750, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x10, 1024, 768, 60, 24, 136, 160, 3, 6, 29, 65000, false, SyncPolarity::Negative, SyncPolarity::Negative},
    {0x11, 1024, 768, 70, 24, 136, 144, 3, 6, 29, 75000, false, SyncPolarity::Negative, SyncPolarity::Negative},
    {0x12, 1024, 768, 75, 16, 96, 176, 1, 3, 28, 78750, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x13, 1024, 768, 85, 48, 96, 208, 1, 3, 36, 94500, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x14, 1024, 768, 120, 48, 32, 80, 3, 4, 38, 115500, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x15, 1152, 864, 75, 64, 128, 256, 1, 3, 32, 108000, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x16, 1280, 768, 60, 48, 32, 80, 3, 7, 12, 68250, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x17, 1280, 768, 60, 64, 128, 192, 3, 7, 20, 79500, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x18, 1280, 768, 75, 80, 128, 208, 3, 7, 27, 102250, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x19, 1280, 768, 85, 80, 136, 216, 3, 7, 31, 117500, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x1a, 1280, 768, 120, 48, 32, 80, 3, 7, 35, 140250, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x1b, 1280, 800, 60, 48, 32, 80, 3, 6, 14, 71000, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x1c, 1280, 800, 60, 72, 128, 200, 3, 6, 22, 83500, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x1d, 1280, 800, 75, 80, 128, 208, 3, 6, 29, 106500, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x1e, 1280, 800, 85, 80, 136, 216, 3, 6, 34, 122500, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x1f, 1280, 800, 120, 48, 32, 80, 3, 6, 38, 146250, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x20, 1280, 960, 60, 96, 112, 312, 1, 3, 36, 108000, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x21, 1280, 960, 85, 64, 160, 224, 1, 3, 47, 148500, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x22, 1280, 960, 120, 48, 32, 80, 3, 4, 50, 175500, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x23, 1280, 1024, 60, 48, 112, 248, 1, 3, 38, 108000, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x24, 1280, 1024, 75, 16, 144, 248, 1, 3, 38, 135000, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x25, 1280, 1024, 85, 64, 160, 224, 1, 3, 44, 157500, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x26, 1280, 1024, 120, 48, 32, 80, 3, 7, 50, 187250, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x27, 1360, 768, 60, 64, 112, 256, 3, 6, 18, 85500, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x28, 1360, 768, 120, 48, 32, 80, 3, 5, 37, 148250, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x29, 1400, 1050, 60, 48, 32, 80, 3, 4, 23, 101000, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x2a, 1400, 1050, 60, 88, 144, 232, 3, 4, 32, 121750, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x2b, 1400, 1050, 75, 104, 144, 248, 3, 4, 42, 156000, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x2c, 1400, 1050, 85, 104, 152, 256, 3, 4, 48, 179500, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x2d, 1400, 1050, 120, 48, 32, 80, 3, 4, 55, 208000, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x2e, 1440, 900, 60, 48, 32, 80, 3, 6, 17, 88750, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x2f, 1440, 900, 60, 80, 152, 232, 3, 6, 25, 106500, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x30, 1440, 900, 75, 96, 152, 248, 3, 6, 33, 136750, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x31, 1440, 900, 85, 104, 152, 256, 3, 6, 39, 157000, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x32, 1440, 900, 120, 48, 32, 80, 3, 6, 44, 182750, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x33, 1600, 1200, 60, 64, 192, 304, 1, 3, 46, 162000, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x34, 1600, 1200, 65, 64, 192, 304, 1, 3, 46, 175500, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x35, 1600, 1200, 70, 64, 192, 304, 1, 3, 46, 189000, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x36, 1600, 1200, 75, 64, 192, 304, 1, 3, 46, 202500, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x37, 1600, 1200, 85, 64, 192, 304, 1, 3, 46, 229500, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x38, 1600, 1200, 120, 48, 32, 80, 3, 4, 64, 268250, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x39, 1680, 1050, 60, 48, 32, 80, 3, 6, 21, 119000, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x3a, 1680, 1050, 60, 104, 176, 280, 3, 6, 30, 146250, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x3b, 1680, 1050, 75, 120, 176, 296, 3, 6, 40, 187000, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x3c, 1680, 1050, 85, 128, 176, 304, 3, 6, 46, 214750, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x3d, 1680, 1050, 120, 48, 32, 80, 3, 6, 53, 245500, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x3e, 1792, 1344, 60, 128, 200, 328, 1, 3, 46, 204750, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x3f, 1792, 1344, 75, 96, 216, 352, 1, 3, 69, 261000, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x40, 1792, 1344, 120, 48, 32, 80, 3, 4, 72, 333250, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x41, 1856, 1392, 60, 96, 224, 352, 1, 3, 43, 218250, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x42, 1856, 1392, 75, 128, 224, 352, 1, 3, 104, 288000, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x43, 1856, 1392, 120, 48, 32, 80, 3, 4, 74, 356500, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x44, 1920, 1200, 60, 48, 32, 80, 3, 6, 26, 154000, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x45, 1920, 1200, 60, 136, 200, 336, 3, 6, 36, 193250, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x46, 1920, 1200, 75, 136, 208, 344, 3, 6, 46, 245250, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x47, 1920, 1200, 85, 144, 208, 352, 3, 6, 53, 281250, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x48, 1920, 1200, 120, 48, 32, 80, 3, 6, 62, 317000, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x49, 1920, 1440, 60, 128, 208, 344, 1, 3, 56, 234000, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x4a, 1920, 1440, 75, 144, 224, 352, 1, 3, 56, 297000, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x4b, 1920, 1440, 120, 48, 32, 80, 2, 3, 78, 380500, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x4c, 2560, 1600, 60, 48, 32, 80, 3, 6, 37, 268500, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x4d, 2560, 1600, 60, 192, 280, 472, 3, 6, 49, 348500, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x4e, 2560, 1600, 75, 208, 280, 488, 3, 6, 63, 443250, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x4f, 2560, 1600, 85, 208, 280, 488, 3, 6, 73, 505250, false, SyncPolarity::Negative, SyncPolarity::Positive},
    {0x50, 2560, 1600, 120, 48, 32, 80, 3, 6, 85, 552750, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x51, 1366, 768, 60, 70, 143, 213, 3, 3, 24, 85500, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x52, 1920, 1080, 60, 88, 44, 148, 4, 5, 36, 148500, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x53, 1600, 900, 60, 24, 80, 96, 1, 3, 96, 108000, true, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x54, 2048, 1152, 60, 26, 80, 96, 1, 3, 44, 162000, true, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x55, 1280, 720, 60, 110, 40, 220, 5, 5, 20, 74250, false, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x56, 1366, 768, 60, 14, 56, 64, 1, 3, 28, 72000, true, SyncPolarity::Positive, SyncPolarity::Positive},
    {0x57, 4096, 2160, 60, 8, 32, 40, 48, 8, 6, 556744, true, SyncPolarity::Positive, SyncPolarity::Negative},
    {0x58, 4096, 2160, 60, 8, 32, 40, 48, 8, 6, 556188, true, SyncPolarity::Positive, SyncPolarity::Negative},
};

} // namespace

// Hands out the table itself, not a copy. The rows are constants that live as long as the program,
// so the pointer stays valid and the caller must not free it.
const DmtMode *dmtModes(std::size_t &count)
{
    // The count is 87, for IDs 0x01 to 0x58 without 0x0f. Because of that gap a row's position
    // can't be worked out from its ID: 0x0e is at index 13 and 0x10 at index 14. Code that wants
    // an ID should call findDmtModeById instead of indexing.
    count = std::size(kDmtModes);
    return kDmtModes;
}

// Looks a mode up by size and rate, which don't always name a single row. Where both kinds exist,
// normal blanking wins over reduced blanking, wherever the two stand in the table. The result
// points into the table, or is null when no row matches.
const DmtMode *findDmtMode(int32_t width, int32_t height, int32_t refreshRate)
{
    // Holds the fallback while the scan goes on, since a reduced-blanking row may come before its
    // normal counterpart. For 1280x768 at 60, row 0x16 is remembered here and then 0x17 is
    // returned.
    const DmtMode *reduced = nullptr;
    for (const DmtMode &mode : kDmtModes) {
        // The match is exact, against the whole-number rate in the row and not the rate its clock
        // gives. Row 0x04 has 800 x 525 pixels in total at 25175 kHz, about 59.94 Hz, yet it is
        // found under 60 and not under 59.
        if (mode.width != width || mode.height != height || mode.refreshRate != refreshRate)
            continue;
        // No two normal-blanking rows share a size and rate, so the first one found is the only
        // one and the scan can stop. For 1366x768 at 60 that is 0x51, and the reduced row 0x56 is
        // never reached.
        if (!mode.reducedBlanking)
            return &mode;
        // Keeping the first one matters for 4096x2160 at 60, where both rows are reduced. The
        // earlier row, 0x57, is the answer, so changing the order of these two would change the
        // result.
        if (!reduced)
            reduced = &mode;
    }
    // Reached only when no normal-blanking row matched. 1024x768 at 120 gives the reduced row 0x14
    // here, while 1920x1080 at 120 has no row at all and gives null.
    return reduced;
}

// The way to rows that a search by size and rate passes over, such as 0x16, 0x56 and 0x58. IDs are
// unique in the table, so the first match is the only one.
const DmtMode *findDmtModeById(int32_t id)
{
    for (const DmtMode &mode : kDmtModes) {
        if (mode.id == id)
            return &mode;
    }
    // Covers the omitted 0x0f as well as numbers outside the table, such as 0, a negative value or
    // 0x59. Callers have to test for null before passing the row to dmtTiming.
    return nullptr;
}

// Turns a row's separate porches and sync widths into positions and totals counted from the first
// visible pixel and line. The back porch gets no field of its own; it is what remains of the total
// after the sync ends.
Timing dmtTiming(const DmtMode &mode)
{
    Timing timing;
    timing.hDisplay = mode.width;
    // The front porch lies between the picture and the sync pulse. For 0x52, 1920 + 88 puts the
    // sync start at 2008.
    timing.hSyncStart = mode.width + mode.hFrontPorch;
    timing.hSyncWidth = mode.hSync;
    // For 0x52 this is 1920 + 88 + 44 + 148 = 2200. Taking away the sync start of 2008 and the
    // width of 44 gives back the porch of 148.
    timing.hTotal = mode.width + mode.hFrontPorch + mode.hSync + mode.hBackPorch;
    timing.vDisplay = mode.height;
    timing.vSyncStart = mode.height + mode.vFrontPorch;
    timing.vSyncWidth = mode.vSync;
    // The same sum in lines: 1080 + 4 + 5 + 36 = 1125 for 0x52. With 2200 pixels a line and a
    // clock of 148.5 MHz, that comes to exactly 60 Hz.
    timing.vTotal = mode.height + mode.vFrontPorch + mode.vSync + mode.vBackPorch;
    // The polarities come from the row because they can't be told from the kind of blanking. The
    // reduced row 0x16 is positive and negative, while 0x53, also reduced, is positive in both
    // directions.
    timing.hSyncPolarity = mode.hSyncPolarity;
    timing.vSyncPolarity = mode.vSyncPolarity;
    // The table holds kHz and Timing holds Hz. Widening before the multiplication keeps the
    // product in 64 bits, whatever clock a later row brings. The clock is also what separates 0x57
    // from 0x58: their geometry is the same, but 556744 kHz gives about 60 Hz and 556188 kHz about
    // 59.94 Hz.
    timing.pixelClockHz = uint64_t(mode.pixelClockKHz) * 1000;
    return timing;
}

} // namespace DisplayTiming
