// SPDX-License-Identifier: MIT
#include "FilePlatform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace FilePlatform {

namespace {

bool writeAll(int fd, const std::string &contents)
{
    std::size_t done = 0;
    // write may take only part of what is left, so each pass goes on from done. A call interrupted
    // by a signal is retried, and a return of 0 counts as failure so that the loop cannot spin.
    while (done < contents.size()) {
        const ssize_t wrote = ::write(fd, contents.data() + done, contents.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += std::size_t(wrote);
    }
    return true;
}

std::string directoryOf(const std::string &path)
{
    // "a/b" gives "a" and "b" gives "."; "/b" gives "/", since cutting at slash 0 would leave an
    // empty name.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/* The new name must itself survive a power cut. */
void syncDirectory(const std::string &path)
{
    const int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

/* A new file gets the permissions any new file of this user gets, as if
 * written in place; mkstemp's are private. */
mode_t newFileMode()
{
    // umask can only be read by setting it, so it is cleared and put straight back. A mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool writeFileReplacing(const std::string &path, const std::string &contents, std::string &error)
{
    // mkostemp writes the name it picks over the X's, so it needs a writable, terminated buffer.
    // The name stays in the target's directory because rename works only within one file system.
    std::vector<char> temporary(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    temporary.insert(temporary.end(), suffix.begin(), suffix.end());
    temporary.push_back('\0');
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat existing {};
    const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : newFileMode();
    const bool written = writeAll(fd, contents) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // close may change errno, so a failed write's reason is kept first.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.data(), path.c_str()) != 0) {
        error = std::strerror(!written ? writeError : errno);
        ::unlink(temporary.data());
        return false;
    }
    syncDirectory(path);
    return true;
}

} // namespace FilePlatform
