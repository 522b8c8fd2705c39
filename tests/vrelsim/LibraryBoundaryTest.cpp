/* SPDX-License-Identifier: MIT */
/*
 * The simulated display library as the program meets it: loaded with
 * dlopen, called through the entry points, allocating through the
 * program's callback, and keeping its state in a file shared by every
 * process, which a kill -9 never leaves torn.
 */
#include "ElfPackageVersion.h"
#include "SampleEdid.h"
#include "SimSession.h"
#include "TempStateDir.h"
#include "VrelRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <ostream>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drives the simulated library through function pointers looked up with dlsym, and its companion
// command through a shell. The table of pointers is filled once per process, while the fixture
// gives each test its own state directory, sets the allocation counter to zero and destroys the
// context afterwards. Within a test the configuration is put in place first, then Create makes the
// context, and only then do the other calls work. The state file links forked children, the
// command and SimSession, so what one of them writes the next can check. The last tests look at
// the built library variants and the command's exit codes.
struct Library {
    void *handle = nullptr;
// Each entry point gives a member of the same name whose type is that name with _t added, so a
// name added to VREL_ENTRY_POINTS is declared here and looked up below without further edits.
#define VRELSIM_TEST_ENTRY_POINT(name) name##_t name = nullptr;
    VREL_ENTRY_POINTS(VRELSIM_TEST_ENTRY_POINT)
#undef VRELSIM_TEST_ENTRY_POINT
    Vrel_Posix_DisplaySettings_Get_t Vrel_Posix_DisplaySettings_Get = nullptr;
    // This and the member above are declared by hand, and need their own look-up lines in
    // library() as well.
    Vrel_Posix_Monitor_Edid_Get_t Vrel_Posix_Monitor_Edid_Get = nullptr;
};

/* Loaded once per process, as the program does, and never unloaded. */
const Library &library()
{
    // A local static is initialised once, on first use, even with several threads, so all tests
    // share one handle and one table.
    static const Library loaded = [] {
        Library result;
        // RTLD_NOW resolves the library's function references here, so an unresolved one fails the
        // load and not some later call. RTLD_LOCAL keeps its symbols out of the global scope; they
        // are reached through the handle alone.
        result.handle = dlopen(VRELSIM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        // The pointers stay null in this case. The fixture checks the handle before a test uses
        // them.
        if (!result.handle)
            return result;
// #name turns the entry point into the string dlsym wants. A symbol that is not exported leaves
// its pointer null.
#define VRELSIM_TEST_LOOK_UP(name) result.name = reinterpret_cast<name##_t>(dlsym(result.handle, #name));
        VREL_ENTRY_POINTS(VRELSIM_TEST_LOOK_UP)
        VRELSIM_TEST_LOOK_UP(Vrel_Posix_DisplaySettings_Get)
        VRELSIM_TEST_LOOK_UP(Vrel_Posix_Monitor_Edid_Get)
#undef VRELSIM_TEST_LOOK_UP
        return result;
    }();
    return loaded;
}

// Global because the allocator callback receives a size and no context to count in. A forked child
// counts in its own copy.
int allocations = 0;

extern "C" void *countingAllocator(int32_t size)
{
    ++allocations;
    // A negative size would become a huge one when cast to size_t, so it is refused first. The
    // memory comes from malloc, which is why the tests release the lists with free.
    return size < 0 ? nullptr : std::malloc(std::size_t(size));
}

// Stands for a program that is out of memory.
extern "C" void *refusingAllocator(int32_t)
{
    return nullptr;
}

class LibraryBoundary : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state.valid());
        ASSERT_NE(library().handle, nullptr) << dlerror();
        allocations = 0;
    }
    // The library stays loaded between tests, so a context left behind would still be there for
    // the next one, and EveryCallBeforeCreateFails needs none. The result is dropped because some
    // tests end without a context, where Destroy reports a failure.
    void TearDown() override { library().Vrel_Main_Control_Destroy(); }

    const Library &vrel = library();
    TempStateDir state;
};

// Returns standard output and standard error as one text. The exit code is -1 when the command
// could not be started or did not exit by itself, for instance when a signal ended it.
std::string runCommand(const std::string &arguments, int &exitCode)
{
    std::string output;
    // The shell splits the arguments at white space, so a path in them must not contain any.
    const std::string command = std::string(VRELSIM_COMMAND_PATH) + " " + arguments + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        exitCode = -1;
        return output;
    }
    char buffer[4096];
    std::size_t count;
    // The output is read to its end before pclose waits, so a command that prints more than the
    // pipe holds cannot block.
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    const int status = pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

bool fileExists(const std::string &path)
{
    struct stat status;
    // False for any failure of stat, not only for a missing file.
    return stat(path.c_str(), &status) == 0;
}

} // namespace

TEST_F(LibraryBoundary, EveryCallBeforeCreateFails)
{
    // The arguments are ones the calls could answer if there were a context, so that its absence
    // is what makes them fail.
    int32_t count = 0, flag = 0, x = 0, y = 0, w = 0, h = 0, bpp = 0, rate = 0;
    AdapterRecord adapters[4] = {};
    DisplayRecord *displays = nullptr;
    ModeQueryRecord query{1200, 1920, 32, 60};
    ModeTimingRecord timing = standardOverrideRecord(StandardDmt, 1920, 1080, 60);
    ModeTimingRecord overrides[kMaxOverrides] = {};
    ModeRecord *modes = nullptr;
    ModeRecord mode{};

    EXPECT_NE(vrel.Vrel_Main_Control_Destroy(), 0);
    EXPECT_NE(vrel.Vrel_Adapter_NumberOfAdapters_Get(&count), 0);
    EXPECT_NE(vrel.Vrel_Adapter_Active_Get(0, &flag), 0);
    EXPECT_NE(vrel.Vrel_Adapter_AdapterInfo_Get(adapters, int32_t(sizeof adapters)), 0);
    EXPECT_NE(vrel.Vrel_Display_DisplayInfo_Get(0, &count, &displays, 0), 0);
    EXPECT_NE(vrel.Vrel_Display_Position_Get(0, 0, &x, &y), 0);
    EXPECT_NE(vrel.Vrel_Display_ModeTimingOverride_Get(0, 0, &query, &timing), 0);
    EXPECT_NE(vrel.Vrel_Display_ModeTimingOverride_Set(0, 0, &timing, 1), 0);
    EXPECT_NE(vrel.Vrel_Display_ModeTimingOverrideList_Get(0, 0, kMaxOverrides, overrides, &count), 0);
    EXPECT_NE(vrel.Vrel_Display_Modes_Get(0, 0, &count, &modes), 0);
    EXPECT_NE(vrel.Vrel_Display_Modes_Set(0, 0, 1, &mode), 0);
    EXPECT_NE(vrel.Vrel_Posix_DisplaySettings_Get("\\\\.\\DISPLAY1", &w, &h, &bpp, &rate), 0);
    EXPECT_NE(vrel.Vrel_Posix_Monitor_Edid_Get("\\\\.\\DISPLAY1", nullptr, 0, &count), 0);
    // A failed list call must leave the program's pointer alone, or the program might free memory
    // it never received.
    EXPECT_EQ(displays, nullptr);
    EXPECT_EQ(modes, nullptr);
    EXPECT_FALSE(fileExists(state.statePath())) << "a failed call must not write the state";

    /* Without an allocator there is no context either. */
    EXPECT_NE(vrel.Vrel_Main_Control_Create(nullptr, 1), 0);
    // The refused Create must not leave a half-made context that later calls would accept.
    EXPECT_NE(vrel.Vrel_Adapter_NumberOfAdapters_Get(&count), 0);
}

