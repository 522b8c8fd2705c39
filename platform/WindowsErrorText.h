/* SPDX-License-Identifier: MIT */
/*
 * The system's own words for a Windows error code, for messages that say
 * why a file could not be written or locked. Windows only; part of the
 * platform layer.
 */
#ifndef DRELLIK_WINDOWSERRORTEXT_H
#define DRELLIK_WINDOWSERRORTEXT_H

#include <windows.h>

#include <string>

inline std::string windowsErrorText(DWORD code)
{
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

#endif
