/* SPDX-License-Identifier: MIT */
/*
 * The program file's Windows resources (drellik_add_program_resources in
 * cmake/WindowsVersionResource.cmake), as Windows reads them: the version
 * information matches the project's version, and the first icon is the
 * window icon, image for image.
 */
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef DRELLIK_PROJECT_VERSION
#error "DRELLIK_PROJECT_VERSION, _MAJOR and _MINOR must give the project's version"
#endif

namespace {

const std::string kProbe = "drellik-resources-probe.exe";

// A file that can't be opened yields an empty vector rather than an error, so the caller's size
// check is what reports it.
std::vector<unsigned char> fileBytes(const std::string &path)
{
    // Binary mode keeps Windows from translating line ends, which would shift the file offsets
    // stored in the icon.
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Copies the resource out of the module, so the bytes stay usable after FreeLibrary. A resource
// that isn't found gives an empty vector.
std::vector<unsigned char> resourceBytes(HMODULE module, LPCSTR name, LPCSTR type)
{
    HRSRC resource = FindResourceA(module, name, type);
    if (!resource)
        return {};
    HGLOBAL loaded = LoadResource(module, resource);
    const auto *data = static_cast<const unsigned char *>(LockResource(loaded));
    const DWORD size = SizeofResource(module, resource);
    return data ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>();
}

// Reads a little-endian value: bytes 34 12 (hex) give 0x1234. Nothing is bounds-checked here, so
// at + 1 must lie inside the vector.
uint16_t word(const std::vector<unsigned char> &bytes, std::size_t at)
{
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

uint32_t dword(const std::vector<unsigned char> &bytes, std::size_t at)
{
    // The high half is widened before the shift, since a word of 0x8000 or more shifted by 16
    // would not fit a signed int.
    return uint32_t(word(bytes, at)) | uint32_t(word(bytes, at + 2)) << 16;
}

} // namespace

TEST(ProgramResources, VersionIsTheProjectVersion)
{
    const std::string probe = executableDirectory() + "\\" + kProbe;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(probe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(probe.c_str(), 0, size, block.data()));

    void *value = nullptr;
    UINT length = 0;
    char root[] = "\\";
    ASSERT_TRUE(VerQueryValueA(block.data(), root, &value, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    // The major number fills the upper 16 bits and the minor the lower: 2.5 would be 0x00020005.
    // The third and fourth parts sit in dwFileVersionLS and must be zero.
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD(DRELLIK_PROJECT_VERSION_MAJOR) << 16 | DRELLIK_PROJECT_VERSION_MINOR);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);

    for (const char *name : {"FileVersion", "ProductVersion"}) {
        std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
        // VerQueryValueA returns a pointer into block, so the text is only valid while block
        // lives.
        ASSERT_TRUE(VerQueryValueA(block.data(), &path[0], &value, &length)) << name;
        EXPECT_STREQ(static_cast<const char *>(value), DRELLIK_PROJECT_VERSION) << name;
    }
}

TEST(ProgramResources, FirstIconIsTheWindowIcon)
{
    const std::vector<unsigned char> ico = fileBytes(executableDirectory() + "\\WindowIcon.ico");
    ASSERT_GE(ico.size(), 6u);
    const uint16_t images = word(ico, 4);
    ASSERT_GT(images, 0);

    // Mapped as data, the probe gives up its resources without any of its code running.
    HMODULE probe = LoadLibraryExA((executableDirectory() + "\\" + kProbe).c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(probe, nullptr);
    const std::vector<unsigned char> group = resourceBytes(probe, "IDI_ICON1",
                                                           MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_GE(group.size(), 6u);
    // Equal counts let one index walk both directories below.
    ASSERT_EQ(word(group, 4), images);

    /* .ico entries are 16 bytes ending in the image's file offset; group
     * entries are 14 bytes ending in the RT_ICON resource's number. */
    for (uint16_t i = 0; i < images; ++i) {
        // Both directories start with a 6-byte header. For i = 1 the entries begin at 22 in the
        // file and at 20 in the group.
        const std::size_t fileEntry = 6 + 16u * i;
        const std::size_t groupEntry = 6 + 14u * i;
        ASSERT_LE(groupEntry + 14, group.size());
        const uint32_t size = dword(ico, fileEntry + 8);
        const uint32_t offset = dword(ico, fileEntry + 12);
        // This has to hold before the range below is formed, as iterators past the end of ico
        // would be undefined.
        ASSERT_LE(std::size_t(offset) + size, ico.size());
        const std::vector<unsigned char> image = resourceBytes(probe, MAKEINTRESOURCEA(word(group, groupEntry + 12)),
                                                               MAKEINTRESOURCEA(3) /* RT_ICON */);
        // An image missing from the probe comes back empty and so differs from the file's bytes.
        EXPECT_EQ(image, std::vector<unsigned char>(ico.begin() + offset, ico.begin() + offset + size))
            << "image " << i;
    }
    FreeLibrary(probe);
}