TEST_F(LibraryBoundary, ListsComeFromTheProgramsAllocator)
{
    ASSERT_EQ(vrel.Vrel_Main_Control_Create(countingAllocator, 1), 0);
    int32_t count = 0;
    DisplayRecord *displays = nullptr;
    ASSERT_EQ(vrel.Vrel_Display_DisplayInfo_Get(0, &count, &displays, 0), 0);
    ASSERT_NE(displays, nullptr);
    // The list comes as a single block from a single call of the allocator, so one free releases
    // all of it.
    EXPECT_EQ(allocations, 1);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(displays[0].monitorName, "Orvane VX2710");
    EXPECT_EQ(displays[0].stateBits, uint32_t(DisplayStateListed));
    std::free(displays);

    ModeRecord *modes = nullptr;
    ASSERT_EQ(vrel.Vrel_Display_Modes_Get(0, 0, &count, &modes), 0);
    ASSERT_NE(modes, nullptr);
    // The counter runs on from the display list: this is the second block of the test.
    EXPECT_EQ(allocations, 2);
    EXPECT_EQ(modes[0].width, 1920);
    EXPECT_EQ(modes[0].height, 1200);
    std::free(modes);

    /* The inactive adapters have no displays: success, and no block. */
    displays = nullptr;
    ASSERT_EQ(vrel.Vrel_Display_DisplayInfo_Get(2, &count, &displays, 0), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(displays, nullptr);
}

TEST_F(LibraryBoundary, AllocatorWithoutMemoryFailsOnlyTheListCalls)
{
    // Create succeeds although the allocator gives nothing, so the context itself does not depend
    // on the program's callback.
    ASSERT_EQ(vrel.Vrel_Main_Control_Create(refusingAllocator, 1), 0);
    // Starts at -1 so that the 0 below must have been written by the failing call.
    int32_t count = -1;
    DisplayRecord *displays = nullptr;
    EXPECT_NE(vrel.Vrel_Display_DisplayInfo_Get(0, &count, &displays, 0), 0);
    EXPECT_EQ(displays, nullptr);
    EXPECT_EQ(count, 0);
    ModeRecord *modes = nullptr;
    EXPECT_NE(vrel.Vrel_Display_Modes_Get(0, 0, &count, &modes), 0);
    EXPECT_EQ(modes, nullptr);

    // Fills a variable of the caller and needs no block, so it works on the same context.
    EXPECT_EQ(vrel.Vrel_Adapter_NumberOfAdapters_Get(&count), 0);
    EXPECT_EQ(count, 4);
}

TEST_F(LibraryBoundary, InjectedFailuresAnswerFromTheirCall)
{
    // fromCall 3 lets the first two calls through and fails the third and those after it. Without
    // fromCall the failure starts at the first call. The code comes back unchanged, negative or
    // positive.
    state.useConfig(R"({"adapters": [{"name": "Tarnix Quen Workstation Adapter", "deviceName": "\\\\.\\DISPLAY1",
        "displays": [{"monitorName": "Orvane VX2710",
                      "currentMode": {"width": 1280, "height": 1024, "refreshRate": 60}}]}],
        "failures": [{"entryPoint": "Vrel_Display_ModeTimingOverrideList_Get", "code": -77, "fromCall": 3},
                     {"entryPoint": "Vrel_Adapter_Active_Get", "code": 5}]})");
    ASSERT_EQ(vrel.Vrel_Main_Control_Create(countingAllocator, 1), 0);

    ModeTimingRecord buffer[kMaxOverrides];
    int32_t count = 0;
    EXPECT_EQ(vrel.Vrel_Display_ModeTimingOverrideList_Get(0, 0, kMaxOverrides, buffer, &count), 0);
    EXPECT_EQ(vrel.Vrel_Display_ModeTimingOverrideList_Get(0, 0, kMaxOverrides, buffer, &count), 0);
    EXPECT_EQ(vrel.Vrel_Display_ModeTimingOverrideList_Get(0, 0, kMaxOverrides, buffer, &count), -77);
    EXPECT_EQ(vrel.Vrel_Display_ModeTimingOverrideList_Get(0, 0, kMaxOverrides, buffer, &count), -77);
    int32_t active = 0;
    EXPECT_EQ(vrel.Vrel_Adapter_Active_Get(0, &active), 5);
    // An entry point without an injected failure is not touched by the others.
    EXPECT_EQ(vrel.Vrel_Adapter_NumberOfAdapters_Get(&count), 0);
}

