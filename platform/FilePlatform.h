/* SPDX-License-Identifier: MIT */
/*
 * Files the programs write for the user and read from the user.
 *
 * A file is written so that it cannot be lost: the new text goes to a
 * temporary file beside the target, reaches the disk, and only then
 * replaces the target in one step. A write that fails or is interrupted
 * leaves the earlier file as it was. A link is followed, and its target
 * replaced so; what is not a file (a device, a pipe) is written in place,
 * as it cannot be replaced without being destroyed.
 *
 * A file or standard input is read up to a limit the caller sets, and a
 * larger one is refused without being read whole: a stream may never end.
 *
 * In the platform layer, but no stand-in is needed for tests: it
 * touches the file system and the process's own input only.
 */
#ifndef DRELLIK_FILEPLATFORM_H
#define DRELLIK_FILEPLATFORM_H

#include <cstddef>
#include <string>

namespace FilePlatform {

/* Writes contents to path as described; false with the system's reason
 * ("No space left on device") in error. */
bool writeFileReplacing(const std::string &path, const std::string &contents, std::string &error);

enum class ReadOutcome {
    Read,
    TooLarge, /* more than the limit: nothing is returned */
    Failed,   /* error holds the system's reason */
};

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::Failed;
    std::string contents;
    std::string error;
};

/* The whole of a file of at most limit bytes. */
ReadResult readFile(const std::string &path, std::size_t limit);

/* The whole of the process's standard input, up to its end, of at most
 * limit bytes. */
ReadResult readStandardInput(std::size_t limit);

} // namespace FilePlatform

#endif
