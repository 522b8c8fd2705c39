/* SPDX-License-Identifier: MIT */
/*
 * The state file and its lock: where the file lives, reading it, and
 * replacing it atomically, so that a crash at any moment leaves either
 * the old or the new file. SimStateFilesPosix.cpp and
 * SimStateFilesWindows.cpp give the same guarantees on each system.
 */
#ifndef VRELSIM_SIMSTATEFILES_H
#define VRELSIM_SIMSTATEFILES_H

#include <cstdint>
#include <string>

/* The state file: TARNIX_VREL_SIM_STATE, else tarnix-vrelsim/state.json
 * under $XDG_STATE_HOME, else under ~/.local/state (on Windows under the
 * local application data). Empty when there is no home to put it in. */
std::string defaultStatePath();

/* What tells one version of the state file from the next without reading
 * it: every write replaces the file by another, and an editor that writes
 * in place changes its size or its modification time. */
struct StateFileIdentity {
    bool exists = false;
    uint64_t device = 0;
    uint64_t file = 0;
    uint64_t size = 0;
    /* Nanoseconds on POSIX, 100 ns ticks on Windows. */
    int64_t modified = 0;

    bool operator==(const StateFileIdentity &other) const
    {
        return exists == other.exists && device == other.device && file == other.file && size == other.size
            && modified == other.modified;
    }
};

/* The version of the state file that a session's driver holds. On POSIX
 * it keeps that file open: as long as the identity names an inode, no
 * later file can be given the same inode number and, written within the
 * same clock tick at the same size, pass for it. */
class StateFileVersion {
public:
    StateFileVersion() = default;
    ~StateFileVersion() { forget(); }
    StateFileVersion(const StateFileVersion &) = delete;
    StateFileVersion &operator=(const StateFileVersion &) = delete;

    bool is(const StateFileIdentity &identity) const { return known && identity == current; }
    /* Takes over handle, which keeps the file open (-1 for none). */
    void remember(const StateFileIdentity &identity, int handle);
    void forget();

private:
    bool known = false;
    StateFileIdentity current;
    int pinned = -1;
};

enum class StateFileStatus {
    Read,
    /* Still the version the caller holds: nothing was read. */
    Unchanged,
    Missing,
    Unreadable,
};

/* Reads the file unless it is still the version given, and leaves
 * version naming what it found (the file's absence included); an
 * unreadable file leaves it naming nothing. Call under SimStateLock. */
StateFileStatus readStateFile(const std::string &path, StateFileVersion &version, std::string &text,
                              std::string &error);

/* The file replaced in one step as the platform replaces a file
 * (FilePlatform::Replacement), in a directory created when it is missing.
 * Leaves version naming the file written, or nothing when the write
 * failed. */
bool writeStateFileAtomically(const std::string &path, const std::string &text, StateFileVersion &version,
                              std::string &error);

/* Creates the directory the state file goes in, private to the user. */
bool ensureStateDirectory(const std::string &path);

/* Moves a bad state file to <path>.corrupt so that it can be looked at
 * and the driver starts again from its defaults. */
bool setStateFileAside(const std::string &path, std::string &asidePath);

/* An exclusive lock on the state, beside the state file, held while one
 * process reads, changes and writes it. Best effort: without a lock file
 * the call goes on unlocked. */
class SimStateLock {
public:
    explicit SimStateLock(const std::string &statePath);
    ~SimStateLock();
    SimStateLock(const SimStateLock &) = delete;
    SimStateLock &operator=(const SimStateLock &) = delete;

private:
    int descriptor = -1;
};

#endif