TEST_F(LibraryBoundary, EdidGoesOutWholeWhereItFitsAndItsSizeAlways)
{
    // Two blocks, 256 bytes: the sizes below are chosen around this number.
    const std::vector<uint8_t> edid = sampleEdid(2);
    state.useConfig(R"({"adapters": [
        {"name": "Tarnix Quen Workstation Adapter", "deviceName": "\\\\.\\DISPLAY1", "displays": [
            {"currentMode": {"width": 1920, "height": 1200, "refreshRate": 60}, "edid": ")"
                    + hexText(edid, " ", 0) + R"("}]},
        {"name": "Tarnix Quen Workstation Adapter", "deviceName": "\\\\.\\DISPLAY2", "displays": [
            {"currentMode": {"width": 1280, "height": 1024, "refreshRate": 60}}]}],
        "failures": [{"entryPoint": "Vrel_Posix_Monitor_Edid_Get", "code": -77, "fromCall": 9}]})");
    ASSERT_EQ(vrel.Vrel_Main_Control_Create(countingAllocator, 1), 0);
    const auto edidGet = vrel.Vrel_Posix_Monitor_Edid_Get;

    /* The size alone, then a buffer too small, which stays as it was. */
    int32_t size = -1;
    EXPECT_EQ(edidGet("\\\\.\\DISPLAY1", nullptr, 0, &size), 0);
    EXPECT_EQ(size, 256);
    // The fill byte shows what the library wrote. Of 300 bytes, 256 are for the EDID and 44 must
    // keep the fill.
    std::vector<uint8_t> buffer(300, 0xee);
    size = -1;
    // 255 is one byte short. The call still succeeds and gives the full size, so a program can
    // tell from size > capacity that nothing was copied and ask again with more room.
    EXPECT_EQ(edidGet("\\\\.\\DISPLAY1", buffer.data(), 255, &size), 0);
    EXPECT_EQ(size, 256);
    EXPECT_EQ(buffer, std::vector<uint8_t>(300, 0xee));

    /* Room for it: the EDID, and not a byte beyond it. */
    size = -1;
    EXPECT_EQ(edidGet("\\\\.\\DISPLAY1", buffer.data(), int32_t(buffer.size()), &size), 0);
    ASSERT_EQ(size, 256);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 256), edid);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 256, buffer.end()), std::vector<uint8_t>(44, 0xee));

    /* A monitor without one, a device nobody has, arguments that make no sense. */
    size = -1;
    // No EDID is a success of size 0, while an unknown device is a failure.
    EXPECT_EQ(edidGet("\\\\.\\DISPLAY2", buffer.data(), int32_t(buffer.size()), &size), 0);
    EXPECT_EQ(size, 0);
    EXPECT_NE(edidGet("\\\\.\\DISPLAY9", buffer.data(), int32_t(buffer.size()), &size), 0);
    // In turn: no device name, nowhere to put the size, a negative capacity, and a capacity
    // without a buffer. A null buffer is accepted only together with capacity 0, as in the first
    // call.
    EXPECT_NE(edidGet(nullptr, buffer.data(), int32_t(buffer.size()), &size), 0);
    EXPECT_NE(edidGet("\\\\.\\DISPLAY1", buffer.data(), int32_t(buffer.size()), nullptr), 0);
    EXPECT_NE(edidGet("\\\\.\\DISPLAY1", buffer.data(), -1, &size), 0);
    EXPECT_NE(edidGet("\\\\.\\DISPLAY1", nullptr, 256, &size), 0);

    /* The ninth call fails as injected. */
    EXPECT_EQ(edidGet("\\\\.\\DISPLAY1", buffer.data(), int32_t(buffer.size()), &size), -77);
}

