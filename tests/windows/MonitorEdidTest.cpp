/* SPDX-License-Identifier: MIT */
/*
 * A monitor's EDID as Windows keeps it, on Wine's registry: the test puts
 * an "EDID" value where the system writes the one its monitor sent (the
 * monitor device's Device Parameters key, found from the monitor's
 * interface path alone, not as the platform finds it) and reads it back
 * through the platform, and through each of its two ways on its own.
 *
 * Wine lists one monitor on \\.\DISPLAY1, "Default_Monitor", whose
 * Device Parameters hold a BAD_EDID value and no EDID, as Windows does
 * for a monitor that sent none.
 */
#include "DisplayPlatform.h"
#include "MonitorEdidReasons.h"
#include "MonitorEdidWindows.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const char *const kDevice = "\\\\.\\DISPLAY1";

/* "\\?\DISPLAY#<model>#<instance>#{class}" names the device instance
 * "DISPLAY\<model>\<instance>", whose hardware key lies under Enum. */
std::wstring parametersKeyOf(const std::wstring &interfacePath)
{
    const std::wstring prefix = L"\\\\?\\";
    if (interfacePath.compare(0, prefix.size(), prefix) != 0)
        return std::wstring();
    std::wstring instance = interfacePath.substr(prefix.size());
    const std::size_t classStart = instance.rfind(L"#{");
    if (classStart == std::wstring::npos)
        return std::wstring();
    instance.resize(classStart);
    for (wchar_t &c : instance) {
        if (c == L'#')
            c = L'\\';
    }
    return L"SYSTEM\\CurrentControlSet\\Enum\\" + instance + L"\\Device Parameters";
}

/* The EDID value of DISPLAY1's monitor, set by a test and removed after it. */
class PlantedEdid : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MonitorEdidWindows::findMonitor(kDevice, monitor));
        const std::wstring path = parametersKeyOf(monitor.interfacePath);
        ASSERT_FALSE(path.empty()) << "interface path of an unknown form";
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_SET_VALUE, &parameters),
                  ERROR_SUCCESS);
        removeValue();
    }

    void TearDown() override
    {
        if (parameters) {
            removeValue();
            RegCloseKey(parameters);
        }
    }

    void plant(DWORD type, const std::vector<uint8_t> &bytes)
    {
        ASSERT_EQ(RegSetValueExW(parameters, L"EDID", 0, type, bytes.data(), DWORD(bytes.size())), ERROR_SUCCESS);
    }

    void removeValue() { RegDeleteValueW(parameters, L"EDID"); }

    MonitorEdidWindows::MonitorIds monitor;
    HKEY parameters = nullptr;
};

/* Bytes no two sizes share, so that a truncated or shifted read shows. */
std::vector<uint8_t> edidBytes(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + size / DisplayPlatform::kEdidBlockSize);
    return bytes;
}

} // namespace

TEST(MonitorEdid, Display1HasAMonitorByBothNames)
{
    MonitorEdidWindows::MonitorIds monitor;
    ASSERT_TRUE(MonitorEdidWindows::findMonitor(kDevice, monitor));
    EXPECT_EQ(monitor.interfacePath.rfind(L"\\\\?\\DISPLAY#", 0), 0u);
    EXPECT_EQ(monitor.deviceId.rfind(L"MONITOR\\", 0), 0u);
}

TEST(MonitorEdid, DevicesWithoutMonitorGiveNone)
{
    for (const char *device : {"\\\\.\\DISPLAY9", "\\\\.\\NOSUCHDEVICE", ""}) {
        std::vector<uint8_t> edid = {1};
        std::string why;
        EXPECT_FALSE(DisplayPlatform::monitorEdid(device, edid, why)) << device;
        EXPECT_TRUE(edid.empty());
        EXPECT_EQ(why, DisplayPlatform::noMonitorReason(device));
    }
    std::vector<uint8_t> edid;
    std::string why;
    EXPECT_FALSE(DisplayPlatform::monitorEdid(nullptr, edid, why));
    EXPECT_EQ(why, DisplayPlatform::noDeviceNamedReason());
}

TEST_F(PlantedEdid, NoValueGivesNone)
{
    std::vector<uint8_t> edid = {1};
    std::string why;
    EXPECT_FALSE(DisplayPlatform::monitorEdid(kDevice, edid, why));
    EXPECT_TRUE(edid.empty());
    EXPECT_EQ(why, DisplayPlatform::noEdidReason(kDevice));
}

