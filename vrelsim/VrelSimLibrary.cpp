/* SPDX-License-Identifier: MIT */
/*
 * The C entry points of the simulated display library. Each one checks
 * that the context exists, counts itself for failure injection, brings
 * the driver to the state file under the state lock, runs the driver
 * operation and writes the state back when it changed. Lists go out
 * through the program's allocation callback.
 *
 * Nothing may throw across this boundary: every entry point catches all.
 */
#include "SimSession.h"
#include "VrelInterface.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#ifdef _WIN32
// Each call runs under one process-wide mutex, which guards the session and the program's
// allocator. Create sets both and Destroy clears both; the other entry points hand callDriver a
// lambda that checks the pointers and asks the driver. callDriver supplies the order around it:
// session check, failure injection, state lock, load, operation and, for changes, save. Create
// must therefore succeed before any other call can reach the driver.
#define VRELSIM_EXPORT extern "C" __declspec(dllexport)
#else
// C linkage keeps the names unmangled so that they can be looked up as written, and default
// visibility exports them even in a build that hides symbols.
#define VRELSIM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Held for the whole of a call, not just while the pointers are read, so Destroy cannot remove the
// session under a running operation.
std::mutex contextMutex;
// Set and cleared together with the session. Code that runs inside callDriver has a session and
// may therefore call the allocator without a null check.
VrelAllocator allocator = nullptr;
std::unique_ptr<SimSession> session;

// Chooses at compile time whether callDriver passes a const driver and skips the save, or passes a
// mutable one and saves after success.
enum class Access {
    Reads,
    Changes,
};

/* A read sees the driver as const, so that the state the session keeps
 * between calls is the file's for as long as the file is unchanged; a
 * change takes the driver from the session, which then reads the file
 * again unless the change is saved. */
template <Access access, typename Operation> int32_t callDriver(const char *entryPoint, Operation operation) noexcept
{
    try {
        std::lock_guard<std::mutex> lock(contextMutex);
        if (!session)
            return SimNotCreated;
        // This comes before the operation's argument checks, so a call with a null pointer is
        // counted too, and an injected code wins over SimBadArgument. A result of 0 means that
        // nothing is injected.
        if (const int32_t injected = session->injectedFailure(entryPoint))
            return injected;
        // Held until the return, so that load, operation and save form one step for others that
        // take the same lock. Being declared after the mutex guard, it is released first.
        SimStateLock stateLock(session->statePath());
        std::string error;
        if (!session->load(CorruptState::SetAside, error)) {
            std::fprintf(stderr, "tarnix-vrelsim: %s\n", error.c_str());
            return SimStateUnavailable;
        }
        if constexpr (access == Access::Reads) {
            return operation(std::as_const(*session).driver());
        } else {
            const int32_t result = operation(session->driver());
            // Only a change that returned SimOk is written. If the save fails, the caller gets
            // SimStateUnavailable although the operation itself succeeded.
            if (result == SimOk && !session->save(error)) {
                std::fprintf(stderr, "tarnix-vrelsim: %s\n", error.c_str());
                return SimStateUnavailable;
            }
            return result;
        }
    } catch (const std::bad_alloc &) {
        return SimOutOfMemory;
    } catch (...) {
        return SimFailed;
    }
}

/* Copies a list into a block from the program's allocator. An empty list
 * goes out as no block and a count of 0. */
template <typename Record> int32_t handOut(const std::vector<Record> &records, int32_t *count, Record **list)
{
    // Count and list are left alone here and on failure, so callers must have set them to 0 and
    // null beforehand.
    if (records.empty())
        return SimOk;
    const std::size_t bytes = records.size() * sizeof(Record);
    // The allocator takes its size as int32_t; a larger byte count would not survive the cast
    // below.
    if (bytes > std::size_t(INT32_MAX))
        return SimOutOfMemory;
    // The block belongs to the program from here on, and this library never frees it. Three
    // records of 40 bytes would ask for one block of 120 bytes.
    void *block = allocator(int32_t(bytes));
    if (!block)
        return SimOutOfMemory;
    std::memcpy(block, records.data(), bytes);
    *list = static_cast<Record *>(block);
    *count = int32_t(records.size());
    return SimOk;
}

} // namespace