TEST_F(LibraryBoundary, CreateReportsConfigurationErrorsAndInjectedFailures)
{
    // Names a file that was never written. Create reads the configuration, so the variable must be
    // set before it.
    setenv("TARNIX_VREL_SIM_CONFIG", state.path("missing.json").c_str(), 1);
    // The capture redirects the file descriptor, so it also catches what the loaded library
    // prints.
    testing::internal::CaptureStderr();
    EXPECT_NE(vrel.Vrel_Main_Control_Create(countingAllocator, 1), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read the configuration file"), std::string::npos);

    state.useConfig(R"({"adapters": [], "failures": [{"entryPoint": "Vrel_Main_Control_Create", "code": 12}]})");
    EXPECT_EQ(vrel.Vrel_Main_Control_Create(countingAllocator, 1), 12);
    // An injected failure of Create must leave no context, just as a real one does.
    int32_t count = 0;
    EXPECT_NE(vrel.Vrel_Adapter_NumberOfAdapters_Get(&count), 0);
}

TEST_F(LibraryBoundary, CorruptStateIsSetAsideOnceWithOneLine)
{
    // The text breaks off in the middle of a value, as a torn write would leave it. The format
    // name is intact, so the file counts as corrupt and not as foreign.
    state.write("state.json", "{\"format\": \"tarnix-vrelsim state 1\", \"displays\": [{\"adapter\": ");
    testing::internal::CaptureStderr();
    // The capture spans Create and a further call, so a second message from either would make the
    // count of line ends 2. Corrupt state must not make Create fail.
    ASSERT_EQ(vrel.Vrel_Main_Control_Create(countingAllocator, 1), 0);
    int32_t count = 0;
    EXPECT_EQ(vrel.Vrel_Adapter_NumberOfAdapters_Get(&count), 0);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
    EXPECT_NE(messages.find("corrupt"), std::string::npos);
    // The bad file is kept under another name, so its contents are not lost.
    EXPECT_TRUE(fileExists(state.statePath() + ".corrupt"));
    EXPECT_EQ(count, 4);
}

TEST_F(LibraryBoundary, StatePersistsAcrossProcesses)
{
    // The library is already loaded at this point but has no context yet, so parent and child each
    // create their own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        /* Another process with its own context, as a second program run. */
        ModeTimingRecord record = standardOverrideRecord(StandardDmt, 1920, 1080, 60);
        ModeRecord *modes = nullptr;
        int32_t count = 0;
        // The child uses no GoogleTest checks: their results would stay in its copy of the memory.
        // Its exit status is all that reaches the parent.
        bool ok = vrel.Vrel_Main_Control_Create(countingAllocator, 1) == 0
            && vrel.Vrel_Display_ModeTimingOverride_Set(0, 0, &record, 1) == 0
            && vrel.Vrel_Display_Modes_Get(0, 0, &count, &modes) == 0;
        if (ok) {
            modes[0].width = 1920;
            modes[0].height = 1080;
            modes[0].refreshRate = 60.0f;
            ok = vrel.Vrel_Display_Modes_Set(0, 0, count, modes) == 0;
        }
        // _exit skips the exit handlers and the buffers inherited from the parent, which would
        // otherwise run or print twice. There is no Destroy either, so the changes must be in the
        // file by the time each call returns.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Created only after the child has ended, so what is read below can have come from the file
    // alone.
    ASSERT_EQ(vrel.Vrel_Main_Control_Create(countingAllocator, 1), 0);
    ModeTimingRecord list[kMaxOverrides];
    int32_t count = 0;
    ASSERT_EQ(vrel.Vrel_Display_ModeTimingOverrideList_Get(0, 0, kMaxOverrides, list, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].width, 1920);
    // The total fits the clock in the report below: 2200 * 1125 * 60 = 148500000, or 148.50 MHz.
    EXPECT_EQ(list[0].detailedTiming.hTotal, 2200);
    int32_t width = 0, height = 0, bits = 0, rate = 0;
    ASSERT_EQ(vrel.Vrel_Posix_DisplaySettings_Get("\\\\.\\DISPLAY1", &width, &height, &bits, &rate), 0);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    EXPECT_EQ(rate, 60);

    /* The companion command sees the same driver, independently. */
    int exitCode = -1;
    // The parent's context is still open here, so the command has to read the state beside a
    // running program.
    const std::string shown = runCommand("show", exitCode);
    EXPECT_EQ(exitCode, 0) << shown;
    EXPECT_NE(shown.find("Current mode: 1920x1080@60.00 Hz"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1920x1080@60 Hz DMT: hTotal 2200 hDisplay 1920 hSyncStart 2008 hSyncWidth 44 vTotal 1125 "
                         "vDisplay 1080 vSyncStart 1084 vSyncWidth 5 pixelClock 148.50 MHz progressive"),
              std::string::npos)
        << shown;
}

TEST_F(LibraryBoundary, KillDuringWritesNeverLeavesAnUnloadableState)
{
    /* A writer that never stops changing the state reports each completed
     * addition through a pipe, and is killed after a random number of
     * them: the kill lands where the writer has got to, however slow the
     * machine, and never on one that has not started. */
    constexpr int kRounds = 30;
    // A fixed seed gives the same kill counts on each run with the same standard library.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> writesBeforeKill(1, 8);
    // All rounds share the test's one state file, so each writer starts from what the last kill
    // left behind.
    for (int round = 1; round <= kRounds; ++round) {
        int wrote[2];
        ASSERT_EQ(pipe(wrote), 0);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            close(wrote[0]);
            if (vrel.Vrel_Main_Control_Create(countingAllocator, 1) != 0)
                _exit(1);
            // The rates run from 50 to 85 and start again. Odd ones are added as CVT and even ones
            // as GTF, so the content of the file keeps changing.
            for (int32_t rate = 50;; rate = rate == 85 ? 50 : rate + 1) {
                ModeTimingRecord add = standardOverrideRecord(rate % 2 ? StandardCvt : StandardGtf, 1024, 768, rate);
                const char done = 1;
                // The byte is sent only after the call has returned success, so each byte heard
                // stands for a completed change. A refused addition is passed over without a
                // report.
                if (vrel.Vrel_Display_ModeTimingOverride_Set(0, 0, &add, 1) == 0 && write(wrote[1], &done, 1) != 1)
                    _exit(1);
                // Takes out the override five rates back, at 55 the one for 50, so that additions
                // do not simply pile up. Where there is none, as for 45 at the start, the result
                // does not matter.
                ModeTimingRecord remove = standardOverrideRecord(StandardRemove, 1024, 768, rate - 5);
                vrel.Vrel_Display_ModeTimingOverride_Set(0, 0, &remove, 1);
            }
        }
        // The parent must close its own write end. Otherwise read would never see the end of the
        // pipe if the writer died early, and the test would hang.
        close(wrote[1]);
        const int wanted = writesBeforeKill(random);
        int heard = 0;
        char done = 0;
        while (heard < wanted && read(wrote[0], &done, 1) == 1)
            ++heard;
        // The writer does not wait for the parent after a report, so the kill can strike anywhere
        // in the next change. SIGKILL cannot be caught, so no clean-up runs.
        kill(writer, SIGKILL);
        int status = 0;
        close(wrote[0]);
        // Waiting makes sure that the writer is gone before the file is opened. The count is
        // checked after this, so a failed round leaves no child behind.
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_EQ(heard, wanted) << "round " << round << ": the writer ended before its writes";

        std::string error;
        std::unique_ptr<SimSession> session = SimSession::open("", state.statePath(), error);
        ASSERT_TRUE(session) << error;
        // Refuse makes a corrupt file an error here. Setting it aside, as the library does, would
        // hide the torn write this test looks for.
        ASSERT_TRUE(session->load(CorruptState::Refuse, error)) << "round " << round << ": " << error;
    }
}

