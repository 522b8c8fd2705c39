/* SPDX-License-Identifier: MIT */
/*
 * A display library that does nothing but tell where it was found: its
 * marker (1 library directory, 2 executable directory, 3 planted) comes
 * back from drellik_test_marker and as the width of every display. It
 * exports all entry points so that the manager accepts it.
 */
#include <stdint.h>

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
