/* SPDX-License-Identifier: MIT */
/* Opening the display library, and the driver's file version. */
#include "ManagerTestSupport.h"

#include <set>

namespace {

// VREL_ENTRY_POINTS applies the macro to each entry point, and #name turns it into a string. The
// tests below compare lookups with this list in order, so the order of the entries matters.
const std::vector<std::string> kEntryPoints = {
#define DRELLIK_NAME(name) #name,
    VREL_ENTRY_POINTS(DRELLIK_NAME)
#undef DRELLIK_NAME
};

// Picks out the text of each call, which is the file name for loads and version reads and the
// symbol name for lookups.
std::vector<std::string> textsOf(const std::vector<FakeCall> &calls)
{
    std::vector<std::string> texts;
    for (const FakeCall &call : calls)
        texts.push_back(call.text);
    return texts;
}

// Which files can be loaded, and which loads the manager should try, in order, before it succeeds
// or gives up.
struct LoadCase {
    const char *name;
    std::set<std::string> loadableFiles;
    bool opens;
    std::vector<std::string> loadsTried;
};

class InitializeLoadTest : public ManagerTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(InitializeLoadTest, TriesTheLibraryThenItsFallback)
{
    const LoadCase &c = GetParam();
    fake.loadableFiles = c.loadableFiles;

    EXPECT_EQ(manager->initialize(), c.opens);
    EXPECT_EQ(manager->isLibraryOpen(), c.opens);
    EXPECT_EQ(textsOf(fake.callsOf("loadLibrary")), c.loadsTried);
    if (c.opens) {
        EXPECT_EQ(textsOf(fake.callsOf("findEntryPoint")), kEntryPoints);
        // callNames() holds only calls into the library, so the loads and lookups do not appear
        // here: opening makes a single library call.
        EXPECT_EQ(fake.callNames(), std::vector<std::string>{"Vrel_Main_Control_Create"});
    } else {
        // calls() does include platform calls, so equal sizes mean that the failed loads are all
        // that happened and no symbol was looked up.
        EXPECT_TRUE(fake.calls().size() == c.loadsTried.size()) << fake.describeLog();
    }
}

// The fallback is tried only after the first file fails, so with both present a single load is
// logged.
INSTANTIATE_TEST_SUITE_P(
    Files, InitializeLoadTest,
    ::testing::Values(LoadCase{"PrimaryOnly", {"tarnixvrelxx.dll"}, true, {"tarnixvrelxx.dll"}},
                      LoadCase{"FallbackOnly", {"tarnixvrelxy.dll"}, true, {"tarnixvrelxx.dll", "tarnixvrelxy.dll"}},
                      LoadCase{"BothPresent", {"tarnixvrelxx.dll", "tarnixvrelxy.dll"}, true, {"tarnixvrelxx.dll"}},
                      LoadCase{"NeitherPresent", {}, false, {"tarnixvrelxx.dll", "tarnixvrelxy.dll"}}),
    [](const ::testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.name); });

class InitializeMissingEntryPointTest : public ManagerTest, public ::testing::WithParamInterface<std::size_t> {};

/* Also the two entry points the program never calls are required. */
TEST_P(InitializeMissingEntryPointTest, FailsAtTheFirstMissingOne)
{
    const std::size_t missing = GetParam();
    fake.missingEntryPoints = {kEntryPoints[missing]};

    EXPECT_FALSE(manager->initialize());
    EXPECT_FALSE(manager->isLibraryOpen());
    // The lookup stops at the first missing name, which is itself asked for: index 0 gives one
    // lookup, index 11 gives twelve.
    const std::vector<std::string> lookedUp(kEntryPoints.begin(), kEntryPoints.begin() + long(missing) + 1);
    EXPECT_EQ(textsOf(fake.callsOf("findEntryPoint")), lookedUp);
    EXPECT_TRUE(fake.callNames().empty()) << fake.describeLog();
    // A failed opening leaves the manager unable to enumerate, and it must not call through the
    // entry points that were already found.
    EXPECT_EQ(manager->enumerateDisplays(), 0);
    EXPECT_TRUE(fake.callNames().empty()) << fake.describeLog();
}

// The end of the range is exclusive, so indexes 0 to 11 are covered. The 12 has to follow the
// length of kEntryPoints: a longer list would leave its last names untested.
INSTANTIATE_TEST_SUITE_P(EachEntryPoint, InitializeMissingEntryPointTest, ::testing::Range<std::size_t>(0, 12),
                         [](const ::testing::TestParamInfo<std::size_t> &info) { return kEntryPoints[info.param]; });

