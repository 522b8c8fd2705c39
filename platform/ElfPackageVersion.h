/* SPDX-License-Identifier: MIT */
/*
 * The package-metadata ELF note (section ".note.package", owner "FDO",
 * type 0xcafe1a7e, a NUL-terminated JSON object) carries the display
 * library's file version on POSIX, in the member "version" as four
 * dot-separated decimal numbers of 0 to 65535 each.
 *
 * The file is untrusted: it is read, never loaded, and no read goes
 * outside it.
 */
#ifndef DRELLIK_ELFPACKAGEVERSION_H
#define DRELLIK_ELFPACKAGEVERSION_H

#include <cstddef>
#include <cstdint>
#include <string>

struct ElfPackageVersion {
    /* The file is ELF and has a package-metadata note. */
    bool present = false;
    /* Major in bits 63..48, minor 47..32, build 31..16, revision 15..0;
     * 0 when the note or its version is malformed in any way. */
    uint64_t version = 0;
};

ElfPackageVersion readElfPackageVersion(const char *path);

/* "6.14.10.1050" as a 64-bit file version; 0 for anything else. */
uint64_t parseFileVersionText(const std::string &text);

/* The version held by a note descriptor (the JSON text, possibly without
 * its NUL); 0 when the descriptor is malformed. */
uint64_t fileVersionFromNoteDescriptor(const char *descriptor, std::size_t size);

#endif
