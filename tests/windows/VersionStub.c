/* SPDX-License-Identifier: MIT */
/* A DLL with nothing in it but its version resource (or none): what the
 * version tests install in place of the display library. */
#include <windows.h>

__declspec(dllexport) int Drellik_VersionStub(void)
{
    return 1;
}
