/* SPDX-License-Identifier: MIT */
/*
 * Every timing standard the project knows, one row each: the word an
 * operator gives for it, what it needs, whether the driver computes it
 * from a code of its own and whether this library computes it. drellikctl's
 * option, the simulated driver, the texts that name a record's standard and
 * the docs (by a test) all take the standards from here, so that a new
 * standard is a new row and its formula.
 */
#ifndef DRELLIK_TIMING_STANDARDTABLE_H
#define DRELLIK_TIMING_STANDARDTABLE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace DisplayTiming {

enum class Standard { Cvt, CvtReducedBlanking, CvtReducedBlanking2, CvtReducedBlanking3, Gtf, Dmt, Ovt };

/* What a standard needs from a request to give a timing. */
enum class StandardNeeds {
    /* A size and any refresh rate the formulas serve. */
    SizeAndRate,
    /* A size and a whole rate, of a mode its own list defines. */
    ListedMode,
};

struct TimingOptions;
struct TimingResult;
using StandardFormula = TimingResult (*)(int width, int height, double refreshRate, const TimingOptions &options);

constexpr std::size_t kMaxStandardAliases = 3;

struct StandardRow {
    Standard standard;
    /* The word --standard takes and the texts print: "cvt-rb2". */
    const char *name;
    /* Other words read as the name; the unused places null. */
    std::array<const char *, kMaxStandardAliases> aliases;
    /* The standard as prose and the record's texts write it: "CVT". */
    const char *label;
    /* ModeTimingRecord::timingStandard's code when the driver computes the
     * standard's timing itself from a mode; 0 when it does not, and the
     * program writes the timing as a detailed one. */
    int32_t driverCode;
    /* This library's formula (or table lookup); null for a standard only
     * the driver computes. */
    StandardFormula formula;
    StandardNeeds needs;
    /* Has a video-optimized timing: the clock for rate x 1000/1001. */
    bool videoOptimized;
    /* Blanks less than a CRT needed: offered in place of a standard whose
     * timing the driver's record cannot hold. */
    bool reducedBlanking;

    bool computedHere() const { return formula != nullptr; }
    bool computedByDriver() const { return driverCode != 0; }
};

/* The rows as a range, in the order help texts and the docs list them. */
class StandardRows {
public:
    StandardRows(const StandardRow *first, std::size_t count) : first(first), count(count) {}
    const StandardRow *begin() const { return first; }
    const StandardRow *end() const { return first + count; }
    std::size_t size() const { return count; }

private:
    const StandardRow *first;
    std::size_t count;
};

StandardRows standardRows();

/* Every Standard has its row. */
const StandardRow &standardRow(Standard standard);

/* The row a word names, by name or alias, exactly as written (drellikctl
 * folds the case before asking); null for none. */
const StandardRow *findStandard(const std::string &word);

/* The driver's code for a standard: what an override by that standard
 * carries; 0 when the driver does not compute the standard. */
int32_t driverCode(Standard standard);

/* The row of a driver's code; null for a code that names no standard the
 * driver computes (a detailed timing, a removal, an unknown code). */
const StandardRow *standardOfDriverCode(int32_t code);

/* The names, in the table's order: what --standard takes. */
std::vector<std::string> standardNames();

/* Every name and alias with its standard, in the table's order: a map for
 * a command line's transformer. */
std::vector<std::pair<std::string, Standard>> standardWords();

/* The standard a mode is timed by when the operator names none. */
constexpr Standard kDefaultStandard = Standard::Gtf;

/* A row's name, and the standard a word names; false for a word that names
 * none, leaving standard as it was. */
const char *standardName(Standard standard);
bool standardFromName(const std::string &name, Standard &standard);

} // namespace DisplayTiming

#endif