// Builds and loads a new session completely before touching the shared one, so a failed call
// leaves an earlier session and its allocator in use. A successful second call replaces both.
VRELSIM_EXPORT int32_t Vrel_Main_Control_Create(VrelAllocator callback, int32_t connectedAdaptersOnly)
{
    (void)connectedAdaptersOnly;
    try {
        std::lock_guard<std::mutex> lock(contextMutex);
        if (!callback)
            return SimBadArgument;
        std::string error;
        std::unique_ptr<SimSession> created = SimSession::open(configPathFromEnvironment(), defaultStatePath(), error);
        if (!created) {
            std::fprintf(stderr, "tarnix-vrelsim: %s\n", error.c_str());
            return SimConfigInvalid;
        }
        // The new session does the counting, since the shared one may not exist yet.
        if (const int32_t injected = created->injectedFailure("Vrel_Main_Control_Create"))
            return injected;
        {
            SimStateLock stateLock(created->statePath());
            if (!created->load(CorruptState::SetAside, error)) {
                std::fprintf(stderr, "tarnix-vrelsim: %s\n", error.c_str());
                return SimStateUnavailable;
            }
        }
        allocator = callback;
        session = std::move(created);
        return SimOk;
    } catch (const std::bad_alloc &) {
        return SimOutOfMemory;
    } catch (...) {
        return SimFailed;
    }
}

// An injected failure returns before anything is released, so the session stays usable. After
// success, further calls get SimNotCreated until the next Create.
VRELSIM_EXPORT int32_t Vrel_Main_Control_Destroy(void)
{
    std::lock_guard<std::mutex> lock(contextMutex);
    if (!session)
        return SimNotCreated;
    if (const int32_t injected = session->injectedFailure("Vrel_Main_Control_Destroy"))
        return injected;
    session.reset();
    allocator = nullptr;
    return SimOk;
}

VRELSIM_EXPORT int32_t Vrel_Adapter_NumberOfAdapters_Get(int32_t *count)
{
    // __func__ is evaluated here in the exported function, not inside the lambda, where it would
    // name the lambda's call operator. It yields the entry point's name that failure injection is
    // asked about.
    return callDriver<Access::Reads>(__func__, [&](const SimDriver &driver) -> int32_t {
        if (!count)
            return SimBadArgument;
        *count = driver.adapterCount();
        return SimOk;
    });
}

VRELSIM_EXPORT int32_t Vrel_Adapter_Active_Get(int32_t adapterIndex, int32_t *active)
{
    return callDriver<Access::Reads>(__func__, [&](const SimDriver &driver) -> int32_t {
        if (!active)
            return SimBadArgument;
        return driver.adapterActive(adapterIndex, *active);
    });
}

VRELSIM_EXPORT int32_t Vrel_Adapter_AdapterInfo_Get(AdapterRecord *buffer, int32_t bufferSize)
{
    // Buffer and size go to the driver unchecked here; adapterRecords decides the result for them.
    return callDriver<Access::Reads>(
        __func__, [&](const SimDriver &driver) { return driver.adapterRecords(buffer, bufferSize); });
}

// Gives the caller a newly allocated list. Once the pointers are accepted, count and list are
// cleared, so a driver error leaves 0 and null; when callDriver returns before the operation, they
// keep the caller's values.
VRELSIM_EXPORT int32_t Vrel_Display_DisplayInfo_Get(int32_t adapterIndex, int32_t *count, DisplayRecord **list,
                                                    int32_t forceDetect)
{
    (void)forceDetect;
    return callDriver<Access::Reads>(__func__, [&](const SimDriver &driver) -> int32_t {
        if (!count || !list)
            return SimBadArgument;
        *count = 0;
        *list = nullptr;
        std::vector<DisplayRecord> records;
        if (const int32_t result = driver.displayRecords(adapterIndex, records); result != SimOk)
            return result;
        return handOut(records, count, list);
    });
}

