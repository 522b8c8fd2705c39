/* SPDX-License-Identifier: MIT */
/*
 * The program's display manager running on the simulated driver, found
 * where the program finds it: beside the executable. This is the path the
 * real program takes, through the POSIX platform layer.
 */
#include "DisplayPlatform.h"
#include "ReferenceTiming.h"
#include "SampleEdid.h"
#include "TarnixDisplayModeManager.h"
#include "TempStateDir.h"

#include "FileVersion.h"

#include <gtest/gtest.h>

namespace {

class ManagerOnSimulator : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(state.valid()); }

    /* The program's start-up sequence. */
    void startUp()
    {
        ASSERT_GE(queryDriverVersion(), packFileVersion(6, 14, 10, 1050));
        ASSERT_TRUE(manager.initialize());
        ASSERT_EQ(manager.enumerateDisplays(), 2);
        ASSERT_TRUE(manager.isWorkstationAdapter());
    }

    TempStateDir state;
    TarnixDisplayModeManager manager;
};

} // namespace

TEST_F(ManagerOnSimulator, ReportsTheBuiltInCard)
{
    startUp();
    EXPECT_EQ(manager.getAdapterName(0), "Tarnix Quen Workstation Adapter");
    EXPECT_EQ(manager.getDeviceName(0), "\\\\.\\DISPLAY1");
    EXPECT_EQ(manager.getDeviceName(1), "\\\\.\\DISPLAY2");
    EXPECT_EQ(manager.getMonitorName(0), "Orvane VX2710");
    int32_t width = 0, height = 0;
    manager.getCurrentResolution(1, width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    EXPECT_EQ(manager.getCurrentRefreshRate(0), 60);
    VideoTiming timing;
    manager.getCurrentTiming(0, timing);
    EXPECT_EQ(timing.hTotal, 2592); /* DMT 1920x1200 at 60 Hz */
    EXPECT_EQ(timing.vSyncStart, 1203);
    EXPECT_EQ(manager.overrideCount(0), 0);
}

TEST_F(ManagerOnSimulator, AddsSwitchesAndRemovesOverrides)
{
    startUp();
    ASSERT_EQ(manager.addStandardOverride(1280, 720, 60, StandardCvt), 2);
    EXPECT_EQ(manager.getOverrideText(0, 0), "1280x720@60 Hz");
    EXPECT_EQ(manager.getOverrideText(1, 0), "1280x720@60 Hz");

    ASSERT_TRUE(manager.switchDisplayMode(0, 1280, 720, 60));
    int32_t width = 0, height = 0;
    manager.getCurrentResolution(0, width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    VideoTiming timing;
    manager.getCurrentTiming(0, timing);
    EXPECT_EQ(timing.hDisplay, 1280);
    EXPECT_EQ(timing.hTotal, 1664); /* CVT 1280x720 at 60 Hz */

    /* The mode it already runs: through 1280x1024 and back. */
    EXPECT_TRUE(manager.switchDisplayMode(0, 1280, 720, 60));
    /* A mode the display has no way to run. */
    EXPECT_FALSE(manager.switchDisplayMode(0, 1024, 600, 60));
    manager.getCurrentResolution(0, width, height);
    EXPECT_EQ(width, 1280);

    /* The second monitor's 140 MHz limit refuses what the first accepts. */
    EXPECT_EQ(manager.addDetailedOverride(referenceTiming()), 1);
    EXPECT_EQ(manager.overrideCount(0), 2);
    EXPECT_EQ(manager.overrideCount(1), 1);

    EXPECT_EQ(manager.setOverrideOnAllDisplays(removalRecord(1280, 720, 60)), 2);
    EXPECT_EQ(manager.overrideCount(1), 0);

    /* A later run of the program finds what this one left. */
    TarnixDisplayModeManager later;
    ASSERT_TRUE(later.initialize());
    ASSERT_EQ(later.enumerateDisplays(), 2);
    EXPECT_EQ(later.overrideCount(0), 1);
    EXPECT_EQ(later.getOverrideText(0, 0), "1920x1080@60 Hz");
}

TEST_F(ManagerOnSimulator, SwitchFailsWhenTheDisplayRunsAnotherRate)
{
    state.useConfig(R"({"adapters": [{"name": "Tarnix Quen Workstation Adapter", "deviceName": "\\\\.\\DISPLAY1",
        "displays": [{"monitorName": "Orvane VX2710",
                      "currentMode": {"width": 1920, "height": 1200, "refreshRate": 60},
                      "supportedModes": [{"width": 1920, "height": 1200, "refreshRate": 60},
                                         {"width": 1280, "height": 1024, "refreshRate": 60}],
                      "refreshReadBack": [{"asked": 60, "runs": 59.94}]}]}]})");
    ASSERT_TRUE(manager.initialize());
    ASSERT_EQ(manager.enumerateDisplays(), 1);
    EXPECT_FALSE(manager.switchDisplayMode(0, 1280, 1024, 60));
    int32_t width = 0, height = 0;
    manager.getCurrentResolution(0, width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(manager.getCurrentRefreshRate(0), 59);
    /* The timing of the running mode is still found under the reported rate. */
    VideoTiming timing;
    manager.getCurrentTiming(0, timing);
    EXPECT_EQ(timing.hTotal, 1688);
    /* Switching back by the reported rate, as the program does. */
    EXPECT_FALSE(manager.switchDisplayMode(0, 1920, 1200, 59));
    manager.getCurrentResolution(0, width, height);
    EXPECT_EQ(width, 1920);
}

