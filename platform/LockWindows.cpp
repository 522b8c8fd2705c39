/* SPDX-License-Identifier: MIT */
#include "LockPlatform.h"

#include "WindowsErrorText.h"

#include <windows.h>

namespace LockPlatform {

namespace {

/* The lock covers one byte far past anything written, so that those who
 * find it taken can still read the holder's line at the start. */
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

std::string lockDirectory()
{
    char dir[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("ProgramData", dir, sizeof dir);
    // An unset variable gives length 0, and one too long for dir gives the size it would need, so
    // both take the fixed folder.
    const std::string base = (length > 0 && length < sizeof dir) ? std::string(dir) : std::string("C:\\ProgramData");
    return base + "\\Drellik";
}

HANDLE handleOf(LockFile file)
{
    return reinterpret_cast<HANDLE>(file);
}

} // namespace

std::string lockFilePath()
{
    return lockDirectory() + "\\drellik.lock";
}

LockFile openLockFile(std::string &error)
{
    // The result goes unchecked: the folder may exist already, and if it can't be made, the open
    // below fails and reports why.
    CreateDirectoryA(lockDirectory().c_str(), nullptr);
    const std::string path = lockFilePath();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A handle with read access alone is enough for LockFileEx, so a user who may not write the
    // file can still take the lock; only the holder's line is then left unwritten.
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = path + ": " + windowsErrorText(GetLastError());
        return kNoLockFile;
    }
    return reinterpret_cast<LockFile>(file);
}

bool tryLock(LockFile file)
{
    OVERLAPPED place = {};
    place.OffsetHigh = kLockOffsetHigh;
    // False covers any failure, not just a lock held elsewhere.
    return LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place) != 0;
}

std::string readHolder(LockFile file)
{
    char text[512];
    DWORD got = 0;
    OVERLAPPED place = {};
    // The zeroed OVERLAPPED reads from offset 0 wherever the file pointer stands. An empty file
    // yields no bytes and so an empty holder.
    if (!ReadFile(handleOf(file), text, sizeof text - 1, &got, &place) || got == 0)
        return {};
    std::string holder(text, got);
    const std::size_t end = holder.find_first_of("\r\n");
    return end == std::string::npos ? holder : holder.substr(0, end);
}

void writeHolder(LockFile file, const std::string &holder)
{
    const HANDLE handle = handleOf(file);
    LARGE_INTEGER start = {};
    // Cutting the file to nothing first keeps the tail of a longer old line from following a
    // shorter new one. On a read-only handle SetEndOfFile fails and the old text stays.
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle))
        return;
    const std::string line = holder.empty() ? holder : holder + "\r\n";
    DWORD written = 0;
    if (!line.empty())
        WriteFile(handle, line.data(), DWORD(line.size()), &written, nullptr);
}

void closeLockFile(LockFile file)
{
    if (file == kNoLockFile)
        return;
    // Closing releases the lock too, but at a time of the system's choosing.
    OVERLAPPED place = {};
    // The unlock must name the same byte that tryLock locked. If the lock was never taken, the
    // call fails harmlessly and the handle is still closed.
    place.OffsetHigh = kLockOffsetHigh;
    UnlockFileEx(handleOf(file), 0, 1, 0, &place);
    CloseHandle(handleOf(file));
}

long processId()
{
    return long(GetCurrentProcessId());
}

} // namespace LockPlatform
