/* SPDX-License-Identifier: MIT */
/*
 * The reading of an override file, as `drellikctl import` reads what a user
 * hands it, on arbitrary texts.
 *
 * A text the reader refuses must come with a reason and leave no
 * overrides; one it accepts gives each override once, so that an import
 * never writes the same override twice.
 */
#include "OverrideFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void expect(bool promise)
{
    if (!promise)
        __builtin_trap();
}

bool eachOnce(const std::vector<FileOverride> &overrides)
{
    for (std::size_t i = 0; i < overrides.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (sameOverride(overrides[j].record, overrides[i].record))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<FileOverride> overrides;
    std::string error;
    if (!readOverrideFile(text, overrides, error)) {
        expect(!error.empty());
        expect(overrides.empty());
        return 0;
    }
    expect(eachOnce(overrides));
    return 0;
}