TEST_F(ManagerTest, InitializeCreatesTheContextWithTheAllocatorAndOne)
{
    ASSERT_TRUE(manager->initialize());
    const std::vector<FakeCall> creates = fake.callsOf("Vrel_Main_Control_Create");
    ASSERT_EQ(creates.size(), 1u);
    // Fixes the callback to the library's pointer type, so that its address can be compared with
    // the integer in the log.
    const VrelAllocator expected = &allocateForLibrary;
    EXPECT_EQ(creates[0].args, (std::vector<int64_t>{int64_t(reinterpret_cast<intptr_t>(expected)), 1}));
    EXPECT_EQ(fake.allocator(), expected);
    EXPECT_EQ(manager->lastResultCode(), 0);
}

TEST_F(ManagerTest, InitializeFailsWhenTheContextCannotBeCreated)
{
    // With displays in the scene, the empty list below can only come from the failed opening.
    fake.addStandardScene();
    fake.model.createResult = 7;

    EXPECT_FALSE(manager->initialize());
    EXPECT_FALSE(manager->isLibraryOpen());
    // The code from the context creation outlives the failure, so a caller can still read why
    // initialize() returned false.
    EXPECT_EQ(manager->lastResultCode(), 7);
    fake.clearLog();
    EXPECT_EQ(manager->enumerateDisplays(), 0);
    EXPECT_EQ(manager->displayCount(), 0u);
    EXPECT_TRUE(fake.calls().empty()) << fake.describeLog();
}

TEST_F(ManagerTest, EnumerateBeforeInitializeDoesNothing)
{
    // The scene is there to be found, so a result of 0 shows that the manager did not look.
    fake.addStandardScene();
    EXPECT_EQ(manager->enumerateDisplays(), 0);
    EXPECT_EQ(manager->displayCount(), 0u);
    EXPECT_TRUE(fake.calls().empty()) << fake.describeLog();
}

/* The allocation callback itself: a block of the C heap, none for a
 * negative size. */
TEST(AllocateForLibrary, HandsOutHeapBlocks)
{
    void *block = allocateForLibrary(1572);
    ASSERT_NE(block, nullptr);
    // Writing to all 1572 bytes checks that the block is as large as asked, and std::free then
    // requires that it came from the C heap.
    std::memset(block, 0, 1572);
    std::free(block);
    EXPECT_EQ(allocateForLibrary(-1), nullptr);
}

// `files` maps a file name to its version information, and a name that is absent has none;
// `filesAsked` is the expected order of the reads.
struct VersionCase {
    const char *name;
    std::map<std::string, DisplayPlatform::FileVersion> files;
    uint64_t version;
    std::vector<std::string> filesAsked;
};

// queryDriverVersion() is a free function, so no manager has to be created or opened for it.
class DriverVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(DriverVersionTest, ReadsThePrimaryFileElseTheFallback)
{
    const VersionCase &c = GetParam();
    FakeDisplayLibrary fake;
    fake.fileVersions = c.files;

    EXPECT_EQ(queryDriverVersion(), c.version);
    EXPECT_EQ(textsOf(fake.callsOf("readFileVersion")), c.filesAsked);
}

// Four 16-bit parts, the most significant first. The ull suffix matters, since shifting a 32-bit
// value by 48 is undefined.
constexpr uint64_t kVersion6_14_10_1050 = (6ull << 48) | (14ull << 32) | (10ull << 16) | 1050ull;
// The top part has all 16 bits set, so a signed or narrowed step on the way would change the
// value; the third part is 0 and has no term.
constexpr uint64_t kVersion65535_1_0_7 = (65535ull << 48) | (1ull << 32) | 7ull;

// The result is 0 both when neither file has information and when the first one's reads as 0; only
// the list of files asked tells these cases apart.
INSTANTIATE_TEST_SUITE_P(
    Files, DriverVersionTest,
    ::testing::Values(VersionCase{"Primary",
                                  {{"tarnixvrelxx.dll", {true, kVersion6_14_10_1050}}},
                                  kVersion6_14_10_1050,
                                  {"tarnixvrelxx.dll"}},
                      VersionCase{"PrimaryWinsOverFallback",
                                  {{"tarnixvrelxx.dll", {true, kVersion6_14_10_1050}}, {"tarnixvrelxy.dll", {true, 1}}},
                                  kVersion6_14_10_1050,
                                  {"tarnixvrelxx.dll"}},
                      VersionCase{"FallbackOnly",
                                  {{"tarnixvrelxy.dll", {true, kVersion65535_1_0_7}}},
                                  kVersion65535_1_0_7,
                                  {"tarnixvrelxx.dll", "tarnixvrelxy.dll"}},
                      VersionCase{"Neither", {}, 0, {"tarnixvrelxx.dll", "tarnixvrelxy.dll"}},
                      /* Information that exists but cannot be read is not a reason to
                       * look at the other file. */
                      VersionCase{"PrimaryUnreadable",
                                  {{"tarnixvrelxx.dll", {true, 0}}, {"tarnixvrelxy.dll", {true, kVersion6_14_10_1050}}},
                                  0,
                                  {"tarnixvrelxx.dll"}}),
    [](const ::testing::TestParamInfo<VersionCase> &info) { return std::string(info.param.name); });

} // namespace
