/* SPDX-License-Identifier: MIT */
/*
 * A monitor's EDID as a topology gives it, in hex or in a file beside the
 * topology, and as the driver serves it for a device name. The simulator
 * checks the size alone; a malformed size is refused with the member that
 * gives it.
 */
#include "SampleEdid.h"
#include "SimDriver.h"
#include "SimReport.h"
#include "TempStateDir.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Wraps one monitor member in a small topology and checks what reading it yields: the EDID bytes
// on the first display, or an error that names the member. The hex and file helpers make the JSON
// member, topologyWith puts it in place, and the text goes either straight to parseTopology or
// through a file to loadTopology, which gives relative EDID file names a directory to start from.
// The last test hands a parsed topology to a SimDriver and asks for the EDID by device name. The
// error paths spell out adapter 0 and display 0, because that is where topologyWith puts the
// member.
const char *const kEdidMember = "config.adapters[0].displays[0].edid";
const char *const kEdidFileMember = "config.adapters[0].displays[0].edidFile";

/* One adapter with one display whose monitor has these members besides
 * its running mode. */
std::string topologyWith(const std::string &monitorMembers)
{
    // The raw string leaves the backslashes to the JSON parser, which halves them, so the device
    // name becomes the same text as the C++ literal "\\\\.\\DISPLAY1". The part after the members
    // begins with a comma: monitorMembers must hold at least one member and no trailing comma, or
    // the text is not valid JSON.
    return R"({"adapters": [{"name": "Tarnix Quen Workstation Adapter", "deviceName": "\\\\.\\DISPLAY1",
        "displays": [{)"
        + monitorMembers + R"(, "currentMode": {"width": 1920, "height": 1200, "refreshRate": 60}}]}]})";
}

std::string hexMember(const std::string &hex)
{
    // dump() adds the quotes and escapes line ends and tabs, which may not stand raw in a JSON
    // string. The parser turns them back, so the EDID reader meets the white space as the test
    // wrote it.
    return "\"edid\": " + nlohmann::json(hex).dump();
}

std::string fileMember(const std::string &name)
{
    return "\"edidFile\": " + nlohmann::json(name).dump();
}

std::vector<uint8_t> edidOfFirstDisplay(const SimTopology &topology)
{
    // at() throws when the adapter or display is missing, so a wrongly parsed topology fails the
    // test instead of reading out of bounds.
    return topology.adapters.at(0).displays.at(0).edid;
}

std::string bytesText(const std::vector<uint8_t> &bytes)
{
    // Built from a range, not from a C string, so zero bytes in the EDID do not end the text.
    return std::string(bytes.begin(), bytes.end());
}

class EdidFiles : public testing::Test {
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test writes into
    // a directory that was not made.
    void SetUp() override { ASSERT_TRUE(directory.valid()); }

    /* The topology written beside the files, read as the simulator reads it. */
    bool load(const std::string &monitorMembers, SimTopology &topology, std::string &error)
    {
        // The path that write returns goes to loadTopology, and the directory of that path is
        // where relative EDID file names are looked up.
        return loadTopology(directory.write("topology.json", topologyWith(monitorMembers)), topology, error);
    }

    TempStateDir directory;
};

} // namespace

TEST(EdidInTopology, HexIsReadAsHexDumpsPrintIt)
{
    const std::vector<uint8_t> edid = sampleEdid(2);
    // Two blocks make 256 bytes, or 512 digits, so the forms with 30 or 16 bytes a line really
    // break across lines. All the forms must give the same bytes.
    const std::string forms[] = {
        hexText(edid, "", 0),              /* one run of digits */
        hexText(edid, "", 30),             /* xxd -p: 60 digits a line */
        hexText(edid, " ", 16),            /* a hex dump: 16 bytes a line */
        hexText(edid, "\t", 0, true),      /* upper case, tabs */
        "\n  " + hexText(edid, " \r\n", 0) /* CR LF line ends, leading space */
    };
    for (const std::string &form : forms) {
        SCOPED_TRACE(form.substr(0, 40));
        SimTopology topology;
        std::string error;
        ASSERT_TRUE(parseTopology(topologyWith(hexMember(form)), topology, error)) << error;
        EXPECT_EQ(edidOfFirstDisplay(topology), edid);
    }
}

TEST(EdidInTopology, OneBlockToTwoHundredFiftySixAreTaken)
{
    // A block is 128 bytes, so 256 blocks are 32768 bytes. This is the largest size taken; the
    // TooManyBlocks case below tries 257.
    for (std::size_t blocks : {1, 2, 4, 256}) {
        SCOPED_TRACE(blocks);
        SimTopology topology;
        std::string error;
        ASSERT_TRUE(parseTopology(topologyWith(hexMember(hexText(sampleEdid(blocks), "", 0))), topology, error))
            << error;
        EXPECT_EQ(edidOfFirstDisplay(topology), sampleEdid(blocks));
    }
}

