/* SPDX-License-Identifier: MIT */
/* The package-metadata note reader against ELF files made here: well
 * formed ones, ones with a wrong or broken note, and broken files. */
#include "ElfPackageVersion.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds small ELF images in memory, damages some of them, and checks what readElfPackageVersion
// makes of each. A case's JSON goes through packageNote into a note, withPackageNote puts the note
// into a section, and elfFile lays out the whole image. readBytes then writes the image to a
// temporary file, because the reader takes a path. The results keep two outcomes apart: present is
// false when no package note is found, and true with version 0 when the note is there but its
// version cannot be used.
constexpr uint32_t kPackageNoteType = 0xcafe1a7e;
constexpr uint32_t kSectionNote = 7;
constexpr uint32_t kSectionProgbits = 1;
constexpr uint32_t kSectionStrtab = 3;
// Each part takes 16 bits, the first one highest, so 6.14.10.1050 is 0x0006000E000A041A.
constexpr uint64_t kVersion6_14_10_1050 = (6ull << 48) | (14ull << 32) | (10ull << 16) | 1050ull;

// Appends the value low byte first whatever the host's byte order: 0xcafe1a7e as uint32_t becomes
// 7e 1a fe ca. The width written is that of T, so callers name T to fix the field size. Widening
// to 64 bits keeps the shift valid for small types.
template <typename T> void put(Bytes &bytes, T value)
{
    for (std::size_t i = 0; i < sizeof value; ++i)
        bytes.push_back(uint8_t(uint64_t(value) >> (8 * i)));
}

// Overwrites bytes that must already exist; offset plus the size of T may not pass the end, and
// nothing here checks that.
template <typename T> void putAt(Bytes &bytes, std::size_t offset, T value)
{
    for (std::size_t i = 0; i < sizeof value; ++i)
        bytes[offset + i] = uint8_t(uint64_t(value) >> (8 * i));
}

void padTo(Bytes &bytes, std::size_t alignment)
{
    while (bytes.size() % alignment)
        bytes.push_back(0);
}

/* One ELF note: owner with its NUL, type, descriptor as given. */
Bytes note(const std::string &owner, uint32_t type, const std::string &descriptor)
{
    Bytes bytes;
    // Both sizes are the true ones, without padding: "FDO" is stored as 4, its NUL included. The
    // reader has to round them up to 4 itself to find the descriptor and the next note.
    put<uint32_t>(bytes, uint32_t(owner.size() + 1));
    put<uint32_t>(bytes, uint32_t(descriptor.size()));
    put<uint32_t>(bytes, type);
    bytes.insert(bytes.end(), owner.begin(), owner.end());
    bytes.push_back(0);
    padTo(bytes, 4);
    bytes.insert(bytes.end(), descriptor.begin(), descriptor.end());
    padTo(bytes, 4);
    return bytes;
}

/* The package note as the linker writes it: the JSON with its NUL. */
Bytes packageNote(const std::string &json)
{
    return note("FDO", kPackageNoteType, json + std::string(1, '\0'));
}

struct Section {
    std::string name;
    uint32_t type;
    Bytes data;
};

/* A 64-bit little-endian ELF shared object holding just these sections
 * (plus the null section and the section name table). */
