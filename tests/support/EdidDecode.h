/* SPDX-License-Identifier: MIT */
/*
 * edid-decode as the outside reference for computed timings: its output
 * for a set of arguments and the timing that output describes. On Linux
 * the test runs edid-decode; under Wine, which cannot read a host
 * program's output, it reads what make-edid-references.sh wrote on the
 * host before it. drellik_compare_with_edid_decode() (CMakeLists.txt
 * beside this file) adds this to a test and says which of the two it is.
 */
#ifndef DRELLIK_TESTS_EDIDDECODE_H
#define DRELLIK_TESTS_EDIDDECODE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

struct ReferenceTiming {
    bool found = false;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    uint64_t clockHz = 0;
    /* The rate it prints: an interlaced format's field rate. */
    double rateHz = 0.0;
    /* An interlaced field is half a line longer than its porches and sync
     * ("Vfront +0.5" on one field, "Vback +0.5" on the other); false for a
     * format of equal fields ("Both Fields"). */
    bool halfLine = false;
    /* Hfront, Hsync, Hback, Hborder, V...; Hpol and Vpol as 1 (P) or 0. */
    std::map<std::string, int> values;
};

/* edid-decode's output for the arguments ("--cvt w=1920,h=1080,fps=60"). */
std::string runEdidDecode(const std::string &arguments);

ReferenceTiming parseEdidDecode(const std::string &output);

/* Skips, or with DRELLIK_REQUIRE_TOOLS=1 fails, when there is no
 * edid-decode output to compare with. */
class EdidDecodeTest : public testing::Test {
protected:
    void SetUp() override;
};

#endif