#ifndef VRELSIM_OMIT_POSITION_GET
VRELSIM_EXPORT int32_t Vrel_Display_Position_Get(int32_t adapterIndex, int32_t displayIndex, int32_t *x, int32_t *y)
{
    return callDriver<Access::Reads>(__func__, [&](const SimDriver &driver) -> int32_t {
        if (!x || !y)
            return SimBadArgument;
        return driver.position(adapterIndex, displayIndex, *x, *y);
    });
}
#endif

// The answer is built in a local record and copied out only on SimOk, so the caller's timing is
// unchanged when the lookup fails.
VRELSIM_EXPORT int32_t Vrel_Display_ModeTimingOverride_Get(int32_t adapterIndex, int32_t displayIndex,
                                                           ModeQueryRecord *mode, ModeTimingRecord *timing)
{
    return callDriver<Access::Reads>(__func__, [&](const SimDriver &driver) -> int32_t {
        if (!mode || !timing)
            return SimBadArgument;
        ModeTimingRecord answer;
        const int32_t result = driver.timingFor(adapterIndex, displayIndex, *mode, answer);
        if (result == SimOk)
            *timing = answer;
        return result;
    });
}

VRELSIM_EXPORT int32_t Vrel_Display_ModeTimingOverride_Set(int32_t adapterIndex, int32_t displayIndex,
                                                           ModeTimingRecord *timing, int32_t forceUpdate)
{
    (void)forceUpdate;
    return callDriver<Access::Changes>(__func__, [&](SimDriver &driver) -> int32_t {
        if (!timing)
            return SimBadArgument;
        return driver.setOverride(adapterIndex, displayIndex, *timing);
    });
}

// Fills a buffer the caller owns instead of allocating one. With five overrides and a maxCount of
// 3, the first three are copied and count becomes 3, so count tells how many were written, not how
// many exist.
VRELSIM_EXPORT int32_t Vrel_Display_ModeTimingOverrideList_Get(int32_t adapterIndex, int32_t displayIndex,
                                                               int32_t maxCount, ModeTimingRecord *buffer,
                                                               int32_t *count)
{
    return callDriver<Access::Reads>(__func__, [&](const SimDriver &driver) -> int32_t {
        // A null buffer is accepted when maxCount is 0; the answer is then a count of 0.
        if (!count || maxCount < 0 || (maxCount > 0 && !buffer))
            return SimBadArgument;
        std::vector<ModeTimingRecord> records;
        if (const int32_t result = driver.overrides(adapterIndex, displayIndex, records); result != SimOk)
            return result;
        const std::size_t written = std::min(records.size(), std::size_t(maxCount));
        if (written > 0)
            std::memcpy(buffer, records.data(), written * sizeof(ModeTimingRecord));
        *count = int32_t(written);
        return SimOk;
    });
}

VRELSIM_EXPORT int32_t Vrel_Display_Modes_Get(int32_t adapterIndex, int32_t displayIndex, int32_t *count,
                                              ModeRecord **list)
{
    return callDriver<Access::Reads>(__func__, [&](const SimDriver &driver) -> int32_t {
        if (!count || !list)
            return SimBadArgument;
        *count = 0;
        *list = nullptr;
        std::vector<ModeRecord> records;
        if (const int32_t result = driver.modes(adapterIndex, displayIndex, records); result != SimOk)
            return result;
        return handOut(records, count, list);
    });
}

// Only the first record is applied: a count of 3 has the same effect as a count of 1. The new mode
// reaches the state file through callDriver's save.
VRELSIM_EXPORT int32_t Vrel_Display_Modes_Set(int32_t adapterIndex, int32_t displayIndex, int32_t count,
                                              ModeRecord *list)
{
    return callDriver<Access::Changes>(__func__, [&](SimDriver &driver) -> int32_t {
        if (count < 1 || !list)
            return SimBadArgument;
        return driver.setMode(adapterIndex, displayIndex, list[0]);
    });
}