Bytes elfFile(const std::vector<Section> &sections)
{
    // The header's 64 bytes are reserved now and filled in last, when the place of the section
    // headers is known. Fields not set below stay 0, so the file has no program headers.
    Bytes file(64, 0);
    const uint8_t ident[] = {0x7f, 'E', 'L', 'F', 2, 1, 1, 0};
    std::memcpy(file.data(), ident, sizeof ident);

    // The leading zero byte makes offset 0 the empty name, which the null section uses. With .text
    // and .note.package the names then start at 1 and 7, and .shstrtab at 21.
    Bytes names(1, 0);
    std::vector<uint64_t> nameOffsets;
    std::vector<uint64_t> dataOffsets;
    for (const Section &section : sections) {
        nameOffsets.push_back(names.size());
        names.insert(names.end(), section.name.begin(), section.name.end());
        names.push_back(0);
        padTo(file, 8);
        dataOffsets.push_back(file.size());
        file.insert(file.end(), section.data.begin(), section.data.end());
    }
    const uint64_t namesName = names.size();
    const std::string shstrtab = ".shstrtab";
    names.insert(names.end(), shstrtab.begin(), shstrtab.end());
    names.push_back(0);
    const uint64_t namesOffset = file.size();
    file.insert(file.end(), names.begin(), names.end());
    padTo(file, 8);

    const uint64_t headersOffset = file.size();
    // Appends one 64-byte section header, its fields in the order ELF fixes. The calls must follow
    // each other with nothing added between them, because the reader finds header i at
    // headersOffset + 64 * i.
    auto sectionHeader = [&file](uint32_t name, uint32_t type, uint64_t offset, uint64_t size, uint64_t align) {
        put<uint32_t>(file, name);
        put<uint32_t>(file, type);
        put<uint64_t>(file, type == kSectionNote ? 2 : 0); /* SHF_ALLOC for notes */
        put<uint64_t>(file, 0);
        put<uint64_t>(file, offset);
        put<uint64_t>(file, size);
        put<uint32_t>(file, 0);
        put<uint32_t>(file, 0);
        put<uint64_t>(file, align);
        put<uint64_t>(file, 0);
    };
    // ELF keeps index 0 for the null section, so sections[i] gets index i + 1 and the name table
    // comes last, at sections.size() + 1.
    sectionHeader(0, 0, 0, 0, 0);
    for (std::size_t i = 0; i < sections.size(); ++i)
        sectionHeader(uint32_t(nameOffsets[i]), sections[i].type, dataOffsets[i], sections[i].data.size(), 4);
    sectionHeader(uint32_t(namesName), kSectionStrtab, namesOffset, names.size(), 1);

    putAt<uint16_t>(file, 16, 3);  /* e_type: shared object */
    putAt<uint16_t>(file, 18, 62); /* e_machine: x86-64 */
    putAt<uint32_t>(file, 20, 1);  /* e_version */
    putAt<uint64_t>(file, 40, headersOffset);
    putAt<uint16_t>(file, 52, 64); /* e_ehsize */
    putAt<uint16_t>(file, 58, 64); /* e_shentsize */
    // The count includes the null section and the name table, and the next field is the name
    // table's index: two sections give 4 and 3.
    putAt<uint16_t>(file, 60, uint16_t(sections.size() + 2));
    putAt<uint16_t>(file, 62, uint16_t(sections.size() + 1));
    return file;
}

Bytes withPackageNote(const Bytes &notes)
{
    // The 16 bytes of .text put the note section at offset 80, a place CorruptNoteTest relies on;
    // change both together.
    return elfFile({{".text", kSectionProgbits, Bytes(16, 0xC3)}, {".note.package", kSectionNote, notes}});
}

