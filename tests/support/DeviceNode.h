/* SPDX-License-Identifier: MIT */
/*
 * Device nodes for tests of writers, POSIX only: a null device, and a full
 * one that takes nothing (ENOSPC on every write), as a full disk does.
 *
 * Where the test may make one (as root) it is a node of its own in the
 * test's folder: a faulty writer that replaces its target instead of
 * writing to it then destroys nothing of the system's. Otherwise the full
 * device is the system's /dev/full, which only root could replace.
 */
#ifndef DRELLIK_TESTS_DEVICENODE_H
#define DRELLIK_TESTS_DEVICENODE_H

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

/* A character device of the test's own at path; false when it cannot be
 * made (not root) or used (a file system mounted nodev). */
inline bool makeDeviceNode(const std::string &path, unsigned major, unsigned minor)
{
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0)
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

/* The full device's path: path itself when it can be made there; empty
 * when root cannot make one. */
inline std::string fullDevice(const std::string &path)
{
    if (::geteuid() != 0)
        return "/dev/full";
    return makeDeviceNode(path, 1, 7) ? path : std::string();
}

#endif
