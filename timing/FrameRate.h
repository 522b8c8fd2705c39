/* SPDX-License-Identifier: MIT */
/*
 * A refresh rate as the operator asks for it, kept exact: video rates
 * are fractions (24000/1001 Hz) that no decimal or double holds, and how
 * far a timing lands from one is a matter of parts per million, so the
 * rate stays a reduced fraction until a formula needs it as a double.
 */
#ifndef DRELLIK_TIMING_FRAMERATE_H
#define DRELLIK_TIMING_FRAMERATE_H

#include <cstdint>
#include <string>

namespace DisplayTiming {

struct FrameRate {
    /* Reduced, denominator positive: 59.94 is 2997/50. */
    int64_t numerator = 0;
    int64_t denominator = 1;

    bool whole() const { return denominator == 1; }
    double hertz() const { return double(numerator) / double(denominator); }
    bool operator==(const FrameRate &other) const
    {
        return numerator == other.numerator && denominator == other.denominator;
    }
};

/* numerator/denominator reduced; denominator must not be 0. */
FrameRate frameRate(int64_t numerator, int64_t denominator);

/* Digits ("60"), a decimal ("59.94") or a fraction ("24000/1001"), each
 * number of at most nine digits; false for anything else. Zero is read:
 * the caller decides the range. */
bool readFrameRate(const std::string &text, FrameRate &rate);

/* The rate as the operator would write it: "60", "59.94", and a
 * fraction that no decimal ends ("24000/1001") as a fraction. */
std::string frameRateText(const FrameRate &rate);

} // namespace DisplayTiming

#endif
