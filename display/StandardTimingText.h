/* SPDX-License-Identifier: MIT */
/*
 * What both front ends say about a timing a standard gives: whether the
 * driver's record and the detailed fields hold it, and, when the driver
 * refuses a mode by a standard, the numbers that stop it with a smaller
 * standard to try. drellikctl prints these texts and the dialog shows the
 * same ones, so that an operator gets one answer whichever front end asks.
 */
#ifndef DRELLIK_STANDARDTIMINGTEXT_H
#define DRELLIK_STANDARDTIMINGTEXT_H

#include "timing/StandardTable.h"
#include "timing/Timing.h"

#include <cstdint>
#include <string>
#include <vector>

/* The timing as a detailed override would be given it, the clock in the
 * record's 10 kHz steps. False with the reason, naming the numbers, when
 * the record or the detailed fields' ranges cannot hold it. */
bool detailedValues(const DisplayTiming::Timing &timing, DisplayTiming::Timing &values, std::string &problem);

/* A line rate with three decimals and its unit: "134.180 kHz". */
std::string lineRateText(double kiloHertz);

/* "3840x2160@60 by cvt-rb2 (video-optimized)", mode as the front end
 * writes it. */
std::string standardRequestText(const std::string &mode, DisplayTiming::Standard standard, bool videoOptimized);

/* "; try --standard cvt-rb2 (522.61 MHz)" when a reduced-blanking
 * standard gives the mode a smaller timing that the record holds; empty
 * when none does. */
std::string smallerStandardHint(DisplayTiming::Standard refused, int32_t width, int32_t height, double refreshRate);

/* What a timing the record holds is told; the driver and the monitor
 * still decide whether they take it. */
constexpr const char kRecordHoldsItText[] = "Fits the driver's record: the record holds it; the monitor may still "
                                            "refuse it.";

/* What starts the text of a timing the record cannot hold. */
constexpr const char kNotHeldText[] = "Does not fit the driver's record: ";

/* Why a standard the driver computes takes no rate with decimals: "the
 * driver computes cvt from whole hertz; 59.94 is not whole: " and then
 * alternative, the front end's way to a timing at that rate ("use
 * --standard cvt-rb2 or a detailed timing"). */
std::string notWholeRateText(DisplayTiming::Standard standard, const std::string &rate, const std::string &alternative);

/* kNotHeldText with the problem detailedValues gave, and the hint. */
std::string recordRefusalText(const std::string &problem, DisplayTiming::Standard standard, int32_t width,
                              int32_t height, double refreshRate);

/* Why the driver may have refused the mode by the standard: request (as
 * standardRequestText writes it) and the clock and line rate the standard
 * needs, with a hint drawn from the timings the refusing displays hold
 * (RefusalHint.h); or why the standard gives the mode no timing. */
std::string standardRefusalText(const std::string &request, DisplayTiming::Standard standard, int32_t width,
                                int32_t height, double refreshRate, bool videoOptimized,
                                const std::vector<DisplayTiming::Timing> &held);

#endif