Bytes textBytes(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

/* A file of the test's own, removed when done. */
class TemporaryFile {
public:
    explicit TemporaryFile(const Bytes &bytes)
    {
        char pattern[] = "/tmp/drellik-elfnote-XXXXXX";
        const int descriptor = mkstemp(pattern);
        path = pattern;
        if (descriptor >= 0) {
            // An empty file skips the write, as data() may be null then. A short write clears the
            // path, so the reader is not given half a file under a valid name.
            if (!bytes.empty() && write(descriptor, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
                path.clear();
            close(descriptor);
        }
    }
    ~TemporaryFile() { std::remove(path.c_str()); }
    const char *name() const { return path.c_str(); }

private:
    std::string path;
};

ElfPackageVersion readBytes(const Bytes &bytes)
{
    // The file lives until the result has been made, so it is removed only after the reader is
    // done with it.
    const TemporaryFile file(bytes);
    return readElfPackageVersion(file.name());
}

struct NoteCase {
    const char *name;
    Bytes file;
    bool present;
    uint64_t version;
};

class ElfNoteTest : public ::testing::TestWithParam<NoteCase> {};

TEST_P(ElfNoteTest, ReadsTheVersionOrReportsItMissing)
{
    const NoteCase &c = GetParam();
    const ElfPackageVersion result = readBytes(c.file);
    EXPECT_EQ(result.present, c.present);
    EXPECT_EQ(result.version, c.version);
}

NoteCase goodVersion(const char *name, const std::string &json, uint64_t version)
{
    return {name, withPackageNote(packageNote(json)), true, version};
}

NoteCase badVersion(const char *name, const std::string &json)
{
    return {name, withPackageNote(packageNote(json)), true, 0};
}

// The owner cases vary length as well as text: "FD" is a prefix of the right owner, "FDOX" extends
// it. 65536 is the first part too big for 16 bits, and 18446744073709551617 is 2^64 + 1, which
// would pass as 1 if the sum wrapped. In DescriptorWithoutNul two blanks bring the 26 bytes of
// JSON to 28, so no padding zero follows that could be taken for the missing NUL.
INSTANTIATE_TEST_SUITE_P(
    Notes, ElfNoteTest,
    ::testing::Values(
        goodVersion("Good", R"({"type":"deb","name":"tarnix-vrel","version":"6.14.10.1050"})", kVersion6_14_10_1050),
        goodVersion("LargestParts", R"({"version":"65535.65535.65535.65535"})", UINT64_MAX),
        goodVersion("ZeroParts", R"({"version":"0.0.0.0"})", 0),
        goodVersion("LeadingZeros", R"({"version":"06.014.0010.01050"})", kVersion6_14_10_1050),
        NoteCase{"AfterAnotherNote", withPackageNote([] {
                     // This note takes 12 + 4 + 20 = 36 bytes, so the reader must step over it by
                     // its sizes to reach the package note at offset 36.
                     Bytes notes = note("GNU", 3, std::string(20, 'x'));
                     const Bytes package = packageNote(R"({"version":"6.14.10.1050"})");
                     notes.insert(notes.end(), package.begin(), package.end());
                     return notes;
                 }()),
                 true, kVersion6_14_10_1050},
        NoteCase{"TextAfterTheNul",
                 withPackageNote(note("FDO", kPackageNoteType,
                                      std::string(R"({"version":"6.14.10.1050"})") + std::string(1, '\0') + "]]")),
                 true, kVersion6_14_10_1050},
        NoteCase{"NoNoteSection", elfFile({{".text", kSectionProgbits, Bytes(16, 0xC3)}}), false, 0},
        NoteCase{"NoteInAnotherSection",
                 elfFile({{".note.gnu.property", kSectionNote, packageNote(R"({"version":"6.14.10.1050"})")}}), false,
                 0},
        NoteCase{"SectionNotOfNoteType",
                 elfFile({{".note.package", kSectionProgbits, packageNote(R"({"version":"6.14.10.1050"})")}}), false,
                 0},
        NoteCase{"EmptyNoteSection", withPackageNote({}), false, 0},
        NoteCase{"WrongOwner", withPackageNote(note("GNU", kPackageNoteType, R"({"version":"6.14.10.1050"})")), false,
                 0},
        NoteCase{"OwnerPrefix", withPackageNote(note("FD", kPackageNoteType, R"({"version":"6.14.10.1050"})")), false,
                 0},
        NoteCase{"OwnerLonger", withPackageNote(note("FDOX", kPackageNoteType, R"({"version":"6.14.10.1050"})")), false,
                 0},
        NoteCase{"WrongType", withPackageNote(note("FDO", kPackageNoteType + 1, R"({"version":"6.14.10.1050"})")),
                 false, 0},
        badVersion("MalformedJson", R"({"version":"6.14.10.1050")"),
        badVersion("JsonNotAnObject", R"(["6.14.10.1050"])"), badVersion("EmptyDescriptor", ""),
        badVersion("NoVersionMember", R"({"type":"deb"})"), badVersion("VersionNotText", R"({"version":6.14})"),
        badVersion("PartAbove65535", R"({"version":"6.65536.10.1050"})"),
        badVersion("HugePart", R"({"version":"6.14.10.18446744073709551617"})"),
        badVersion("MissingPart", R"({"version":"6.14.10"})"),
        badVersion("ExtraPart", R"({"version":"6.14.10.1050.1"})"),
        badVersion("EmptyPart", R"({"version":"6..10.1050"})"),
        badVersion("TrailingDot", R"({"version":"6.14.10.1050."})"),
        badVersion("SignedPart", R"({"version":"6.+14.10.1050"})"),
        badVersion("NegativePart", R"({"version":"-6.14.10.1050"})"),
        badVersion("Blank", R"({"version":" 6.14.10.1050"})"), badVersion("Suffix", R"({"version":"6.14.10.1050rc1"})"),
        NoteCase{"DescriptorWithoutNul",
                 withPackageNote(note("FDO", kPackageNoteType, R"({"version":"6.14.10.1050"}  )")), true, 0},
        NoteCase{"NotElf", textBytes("#!/bin/sh\necho not a library\n"), false, 0},
        NoteCase{"ElfMagicOnly",
                 textBytes("\x7f"
                           "ELF"),
                 false, 0},
        NoteCase{"EmptyFile", {}, false, 0}),
    [](const ::testing::TestParamInfo<NoteCase> &info) { return std::string(info.param.name); });

TEST(ElfNote, MissingFileHasNoVersion)
{
    const ElfPackageVersion result = readElfPackageVersion("/nonexistent/drellik/libtarnixvrelxx.so");
    EXPECT_FALSE(result.present);
    EXPECT_EQ(result.version, 0u);
}

TEST(ElfNote, DirectoryHasNoVersion)
{
    // A directory can be opened for reading like a file but not read, so this fails at a later
    // step than a missing path.
    EXPECT_FALSE(readElfPackageVersion("/tmp").present);
}

/* Every cut of a good file, however short, reads safely and never yields
 * a wrong version. */
TEST(ElfNote, TruncatedFilesNeverGiveAWrongVersion)
{
    const Bytes good = withPackageNote(packageNote(R"({"version":"6.14.10.1050"})"));
    // Shows that the whole file is readable first; otherwise a reader that refused everything
    // would pass the loop.
    ASSERT_EQ(readBytes(good).version, kVersion6_14_10_1050);
    // The section headers end the file, so even a cut of one byte takes part of the name table's
    // header, and present must be false at every length.
    for (std::size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        const ElfPackageVersion result = readBytes(Bytes(good.begin(), good.begin() + long(length)));
        EXPECT_FALSE(result.present);
        EXPECT_EQ(result.version, 0u);
    }
}

struct CorruptionCase {
    const char *name;
    /* Offset from the start of the note section, or from the file when negative. */
    long offset;
    uint32_t value;
};

class CorruptNoteTest : public ::testing::TestWithParam<CorruptionCase> {};

/* Sizes that point outside the section or the file are refused. */
TEST_P(CorruptNoteTest, ReadsNothingOutsideTheFile)
{
    Bytes file = withPackageNote(packageNote(R"({"version":"6.14.10.1050"})"));
    const std::size_t noteOffset = 64 + 16; /* after the ELF header and .text */
    const CorruptionCase &c = GetParam();
    // Offset 4 lands at 80 + 4, the note's descriptor size; offset -40 lands at byte 40 of the
    // file, the low half of the section headers' offset.
    putAt<uint32_t>(file, c.offset >= 0 ? noteOffset + std::size_t(c.offset) : std::size_t(-c.offset), c.value);
    const ElfPackageVersion result = readBytes(file);
    // Only the version is checked, so these cases do not settle whether a damaged note counts as
    // present.
    EXPECT_EQ(result.version, 0u);
}

// 0xFFFFFFF0 lies so near the 32-bit limit that adding the 12-byte note header and the other size
// would wrap to a small number, while 4096 is merely larger than the whole 416-byte file. Each
// value is written as four bytes, so the one at 62 also clears the first two bytes of .text, which
// does not matter to the note; index 0x7F is far above the 4 sections there are.
INSTANTIATE_TEST_SUITE_P(Sizes, CorruptNoteTest,
                         ::testing::Values(CorruptionCase{"HugeOwnerSize", 0, 0xFFFFFFF0u},
                                           CorruptionCase{"HugeDescriptorSize", 4, 0xFFFFFFF0u},
                                           CorruptionCase{"DescriptorPastSection", 4, 4096},
                                           CorruptionCase{"OwnerPastSection", 0, 4096},
                                           CorruptionCase{"SectionHeadersPastFile", -40, 0x7FFFFFF0u},
                                           CorruptionCase{"NameTableIndexTooLarge", -62, 0x7F}),
                         [](const ::testing::TestParamInfo<CorruptionCase> &info) {
                             return std::string(info.param.name);
                         });

/* The linker's own note, in a shared object the build made. */
TEST(ElfNote, ReadsTheNoteTheLinkerWrote)
{
    // The build must give this library the version 6.14.10.1050, or the comparison below fails.
    const ElfPackageVersion result = readElfPackageVersion(NOTED_LIBRARY);
    EXPECT_TRUE(result.present);
    EXPECT_EQ(result.version, kVersion6_14_10_1050);
}

TEST(ElfNote, SharedObjectWithoutNoteHasNoVersion)
{
    const ElfPackageVersion result = readElfPackageVersion(UNNOTED_LIBRARY);
    EXPECT_FALSE(result.present);
    EXPECT_EQ(result.version, 0u);
}

} // namespace
