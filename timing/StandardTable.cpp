/* SPDX-License-Identifier: MIT */
#include "StandardTable.h"

#include "DriverTimingStandard.h"
#include "Formulas.h"

#include <iterator>

namespace DisplayTiming {

namespace {

/* The formulas as the rows call them, options and all. */
TimingResult cvt(int width, int height, double refreshRate, const TimingOptions &)
{
    // The options go unused here, and the parameter stays only because each row's formula is
    // called through the one StandardFormula signature.
    return cvtFormula(width, height, refreshRate);
}

TimingResult cvtRb1(int width, int height, double refreshRate, const TimingOptions &)
{
    // The fixed false keeps the clock at the asked rate even when the options ask for a
    // video-optimized timing, in step with the false in this standard's row.
    return reducedBlankingFormula(ReducedBlanking::Version1, width, height, refreshRate, false);
}

TimingResult cvtRb2(int width, int height, double refreshRate, const TimingOptions &options)
{
    // The one wrapper that reads the options. The totals still come from the asked rate and only
    // the clock is scaled: 1920x1080 at 60 has totals of 2000 by 1111, so the clock is 133.186 MHz
    // when video-optimized instead of about 133.32.
    return reducedBlankingFormula(ReducedBlanking::Version2, width, height, refreshRate, options.videoOptimized);
}

TimingResult cvtRb3(int width, int height, double refreshRate, const TimingOptions &)
{
    return reducedBlankingFormula(ReducedBlanking::Version3, width, height, refreshRate, false);
}

TimingResult gtf(int width, int height, double refreshRate, const TimingOptions &)
{
    return gtfFormula(width, height, refreshRate);
}

TimingResult ovt(int width, int height, double refreshRate, const TimingOptions &)
{
    return ovtFormula(width, height, refreshRate);
}

TimingResult dmt(int width, int height, double refreshRate, const TimingOptions &)
{
    // A lookup in place of a computation, which is why its row needs a listed mode.
    return dmtListedTiming(width, height, refreshRate);
}

constexpr StandardNeeds kSizeAndRate = StandardNeeds::SizeAndRate;
constexpr StandardNeeds kListedMode = StandardNeeds::ListedMode;

/* A new standard: its enumerator, then its row here in the same place.
 * Columns: standard, name, aliases, label, driver's code, formula, needs,
 * video-optimized, reduced blanking. */
// clang-format off
constexpr StandardRow kRows[] = {
    {Standard::Cvt,                 "cvt",     {}, "CVT",     StandardCvt, cvt,    kSizeAndRate, false, false},
    {Standard::CvtReducedBlanking,  "cvt-rb",  {}, "CVT-RB",  0,           cvtRb1, kSizeAndRate, false, true},
    {Standard::CvtReducedBlanking2, "cvt-rb2", {}, "CVT-RB2", 0,           cvtRb2, kSizeAndRate, true,  true},
    {Standard::CvtReducedBlanking3, "cvt-rb3", {}, "CVT-RB3", 0,           cvtRb3, kSizeAndRate, false, true},
    {Standard::Gtf,                 "gtf",     {}, "GTF",     StandardGtf, gtf,    kSizeAndRate, false, false},
    {Standard::Dmt,                 "dmt",     {}, "DMT",     StandardDmt, dmt,    kListedMode,  false, false},
    {Standard::Ovt,                 "ovt",     {}, "OVT",     0,           ovt,    kSizeAndRate, false, false},
};
// clang-format on

constexpr bool rowsInEnumOrder()
{
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        // A row inserted or moved out of step with the enumerators stops the build here, before a
        // lookup by index could return another standard's row.
        if (std::size_t(kRows[i].standard) != i)
            return false;
    }
    return true;
}
static_assert(rowsInEnumOrder(), "standardRow() finds a standard's row by its enumerator");

bool namesRow(const StandardRow &row, const std::string &word)
{
    if (word == row.name)
        return true;
    for (const char *alias : row.aliases) {
        // Unused places are null, and comparing a std::string with a null pointer is undefined, so
        // the pointer is tested first.
        if (alias && word == alias)
            return true;
    }
    return false;
}

} // namespace

StandardRows standardRows()
{
    // A view without a copy: the table has static storage, so the pointers handed out stay valid
    // for the whole run.
    return StandardRows(kRows, std::size(kRows));
}

const StandardRow &standardRow(Standard standard)
{
    // The enumerator is the index, with no range check: Gtf is 4 and takes the fifth row. A value
    // cast from an integer must be a real enumerator.
    return kRows[std::size_t(standard)];
}

const StandardRow *findStandard(const std::string &word)
{
    for (const StandardRow &row : kRows) {
        if (namesRow(row, word))
            return &row;
    }
    return nullptr;
}

int32_t driverCode(Standard standard)
{
    return standardRow(standard).driverCode;
}

const StandardRow *standardOfDriverCode(int32_t code)
{
    for (const StandardRow &row : kRows) {
        // Several rows share code 0, so without the first test a code of 0 would return CVT-RB,
        // the first of them.
        if (row.computedByDriver() && row.driverCode == code)
            return &row;
    }
    return nullptr;
}

std::vector<std::string> standardNames()
{
    std::vector<std::string> names;
    for (const StandardRow &row : kRows)
        names.push_back(row.name);
    return names;
}

std::vector<std::pair<std::string, Standard>> standardWords()
{
    std::vector<std::pair<std::string, Standard>> words;
    for (const StandardRow &row : kRows) {
        // The name goes in before its aliases, and words of one row stay together.
        words.emplace_back(row.name, row.standard);
        for (const char *alias : row.aliases) {
            if (alias)
                words.emplace_back(alias, row.standard);
        }
    }
    return words;
}

const char *standardName(Standard standard)
{
    return standardRow(standard).name;
}

bool standardFromName(const std::string &name, Standard &standard)
{
    const StandardRow *row = findStandard(name);
    if (!row)
        return false;
    // Written only once a row is found, so a caller can preset a default and keep it on failure.
    standard = row->standard;
    return true;
}

} // namespace DisplayTiming