TEST_F(ManagerOnSimulator, InjectedFailuresReachTheProgram)
{
    state.useConfig(R"({"adapters": [{"name": "Tarnix Quen Workstation Adapter", "deviceName": "\\\\.\\DISPLAY1",
        "displays": [{"monitorName": "Orvane VX2710",
                      "currentMode": {"width": 1920, "height": 1200, "refreshRate": 60}}]}],
        "failures": [{"entryPoint": "Vrel_Display_ModeTimingOverride_Set", "code": -8}]})");
    ASSERT_TRUE(manager.initialize());
    ASSERT_EQ(manager.enumerateDisplays(), 1);
    EXPECT_EQ(manager.addStandardOverride(1280, 720, 60, StandardCvt), 0);
    EXPECT_EQ(manager.lastResultCode(), 0); /* the list read that follows succeeded */
    EXPECT_EQ(manager.overrideCount(0), 0);
}

/* The monitors' EDIDs reach the program through the platform, from the
 * topology's hex and from a file beside it. */
TEST_F(ManagerOnSimulator, MonitorEdidsComeThroughThePlatform)
{
    const std::vector<uint8_t> inHex = sampleEdid(2);
    const std::vector<uint8_t> inFile = sampleEdid(3);
    state.write("panel.bin", std::string(inFile.begin(), inFile.end()));
    state.useConfig(R"({"adapters": [
        {"name": "Tarnix Quen Workstation Adapter", "deviceName": "\\\\.\\DISPLAY1", "displays": [
            {"currentMode": {"width": 1920, "height": 1200, "refreshRate": 60}, "edid": ")"
                    + hexText(inHex, "", 0) + R"("}]},
        {"name": "Tarnix Quen Workstation Adapter", "deviceName": "\\\\.\\DISPLAY2", "displays": [
            {"currentMode": {"width": 1920, "height": 1200, "refreshRate": 60}, "edidFile": "panel.bin"}]},
        {"name": "Tarnix Quen Workstation Adapter", "deviceName": "\\\\.\\DISPLAY3", "displays": [
            {"currentMode": {"width": 1280, "height": 1024, "refreshRate": 60}}]}],
        "failures": [{"entryPoint": "Vrel_Posix_Monitor_Edid_Get", "code": -9, "fromCall": 5}]})");
    ASSERT_TRUE(manager.initialize());
    ASSERT_EQ(manager.enumerateDisplays(), 3);

    std::vector<uint8_t> edid;
    std::string why;
    EXPECT_TRUE(DisplayPlatform::monitorEdid(manager.getDeviceName(0).c_str(), edid, why)) << why;
    EXPECT_EQ(edid, inHex);
    EXPECT_TRUE(DisplayPlatform::monitorEdid(manager.getDeviceName(1).c_str(), edid, why)) << why;
    EXPECT_EQ(edid, inFile);

    EXPECT_FALSE(DisplayPlatform::monitorEdid("\\\\.\\DISPLAY3", edid, why));
    EXPECT_TRUE(edid.empty());
    EXPECT_EQ(why, "the system gives no EDID for \\\\.\\DISPLAY3's monitor");
    EXPECT_FALSE(DisplayPlatform::monitorEdid("\\\\.\\DISPLAY4", edid, why));
    EXPECT_EQ(why, "the system cannot give the EDID of \\\\.\\DISPLAY4's monitor (code -14)");
    /* The fifth call, failing as injected. */
    EXPECT_FALSE(DisplayPlatform::monitorEdid("\\\\.\\DISPLAY1", edid, why));
    EXPECT_EQ(why, "the system cannot give the EDID of \\\\.\\DISPLAY1's monitor (code -9)");
}
