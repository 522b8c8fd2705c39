/* SPDX-License-Identifier: MIT */
/*
 * The whole display driver access on Windows: the manager opens the
 * display library installed in system32, lists the displays, reads the
 * current mode through EnumDisplaySettingsA, adds and deletes overrides
 * and switches a mode, all through the library's exported entry points.
 */
#include "ReferenceTiming.h"
#include "TarnixDisplayModeManager.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> overrideTexts(const TarnixDisplayModeManager &manager, int index)
{
    std::vector<std::string> texts;
    for (int i = 0; i < manager.overrideCount(index); ++i)
        texts.push_back(manager.getOverrideText(index, i));
    return texts;
}

bool contains(const std::vector<std::string> &texts, const std::string &text)
{
    for (const std::string &candidate : texts) {
        if (candidate == text)
            return true;
    }
    return false;
}

} // namespace

TEST(SimulatedDriver, OpensAndListsTheInstalledLibrary)
{
    EXPECT_EQ(queryDriverVersion(), installedDriverVersion());

    TarnixDisplayModeManager manager;
    ASSERT_TRUE(manager.initialize());
    HMODULE library = GetModuleHandleA(kDisplayLibraryName);
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(samePath(moduleFileName(library), systemDirectory() + "\\" + kDisplayLibraryName));

    ASSERT_GT(manager.enumerateDisplays(), 0);
    EXPECT_TRUE(manager.isWorkstationAdapter()) << manager.getAdapterName(0);
    const int index = manager.findDisplayByName("DISPLAY1");
    ASSERT_GE(index, 0);
    EXPECT_FALSE(manager.getMonitorName(index).empty());

    /* The current mode is Windows's answer for the device, not the library's. */
    int32_t width = 0;
    int32_t height = 0;
    manager.getCurrentResolution(index, width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(manager.getCurrentRefreshRate(index), 60);

    VideoTiming timing{};
    manager.getCurrentTiming(index, timing);
    EXPECT_EQ(timing.hDisplay, 1024);
    EXPECT_EQ(timing.vDisplay, 768);
    EXPECT_GT(timing.hTotal, timing.hDisplay);
    EXPECT_GT(timing.vTotal, timing.vDisplay);
}

TEST(SimulatedDriver, AddsDeletesAndSwitches)
{
    TarnixDisplayModeManager manager;
    ASSERT_TRUE(manager.initialize());
    ASSERT_GT(manager.enumerateDisplays(), 0);
    const int index = manager.findDisplayByName("DISPLAY1");
    ASSERT_GE(index, 0);
    const std::string standardText = "1360x768@60 Hz";
    const std::string detailedText = "1920x1080@60 Hz";
    ASSERT_FALSE(contains(overrideTexts(manager, index), standardText));

    EXPECT_GT(manager.addStandardOverride(1360, 768, 60, StandardDmt), 0) << manager.lastResultCode();
    EXPECT_TRUE(contains(overrideTexts(manager, index), standardText));

    EXPECT_GT(manager.addDetailedOverride(referenceTiming()), 0) << manager.lastResultCode();
    EXPECT_TRUE(contains(overrideTexts(manager, index), detailedText));

    /* The display runs 1360 x 768 only through its new override. Then the
     * mode Windows reports as running, which passes through 1280 x 1024. */
    EXPECT_TRUE(manager.switchDisplayMode(index, 1360, 768, 60)) << manager.lastResultCode();
    EXPECT_TRUE(manager.switchDisplayMode(index, 1024, 768, 60)) << manager.lastResultCode();

    EXPECT_GT(manager.setOverrideOnAllDisplays(removalRecord(1360, 768, 60)), 0) << manager.lastResultCode();
    EXPECT_GT(manager.setOverrideOnAllDisplays(removalRecord(1920, 1080, 60)), 0) << manager.lastResultCode();
    EXPECT_FALSE(contains(overrideTexts(manager, index), standardText));
    EXPECT_FALSE(contains(overrideTexts(manager, index), detailedText));

    /* What was written is the driver's, not the manager's: a fresh list
     * shows the same. */
    manager.releaseDisplays();
    ASSERT_GT(manager.enumerateDisplays(), 0);
    EXPECT_FALSE(contains(overrideTexts(manager, manager.findDisplayByName("DISPLAY1")), standardText));
}
