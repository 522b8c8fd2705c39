/* SPDX-License-Identifier: MIT */
/*
 * EDIDs for tests: a base block with an identity, range limits and
 * detailed timings, and a CTA-861 extension with video format codes and
 * more detailed timings. Each call adds what a monitor would say; bytes()
 * lays it out with the checksums right, and the tests break what they
 * test afterwards. Makers and names are invented.
 */
#ifndef DRELLIK_TESTS_EDIDBUILDER_H
#define DRELLIK_TESTS_EDIDBUILDER_H

#include "timing/Timing.h"

#include <cstdint>
#include <string>
#include <vector>

struct EdidRange {
    int minVerticalHz = 48;
    int maxVerticalHz = 75;
    int minHorizontalKHz = 30;
    int maxHorizontalKHz = 85;
    /* Written in 10 MHz steps, rounded up; 0 writes no limit. */
    int maxPixelClockMHz = 170;
    /* The CVT form (EDID 1.4 only), which also says whether reduced
     * blanking is taken; otherwise "range limits only" (1.4) or default
     * GTF (1.3). */
    bool cvt = false;
    bool reducedBlanking = true;
    /* The CVT form's finer clock: 0.25 MHz steps taken off the 10 MHz. */
    int clockQuartersOff = 0;
};

/* Range limits of these rates and clock, the rest as EdidRange has them. */
EdidRange rangeLimits(int minVerticalHz, int maxVerticalHz, int minHorizontalKHz, int maxHorizontalKHz,
                      int maxPixelClockMHz);

class EdidBuilder {
public:
    EdidBuilder();

    EdidBuilder &version(int revision); /* 1.3 or 1.4 */
    /* An analog video input; digital otherwise. */
    EdidBuilder &analogInput();
    EdidBuilder &maker(const std::string &pnpId);
    EdidBuilder &productCode(uint16_t code);
    EdidBuilder &serialNumber(uint32_t serial);
    EdidBuilder &serialText(const std::string &text);
    /* At most 13 characters, as a descriptor holds. */
    EdidBuilder &name(const std::string &text);
    EdidBuilder &manufactured(int week, int year);
    EdidBuilder &range(const EdidRange &range);
    /* The first added is the preferred timing. The base block takes as
     * many as leave room for its other descriptors; the rest go to the
     * CTA extension. */
    EdidBuilder &detailedTiming(const DisplayTiming::Timing &timing);
    /* Adds a CTA extension even when empty. */
    EdidBuilder &videoFormat(int vic, bool native = false);
    EdidBuilder &ctaExtension();

    std::vector<uint8_t> bytes() const;

    /* Sets each block's checksum byte, after a test changed its bytes. */
    static void fixChecksums(std::vector<uint8_t> &bytes);

private:
    int m_revision = 4;
    bool m_digital = true;
    std::string m_maker = "QXV";
    uint16_t m_productCode = 0x2a51;
    uint32_t m_serialNumber = 0;
    std::string m_serialText;
    std::string m_name = "Arvel 27Q";
    int m_week = 12;
    int m_year = 2024;
    bool m_hasRange = false;
    EdidRange m_range;
    std::vector<DisplayTiming::Timing> m_timings;
    std::vector<std::pair<int, bool>> m_videoFormats;
    bool m_cta = false;
};

/* The timing of a progressive mode with the porches given: a shorthand
 * for the tests' fixtures. */
DisplayTiming::Timing progressiveTiming(int width, int hFront, int hSync, int hBack, int height, int vFront,
                                        int vSync, int vBack, uint64_t clockKHz);

#endif
