/* SPDX-License-Identifier: MIT */
#include "FakeLockPlatform.h"

#include "LockPlatform.h"

namespace {

// Stands in for the platform's lock file with three process-wide variables: opening hands out
// fresh numbers, locking records which number has the lock, and a holder set by the test makes
// locking fail.
std::string otherHolder;
LockPlatform::LockFile heldBy = LockPlatform::kNoLockFile;
LockPlatform::LockFile lastOpened = 0;

} // namespace

void setFakeLockHolder(const std::string &holder)
{
    otherHolder = holder;
}

bool fakeLockHeld()
{
    return heldBy != LockPlatform::kNoLockFile;
}

namespace LockPlatform {

std::string lockFilePath()
{
    return "fake.lock";
}

LockFile openLockFile(std::string &)
{
    return ++lastOpened;
}

bool tryLock(LockFile file)
{
    // Locking again with the same number succeeds; a second number is refused.
    if (!otherHolder.empty() || (heldBy != kNoLockFile && heldBy != file))
        return false;
    heldBy = file;
    return true;
}

std::string readHolder(LockFile)
{
    return otherHolder;
}

void writeHolder(LockFile, const std::string &) {}

void closeLockFile(LockFile file)
{
    if (heldBy == file)
        heldBy = kNoLockFile;
}

long processId()
{
    return 1;
}

} // namespace LockPlatform
