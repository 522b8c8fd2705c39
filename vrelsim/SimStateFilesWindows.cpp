/* SPDX-License-Identifier: MIT */
/*
 * The state file and its lock on Windows, with the same guarantees as
 * SimStateFilesPosix.cpp: the whole file replaced in one rename after its
 * data reached the disk, and one process at a time between reading the
 * state and writing it back.
 *
 * The file is TARNIX_VREL_SIM_STATE, else tarnix-vrelsim\state.json under
 * the user's local application data.
 */
#include "SimStateFiles.h"

#include "FilePlatform.h"

#include <windows.h>

#include "WindowsErrorText.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr const char *kStateVariable = "TARNIX_VREL_SIM_STATE";
constexpr const char *kStateSubpath = "\\tarnix-vrelsim\\state.json";

std::string directoryOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool isDirectory(const std::string &path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool makeDirectories(const std::string &directory)
{
    if (directory.empty() || isDirectory(directory))
        return true;
    const std::string parent = directoryOf(directory);
    if (parent != directory && parent != "." && !makeDirectories(parent))
        return false;
    return CreateDirectoryA(directory.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

/* Closes a file handle on every path. */
struct FileHandle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~FileHandle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

/* NTFS numbers a file with its record and that record's use count, so a
 * file index is not given again to a later file as an inode number can
 * be: no file needs to be held open for the identity to stay sound. */
StateFileIdentity identityOf(HANDLE file, bool &found)
{
    BY_HANDLE_FILE_INFORMATION information;
    StateFileIdentity identity;
    found = GetFileInformationByHandle(file, &information) != 0;
    if (!found)
        return identity;
    identity.exists = true;
    identity.device = information.dwVolumeSerialNumber;
    identity.file = (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    identity.size = (uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    identity.modified = int64_t((uint64_t(information.ftLastWriteTime.dwHighDateTime) << 32)
                                | information.ftLastWriteTime.dwLowDateTime);
    return identity;
}

bool readAll(HANDLE file, std::string &text, std::string &error)
{
    text.clear();
    char buffer[8192];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &count, nullptr)) {
            error = windowsErrorText(GetLastError());
            return false;
        }
        if (count == 0)
            return true;
        text.append(buffer, count);
    }
}

} // namespace

std::string defaultStatePath()
{
    if (const char *path = std::getenv(kStateVariable); path && path[0])
        return path;
    if (const char *local = std::getenv("LOCALAPPDATA"); local && local[0])
        return std::string(local) + kStateSubpath;
    return std::string();
}

void StateFileVersion::remember(const StateFileIdentity &identity, int)
{
    known = true;
    current = identity;
}

void StateFileVersion::forget()
{
    known = false;
}

StateFileStatus readStateFile(const std::string &path, StateFileVersion &version, std::string &text, std::string &error)
{
    FileHandle file;
    file.handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            const StateFileIdentity absent;
            if (version.is(absent))
                return StateFileStatus::Unchanged;
            version.remember(absent, -1);
            return StateFileStatus::Missing;
        }
        error = windowsErrorText(code);
        version.forget();
        return StateFileStatus::Unreadable;
    }
    bool found = false;
    const StateFileIdentity identity = identityOf(file.handle, found);
    if (found && version.is(identity))
        return StateFileStatus::Unchanged;
    if (!readAll(file.handle, text, error)) {
        version.forget();
        return StateFileStatus::Unreadable;
    }
    if (found)
        version.remember(identity, -1);
    else
        version.forget();
    return StateFileStatus::Read;
}

/* The identity the file has under its own name, if it is still the file
 * written: the last write time is settled only once the handle is closed. */
void rememberWritten(const std::string &path, const StateFileIdentity &written, StateFileVersion &version)
{
    FileHandle file;
    file.handle = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    bool found = false;
    const StateFileIdentity identity = file.handle == INVALID_HANDLE_VALUE ? StateFileIdentity()
                                                                           : identityOf(file.handle, found);
    if (found && identity.device == written.device && identity.file == written.file)
        version.remember(identity, -1);
}

bool writeStateFileAtomically(const std::string &path, const std::string &text, StateFileVersion &version,
                              std::string &error)
{
    version.forget();
    const std::string directory = directoryOf(path);
    if (!makeDirectories(directory)) {
        error = "cannot create the directory " + directory + ": " + windowsErrorText(GetLastError());
        return false;
    }
    FilePlatform::Replacement replacement(path);
    std::string reason;
    if (!replacement.create(reason)) {
        error = "cannot create a file beside " + path + ": " + reason;
        return false;
    }
    bool identified = false;
    const bool written = replacement.write(text, reason);
    const StateFileIdentity identity = written ? identityOf(reinterpret_cast<HANDLE>(replacement.handle()), identified)
                                               : StateFileIdentity();
    if (!written || !replacement.commit(reason)) {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    if (identified)
        rememberWritten(path, identity, version);
    return true;
}

bool ensureStateDirectory(const std::string &path)
{
    return makeDirectories(directoryOf(path));
}

bool setStateFileAside(const std::string &path, std::string &asidePath)
{
    asidePath = path + ".corrupt";
    return MoveFileExA(path.c_str(), asidePath.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

SimStateLock::SimStateLock(const std::string &statePath)
{
    const std::string lockPath = statePath + ".lock";
    if (!ensureStateDirectory(statePath))
        return;
    if (_sopen_s(&descriptor, lockPath.c_str(), _O_RDWR | _O_CREAT | _O_NOINHERIT | _O_BINARY, _SH_DENYNO,
                 _S_IREAD | _S_IWRITE)
        != 0) {
        descriptor = -1;
        return;
    }
    /* Closing the descriptor releases the lock. */
    OVERLAPPED start{};
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || !LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &start)) {
        _close(descriptor);
        descriptor = -1;
    }
}

SimStateLock::~SimStateLock()
{
    if (descriptor >= 0)
        _close(descriptor);
}
