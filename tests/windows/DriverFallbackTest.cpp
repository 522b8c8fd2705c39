/* SPDX-License-Identifier: MIT */
/*
 * Opening the display library when only the second file name is
 * installed. A process loads a library once, so this runs in a process of
 * its own (see CMakeLists.txt).
 */
#include "TarnixDisplayModeManager.h"
#include "VrelInterface.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

TEST(DriverFallback, OpensTheSecondFileOnlyWhenTheFirstIsMissing)
{
    System32Scene scene;
    ASSERT_TRUE(scene.remove(kDisplayLibraryName));
    ASSERT_TRUE(scene.remove(kDisplayLibraryFallbackName));
    {
        TarnixDisplayModeManager manager;
        EXPECT_FALSE(manager.initialize());
        EXPECT_EQ(manager.enumerateDisplays(), 0);
    }

    ASSERT_TRUE(scene.install(kDisplayLibraryFallbackName, kDisplayLibraryFallbackName));
    TarnixDisplayModeManager manager;
    ASSERT_TRUE(manager.initialize());
    EXPECT_EQ(GetModuleHandleA(kDisplayLibraryName), nullptr);
    HMODULE fallback = GetModuleHandleA(kDisplayLibraryFallbackName);
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(samePath(moduleFileName(fallback), systemDirectory() + "\\" + kDisplayLibraryFallbackName));

    EXPECT_GT(manager.enumerateDisplays(), 0);
    EXPECT_FALSE(manager.getAdapterName(0).empty());
}
