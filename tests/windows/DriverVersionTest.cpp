/* SPDX-License-Identifier: MIT */
/*
 * queryDriverVersion on Windows: the version resource of the display
 * library file in the system directory, the fallback to the second file
 * name, and 0 when no file gives a version. Each row arranges the two
 * library files from DLLs built with different version resources.
 */
#include "FileVersion.h"
#include "TarnixDisplayModeManager.h"
#include "VrelInterface.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

/* What a row puts under a library file name. */
enum class FileKind { Missing, Versioned, NoVersionInfo, NotALibrary };

struct LibraryFile {
    FileKind kind = FileKind::Missing;
    const char *version = ""; /* for Versioned: the stock file "ver-<version>.dll" */
};

constexpr LibraryFile missing{FileKind::Missing, ""};
constexpr LibraryFile noVersionInfo{FileKind::NoVersionInfo, ""};
constexpr LibraryFile notALibrary{FileKind::NotALibrary, ""};
constexpr LibraryFile versioned(const char *version)
{
    return LibraryFile{FileKind::Versioned, version};
}

struct VersionRow {
    const char *what;
    LibraryFile primary;
    LibraryFile fallback;
    uint64_t expected;
};

std::ostream &operator<<(std::ostream &out, const VersionRow &row)
{
    return out << row.what;
}

bool arrange(System32Scene &scene, const LibraryFile &file, const char *name)
{
    switch (file.kind) {
    case FileKind::Missing:
        return scene.remove(name);
    case FileKind::Versioned:
        return scene.install(std::string("ver-") + file.version + ".dll", name);
    case FileKind::NoVersionInfo:
        return scene.install("noversion.dll", name);
    case FileKind::NotALibrary:
        return scene.writeText(name, "not a library, and no version information either\r\n");
    }
    return false;
}

class DriverVersion : public ::testing::TestWithParam<VersionRow> {};

} // namespace

TEST_P(DriverVersion, ReadsTheLibraryFileInTheSystemDirectory)
{
    const VersionRow &row = GetParam();
    System32Scene scene;
    ASSERT_TRUE(arrange(scene, row.primary, kDisplayLibraryName));
    ASSERT_TRUE(arrange(scene, row.fallback, kDisplayLibraryFallbackName));
    EXPECT_EQ(queryDriverVersion(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DriverVersion,
    ::testing::Values(
        /* Around the oldest driver the program accepts. */
        VersionRow{"6.14.10.1049", versioned("6.14.10.1049"), missing, packFileVersion(6, 14, 10, 1049)},
        VersionRow{"6.14.10.1050", versioned("6.14.10.1050"), missing, packFileVersion(6, 14, 10, 1050)},
        VersionRow{"6.14.10.1051", versioned("6.14.10.1051"), missing, packFileVersion(6, 14, 10, 1051)},
        VersionRow{"6.14.9.65535", versioned("6.14.9.65535"), missing, packFileVersion(6, 14, 9, 65535)},
        VersionRow{"6.15.0.0", versioned("6.15.0.0"), missing, packFileVersion(6, 15, 0, 0)},
        VersionRow{"7.0.0.0", versioned("7.0.0.0"), missing, packFileVersion(7, 0, 0, 0)},
        VersionRow{"every field at its top", versioned("65535.65535.65535.65535"), missing, ~uint64_t(0)},
        VersionRow{"a version of all zeros", versioned("0.0.0.0"), missing, 0},
        /* Which file is asked. */
        VersionRow{"primary wins over fallback", versioned("6.14.10.1050"), versioned("6.14.10.1049"),
                   packFileVersion(6, 14, 10, 1050)},
        VersionRow{"fallback when primary is missing", missing, versioned("6.14.10.1051"),
                   packFileVersion(6, 14, 10, 1051)},
        VersionRow{"fallback when primary has no version information", noVersionInfo, versioned("6.14.10.1049"),
                   packFileVersion(6, 14, 10, 1049)},
        /* No version to be had. */
        VersionRow{"neither file", missing, missing, 0},
        VersionRow{"no version information in either file", noVersionInfo, noVersionInfo, 0},
        VersionRow{"primary without version information, no fallback", noVersionInfo, missing, 0},
        VersionRow{"files that are not libraries", notALibrary, notALibrary, 0}),
    [](const ::testing::TestParamInfo<VersionRow> &info) {
        std::string name;
        for (const char *c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });
