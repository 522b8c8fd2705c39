/* SPDX-License-Identifier: MIT */
/*
 * The state file and its lock on POSIX: the whole file replaced in one
 * rename after its data reached the disk, and one process at a time
 * between reading the state and writing it back (flock).
 */
#include "SimStateFiles.h"

#include "FilePlatform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Finds, reads and replaces one file that several processes share, and keeps track of which
// version of it the caller last saw. readStateFile compares the open file's identity with the
// StateFileVersion and reads the text only when they differ. writeStateFileAtomically renames a
// finished file over the old one and records the new identity, so that the caller need not read
// back its own write. A failure in either leaves the version naming nothing, which forces a full
// read next time. Neither takes the lock: the caller holds one SimStateLock around the read, the
// change and the write.
constexpr const char *kStateVariable = "TARNIX_VREL_SIM_STATE";
constexpr const char *kStateSubpath = "/tarnix-vrelsim/state.json";

// A relative HOME is passed over, since the path would then depend on the current directory, and
// the password entry is tried instead. An entry too large for the buffer makes getpwuid_r fail,
// and the result is empty.
std::string homeDirectory()
{
    if (const char *home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    struct passwd entry;
    struct passwd *found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

// Works on the text alone: "/a/state.json" gives "/a", "/state.json" gives "/" and "state.json"
// gives ".". Both "/" and "." give themselves, which ends the recursion in makeDirectories.
std::string directoryOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/* mkdir -p, private to the user: the state is the user's own. */
bool makeDirectories(const std::string &directory)
{
    struct stat status;
    if (stat(directory.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode);
    const std::string parent = directoryOf(directory);
    if (parent != directory && !makeDirectories(parent))
        return false;
    // EEXIST counts as success because another process may create the directory between the stat
    // above and this call.
    return mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

bool readAll(int descriptor, std::string &text, std::string &error)
{
    text.clear();
    char buffer[8192];
    for (;;) {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        // A signal that arrives before any data makes read fail with EINTR; nothing was consumed,
        // so the read is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (count == 0)
            return true;
        text.append(buffer, std::size_t(count));
    }
}

/* The status of an open file; false with the system's reason. */
bool statusOf(int descriptor, struct stat &status, std::string &reason)
{
    if (fstat(descriptor, &status) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}

/* The modification time to the nanosecond: a second holds many writes. */
StateFileIdentity identityOf(const struct stat &status)
{
    StateFileIdentity identity;
    identity.exists = true;
    identity.device = uint64_t(status.st_dev);
    identity.file = uint64_t(status.st_ino);
    identity.size = uint64_t(status.st_size);
    // 5 s and 7 ns become 5000000007. The seconds are widened first so that the product is
    // computed in 64 bits.
    identity.modified = int64_t(status.st_mtim.tv_sec) * 1000000000 + int64_t(status.st_mtim.tv_nsec);
    return identity;
}

} // namespace

void StateFileVersion::remember(const StateFileIdentity &identity, int handle)
{
    // Closes the handle held until now, which would leak once pinned is overwritten.
    forget();
    known = true;
    current = identity;
    pinned = handle;
}

void StateFileVersion::forget()
{
    if (pinned >= 0)
        close(pinned);
    pinned = -1;
    known = false;
}

std::string defaultStatePath()
{
    if (const char *path = std::getenv(kStateVariable); path && path[0])
        return path;
    if (const char *stateHome = std::getenv("XDG_STATE_HOME"); stateHome && stateHome[0] == '/')
        return std::string(stateHome) + kStateSubpath;
    const std::string home = homeDirectory();
    return home.empty() ? std::string() : home + "/.local/state" + kStateSubpath;
}

StateFileStatus readStateFile(const std::string &path, StateFileVersion &version, std::string &text, std::string &error)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 && errno == ENOENT) {
        // Absence is a version too: the first call that finds no file returns Missing, and the
        // next ones Unchanged until a file appears.
        const StateFileIdentity absent;
        if (version.is(absent))
            return StateFileStatus::Unchanged;
        version.remember(absent, -1);
        return StateFileStatus::Missing;
    }
    struct stat status;
    if (descriptor < 0 || fstat(descriptor, &status) != 0) {
        error = std::strerror(errno);
        if (descriptor >= 0)
            close(descriptor);
        version.forget();
        return StateFileStatus::Unreadable;
    }
    if (version.is(identityOf(status))) {
        close(descriptor);
        return StateFileStatus::Unchanged;
    }
    if (!readAll(descriptor, text, error)) {
        close(descriptor);
        version.forget();
        return StateFileStatus::Unreadable;
    }
    // The identity was taken before the data was read, so a change made in place during the read
    // shows as a difference next time. The descriptor now belongs to version and must not be
    // closed here.
    version.remember(identityOf(status), descriptor);
    return StateFileStatus::Read;
}

bool writeStateFileAtomically(const std::string &path, const std::string &text, StateFileVersion &version,
                              std::string &error)
{
    version.forget();
    const std::string directory = directoryOf(path);
    if (!makeDirectories(directory)) {
        error = "cannot create the directory " + directory + ": " + std::strerror(errno);
        return false;
    }
    /* Private to the user as it is created: the state is the user's own. */
    FilePlatform::Replacement replacement(path);
    std::string reason;
    if (!replacement.create(reason)) {
        error = "cannot create a file beside " + path + ": " + reason;
        return false;
    }
    /* The renamed file keeps its inode, size and modification time, so
     * what it is now is what the next read will find, unless another
     * process replaces it. */
    const int descriptor = int(replacement.handle());
    struct stat status {};
    const bool written = replacement.write(text, reason) && statusOf(descriptor, status, reason);
    // A second descriptor for the same file, which version can keep after replacement is gone. It
    // has to be closed below if the commit fails, as nothing else owns it yet.
    const int pin = written ? fcntl(descriptor, F_DUPFD_CLOEXEC, 0) : -1;
    if (!written || !replacement.commit(reason)) {
        error = "cannot write " + path + ": " + reason;
        if (pin >= 0)
            close(pin);
        return false;
    }
    version.remember(identityOf(status), pin);
    return true;
}

bool ensureStateDirectory(const std::string &path)
{
    return makeDirectories(directoryOf(path));
}

// rename replaces an earlier .corrupt file, so the latest bad one is kept. asidePath is set even
// when the move fails.
bool setStateFileAside(const std::string &path, std::string &asidePath)
{
    asidePath = path + ".corrupt";
    return rename(path.c_str(), asidePath.c_str()) == 0;
}
// The lock is taken on a file of its own because each write puts a new inode at the state path: a
// lock on the state file would stay with the file that was replaced.
SimStateLock::SimStateLock(const std::string &statePath)
{
    const std::string lockPath = statePath + ".lock";
    if (!ensureStateDirectory(statePath))
        return;
    descriptor = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    // flock waits until the other holder lets go. A signal can interrupt the wait, which then
    // starts again; after another error the lock is given up and descriptor is -1.
    while (flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(descriptor);
            descriptor = -1;
            return;
        }
    }
}

SimStateLock::~SimStateLock()
{
    if (descriptor >= 0)
        close(descriptor);
}
