// SPDX-License-Identifier: MIT
#include "FilePlatform.h"

#include "BoundedRead.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace FilePlatform {

namespace {

/* The links a path may pass through before it counts as a loop, as the
 * system counts them. */
constexpr int kMaxLinkHops = 40;

/* 0, or the reason the write stopped. */
int writeAll(int fd, const std::string &contents)
{
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t wrote = ::write(fd, contents.data() + done, contents.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno;
        // A write that takes nothing would be tried for ever.
        if (wrote == 0)
            return EIO;
        done += std::size_t(wrote);
    }
    return 0;
}

std::string directoryOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/* Whether the system follows the link at path, whose lstat is given, for
 * this process. In a folder anyone may write to and only owners may
 * delete from (/tmp), the kernel follows a link only for its owner or
 * where the folder's owner owns it too (protected_symlinks), so that a
 * link another user planted there cannot turn this process's write onto a
 * file of that user's choosing. Held whatever the switch is set to: a
 * write that replaces a file is no place to be laxer than the default. */
bool systemFollows(const std::string &path, const struct stat &link, std::string &error)
{
    struct stat folder {};
    if (::stat(directoryOf(path).c_str(), &folder) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (!shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid)
        return true;
    error = path
        + " is another user's link in a folder anyone may write to, which the system follows only for "
          "the link's owner or the folder's";
    return false;
}

/* The name a write through path reaches: the end of its chain of links,
 * which need not exist yet. False with the reason when the chain loops,
 * a link cannot be read, or the system would not follow one. */
bool followLinks(const std::string &path, std::string &target, std::string &error)
{
    std::string at = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = at;
            return true;
        }
        if (!systemFollows(at, info, error))
            return false;
        std::vector<char> link(std::size_t(std::max<off_t>(info.st_size, PATH_MAX)) + 1);
        const ssize_t length = ::readlink(at.c_str(), link.data(), link.size());
        if (length < 0) {
            error = std::strerror(errno);
            return false;
        }
        const std::string next(link.data(), std::size_t(length));
        at = next.front() == '/' ? next : directoryOf(at) + "/" + next;
    }
    error = std::strerror(ELOOP);
    return false;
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
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

/* The owner and group of the file replaced, where this process may give
 * them (root may; a user may give a group of its own): otherwise the new
 * file is this user's, as one it creates would be. False where not even
 * the group could be given. */
bool keepOwner(int fd, const struct stat &existing)
{
    return ::fchown(fd, existing.st_uid, existing.st_gid) == 0 || ::fchown(fd, uid_t(-1), existing.st_gid) == 0;
}

/* The new file has the owner, group and permissions of the one it
 * replaces, as if written in place. The owner first: a change of owner
 * clears the set-ID bits that the permissions then give back. */
bool replaceFile(const std::string &path, const std::string &contents, std::string &error)
{
    Replacement replacement(path);
    if (!replacement.create(error))
        return false;
    struct stat existing {};
    const bool replaces = ::stat(path.c_str(), &existing) == 0;
    if (replaces)
        keepOwner(int(replacement.handle()), existing);
    const mode_t mode = replaces ? (existing.st_mode & 07777) : newFileMode();
    if (::fchmod(int(replacement.handle()), mode) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return replacement.write(contents, error) && replacement.commit(error);
}

/* A device or a pipe: the text goes to whatever is behind it, which keeps
 * no earlier text to protect and may have no disk to sync. */
bool writeInPlace(const std::string &path, const std::string &contents, std::string &error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    int failure = writeAll(fd, contents);
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        error = std::strerror(failure);
        return false;
    }
    return true;
}

ReadResult readDescriptor(int fd, std::size_t limit)
{
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) > limit)
        return tooLarge();
    return readBounded(limit, [fd](char *buffer, std::size_t size, std::string &error) -> int64_t {
        for (;;) {
            const ssize_t got = ::read(fd, buffer, size);
            if (got >= 0)
                return got;
            if (errno != EINTR) {
                error = std::strerror(errno);
                return -1;
            }
        }
    });
}

} // namespace

Replacement::Replacement(const std::string &target) : target(target) {}

Replacement::~Replacement()
{
    closeFile();
    if (!temporary.empty() && !committed)
        ::unlink(temporary.c_str());
}

bool Replacement::create(std::string &error)
{
    std::string name = target + ".XXXXXX";
    const int fd = ::mkostemp(&name[0], O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    temporary = name;
    file = fd;
    return true;
}

bool Replacement::write(const std::string &text, std::string &error)
{
    int failure = writeAll(int(file), text);
    if (failure == 0 && ::fsync(int(file)) != 0)
        failure = errno;
    if (failure != 0)
        error = std::strerror(failure);
    return failure == 0;
}

bool Replacement::commit(std::string &error)
{
    if (!closeFile() || ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    committed = true;
    syncDirectory(target);
    return true;
}

bool Replacement::closeFile()
{
    if (file < 0)
        return true;
    const int fd = int(file);
    file = -1;
    return ::close(fd) == 0;
}

bool writeFileReplacing(const std::string &path, const std::string &contents, std::string &error)
{
    std::string target;
    if (!followLinks(path, target, error))
        return false;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return writeInPlace(target, contents, error);
    return replaceFile(target, contents, error);
}

ReadResult readFile(const std::string &path, std::size_t limit)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        ReadResult failed;
        failed.error = std::strerror(errno);
        return failed;
    }
    ReadResult result = readDescriptor(fd, limit);
    ::close(fd);
    return result;
}

ReadResult readStandardInput(std::size_t limit)
{
    return readDescriptor(STDIN_FILENO, limit);
}

} // namespace FilePlatform
