/* SPDX-License-Identifier: MIT */
/* Shared pieces of the manager tests: a fixture with a fake library and a
 * manager, and helpers that read records back as bytes. */
#ifndef DRELLIK_MANAGERTESTSUPPORT_H
#define DRELLIK_MANAGERTESTSUPPORT_H

#include "FakeDisplayLibrary.h"
#include "TarnixDisplayModeManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

/* The fake is created before the manager and outlives it. */
class ManagerTest : public ::testing::Test {
protected:
    FakeDisplayLibrary fake;
    std::unique_ptr<TarnixDisplayModeManager> manager = std::make_unique<TarnixDisplayModeManager>();

    /* Opens the library and enumerates; the log then starts empty. */
    int32_t openAndEnumerate()
    {
        EXPECT_TRUE(manager->initialize()) << fake.describeLog();
        const int32_t count = manager->enumerateDisplays();
        fake.clearLog();
        return count;
    }

    void TearDown() override
    {
        /* Whatever a test did, the manager must hand every list back once. */
        manager.reset();
        for (const FakeAllocation &allocation : fake.allocations())
            EXPECT_EQ(allocation.releases, 1) << "list of " << allocation.byCall << ", " << allocation.size << " bytes";
    }
};

/* A display query whose count cannot be right. */
struct DisplayListCase {
    const char *name;
    int32_t count;
    bool withList;
};

/* A display query that succeeds but reports `count`, with the model's
 * list or with no list at all. */
inline auto displayInfoCounting(FakeDisplayLibrary &fake, int32_t count, bool withList)
{
    return [&fake, count, withList](int32_t adapterIndex, int32_t *countOut, DisplayRecord **list, int32_t force) {
        if (!withList) {
            *countOut = count;
            *list = nullptr;
            return 0;
        }
        const int32_t code = fake.model.Vrel_Display_DisplayInfo_Get(adapterIndex, countOut, list, force);
        *countOut = count;
        return code;
    };
}

template <typename Record> std::vector<uint8_t> bytesOfRecord(const Record &record)
{
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

template <typename Record> Record recordFromBytes(const std::vector<uint8_t> &bytes, std::size_t index = 0)
{
    Record record{};
    if (bytes.size() >= (index + 1) * sizeof record)
        std::memcpy(&record, bytes.data() + index * sizeof record, sizeof record);
    return record;
}

#endif
