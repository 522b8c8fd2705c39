/* SPDX-License-Identifier: MIT */
/*
 * The version-note reader on arbitrary files, and the descriptor and
 * version-text parsers on arbitrary bytes.
 *
 * The input becomes a file through a memory file, so the reader takes the
 * same path as for a library on disk: it opens a name, and nothing of the
 * product is changed for the fuzzer.
 */
#include "ElfPackageVersion.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void expect(bool promise)
{
    if (!promise)
        __builtin_trap();
}

/* One memory file for the whole campaign, rewritten for every input. */
int inputFile()
{
    static const int descriptor = memfd_create("drellik-fuzz-elfnote", MFD_CLOEXEC);
    expect(descriptor >= 0);
    return descriptor;
}

std::string writeInputFile(const uint8_t *data, size_t size)
{
    const int descriptor = inputFile();
    expect(ftruncate(descriptor, 0) == 0);
    size_t done = 0;
    while (done < size) {
        const ssize_t written = pwrite(descriptor, data + done, size - done, off_t(done));
        expect(written > 0);
        done += size_t(written);
    }
    return "/proc/self/fd/" + std::to_string(descriptor);
}

std::string versionText(uint64_t version)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(version >> 48), unsigned(version >> 32 & 0xffff),
                  unsigned(version >> 16 & 0xffff), unsigned(version & 0xffff));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = writeInputFile(data, size);
    const ElfPackageVersion note = readElfPackageVersion(path.c_str());
    expect(note.present || note.version == 0);

    const char *bytes = reinterpret_cast<const char *>(data);
    fileVersionFromNoteDescriptor(bytes, size);

    /* A version read from text writes back as text that reads the same. */
    const uint64_t version = parseFileVersionText(std::string(bytes, size));
    expect(version == 0 || parseFileVersionText(versionText(version)) == version);
    return 0;
}
