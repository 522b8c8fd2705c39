/* SPDX-License-Identifier: MIT */
#include "ElfPackageVersion.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstring>

namespace {

// Reads a version out of an ELF file's package note. readElfPackageVersion opens the file, finds
// the note section, walks its notes to the matching one and hands that descriptor to
// fileVersionFromNoteDescriptor, which passes the JSON's version string to parseFileVersionText. A
// failure before a matching note is found leaves the result not present; a later one leaves it
// present with version 0. The descriptor points into libelf's data, so it must be used before the
// ElfFile is destroyed.
constexpr const char *kNoteSection = ".note.package";
constexpr const char *kNoteOwner = "FDO";
constexpr GElf_Word kNoteType = 0xcafe1a7e;
constexpr int kVersionParts = 4;
constexpr uint64_t kPartMaximum = 65535;

/* Closes what it was given, on every path out of the reader. */
struct ElfFile {
    int descriptor = -1;
    Elf *elf = nullptr;
    ~ElfFile()
    {
        // The Elf handle goes first, while the descriptor it was begun on is still open.
        if (elf)
            elf_end(elf);
        if (descriptor >= 0)
            close(descriptor);
    }
};

Elf_Scn *findSection(Elf *elf, const char *wanted)
{
    size_t namesIndex = 0;
    if (elf_getshdrstrndx(elf, &namesIndex) != 0)
        return nullptr;
    for (Elf_Scn *section = elf_nextscn(elf, nullptr); section; section = elf_nextscn(elf, section)) {
        GElf_Shdr header;
        if (!gelf_getshdr(section, &header) || header.sh_type != SHT_NOTE)
            continue;
        const char *name = elf_strptr(elf, namesIndex, header.sh_name);
        if (name && std::strcmp(name, wanted) == 0)
            return section;
    }
    return nullptr;
}

/* The package note's descriptor within the section's data, if there is one. */
bool findPackageNote(Elf_Data *data, const char *&descriptor, std::size_t &size)
{
    std::size_t offset = 0;
    GElf_Nhdr note;
    std::size_t nameOffset = 0;
    std::size_t descriptorOffset = 0;
    while (offset < data->d_size) {
        const std::size_t next = gelf_getnote(data, offset, &note, &nameOffset, &descriptorOffset);
        // 0 means no further note could be read; an offset that does not advance would keep the
        // loop running for ever.
        if (next == 0 || next <= offset)
            return false;
        const char *bytes = static_cast<const char *>(data->d_buf);
        // The stored name size counts the NUL, so "FDO" is 4. Comparing sizes first keeps memcmp
        // to those 4 bytes.
        const bool ownerMatches = note.n_namesz == std::strlen(kNoteOwner) + 1
            && std::memcmp(bytes + nameOffset, kNoteOwner, note.n_namesz) == 0;
        if (ownerMatches && note.n_type == kNoteType) {
            descriptor = bytes + descriptorOffset;
            size = note.n_descsz;
            return true;
        }
        offset = next;
    }
    return false;
}

} // namespace

uint64_t parseFileVersionText(const std::string &text)
{
    uint64_t version = 0;
    std::size_t position = 0;
    for (int part = 0; part < kVersionParts; ++part) {
        if (part > 0) {
            if (position >= text.size() || text[position] != '.')
                return 0;
            ++position;
        }
        const std::size_t digitsStart = position;
        uint64_t value = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            value = value * 10 + uint64_t(text[position] - '0');
            // Checked after every digit, so value never passes 655359 and cannot overflow, however
            // long the run of digits.
            if (value > kPartMaximum)
                return 0;
            ++position;
        }
        // An empty part, as in "6..10.1", is malformed.
        if (position == digitsStart)
            return 0;
        version = (version << 16) | value;
    }
    // Text left after the fourth part, such as a fifth, makes the whole string invalid.
    return position == text.size() ? version : 0;
}

uint64_t fileVersionFromNoteDescriptor(const char *descriptor, std::size_t size)
{
    /* The JSON must end at its NUL, inside the descriptor. */
    const void *end = std::memchr(descriptor, '\0', size);
    if (!end)
        return 0;
    const std::size_t length = std::size_t(static_cast<const char *>(end) - descriptor);
    // With exceptions turned off, bad JSON yields a discarded value, which the object check below
    // turns into 0.
    const nlohmann::json metadata = nlohmann::json::parse(descriptor, descriptor + length, nullptr, false);
    if (!metadata.is_object())
        return 0;
    const auto member = metadata.find("version");
    if (member == metadata.end() || !member->is_string())
        return 0;
    return parseFileVersionText(member->get<std::string>());
}

ElfPackageVersion readElfPackageVersion(const char *path)
{
    ElfPackageVersion result;
    // libelf requires this call before elf_begin.
    if (elf_version(EV_CURRENT) == EV_NONE)
        return result;

    ElfFile file;
    file.descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (file.descriptor < 0)
        return result;
    file.elf = elf_begin(file.descriptor, ELF_C_READ, nullptr);
    if (!file.elf || elf_kind(file.elf) != ELF_K_ELF)
        return result;

    Elf_Scn *section = findSection(file.elf, kNoteSection);
    Elf_Data *data = section ? elf_getdata(section, nullptr) : nullptr;
    const char *descriptor = nullptr;
    std::size_t size = 0;
    if (!data || !data->d_buf || !findPackageNote(data, descriptor, size))
        return result;

    result.present = true;
    result.version = fileVersionFromNoteDescriptor(descriptor, size);
    return result;
}
