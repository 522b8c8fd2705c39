/* SPDX-License-Identifier: MIT */
/*
 * Files the programs write for the user and read from the user.
 *
 * A file is written so that it cannot be lost: the new text goes to a
 * temporary file beside the target, reaches the disk, and only then
 * replaces the target in one step. A write that fails or is interrupted
 * leaves the earlier file as it was. The temporary file is made anew
 * under a name nobody can foresee, and the new file keeps the owner,
 * group and permissions (on Windows the security descriptor) of the one
 * it replaces, where the system lets this process give them. A link is
 * followed as the system would follow it for this process, and its
 * target replaced so; what is not a file (a device, a pipe) is written in
 * place, as it cannot be replaced without being destroyed.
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
#include <cstdint>
#include <string>

namespace FilePlatform {

/* Writes contents to path as described; false with the system's reason
 * ("No space left on device") in error. */
bool writeFileReplacing(const std::string &path, const std::string &contents, std::string &error);

/* The replacement of a file as described above, step by step, for the
 * callers that must know the new file before it takes the target's name:
 * writeFileReplacing gives it the permissions of the file it replaces, the
 * simulator notes its identity so as to know it again. They reach it
 * through handle(). A replacement dropped before its commit, or whose
 * commit fails, removes its temporary file. */
class Replacement {
public:
    /* A file descriptor on POSIX, a HANDLE on Windows; -1 is none on both
     * (INVALID_HANDLE_VALUE). */
    using Handle = intptr_t;

    explicit Replacement(const std::string &target);
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    /* Creates the temporary file, on POSIX private to the user. False
     * with the system's reason in error. */
    bool create(std::string &error);

    /* Writes all of text and returns once it is on the disk. */
    bool write(const std::string &text, std::string &error);

    /* The temporary file, open for writing, from create to commit. */
    Handle handle() const { return file; }

    /* Closes the temporary file and gives it the target's name; the name
     * is on the disk when this returns. */
    bool commit(std::string &error);

private:
    bool closeFile();

    std::string target;
    std::string temporary;
    Handle file = -1;
    bool committed = false;
};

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
