/* SPDX-License-Identifier: MIT */
/*
 * The program's start-up checks against a variant of the simulated
 * library placed beside this executable: the fallback file name, a file
 * version below the threshold, a library missing an entry point.
 */
#include "TarnixDisplayModeManager.h"
#include "TempStateDir.h"

#include <gtest/gtest.h>

namespace {
constexpr uint64_t kThreshold = (uint64_t(6) << 48) | (uint64_t(14) << 32) | (uint64_t(10) << 16) | 1050u;
}

TEST(VariantStartUp, MeetsTheExpectedCheck)
{
    TempStateDir state;
    TarnixDisplayModeManager manager;
#if defined(VRELSIM_EXPECT_FALLBACK)
    EXPECT_GE(queryDriverVersion(), kThreshold);
    ASSERT_TRUE(manager.initialize());
    EXPECT_EQ(manager.enumerateDisplays(), 2);
#elif defined(VRELSIM_EXPECT_OLD_VERSION)
    EXPECT_LT(queryDriverVersion(), kThreshold);
    EXPECT_NE(queryDriverVersion(), 0u);
#elif defined(VRELSIM_EXPECT_MISSING_ENTRY_POINT)
    EXPECT_GE(queryDriverVersion(), kThreshold);
    EXPECT_FALSE(manager.initialize());
    EXPECT_EQ(manager.enumerateDisplays(), 0);
#else
#error "say which variant this test runs beside"
#endif
}
