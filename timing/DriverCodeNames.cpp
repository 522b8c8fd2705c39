/* SPDX-License-Identifier: MIT */
#include "DriverCodeNames.h"

#include "DriverTimingStandard.h"
#include "StandardTable.h"

namespace DisplayTiming {

namespace {

/* The record's codes that name no standard. */
struct RecordCode {
    int32_t code;
    const char *key;
    const char *label;
    // False keeps a code out of overrideKeys and makes overrideCodeFromKey refuse its key, though
    // the key and label can still be looked up.
    bool keptAsOverride;
};

constexpr RecordCode kRecordCodes[] = {
    {StandardDetailed, "detailed", "Detailed", true},
    {StandardRemove, "remove", "Remove", false},
};

const RecordCode *recordCode(int32_t code)
{
    for (const RecordCode &entry : kRecordCodes) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::string timingStandardKey(int32_t timingStandard)
{
    // The driver's standards are asked first, so a record code is looked up only when no row has
    // the number.
    if (const StandardRow *row = standardOfDriverCode(timingStandard))
        return row->name;
    const RecordCode *entry = recordCode(timingStandard);
    return entry ? entry->key : "";
}

int32_t timingStandardFromKey(const std::string &key)
{
    for (const StandardRow &row : standardRows()) {
        // A row the driver does not compute is passed over even when its name matches.
        if (row.computedByDriver() && key == row.name)
            return row.driverCode;
    }
    for (const RecordCode &entry : kRecordCodes) {
        if (key == entry.key)
            return entry.code;
    }
    // overrideCodeFromKey takes 0 as "no such key", so no key may stand for a code of 0.
    return 0;
}

std::string timingStandardLabel(int32_t timingStandard)
{
    if (const StandardRow *row = standardOfDriverCode(timingStandard))
        return row->label;
    const RecordCode *entry = recordCode(timingStandard);
    return entry ? entry->label : "";
}

std::vector<std::string> overrideKeys()
{
    std::vector<std::string> keys;
    for (const StandardRow &row : standardRows()) {
        if (row.computedByDriver())
            keys.push_back(row.name);
    }
    for (const RecordCode &entry : kRecordCodes) {
        if (entry.keptAsOverride)
            keys.push_back(entry.key);
    }
    return keys;
}

bool overrideCodeFromKey(const std::string &key, int32_t &code)
{
    const int32_t found = timingStandardFromKey(key);
    const RecordCode *entry = recordCode(found);
    // A driver standard has no record entry and passes; "remove" has one with keptAsOverride false
    // and is refused. On refusal the caller's code keeps its old value.
    if (found == 0 || (entry && !entry->keptAsOverride))
        return false;
    code = found;
    return true;
}

std::string overrideKeysText()
{
    const std::vector<std::string> keys = overrideKeys();
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // With four keys, the second and third follow a comma and the fourth follows "or".
        if (i > 0)
            text += i + 1 == keys.size() ? " or " : ", ";
        text += "\"" + keys[i] + "\"";
    }
    return text;
}

} // namespace DisplayTiming