TEST(LibraryVariants, CarryTheirFileVersionsAndEntryPoints)
{
    const ElfPackageVersion current = readElfPackageVersion(VRELSIM_LIBRARY_PATH);
    EXPECT_TRUE(current.present);
    EXPECT_EQ(current.version, parseFileVersionText(VRELSIM_FILE_VERSION));
    // Versions are packed into one integer with the major part highest, so comparing integers
    // compares versions.
    EXPECT_GE(current.version, parseFileVersionText("6.14.10.1050"));

    const ElfPackageVersion old = readElfPackageVersion(VRELSIM_OLD_LIBRARY_PATH);
    EXPECT_TRUE(old.present);
    // Written out by hand to pin the packing, 16 bits for each part. This is 6.14.10.1049, one
    // below the version the current library must at least have.
    EXPECT_EQ(old.version, (uint64_t(6) << 48) | (uint64_t(14) << 32) | (uint64_t(10) << 16) | 1049u);

    const ElfPackageVersion fallback = readElfPackageVersion(VRELSIM_FALLBACK_LIBRARY_PATH);
    EXPECT_EQ(fallback.version, current.version);

    // Loads in spite of the missing entry point: a program finds the gap only when dlsym returns
    // null.
    void *incomplete = dlopen(VRELSIM_NO_POSITION_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(incomplete, nullptr) << dlerror();
    EXPECT_EQ(dlsym(incomplete, "Vrel_Display_Position_Get"), nullptr);
    EXPECT_NE(dlsym(incomplete, "Vrel_Display_Modes_Get"), nullptr);

    /* Nothing but the entry points leaves the library. */
    void *full = dlopen(VRELSIM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(full, nullptr);
    // dlsym needs the mangled C++ name, which spells out the parameter types. It returns null for
    // a name that exists nowhere too, so this string has to follow any change of the function's
    // signature.
    EXPECT_EQ(dlsym(full, "_Z12withinLimitsRKN13DisplayTiming6TimingERK14SimRangeLimits"), nullptr);
    EXPECT_EQ(dlsym(full, "allocateForLibrary"), nullptr);
}

// One run of the command. BAD_CONFIG in the arguments stands for the path of a broken
// configuration file, and output is a part of the text expected on either stream.
struct CommandCase {
    const char *name;
    const char *arguments;
    const char *stateText; /* written to the state file first, unless null */
    int exitCode;
    const char *output;
};

/* GoogleTest prints a parameter it has no printer for as raw bytes,
 * padding included, which memory checkers rightly call uninitialised. */
void PrintTo(const CommandCase &command, std::ostream *out)
{
    *out << command.name;
}

class CommandLine : public testing::TestWithParam<CommandCase> {
protected:
    TempStateDir state;
};

TEST_P(CommandLine, AnswersWithItsExitCodeAndMessage)
{
    const CommandCase &command = GetParam();
    state.write("bad.json", "{ \"adapters\": [ ");
    if (command.stateText)
        state.write("state.json", command.stateText);
    std::string arguments = command.arguments;
    // The directory is known only at run time, while the cases are fixed beforehand, so the path
    // is filled in here.
    const std::string marker = "BAD_CONFIG";
    if (const std::size_t at = arguments.find(marker); at != std::string::npos)
        arguments.replace(at, marker.size(), state.path("bad.json"));
    int exitCode = -1;
    const std::string output = runCommand(arguments, exitCode);
    EXPECT_EQ(exitCode, command.exitCode) << output;
    EXPECT_NE(output.find(command.output), std::string::npos) << output;
    // Unlike the library, the command leaves a bad state file in place when it fails. The reset
    // case exits with 0 and is left out, because it replaces the state.
    if (command.stateText && command.exitCode != 0) {
        EXPECT_TRUE(fileExists(state.statePath())) << "the command must not move a bad state file";
    }
}

// The exit codes tell the kinds of failure apart: 2 for a wrong command line, 3 for the
// configuration, 4 for the state. InconsistentState is valid JSON in the right format, but its
// timing is impossible: hTotal is 700 while 800 pixels are displayed, and the sync would end at
// 840 + 128 = 968.
INSTANTIATE_TEST_SUITE_P(
    Companion, CommandLine,
    testing::Values(CommandCase{"Help", "--help", nullptr, 0, "Usage: tarnix-vrelsim"},
                    CommandCase{"ShowDefaults", "show", nullptr, 0, "Display 0: monitor \"Orvane VX2710\""},
                    CommandCase{"NoCommand", "", nullptr, 2, "no command given"},
                    CommandCase{"UnknownCommand", "frobnicate", nullptr, 2, "unknown command frobnicate"},
                    CommandCase{"UnknownOption", "--verbose show", nullptr, 2, "unknown option --verbose"},
                    CommandCase{"TwoCommands", "show reset", nullptr, 2, "one command only"},
                    CommandCase{"OptionWithoutFile", "show --config", nullptr, 2, "--config needs a file name"},
                    CommandCase{"MissingConfig", "--config /nonexistent/vrelsim.json show", nullptr, 3,
                                "cannot read the configuration file"},
                    CommandCase{"BadConfig", "--config BAD_CONFIG show", nullptr, 3, "not valid JSON"},
                    CommandCase{"CorruptState", "show", "not json at all", 4, "is corrupt"},
                    CommandCase{"ForeignState", "show", "{\"format\": \"something else\"}", 4,
                                "not a tarnix-vrelsim state file"},
                    CommandCase{"InconsistentState", "show",
                                R"({"format": "tarnix-vrelsim state 1", "displays": [{"adapter": 0, "display": 0,
                        "mode": {"width": 1920, "height": 1200, "refreshRate": 60, "bitsPerPixel": 32},
                        "overrides": [{"standard": 8, "possibleStandards": 0, "refreshRate": 60, "width": 800,
                        "height": 600, "timing": {"flags": 16, "hTotal": 700, "hDisplay": 800, "hSyncStart": 840,
                        "hSyncWidth": 128, "vTotal": 628, "vDisplay": 600, "vSyncStart": 601, "vSyncWidth": 4,
                        "pixelClock": 4000}}]}]})",
                                4, "no driver would keep"},
                    CommandCase{"ResetRepairsCorruptState", "reset", "not json at all", 0, "back to its defaults"}),
    [](const testing::TestParamInfo<CommandCase> &info) { return std::string(info.param.name); });

TEST(CommandLineReset, ClearsOverridesAndModes)
{
    TempStateDir state;
    std::string error;
    std::unique_ptr<SimSession> session = SimSession::open("", state.statePath(), error);
    ASSERT_TRUE(session) << error;
    ModeTimingRecord record = standardOverrideRecord(StandardCvt, 1024, 768, 70);
    ASSERT_EQ(session->driver().setOverride(0, 0, record), 0);
    // The command runs in another process and sees the override only once it is saved.
    ASSERT_TRUE(session->save(error)) << error;

    int exitCode = -1;
    // Shows that the override was there before the reset; without this its absence afterwards
    // would prove nothing.
    EXPECT_NE(runCommand("show", exitCode).find("1024x768@70 Hz CVT"), std::string::npos);
    runCommand("reset", exitCode);
    EXPECT_EQ(exitCode, 0);
    const std::string shown = runCommand("show", exitCode);
    EXPECT_EQ(shown.find("1024x768@70"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Overrides: 0 of 10"), std::string::npos) << shown;
}
