/* SPDX-License-Identifier: MIT */
#include "VideoFormatTable.h"

#include "Formulas.h"

#include <cmath>
#include <iterator>
#include <string>

namespace DisplayTiming {

namespace {

// Holds the CTA-861 video formats and the HDMI ones as constant tables and expands a row into a
// full Timing. A code means something only together with its table, so the lookups take both.
// videoFormatTimingOf is the checked path: it finds the row, refuses an unknown code or a video
// rate the format lacks, and then lets videoFormatTiming add up the porches. videoFormatRateHz
// goes through the same expansion, so the rate agrees with the timing. The tables are read-only
// and there is no other shared state.
constexpr SyncPolarity kP = SyncPolarity::Positive;
// The horizontal polarity comes first in a row. VIC 39 is the one row where the two differ, so
// swapping the columns would show up there alone.
constexpr SyncPolarity kN = SyncPolarity::Negative;

/* Columns: code, width, height, interlaced, horizontal front porch, sync
 * and back porch, vertical front porch, sync and back porch, clock in kHz,
 * sync polarities horizontal then vertical, has the video rate, shape,
 * and for VIC 39 alone, fields equal. Checked field by field against
 * edid-decode (tests/timing). */
// clang-format off
constexpr VideoFormat kVics[] = {
    {1, 640, 480, false, 16, 96, 48, 10, 2, 33, 25175, kN, kN, false, "4:3"},
    {2, 720, 480, false, 16, 62, 60, 9, 6, 30, 27000, kN, kN, false, "4:3"},
    {3, 720, 480, false, 16, 62, 60, 9, 6, 30, 27000, kN, kN, false, "16:9"},
    {4, 1280, 720, false, 110, 40, 220, 5, 5, 20, 74250, kP, kP, true, "16:9"},
    {5, 1920, 1080, true, 88, 44, 148, 2, 5, 15, 74250, kP, kP, true, "16:9"},
    {6, 1440, 480, true, 38, 124, 114, 4, 3, 15, 27000, kN, kN, false, "4:3"},
    {7, 1440, 480, true, 38, 124, 114, 4, 3, 15, 27000, kN, kN, false, "16:9"},
    {8, 1440, 240, false, 38, 124, 114, 4, 3, 15, 27000, kN, kN, false, "4:3"},
    {9, 1440, 240, false, 38, 124, 114, 4, 3, 15, 27000, kN, kN, false, "16:9"},
    {10, 2880, 480, true, 76, 248, 228, 4, 3, 15, 54000, kN, kN, false, "4:3"},
    {11, 2880, 480, true, 76, 248, 228, 4, 3, 15, 54000, kN, kN, false, "16:9"},
    {12, 2880, 240, false, 76, 248, 228, 4, 3, 15, 54000, kN, kN, false, "4:3"},
    {13, 2880, 240, false, 76, 248, 228, 4, 3, 15, 54000, kN, kN, false, "16:9"},
    {14, 1440, 480, false, 32, 124, 120, 9, 6, 30, 54000, kN, kN, false, "4:3"},
    {15, 1440, 480, false, 32, 124, 120, 9, 6, 30, 54000, kN, kN, false, "16:9"},
    {16, 1920, 1080, false, 88, 44, 148, 4, 5, 36, 148500, kP, kP, true, "16:9"},
    {17, 720, 576, false, 12, 64, 68, 5, 5, 39, 27000, kN, kN, false, "4:3"},
    {18, 720, 576, false, 12, 64, 68, 5, 5, 39, 27000, kN, kN, false, "16:9"},
    {19, 1280, 720, false, 440, 40, 220, 5, 5, 20, 74250, kP, kP, false, "16:9"},
    {20, 1920, 1080, true, 528, 44, 148, 2, 5, 15, 74250, kP, kP, false, "16:9"},
    {21, 1440, 576, true, 24, 126, 138, 2, 3, 19, 27000, kN, kN, false, "4:3"},
    {22, 1440, 576, true, 24, 126, 138, 2, 3, 19, 27000, kN, kN, false, "16:9"},
    {23, 1440, 288, false, 24, 126, 138, 2, 3, 19, 27000, kN, kN, false, "4:3"},
    {24, 1440, 288, false, 24, 126, 138, 2, 3, 19, 27000, kN, kN, false, "16:9"},
    {25, 2880, 576, true, 48, 252, 276, 2, 3, 19, 54000, kN, kN, false, "4:3"},
    {26, 2880, 576, true, 48, 252, 276, 2, 3, 19, 54000, kN, kN, false, "16:9"},
    {27, 2880, 288, false, 48, 252, 276, 2, 3, 19, 54000, kN, kN, false, "4:3"},
    {28, 2880, 288, false, 48, 252, 276, 2, 3, 19, 54000, kN, kN, false, "16:9"},
    {29, 1440, 576, false, 24, 128, 136, 5, 5, 39, 54000, kN, kN, false, "4:3"},
    {30, 1440, 576, false, 24, 128, 136, 5, 5, 39, 54000, kN, kN, false, "16:9"},
    {31, 1920, 1080, false, 528, 44, 148, 4, 5, 36, 148500, kP, kP, false, "16:9"},
    {32, 1920, 1080, false, 638, 44, 148, 4, 5, 36, 74250, kP, kP, true, "16:9"},
    {33, 1920, 1080, false, 528, 44, 148, 4, 5, 36, 74250, kP, kP, false, "16:9"},
    {34, 1920, 1080, false, 88, 44, 148, 4, 5, 36, 74250, kP, kP, true, "16:9"},
    {35, 2880, 480, false, 64, 248, 240, 9, 6, 30, 108000, kN, kN, false, "4:3"},
    {36, 2880, 480, false, 64, 248, 240, 9, 6, 30, 108000, kN, kN, false, "16:9"},
    {37, 2880, 576, false, 48, 256, 272, 5, 5, 39, 108000, kN, kN, false, "4:3"},
    {38, 2880, 576, false, 48, 256, 272, 5, 5, 39, 108000, kN, kN, false, "16:9"},
    {39, 1920, 1080, true, 32, 168, 184, 23, 5, 57, 72000, kP, kN, false, "16:9", true},
    {40, 1920, 1080, true, 528, 44, 148, 2, 5, 15, 148500, kP, kP, false, "16:9"},
    {41, 1280, 720, false, 440, 40, 220, 5, 5, 20, 148500, kP, kP, false, "16:9"},
    {42, 720, 576, false, 12, 64, 68, 5, 5, 39, 54000, kN, kN, false, "4:3"},
    {43, 720, 576, false, 12, 64, 68, 5, 5, 39, 54000, kN, kN, false, "16:9"},
    {44, 1440, 576, true, 24, 126, 138, 2, 3, 19, 54000, kN, kN, false, "4:3"},
    {45, 1440, 576, true, 24, 126, 138, 2, 3, 19, 54000, kN, kN, false, "16:9"},
    {46, 1920, 1080, true, 88, 44, 148, 2, 5, 15, 148500, kP, kP, true, "16:9"},
    {47, 1280, 720, false, 110, 40, 220, 5, 5, 20, 148500, kP, kP, true, "16:9"},
    {48, 720, 480, false, 16, 62, 60, 9, 6, 30, 54000, kN, kN, false, "4:3"},
    {49, 720, 480, false, 16, 62, 60, 9, 6, 30, 54000, kN, kN, false, "16:9"},
    {50, 1440, 480, true, 38, 124, 114, 4, 3, 15, 54000, kN, kN, false, "4:3"},
    {51, 1440, 480, true, 38, 124, 114, 4, 3, 15, 54000, kN, kN, false, "16:9"},
    {52, 720, 576, false, 12, 64, 68, 5, 5, 39, 108000, kN, kN, false, "4:3"},
    {53, 720, 576, false, 12, 64, 68, 5, 5, 39, 108000, kN, kN, false, "16:9"},
    {54, 1440, 576, true, 24, 126, 138, 2, 3, 19, 108000, kN, kN, false, "4:3"},
    {55, 1440, 576, true, 24, 126, 138, 2, 3, 19, 108000, kN, kN, false, "16:9"},
    {56, 720, 480, false, 16, 62, 60, 9, 6, 30, 108000, kN, kN, false, "4:3"},
    {57, 720, 480, false, 16, 62, 60, 9, 6, 30, 108000, kN, kN, false, "16:9"},
    {58, 1440, 480, true, 38, 124, 114, 4, 3, 15, 108000, kN, kN, false, "4:3"},
    {59, 1440, 480, true, 38, 124, 114, 4, 3, 15, 108000, kN, kN, false, "16:9"},
    {60, 1280, 720, false, 1760, 40, 220, 5, 5, 20, 59400, kP, kP, true, "16:9"},
    {61, 1280, 720, false, 2420, 40, 220, 5, 5, 20, 74250, kP, kP, false, "16:9"},
    {62, 1280, 720, false, 1760, 40, 220, 5, 5, 20, 74250, kP, kP, true, "16:9"},
    {63, 1920, 1080, false, 88, 44, 148, 4, 5, 36, 297000, kP, kP, true, "16:9"},
    {64, 1920, 1080, false, 528, 44, 148, 4, 5, 36, 297000, kP, kP, false, "16:9"},
    {65, 1280, 720, false, 1760, 40, 220, 5, 5, 20, 59400, kP, kP, true, "64:27"},
    {66, 1280, 720, false, 2420, 40, 220, 5, 5, 20, 74250, kP, kP, false, "64:27"},
    {67, 1280, 720, false, 1760, 40, 220, 5, 5, 20, 74250, kP, kP, true, "64:27"},
    {68, 1280, 720, false, 440, 40, 220, 5, 5, 20, 74250, kP, kP, false, "64:27"},
    {69, 1280, 720, false, 110, 40, 220, 5, 5, 20, 74250, kP, kP, true, "64:27"},
    {70, 1280, 720, false, 440, 40, 220, 5, 5, 20, 148500, kP, kP, false, "64:27"},
    {71, 1280, 720, false, 110, 40, 220, 5, 5, 20, 148500, kP, kP, true, "64:27"},
    {72, 1920, 1080, false, 638, 44, 148, 4, 5, 36, 74250, kP, kP, true, "64:27"},
    {73, 1920, 1080, false, 528, 44, 148, 4, 5, 36, 74250, kP, kP, false, "64:27"},
    {74, 1920, 1080, false, 88, 44, 148, 4, 5, 36, 74250, kP, kP, true, "64:27"},
    {75, 1920, 1080, false, 528, 44, 148, 4, 5, 36, 148500, kP, kP, false, "64:27"},
    {76, 1920, 1080, false, 88, 44, 148, 4, 5, 36, 148500, kP, kP, true, "64:27"},
    {77, 1920, 1080, false, 528, 44, 148, 4, 5, 36, 297000, kP, kP, false, "64:27"},
    {78, 1920, 1080, false, 88, 44, 148, 4, 5, 36, 297000, kP, kP, true, "64:27"},
    {79, 1680, 720, false, 1360, 40, 220, 5, 5, 20, 59400, kP, kP, true, "64:27"},
    {80, 1680, 720, false, 1228, 40, 220, 5, 5, 20, 59400, kP, kP, false, "64:27"},
    {81, 1680, 720, false, 700, 40, 220, 5, 5, 20, 59400, kP, kP, true, "64:27"},
    {82, 1680, 720, false, 260, 40, 220, 5, 5, 20, 82500, kP, kP, false, "64:27"},
    {83, 1680, 720, false, 260, 40, 220, 5, 5, 20, 99000, kP, kP, true, "64:27"},
    {84, 1680, 720, false, 60, 40, 220, 5, 5, 95, 165000, kP, kP, false, "64:27"},
    {85, 1680, 720, false, 60, 40, 220, 5, 5, 95, 198000, kP, kP, true, "64:27"},
    {86, 2560, 1080, false, 998, 44, 148, 4, 5, 11, 99000, kP, kP, true, "64:27"},
    {87, 2560, 1080, false, 448, 44, 148, 4, 5, 36, 90000, kP, kP, false, "64:27"},
    {88, 2560, 1080, false, 768, 44, 148, 4, 5, 36, 118800, kP, kP, true, "64:27"},
    {89, 2560, 1080, false, 548, 44, 148, 4, 5, 36, 185625, kP, kP, false, "64:27"},
    {90, 2560, 1080, false, 248, 44, 148, 4, 5, 11, 198000, kP, kP, true, "64:27"},
    {91, 2560, 1080, false, 218, 44, 148, 4, 5, 161, 371250, kP, kP, false, "64:27"},
    {92, 2560, 1080, false, 548, 44, 148, 4, 5, 161, 495000, kP, kP, true, "64:27"},
    {93, 3840, 2160, false, 1276, 88, 296, 8, 10, 72, 297000, kP, kP, true, "16:9"},
    {94, 3840, 2160, false, 1056, 88, 296, 8, 10, 72, 297000, kP, kP, false, "16:9"},
    {95, 3840, 2160, false, 176, 88, 296, 8, 10, 72, 297000, kP, kP, true, "16:9"},
    {96, 3840, 2160, false, 1056, 88, 296, 8, 10, 72, 594000, kP, kP, false, "16:9"},
    {97, 3840, 2160, false, 176, 88, 296, 8, 10, 72, 594000, kP, kP, true, "16:9"},
    {98, 4096, 2160, false, 1020, 88, 296, 8, 10, 72, 297000, kP, kP, true, "256:135"},
    {99, 4096, 2160, false, 968, 88, 128, 8, 10, 72, 297000, kP, kP, false, "256:135"},
    {100, 4096, 2160, false, 88, 88, 128, 8, 10, 72, 297000, kP, kP, true, "256:135"},
    {101, 4096, 2160, false, 968, 88, 128, 8, 10, 72, 594000, kP, kP, false, "256:135"},
    {102, 4096, 2160, false, 88, 88, 128, 8, 10, 72, 594000, kP, kP, true, "256:135"},
    {103, 3840, 2160, false, 1276, 88, 296, 8, 10, 72, 297000, kP, kP, true, "64:27"},
    {104, 3840, 2160, false, 1056, 88, 296, 8, 10, 72, 297000, kP, kP, false, "64:27"},
    {105, 3840, 2160, false, 176, 88, 296, 8, 10, 72, 297000, kP, kP, true, "64:27"},
    {106, 3840, 2160, false, 1056, 88, 296, 8, 10, 72, 594000, kP, kP, false, "64:27"},
    {107, 3840, 2160, false, 176, 88, 296, 8, 10, 72, 594000, kP, kP, true, "64:27"},
    {108, 1280, 720, false, 960, 40, 220, 5, 5, 20, 90000, kP, kP, true, "16:9"},
    {109, 1280, 720, false, 960, 40, 220, 5, 5, 20, 90000, kP, kP, true, "64:27"},
    {110, 1680, 720, false, 810, 40, 220, 5, 5, 20, 99000, kP, kP, true, "64:27"},
    {111, 1920, 1080, false, 638, 44, 148, 4, 5, 36, 148500, kP, kP, true, "16:9"},
    {112, 1920, 1080, false, 638, 44, 148, 4, 5, 36, 148500, kP, kP, true, "64:27"},
    {113, 2560, 1080, false, 998, 44, 148, 4, 5, 11, 198000, kP, kP, true, "64:27"},
    {114, 3840, 2160, false, 1276, 88, 296, 8, 10, 72, 594000, kP, kP, true, "16:9"},
    {115, 4096, 2160, false, 1020, 88, 296, 8, 10, 72, 594000, kP, kP, true, "256:135"},
    {116, 3840, 2160, false, 1276, 88, 296, 8, 10, 72, 594000, kP, kP, true, "64:27"},
    {117, 3840, 2160, false, 1056, 88, 296, 8, 10, 72, 1188000, kP, kP, false, "16:9"},
    {118, 3840, 2160, false, 176, 88, 296, 8, 10, 72, 1188000, kP, kP, true, "16:9"},
    {119, 3840, 2160, false, 1056, 88, 296, 8, 10, 72, 1188000, kP, kP, false, "64:27"},
    {120, 3840, 2160, false, 176, 88, 296, 8, 10, 72, 1188000, kP, kP, true, "64:27"},
    {121, 5120, 2160, false, 1996, 88, 296, 8, 10, 22, 396000, kP, kP, true, "64:27"},
    {122, 5120, 2160, false, 1696, 88, 296, 8, 10, 22, 396000, kP, kP, false, "64:27"},
    {123, 5120, 2160, false, 664, 88, 128, 8, 10, 22, 396000, kP, kP, true, "64:27"},
    {124, 5120, 2160, false, 746, 88, 296, 8, 10, 297, 742500, kP, kP, true, "64:27"},
    {125, 5120, 2160, false, 1096, 88, 296, 8, 10, 72, 742500, kP, kP, false, "64:27"},
    {126, 5120, 2160, false, 164, 88, 128, 8, 10, 72, 742500, kP, kP, true, "64:27"},
    {127, 5120, 2160, false, 1096, 88, 296, 8, 10, 72, 1485000, kP, kP, false, "64:27"},
    {193, 5120, 2160, false, 164, 88, 128, 8, 10, 72, 1485000, kP, kP, true, "64:27"},
    {194, 7680, 4320, false, 2552, 176, 592, 16, 20, 144, 1188000, kP, kP, true, "16:9"},
    {195, 7680, 4320, false, 2352, 176, 592, 16, 20, 44, 1188000, kP, kP, false, "16:9"},
    {196, 7680, 4320, false, 552, 176, 592, 16, 20, 44, 1188000, kP, kP, true, "16:9"},
    {197, 7680, 4320, false, 2552, 176, 592, 16, 20, 144, 2376000, kP, kP, true, "16:9"},
    {198, 7680, 4320, false, 2352, 176, 592, 16, 20, 44, 2376000, kP, kP, false, "16:9"},
    {199, 7680, 4320, false, 552, 176, 592, 16, 20, 44, 2376000, kP, kP, true, "16:9"},
    {200, 7680, 4320, false, 2112, 176, 592, 16, 20, 144, 4752000, kP, kP, false, "16:9"},
    {201, 7680, 4320, false, 352, 176, 592, 16, 20, 144, 4752000, kP, kP, true, "16:9"},
    {202, 7680, 4320, false, 2552, 176, 592, 16, 20, 144, 1188000, kP, kP, true, "64:27"},
    {203, 7680, 4320, false, 2352, 176, 592, 16, 20, 44, 1188000, kP, kP, false, "64:27"},
    {204, 7680, 4320, false, 552, 176, 592, 16, 20, 44, 1188000, kP, kP, true, "64:27"},
    {205, 7680, 4320, false, 2552, 176, 592, 16, 20, 144, 2376000, kP, kP, true, "64:27"},
    {206, 7680, 4320, false, 2352, 176, 592, 16, 20, 44, 2376000, kP, kP, false, "64:27"},
    {207, 7680, 4320, false, 552, 176, 592, 16, 20, 44, 2376000, kP, kP, true, "64:27"},
    {208, 7680, 4320, false, 2112, 176, 592, 16, 20, 144, 4752000, kP, kP, false, "64:27"},
    {209, 7680, 4320, false, 352, 176, 592, 16, 20, 144, 4752000, kP, kP, true, "64:27"},
    {210, 10240, 4320, false, 1492, 176, 592, 16, 20, 594, 1485000, kP, kP, true, "64:27"},
    {211, 10240, 4320, false, 2492, 176, 592, 16, 20, 44, 1485000, kP, kP, false, "64:27"},
    {212, 10240, 4320, false, 288, 176, 296, 16, 20, 144, 1485000, kP, kP, true, "64:27"},
    {213, 10240, 4320, false, 1492, 176, 592, 16, 20, 594, 2970000, kP, kP, true, "64:27"},
    {214, 10240, 4320, false, 2492, 176, 592, 16, 20, 44, 2970000, kP, kP, false, "64:27"},
    {215, 10240, 4320, false, 288, 176, 296, 16, 20, 144, 2970000, kP, kP, true, "64:27"},
    {216, 10240, 4320, false, 2192, 176, 592, 16, 20, 144, 5940000, kP, kP, false, "64:27"},
    {217, 10240, 4320, false, 288, 176, 296, 16, 20, 144, 5940000, kP, kP, true, "64:27"},
    {218, 4096, 2160, false, 800, 88, 296, 8, 10, 72, 1188000, kP, kP, false, "256:135"},
    {219, 4096, 2160, false, 88, 88, 128, 8, 10, 72, 1188000, kP, kP, true, "256:135"},
};

// Same columns as kVics, but a numbering of its own: code 1 is 3840x2160 here and 640x480 there.
// The four rows repeat the timings of VICs 95, 94, 93 and 98, in that order, and a correction to
// one of those belongs in both tables.
constexpr VideoFormat kHdmiVics[] = {
    {1, 3840, 2160, false, 176, 88, 296, 8, 10, 72, 297000, kP, kP, true, "16:9"},
    {2, 3840, 2160, false, 1056, 88, 296, 8, 10, 72, 297000, kP, kP, false, "16:9"},
    {3, 3840, 2160, false, 1276, 88, 296, 8, 10, 72, 297000, kP, kP, true, "16:9"},
    {4, 4096, 2160, false, 1020, 88, 296, 8, 10, 72, 297000, kP, kP, true, "256:135"},
};
// clang-format on

} // namespace

// Hands out a pointer to the first row of a static table and writes the number of rows to count.
// The rows live as long as the program, so the caller must not free them and may keep pointers to
// them.
const VideoFormat *videoFormats(VideoFormatCodes codes, std::size_t &count)
{
    if (codes == VideoFormatCodes::HdmiVic) {
        // The count is taken from the array itself, so a row added to the table is searched
        // without a change here.
        count = std::size(kHdmiVics);
        return kHdmiVics;
    }
    // Every value other than HdmiVic ends up here and gets the CTA-861 table.
    count = std::size(kVics);
    return kVics;
}

// Returns a pointer into the static table, or nullptr for a code the table does not have, such as
// 0 or 128. Callers have to test for that before they read the row.
const VideoFormat *findVideoFormat(VideoFormatCodes codes, int32_t code)
{
    std::size_t count = 0;
    const VideoFormat *formats = videoFormats(codes, count);
    // Searches row by row because a code is not an index: kVics starts at 1 and jumps from 127 to
    // 193, so code 193 sits at index 127. The order of the rows therefore does not matter to the
    // result, as long as each code occurs once in its table.
    for (std::size_t i = 0; i < count; ++i) {
        if (formats[i].code == code)
            return &formats[i];
    }
    return nullptr;
}

// Adds up the porches and syncs of a row into the positions a Timing uses. It takes videoRate at
// its word and does not look at hasVideoRate; videoFormatTimingOf makes that check first. The
// shape is not part of a Timing, so VIC 2 and VIC 3, which differ in shape alone, give the same
// result.
Timing videoFormatTiming(const VideoFormat &format, bool videoRate)
{
    /* An interlaced frame has two fields, each half a line longer than
     * its porches and sync count (unless the fields are equal), as X11
     * modelines write a frame. */
    const int32_t fields = format.interlaced ? 2 : 1;
    // The two half lines of a frame make one whole line, hence 1 and not 2. VIC 39 has equal
    // fields and gets none: 1080 + 2 * (23 + 5 + 57) is its full 1250 lines.
    const int32_t halfLines = format.interlaced && !format.equalFields ? 1 : 0;
    Timing timing;
    timing.hDisplay = format.width;
    // The table gives a porch, the Timing wants a position on the line, so the displayed width is
    // added. For VIC 16 that is 1920 + 88 = 2008.
    timing.hSyncStart = format.width + format.hFrontPorch;
    timing.hSyncWidth = format.hSync;
    // Displayed width and all the blanking together: 1920 + 88 + 44 + 148 = 2200 for VIC 16.
    // Interlacing does not change the length of a line, so nothing is doubled horizontally.
    timing.hTotal = format.width + format.hFrontPorch + format.hSync + format.hBackPorch;
    // The height in the table is that of the whole frame even for an interlaced format, so it is
    // not multiplied by fields. Only the porches and the sync are given for one field.
    timing.vDisplay = format.height;
    // For VIC 5 this is 1080 + 2 * 2 = 1084. The extra line of an interlaced frame is left to the
    // total and does not move the sync.
    timing.vSyncStart = format.height + fields * format.vFrontPorch;
    timing.vSyncWidth = fields * format.vSync;
    // VIC 5 gives 1080 + 2 * (2 + 5 + 15) + 1 = 1125 lines. Without the added line the frame would
    // have 1124 and its rate would come out slightly above 30 Hz.
    timing.vTotal = format.height + fields * (format.vFrontPorch + format.vSync + format.vBackPorch) + halfLines;
    timing.hSyncPolarity = format.hSyncPolarity;
    timing.vSyncPolarity = format.vSyncPolarity;
    // Widened before the multiplication, because the fastest formats pass 32 bits in Hz: 5940000
    // kHz for VIC 216 is 5940000000 Hz, above the 4294967295 a uint32_t can hold.
    const uint64_t clockHz = uint64_t(format.pixelClockKHz) * 1000;
    // Scales by 1000/1001 in whole numbers, and adding 500, about half the divisor, rounds to the
    // nearest Hz. 74250000 Hz becomes 74175824 Hz. Multiplying first keeps the digits that
    // dividing first would lose, and the largest product, about 5.94e12, is far from the 64-bit
    // limit.
    timing.pixelClockHz = videoRate ? (clockHz * 1000 + 500) / 1001 : clockHz;
    // Carried along because the line counts above describe a whole frame. Without the flag, VIC 5
    // would read as a progressive mode at 30 Hz.
    timing.interlaced = format.interlaced;
    return timing;
}

// Success means that the format is defined, not that the driver's record can hold it: VIC 117
// needs 1188 MHz, more than the 655.35 MHz checkRecordFit allows. A caller that writes the timing
// to the record has to check that separately.
TimingResult videoFormatTimingOf(VideoFormatCodes codes, int32_t code, bool videoRate)
{
    // Built before the lookup because both messages below need it, and when the lookup fails there
    // is no row to take a name from.
    const std::string name = std::string(videoFormatCodesName(codes)) + " " + std::to_string(code);
    const VideoFormat *format = findVideoFormat(codes, code);
    if (!format)
        return timingError("CTA-861 defines no " + name);
    // Must follow the null test, since it reads the row. VIC 1 is refused here, for example: its
    // 25175 kHz over 800 x 525 already runs at 59.94 Hz, and scaling it again would slow it
    // further.
    if (videoRate && !format->hasVideoRate)
        return timingError(name + " has no video rate (x 1000/1001)");
    TimingResult result;
    result.ok = true;
    result.timing = videoFormatTiming(*format, videoRate);
    return result;
}

// The text is put in front of a code in messages, as in "HDMI VIC 2" or "VIC 16". It is a string
// literal, so it needs no freeing.
const char *videoFormatCodesName(VideoFormatCodes codes)
{
    return codes == VideoFormatCodes::HdmiVic ? "HDMI VIC" : "VIC";
}

// Gives the rate by which a format is usually known: fields per second for an interlaced one,
// frames per second otherwise. As with videoFormatTiming, a video rate is computed without asking
// whether the format has one.
double videoFormatRateHz(const VideoFormat &format, bool videoRate)
{
    // Uses the exact clock of the format, not the 10 kHz steps of the driver's record, so the rate
    // the driver runs at can differ slightly.
    const double frameRate = refreshRateHz(videoFormatTiming(format, videoRate));
    // refreshRateHz divides by the lines of the whole frame, which holds two fields. VIC 5 comes
    // out there as 74250000 / (2200 * 1125) = 30 and is returned as 60; VIC 39 goes from 25 to 50.
    return format.interlaced ? 2.0 * frameRate : frameRate;
}

} // namespace DisplayTiming