TEST(EdidInTopology, WithoutEitherMemberTheMonitorGivesNone)
{
    SimTopology topology;
    std::string error;
    ASSERT_TRUE(parseTopology(topologyWith(R"("monitorName": "Orvane VX2710")"), topology, error)) << error;
    // A missing EDID is an empty vector, not an error. The driver test below relies on the same
    // meaning.
    EXPECT_TRUE(edidOfFirstDisplay(topology).empty());
}

// One malformed member and what its error must contain. The name becomes part of the test's name,
// so it may hold only letters, digits and underscores and must differ from the others.
struct EdidError {
    const char *name;
    std::string members;
    std::string message;
};

/* By name: GoogleTest would otherwise print the strings' raw bytes. */
void PrintTo(const EdidError &error, std::ostream *os)
{
    *os << error.name;
}

class EdidErrors : public testing::TestWithParam<EdidError> {};

TEST_P(EdidErrors, AreRefusedNamingTheMember)
{
    SimTopology topology;
    std::string error;
    // parseTopology is given text and no path, which is what the FileOfNoTopologyFile case needs:
    // there is no directory to look in.
    EXPECT_FALSE(parseTopology(topologyWith(GetParam().members), topology, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Positions in the messages count from 0 and include white space: in "00 ff fg" the g is at 7, and
// in "00 f f" the space that splits the byte is at 4. The second text has four digits, an even
// number, so counting digits alone would let it through. One block is 256 digits, and the extra
// "0" makes it odd.
INSTANTIATE_TEST_SUITE_P(
    Topology, EdidErrors,
    testing::Values(
        EdidError{"OddDigits", hexMember(hexText(sampleEdid(1), "", 0) + "0"),
                  std::string(kEdidMember) + ": holds an odd number of hex digits"},
        EdidError{"NoHexDigit", hexMember("00 ff fg"), std::string(kEdidMember) + ": holds \"g\" at 7, which is no hex digit"},
        EdidError{"ByteSplit", hexMember("00 f f"), std::string(kEdidMember) + ": holds a byte split by white space at 4"},
        EdidError{"NotWholeBlocks", hexMember(hexText(std::vector<uint8_t>(200, 0x5a), "", 0)),
                  std::string(kEdidMember) + ": holds 200 bytes, not whole blocks of 128"},
        EdidError{"HalfABlock", hexMember(hexText(std::vector<uint8_t>(64, 0x5a), "", 0)),
                  std::string(kEdidMember) + ": holds 64 bytes, not whole blocks of 128"},
        EdidError{"Empty", hexMember(" \n"), std::string(kEdidMember) + ": holds no bytes"},
        EdidError{"TooManyBlocks", hexMember(hexText(sampleEdid(257), "", 0)),
                  std::string(kEdidMember) + ": holds 257 blocks, more than the 256 an EDID can have"},
        EdidError{"NotText", R"("edid": [0, 255])", std::string(kEdidMember) + ": must be a string"},
        EdidError{"BothWays", hexMember(hexText(sampleEdid(1), "", 0)) + ", " + fileMember("panel.bin"),
                  std::string(kEdidFileMember) + ": cannot stand beside \"edid\""},
        EdidError{"FileOfNoTopologyFile", fileMember("panel.bin"),
                  std::string(kEdidFileMember) + ": names a file, but the topology was read from no file"},
        EdidError{"NoFileName", fileMember(""), std::string(kEdidFileMember) + ": names no file"}),
    [](const testing::TestParamInfo<EdidError> &info) { return std::string(info.param.name); });

TEST_F(EdidFiles, BinaryAndHexFilesBesideTheTopology)
{
    // Both files hold the same 256 bytes, one raw and one as hex text, and are named by the same
    // member, so one expected value serves for both.
    const std::vector<uint8_t> edid = sampleEdid(2);
    directory.write("panel.bin", bytesText(edid));
    directory.write("panel.hex", hexText(edid, "", 30));
    for (const char *name : {"panel.bin", "panel.hex"}) {
        SCOPED_TRACE(name);
        SimTopology topology;
        std::string error;
        ASSERT_TRUE(load(fileMember(name), topology, error)) << error;
        EXPECT_EQ(edidOfFirstDisplay(topology), edid);
    }
}

TEST_F(EdidFiles, FileNamesAreTakenFromTheTopologysDirectory)
{
    const std::vector<uint8_t> edid = sampleEdid(1);
    // The subdirectory has to exist before the file is written into it. create_directory returns
    // false if it was there already.
    ASSERT_TRUE(std::filesystem::create_directory(directory.path("monitors")));
    directory.write("monitors/panel.bin", bytesText(edid));
    SimTopology topology;
    std::string error;
    ASSERT_TRUE(load(fileMember("monitors/panel.bin"), topology, error)) << error;
    EXPECT_EQ(edidOfFirstDisplay(topology), edid);

    /* A full path is taken as it is. */
    ASSERT_TRUE(load(fileMember(directory.path("monitors/panel.bin")), topology, error)) << error;
    EXPECT_EQ(edidOfFirstDisplay(topology), edid);
}

TEST_F(EdidFiles, MalformedFilesAreRefusedNamingTheMember)
{
    // 130 bytes are one block and 2 bytes over. The hex file has 256 digits and one more, and the
    // large file has 4 * 32768 + 1 = 131073 bytes, one past the limit. No missing.bin is written,
    // so reading it must fail.
    directory.write("short.bin", bytesText(std::vector<uint8_t>(130, 0x00)));
    directory.write("odd.hex", hexText(sampleEdid(1), "", 30) + "f\n");
    directory.write("huge.bin", std::string(4 * 32768 + 1, '\x01'));
    const struct {
        const char *file;
        std::string message;
    } cases[] = {
        {"short.bin", "short.bin holds 130 bytes, not whole blocks of 128"},
        {"odd.hex", "odd.hex holds an odd number of hex digits"},
        {"huge.bin", "huge.bin is larger than 131072 bytes"},
        {"missing.bin", "cannot read "},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.file);
        SimTopology topology;
        std::string error;
        EXPECT_FALSE(load(fileMember(entry.file), topology, error));
        // The member's path and the reason are looked for separately, since a file's path may
        // stand between them.
        EXPECT_NE(error.find(std::string(kEdidFileMember) + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(entry.message), std::string::npos) << error;
    }
}

TEST(EdidOfDevice, ServedForTheDisplayTheSettingsQueryAnswersFor)
{
    // The two EDIDs differ in size, 256 and 128 bytes, so one served for the wrong display would
    // show. DISPLAY1 has its EDID on the second display, behind one whose state is empty: the
    // lookup must pass over the first.
    const std::vector<uint8_t> first = sampleEdid(2);
    const std::vector<uint8_t> inactive = sampleEdid(1);
    const std::string text = R"({"adapters": [
        {"name": "Tarnix Quen Workstation Adapter", "deviceName": "\\\\.\\DISPLAY1", "displays": [
            {"state": [], "currentMode": {"width": 640, "height": 480, "refreshRate": 60}},
            {)" + hexMember(hexText(first, "", 0)) + R"(, "currentMode": {"width": 1920, "height": 1200, "refreshRate": 60}}]},
        {"name": "Tarnix Quen Workstation Adapter", "deviceName": "\\\\.\\DISPLAY2", "displays": [
            {"currentMode": {"width": 1280, "height": 1024, "refreshRate": 60}}]},
        {"name": "Tarnix Quen Workstation Adapter", "deviceName": "\\\\.\\DISPLAY3", "active": false, "displays": [
            {)" + hexMember(hexText(inactive, "", 0)) + R"(, "currentMode": {"width": 1280, "height": 1024, "refreshRate": 60}}]}]})";
    SimTopology topology;
    std::string error;
    ASSERT_TRUE(parseTopology(text, topology, error)) << error;
    SimDriver driver(topology);
    ASSERT_TRUE(driver.resetState(error)) << error;

    const std::vector<uint8_t> *edid = nullptr;
    ASSERT_EQ(driver.monitorEdid("\\\\.\\DISPLAY1", edid), SimOk);
    ASSERT_NE(edid, nullptr);
    EXPECT_EQ(*edid, first);
    // Cleared so that the pointer from the call before cannot pass for this answer.
    edid = nullptr;
    ASSERT_EQ(driver.monitorEdid("\\\\.\\DISPLAY2", edid), SimOk);
    ASSERT_NE(edid, nullptr);
    // An active display without an EDID answers SimOk with an empty vector. SimNotFound is for
    // names that lead to no active display, as with DISPLAY3, whose adapter is inactive though its
    // monitor has an EDID.
    EXPECT_TRUE(edid->empty());
    EXPECT_EQ(driver.monitorEdid("\\\\.\\DISPLAY3", edid), SimNotFound);
    EXPECT_EQ(driver.monitorEdid("\\\\.\\DISPLAY9", edid), SimNotFound);

    /* The report tells which monitor gives one, and how large. */
    const std::string shown = describeDriver(driver);
    // The EDID line stands between the monitor's line and its current mode. Finding the mode
    // directly after the monitor therefore proves that no EDID line was printed.
    EXPECT_NE(shown.find("  Display 0: monitor \"\", neither connected nor mapped\n    Current mode:"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("  Display 1: monitor \"\", connected, mapped\n    Monitor EDID: 256 bytes (2 blocks)\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("  Display 2: monitor \"\", connected, mapped\n    Current mode:"), std::string::npos) << shown;
}
