/* SPDX-License-Identifier: MIT */
/* A file planted under the display library's name outside the system
 * directory. Its marker export tells it apart from the real library. */
#include <windows.h>

__declspec(dllexport) int Decoy_Marker(void)
{
    return 1;
}
