/* SPDX-License-Identifier: MIT */
/*
 * One display timing as the standards and X11 modelines describe it, and
 * what becomes of it in the driver's detailed timing record: the clock in
 * 10 kHz steps, 16-bit signed positions, no sync polarities.
 */
#ifndef DRELLIK_TIMING_TIMING_H
#define DRELLIK_TIMING_TIMING_H

#include <cstdint>
#include <string>

namespace DisplayTiming {

/* A timing read back from the driver's record has no polarity at all. */
enum class SyncPolarity { Unspecified, Positive, Negative };

/* Positions in pixels and lines; sync start is a position on the line,
 * not a porch. For an interlaced timing the vertical values count the
 * lines of the whole frame, as X11 modelines do. */
struct Timing {
    int32_t hDisplay = 0;
    int32_t hSyncStart = 0;
    int32_t hSyncWidth = 0;
    int32_t hTotal = 0;
    int32_t vDisplay = 0;
    int32_t vSyncStart = 0;
    int32_t vSyncWidth = 0;
    int32_t vTotal = 0;
    SyncPolarity hSyncPolarity = SyncPolarity::Unspecified;
    SyncPolarity vSyncPolarity = SyncPolarity::Unspecified;
    /* Hz, so that a modeline's clock keeps every digit it was given. */
    uint64_t pixelClockHz = 0;
    bool interlaced = false;
};

/* The eight positions, in the order the driver's record keeps them: each
 * by its name, which drellikctl's documents use too, and by the words a
 * message uses for it. */
struct TimingField {
    const char *name;
    const char *words;
    int32_t Timing::*member;
};
constexpr TimingField kTimingFields[] = {
    {"hTotal", "horizontal total", &Timing::hTotal},
    {"hDisplay", "displayed width", &Timing::hDisplay},
    {"hSyncStart", "horizontal sync start", &Timing::hSyncStart},
    {"hSyncWidth", "horizontal sync width", &Timing::hSyncWidth},
    {"vTotal", "vertical total", &Timing::vTotal},
    {"vDisplay", "displayed height", &Timing::vDisplay},
    {"vSyncStart", "vertical sync start", &Timing::vSyncStart},
    {"vSyncWidth", "vertical sync width", &Timing::vSyncWidth},
};

/* The record's limits: its clock field holds 16 bits of 10 kHz, its
 * positions are signed 16-bit. Checked against the record's layout in
 * display/VrelRecords.h. */
constexpr uint32_t kRecordClockStepHz = 10000;
constexpr uint32_t kRecordMaxClockSteps = 65535;
constexpr int32_t kRecordMaxField = 32767;

/* The largest mode the driver takes when it computes the timing itself:
 * its record then carries only width, height and rate, and the driver
 * decides what it runs. Its mode switch takes rates to 1000 Hz too. */
constexpr int32_t kDriverMaxSize = 16384;
constexpr int32_t kDriverMaxRefreshRate = 1000;

/* Whose limit an operator meets, as a message names it. */
constexpr char kDriverTakes[] = "the driver takes";
constexpr char kRecordHolds[] = "the driver's record holds";

/* The words after a value above a limit, naming whose it is: "is more
 * than the driver takes (16384)". */
std::string moreThanText(int64_t limit, const char *owner);

/* The clock in the record's 10 kHz steps, rounded half up as the program
 * writes it; may exceed what the record holds (see checkRecordFit). */
uint64_t recordClockSteps(const Timing &timing);

/* The timing as the record would give it back: the clock in whole 10 kHz
 * steps, no polarities. */
Timing asRecorded(const Timing &timing);

/* The frame rate in Hz (for an interlaced timing the frame, not the
 * field, rate: the rate the program writes) and the line rate in kHz,
 * from the timing's own clock; 0 for a timing without totals. Apply them
 * to asRecorded(timing) for the rates the driver will run at. */
double refreshRateHz(const Timing &timing);
double lineRateKHz(const Timing &timing);

/* Whether the record holds the timing; if not, why, with the numbers
 * ("needs 712.75 MHz; the driver's record holds at most 655.35 MHz"). */
struct RecordFit {
    bool fits = false;
    std::string message;
};
RecordFit checkRecordFit(const Timing &timing);

/* Empty when the timing is usable: sync inside the blanking in both
 * directions (display < sync start, sync width > 0, sync end <= total)
 * and a running clock; otherwise what is wrong. */
std::string timingProblem(const Timing &timing);

/* A clock in MHz with the given number of decimals, rounded half up,
 * and the unit: "712.75 MHz". */
std::string formatClockMHz(uint64_t clockHz, int decimals = 2);

/* A rate in Hz with the decimals it has, up to four, and the unit:
 * "59.9995 Hz", "75.03 Hz", "60 Hz". */
std::string formatRateHz(double hertz);

} // namespace DisplayTiming

#endif
