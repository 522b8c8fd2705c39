// SPDX-License-Identifier: MIT
#include "LockPlatform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace LockPlatform {

namespace {

const char kLockFileName[] = "drellik.lock";

bool isDirectory(const char *path)
{
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int openExisting(const std::string &path)
{
    // Never through a link: the lock directory is writable by everyone.
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    return fd;
}

} // namespace

std::string lockFilePath()
{
    for (const char *dir : {"/run/lock", "/var/lock"}) {
        if (isDirectory(dir))
            return std::string(dir) + "/" + kLockFileName;
    }
    return std::string("/tmp/") + kLockFileName;
}

LockFile openLockFile(std::string &error)
{
    const std::string path = lockFilePath();
    // Opening an existing file without O_CREAT first: in a sticky
    // directory the system refuses O_CREAT on another user's file. Every
    // user may write the holder's line of a file made here.
    int fd = openExisting(path);
    if (fd < 0 && errno == ENOENT) {
        const mode_t previous = ::umask(0);
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        ::umask(previous);
        if (fd < 0 && errno == EEXIST)
            fd = openExisting(path);
    }
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return kNoLockFile;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        ::close(fd);
        return kNoLockFile;
    }
    return fd;
}

bool tryLock(LockFile file)
{
    for (;;) {
        if (::flock(int(file), LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

std::string readHolder(LockFile file)
{
    char text[512];
    const ssize_t got = ::pread(int(file), text, sizeof text - 1, 0);
    if (got <= 0)
        return {};
    std::string holder(text, std::size_t(got));
    const std::size_t end = holder.find('\n');
    return end == std::string::npos ? holder : holder.substr(0, end);
}

void writeHolder(LockFile file, const std::string &holder)
{
    if (::ftruncate(int(file), 0) != 0)
        return;
    const std::string line = holder.empty() ? holder : holder + "\n";
    if (!line.empty() && ::pwrite(int(file), line.data(), line.size(), 0) < 0)
        return;
}

void closeLockFile(LockFile file)
{
    if (file != kNoLockFile)
        ::close(int(file)); // also releases the lock
}

long processId()
{
    return long(::getpid());
}

} // namespace LockPlatform
