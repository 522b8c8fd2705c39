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

template <typename Record>
std::vector<uint8_t> bytesOfRecord(const Record &record)
{
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

template <typename Record>
Record recordFromBytes(const std::vector<uint8_t> &bytes, std::size_t index = 0)
{
    Record record{};
    if (bytes.size() >= (index + 1) * sizeof record)
        std::memcpy(&record, bytes.data() + index * sizeof record, sizeof record);
    return record;
}

#endif
