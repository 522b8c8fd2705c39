/* SPDX-License-Identifier: MIT */
#include "FilePlatform.h"

#include "BoundedRead.h"

#include "WindowsErrorText.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

namespace FilePlatform {

namespace {

/* The most one call moves; the rest goes in further calls. */
constexpr std::size_t kMaxChunk = std::size_t(1) << 30;

/* ERROR_SUCCESS, or the reason the write stopped. */
DWORD writeAll(HANDLE file, const std::string &contents)
{
    std::size_t done = 0;
    while (done < contents.size()) {
        DWORD written = 0;
        if (!WriteFile(file, contents.data() + done, DWORD(std::min(contents.size() - done, kMaxChunk)), &written,
                       nullptr))
            return GetLastError();
        // A write that takes nothing would be tried for ever.
        if (written == 0)
            return ERROR_WRITE_FAULT;
        done += written;
    }
    return ERROR_SUCCESS;
}

/* The prefix the system's final names carry only lifts the length limit
 * of the wide functions; the narrow ones take the plain name. */
std::string withoutLongPathPrefix(const std::string &name)
{
    const std::string share = "\\\\?\\UNC\\";
    const std::string local = "\\\\?\\";
    if (name.compare(0, share.size(), share) == 0)
        return "\\\\" + name.substr(share.size());
    if (name.compare(0, local.size(), local) == 0)
        return name.substr(local.size());
    return name;
}

/* The name a write through path reaches: for a reparse point (a symbolic
 * link, a junction) the final name of what it points at, path itself
 * otherwise. False with the reason when the target cannot be opened. */
bool followLinks(const std::string &path, std::string &target, DWORD &failure)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        target = path;
        return true;
    }
    const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        failure = GetLastError();
        return false;
    }
    std::vector<char> name(MAX_PATH + 1);
    DWORD length = GetFinalPathNameByHandleA(file, name.data(), DWORD(name.size()), FILE_NAME_NORMALIZED);
    if (length >= name.size()) {
        name.resize(std::size_t(length) + 1);
        length = GetFinalPathNameByHandleA(file, name.data(), DWORD(name.size()), FILE_NAME_NORMALIZED);
    }
    failure = GetLastError();
    CloseHandle(file);
    if (length == 0 || length >= name.size())
        return false;
    target = withoutLongPathPrefix(std::string(name.data(), length));
    return true;
}

/* A pipe's name: never a file on a disk, whether or not it could be
 * opened. */
bool isPipeName(const std::string &path)
{
    const std::string prefix = "\\\\.\\pipe\\";
    return path.size() > prefix.size()
        && std::equal(prefix.begin(), prefix.end(), path.begin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

/* What path names, opened for writing when it is a device (NUL, CON) or a
 * pipe; INVALID_HANDLE_VALUE, with the reason in failure, for a file on a
 * disk or for what cannot be opened so. */
HANDLE openUnlessFile(const std::string &path, DWORD &failure)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    failure = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

/* A device or a pipe: the text goes to whatever is behind it, which keeps
 * no earlier text to protect. No flush: a pipe's would wait for its
 * reader, and devices refuse one. */
bool writeInPlace(HANDLE file, const std::string &contents, std::string &error)
{
    const DWORD failure = writeAll(file, contents);
    CloseHandle(file);
    if (failure != ERROR_SUCCESS) {
        error = windowsErrorText(failure);
        return false;
    }
    return true;
}

bool replaceFile(const std::string &path, const std::string &contents, std::string &error)
{
    Replacement replacement(path);
    return replacement.create(error) && replacement.write(contents, error) && replacement.commit(error);
}

HANDLE nativeHandle(Replacement::Handle file)
{
    return reinterpret_cast<HANDLE>(file);
}

ReadResult readHandle(HANDLE file, std::size_t limit)
{
    LARGE_INTEGER size{};
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && uint64_t(size.QuadPart) > limit)
        return tooLarge();
    return readBounded(limit, [file](char *buffer, std::size_t size, std::string &error) -> int64_t {
        DWORD got = 0;
        if (ReadFile(file, buffer, DWORD(std::min(size, kMaxChunk)), &got, nullptr))
            return got;
        const DWORD failure = GetLastError();
        // A pipe whose writer has closed it has ended.
        if (failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF)
            return 0;
        error = windowsErrorText(failure);
        return -1;
    });
}

} // namespace

Replacement::Replacement(const std::string &target) : target(target) {}

Replacement::~Replacement()
{
    closeFile();
    if (!temporary.empty() && !committed)
        DeleteFileA(temporary.c_str());
}

bool Replacement::create(std::string &error)
{
    const std::string name = target + ".tmp-" + std::to_string(GetCurrentProcessId());
    const HANDLE created = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                       nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        error = windowsErrorText(GetLastError());
        return false;
    }
    temporary = name;
    file = reinterpret_cast<Handle>(created);
    return true;
}

bool Replacement::write(const std::string &text, std::string &error)
{
    DWORD failure = writeAll(nativeHandle(file), text);
    if (failure == ERROR_SUCCESS && !FlushFileBuffers(nativeHandle(file)))
        failure = GetLastError();
    if (failure != ERROR_SUCCESS)
        error = windowsErrorText(failure);
    return failure == ERROR_SUCCESS;
}

// Write-through: the move itself is on the disk when it returns.
bool Replacement::commit(std::string &error)
{
    if (!closeFile()
        || !MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = windowsErrorText(GetLastError());
        return false;
    }
    committed = true;
    return true;
}

bool Replacement::closeFile()
{
    if (file == -1)
        return true;
    const HANDLE open = nativeHandle(file);
    file = -1;
    return CloseHandle(open) != 0;
}

bool writeFileReplacing(const std::string &path, const std::string &contents, std::string &error)
{
    std::string target;
    DWORD failure = ERROR_SUCCESS;
    if (!followLinks(path, target, failure)) {
        error = windowsErrorText(failure);
        return false;
    }
    const HANDLE device = openUnlessFile(target, failure);
    if (device != INVALID_HANDLE_VALUE)
        return writeInPlace(device, contents, error);
    if (isPipeName(target)) {
        error = windowsErrorText(failure);
        return false;
    }
    return replaceFile(target, contents, error);
}

ReadResult readFile(const std::string &path, std::size_t limit)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ReadResult failed;
        failed.error = windowsErrorText(GetLastError());
        return failed;
    }
    ReadResult result = readHandle(file, limit);
    CloseHandle(file);
    return result;
}

ReadResult readStandardInput(std::size_t limit)
{
    return readHandle(GetStdHandle(STD_INPUT_HANDLE), limit);
}

} // namespace FilePlatform
