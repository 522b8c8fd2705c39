/* SPDX-License-Identifier: MIT */
/*
 * A display library that does nothing but tell where it was found: its
 * marker (1 library directory, 2 executable directory, 3 planted) comes
 * back from drellik_test_marker, as the width of every display and as
 * every byte of its monitors' EDIDs. It exports all entry points so that
 * the manager accepts it.
 */
#include <stdint.h>
#include <string.h>

#ifndef DRELLIK_MARKER
#error "DRELLIK_MARKER must say which copy this is"
#endif

#define EXPORT __attribute__((visibility("default")))

EXPORT int drellik_test_marker(void)
{
    return DRELLIK_MARKER;
}

EXPORT int32_t Vrel_Posix_DisplaySettings_Get(const char *deviceName, int32_t *width, int32_t *height,
                                              int32_t *bitsPerPixel, int32_t *refreshRate)
{
    (void)deviceName;
    *width = 100 * DRELLIK_MARKER;
    *height = 10 * DRELLIK_MARKER;
    *bitsPerPixel = 32;
    *refreshRate = 60;
    return 0;
}

/* A 128-byte EDID on DISPLAY1; on the other names the sizes a library
 * that lies may give: none, below none, more than any EDID. */
EXPORT int32_t Vrel_Posix_Monitor_Edid_Get(const char *deviceName, uint8_t *buffer, int32_t bufferSize, int32_t *size)
{
    if (strcmp(deviceName, "\\\\.\\DISPLAY1") == 0)
        *size = 128;
    else if (strcmp(deviceName, "NONE") == 0)
        *size = 0;
    else if (strcmp(deviceName, "BELOW-NONE") == 0)
        *size = -128;
    else if (strcmp(deviceName, "TOO-LARGE") == 0)
        *size = 32768 + 128;
    else
        return -14;
    if (*size > 0 && *size <= bufferSize)
        memset(buffer, DRELLIK_MARKER, (size_t)*size);
    return 0;
}

EXPORT int32_t Vrel_Main_Control_Create(void *(*allocator)(int32_t), int32_t connectedAdaptersOnly)
{
    (void)allocator;
    (void)connectedAdaptersOnly;
    return 0;
}

#define DRELLIK_STUB(name)                                                                                             \
    EXPORT int32_t name(void)                                                                                          \
    {                                                                                                                  \
        return -1;                                                                                                     \
    }

/* Never called by these tests; they only have to be there. */
DRELLIK_STUB(Vrel_Main_Control_Destroy)
DRELLIK_STUB(Vrel_Adapter_NumberOfAdapters_Get)
DRELLIK_STUB(Vrel_Adapter_Active_Get)
DRELLIK_STUB(Vrel_Adapter_AdapterInfo_Get)
DRELLIK_STUB(Vrel_Display_DisplayInfo_Get)
DRELLIK_STUB(Vrel_Display_Position_Get)
DRELLIK_STUB(Vrel_Display_ModeTimingOverride_Get)
DRELLIK_STUB(Vrel_Display_ModeTimingOverride_Set)
DRELLIK_STUB(Vrel_Display_ModeTimingOverrideList_Get)
DRELLIK_STUB(Vrel_Display_Modes_Get)
DRELLIK_STUB(Vrel_Display_Modes_Set)
