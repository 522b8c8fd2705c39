/* SPDX-License-Identifier: MIT */
/*
 * edid-decode as the outside reference for the timing library: its
 * output for a set of arguments (run on Linux, read from the host-made
 * fixture under Wine) and the timing it describes.
 */
#ifndef DRELLIK_TESTS_EDIDDECODEREFERENCE_H
#define DRELLIK_TESTS_EDIDDECODEREFERENCE_H

#include "timing/Timing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

struct ReferenceTiming {
    bool found = false;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    uint64_t clockHz = 0;
    /* Hfront, Hsync, Hback, Hborder, V...; Hpol and Vpol as 1 (P) or 0. */
    std::map<std::string, int> values;
};

/* edid-decode's output for the arguments ("--cvt w=1920,h=1080,fps=60"). */
std::string runEdidDecode(const std::string &arguments);

ReferenceTiming parseEdidDecode(const std::string &output);

/* Every member: totals, sync starts and widths, polarities, the clock to
 * the Hz edid-decode prints. */
void expectSameTiming(const DisplayTiming::Timing &ours, const ReferenceTiming &reference);

/* Skips, or with DRELLIK_REQUIRE_TOOLS=1 fails, when there is no
 * edid-decode output to compare with. */
class EdidDecodeTest : public testing::Test {
protected:
    void SetUp() override;
};

#endif