#ifndef VRELSIM_OMIT_POSIX_ENTRY_POINTS
VRELSIM_EXPORT int32_t Vrel_Posix_DisplaySettings_Get(const char *deviceName, int32_t *width, int32_t *height,
                                                      int32_t *bitsPerPixel, int32_t *refreshRate)
{
    return callDriver<Access::Reads>(__func__, [&](const SimDriver &driver) -> int32_t {
        if (!deviceName || !width || !height || !bitsPerPixel || !refreshRate)
            return SimBadArgument;
        // The outputs are written only after the lookup succeeds. The cast to int32_t drops any
        // fraction of the rate, so 59.94 would go out as 59.
        SimRunningMode mode;
        if (const int32_t result = driver.settings(deviceName, mode); result != SimOk)
            return result;
        *width = mode.width;
        *height = mode.height;
        *bitsPerPixel = mode.bitsPerPixel;
        *refreshRate = int32_t(mode.refreshRate);
        return SimOk;
    });
}

// Reports the EDID's full size even when the buffer is too small, and still returns SimOk. A
// caller can ask with a size of 0 and a null buffer, then call again with enough room.
VRELSIM_EXPORT int32_t Vrel_Posix_Monitor_Edid_Get(const char *deviceName, uint8_t *buffer, int32_t bufferSize,
                                                   int32_t *size)
{
    return callDriver<Access::Reads>(__func__, [&](const SimDriver &driver) -> int32_t {
        if (!deviceName || !size || bufferSize < 0 || (bufferSize > 0 && !buffer))
            return SimBadArgument;
        // Points at bytes held elsewhere, so they are copied out before the locks are released.
        const std::vector<uint8_t> *edid = nullptr;
        if (const int32_t result = driver.monitorEdid(deviceName, edid); result != SimOk)
            return result;
        /* The topology holds at most 256 blocks, well within int32_t. */
        *size = int32_t(edid->size());
        // The copy is all or nothing: for 256 bytes and a buffer of 128, size becomes 256 and the
        // buffer stays untouched. Callers must compare size with their buffer before reading it.
        if (!edid->empty() && edid->size() <= std::size_t(bufferSize))
            std::memcpy(buffer, edid->data(), edid->size());
        return SimOk;
    });
}
#endif

/* The exported functions must have exactly the types the program looks
 * them up as. */
#define VRELSIM_CHECK_TYPE(name)                                                                                       \
    static_assert(std::is_same<decltype(&name), name##_t>::value, #name " has the wrong type");
// A signature that drifts from its typedef stops the build here instead of failing at a call
// through the looked-up pointer. Entry points that can be left out need the same #ifndef around
// their check.
VRELSIM_CHECK_TYPE(Vrel_Main_Control_Create)
VRELSIM_CHECK_TYPE(Vrel_Main_Control_Destroy)
VRELSIM_CHECK_TYPE(Vrel_Adapter_NumberOfAdapters_Get)
VRELSIM_CHECK_TYPE(Vrel_Adapter_Active_Get)
VRELSIM_CHECK_TYPE(Vrel_Adapter_AdapterInfo_Get)
VRELSIM_CHECK_TYPE(Vrel_Display_DisplayInfo_Get)
#ifndef VRELSIM_OMIT_POSITION_GET
VRELSIM_CHECK_TYPE(Vrel_Display_Position_Get)
#endif
VRELSIM_CHECK_TYPE(Vrel_Display_ModeTimingOverride_Get)
VRELSIM_CHECK_TYPE(Vrel_Display_ModeTimingOverride_Set)
VRELSIM_CHECK_TYPE(Vrel_Display_ModeTimingOverrideList_Get)
VRELSIM_CHECK_TYPE(Vrel_Display_Modes_Get)
VRELSIM_CHECK_TYPE(Vrel_Display_Modes_Set)
#ifndef VRELSIM_OMIT_POSIX_ENTRY_POINTS
VRELSIM_CHECK_TYPE(Vrel_Posix_DisplaySettings_Get)
VRELSIM_CHECK_TYPE(Vrel_Posix_Monitor_Edid_Get)
#endif
