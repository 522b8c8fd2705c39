/* SPDX-License-Identifier: MIT */
#include "FilePlatform.h"

#include "WindowsErrorText.h"

#include <windows.h>

namespace FilePlatform {

bool writeFileReplacing(const std::string &path, const std::string &contents, std::string &error)
{
    // The process id keeps two programs writing the same target from sharing a temporary file;
    // CREATE_ALWAYS empties one left over under the same name.
    const std::string temporary = path + ".tmp-" + std::to_string(GetCurrentProcessId());
    const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = windowsErrorText(GetLastError());
        return false;
    }
    DWORD written = 0;
    const bool complete = WriteFile(file, contents.data(), DWORD(contents.size()), &written, nullptr)
        && written == contents.size() && FlushFileBuffers(file);
    // CloseHandle may change the last error, so a failed write's reason is taken first. The handle
    // must be closed before the move: it was opened without sharing, which would block the rename.
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    // Write-through: the move itself is on the disk when it returns.
    if (!complete
        || !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = windowsErrorText(complete ? GetLastError() : writeError);
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace FilePlatform
