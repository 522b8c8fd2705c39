/* SPDX-License-Identifier: MIT */
#include "FilePlatform.h"

#include "BoundedRead.h"

#include "WindowsErrorText.h"

#include <windows.h>

#include <aclapi.h>
#include <bcrypt.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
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

HANDLE nativeHandle(Replacement::Handle file)
{
    return reinterpret_cast<HANDLE>(file);
}

/* The failures of a volume that keeps no security descriptors (FAT). */
bool keepsNoSecurity(DWORD failure)
{
    return failure == ERROR_NOT_SUPPORTED || failure == ERROR_INVALID_FUNCTION;
}

/* Gives the new file the security descriptor of the one it replaces: its
 * access list, protected from the folder's or inheriting from it as the
 * old one did, and its owner and group where this user may give them (an
 * administrator may). A new file keeps what the folder gives it. */
bool keepSecurity(const std::string &target, HANDLE file, std::string &error)
{
    PSID owner = nullptr;
    PSID group = nullptr;
    PACL access = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION
        | DACL_SECURITY_INFORMATION;
    const DWORD read = GetNamedSecurityInfoA(target.c_str(), SE_FILE_OBJECT, parts, &owner, &group, &access, nullptr,
                                             &descriptor);
    if (read == ERROR_FILE_NOT_FOUND || read == ERROR_PATH_NOT_FOUND || keepsNoSecurity(read))
        return true;
    if (read != ERROR_SUCCESS) {
        error = windowsErrorText(read);
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION inheritance = (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                           : UNPROTECTED_DACL_SECURITY_INFORMATION;
    const DWORD set = SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | inheritance, nullptr, nullptr,
                                      access, nullptr);
    if (set == ERROR_SUCCESS)
        SetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, owner, group,
                        nullptr, nullptr);
    LocalFree(descriptor);
    if (set != ERROR_SUCCESS && !keepsNoSecurity(set)) {
        error = windowsErrorText(set);
        return false;
    }
    return true;
}

bool replaceFile(const std::string &path, const std::string &contents, std::string &error)
{
    Replacement replacement(path);
    return replacement.create(error) && keepSecurity(path, nativeHandle(replacement.handle()), error)
        && replacement.write(contents, error) && replacement.commit(error);
}

/* A name no other process can foresee: 64 bits of the system's random
 * source. */
bool unforeseeableName(const std::string &target, std::string &name, std::string &error)
{
    uint64_t value = 0;
    const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value,
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) {
        error = windowsErrorText(ERROR_GEN_FAILURE);
        return false;
    }
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", static_cast<unsigned long long>(value));
    name = target + suffix;
    return true;
}

/* Tries before giving up when each name is taken: a chance of 2^-64 each
 * unless someone can read the system's random numbers. */
constexpr int kNameTries = 8;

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

// A new file only: whatever is there under the name already is someone
// else's, and never opened. The creator may set the new file's security.
bool Replacement::create(std::string &error)
{
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::string name;
        if (!unforeseeableName(target, name, error))
            return false;
        const HANDLE created = CreateFileA(name.c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_DAC | WRITE_OWNER, 0,
                                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            temporary = name;
            file = reinterpret_cast<Handle>(created);
            return true;
        }
        const DWORD failure = GetLastError();
        if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS) {
            error = windowsErrorText(failure);
            return false;
        }
    }
    error = windowsErrorText(ERROR_FILE_EXISTS);
    return false;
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
