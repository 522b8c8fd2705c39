/* SPDX-License-Identifier: MIT */
/*
 * One writer at a time: every command that reads the driver's overrides,
 * decides and writes them back, and apply until its question is answered,
 * holds this lock, so that the room rule and a switch back are never
 * undone by another drellikctl or Drellik in between. Released when the
 * object goes, or by the system when the process ends.
 */
#ifndef DRELLIK_DISPLAYLOCK_H
#define DRELLIK_DISPLAYLOCK_H

#include "LockPlatform.h"

#include <string>

/* How long a writer waits for the lock unless told otherwise, in seconds. */
constexpr int kDefaultLockWaitSeconds = 5;

class DisplayLock {
public:
    enum class Result {
        Taken,
        Busy,   /* held by another process all the time allowed; see holder() */
        Failed, /* the lock file could not be opened; see error() */
    };

    DisplayLock() = default;
    ~DisplayLock();
    DisplayLock(const DisplayLock &) = delete;
    DisplayLock &operator=(const DisplayLock &) = delete;

    /* Waits up to waitSeconds (0: not at all) for the lock; description
     * says who takes it ("drellikctl add 1600x900@60"). */
    Result take(const std::string &description, int waitSeconds);
    void release();
    bool held() const { return file != LockPlatform::kNoLockFile; }

    /* After Busy: the holder's line, or a general text when it left none. */
    const std::string &holder() const { return holderText; }
    /* After Failed: the system's reason. */
    const std::string &error() const { return errorText; }

private:
    LockPlatform::LockFile file = LockPlatform::kNoLockFile;
    std::string holderText;
    std::string errorText;
};

/* What a writer tells when it could not have the lock: who holds it, or
 * why it cannot be taken, and that nothing was written. waitLonger ends
 * the advice where the front end offers a longer wait ("or wait longer
 * with --wait SECONDS"). */
std::string lockRefusalText(const DisplayLock &lock, DisplayLock::Result result,
                            const std::string &waitLonger = std::string());

#endif