/* Whatever its size, a whole number of blocks or not: judging the bytes
 * is the EDID reader's work. */
TEST_F(PlantedEdid, ValueIsReadWhole)
{
    using DisplayPlatform::kEdidBlockSize;
    for (std::size_t size : {kEdidBlockSize, 2 * kEdidBlockSize, std::size_t(200), DisplayPlatform::kMaxEdidSize}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> planted = edidBytes(size);
        plant(REG_BINARY, planted);
        std::vector<uint8_t> edid;
        std::string why;
        EXPECT_TRUE(DisplayPlatform::monitorEdid(kDevice, edid, why)) << why;
        EXPECT_EQ(edid, planted);
    }
}

TEST_F(PlantedEdid, EachWayReadsTheValueOnItsOwn)
{
    const std::vector<uint8_t> planted = edidBytes(2 * DisplayPlatform::kEdidBlockSize);
    plant(REG_BINARY, planted);
    std::vector<uint8_t> throughSetupApi;
    EXPECT_EQ(MonitorEdidWindows::readThroughSetupApi(monitor.interfacePath, throughSetupApi),
              MonitorEdidWindows::ValueRead::Read);
    EXPECT_EQ(throughSetupApi, planted);
    std::vector<uint8_t> throughEnumKey;
    EXPECT_EQ(MonitorEdidWindows::readThroughEnumKey(monitor.deviceId, throughEnumKey),
              MonitorEdidWindows::ValueRead::Read);
    EXPECT_EQ(throughEnumKey, planted);
}

TEST_F(PlantedEdid, EachWayFindsNothingForAnotherMonitor)
{
    plant(REG_BINARY, edidBytes(DisplayPlatform::kEdidBlockSize));
    std::vector<uint8_t> edid;
    const std::wstring otherInterface = L"\\\\?\\DISPLAY#QXV2701#0000&0000#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
    EXPECT_EQ(MonitorEdidWindows::readThroughSetupApi(otherInterface, edid), MonitorEdidWindows::ValueRead::Missing);
    /* The model's key exists; its instances serve another driver key. */
    const std::wstring model = monitor.deviceId.substr(0, monitor.deviceId.rfind(L'\\'));
    EXPECT_EQ(MonitorEdidWindows::readThroughEnumKey(model + L"\\9999", edid), MonitorEdidWindows::ValueRead::Missing);
    EXPECT_EQ(MonitorEdidWindows::readThroughEnumKey(L"MONITOR\\QXV2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0000",
                                                     edid),
              MonitorEdidWindows::ValueRead::Missing);
    /* The same model and driver key, but not a monitor's device ID. */
    EXPECT_EQ(MonitorEdidWindows::readThroughEnumKey(L"PCI" + monitor.deviceId.substr(monitor.deviceId.find(L'\\')),
                                                     edid),
              MonitorEdidWindows::ValueRead::Missing);
    EXPECT_EQ(MonitorEdidWindows::readThroughEnumKey(L"PCI\\VEN_0000", edid), MonitorEdidWindows::ValueRead::Missing);
    EXPECT_TRUE(edid.empty());
}

TEST_F(PlantedEdid, ValueLargerThanAnyEdidIsRefused)
{
    plant(REG_BINARY, edidBytes(DisplayPlatform::kMaxEdidSize + 1));
    std::vector<uint8_t> edid;
    std::string why;
    EXPECT_FALSE(DisplayPlatform::monitorEdid(kDevice, edid, why));
    EXPECT_TRUE(edid.empty());
    EXPECT_EQ(why, DisplayPlatform::edidTooLargeReason(kDevice));
}

TEST_F(PlantedEdid, ValueOfAnotherTypeIsRefused)
{
    const std::string text = "00ffffffffffff00";
    plant(REG_SZ, std::vector<uint8_t>(text.begin(), text.end() + 1));
    std::vector<uint8_t> edid;
    std::string why;
    EXPECT_FALSE(DisplayPlatform::monitorEdid(kDevice, edid, why));
    EXPECT_TRUE(edid.empty());
    EXPECT_EQ(why, DisplayPlatform::edidNotBinaryReason(kDevice));
}
