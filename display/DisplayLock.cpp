/* SPDX-License-Identifier: MIT */
#include "DisplayLock.h"

#include <chrono>
#include <thread>

namespace {

/* How often a waiting writer looks again: short beside a person's
 * patience, long beside the cost of one look. */
constexpr std::chrono::milliseconds kRetryInterval(50);

} // namespace

DisplayLock::~DisplayLock()
{
    release();
}

DisplayLock::Result DisplayLock::take(const std::string &description, int waitSeconds)
{
    release();
    LockPlatform::LockFile opened = LockPlatform::openLockFile(errorText);
    if (opened == LockPlatform::kNoLockFile)
        return Result::Failed;
    // Neither flock nor LockFileEx waits with a time limit, so look again
    // until the time is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds < 0 ? 0 : waitSeconds);
    while (!LockPlatform::tryLock(opened)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            holderText = LockPlatform::readHolder(opened);
            if (holderText.empty())
                holderText = "another drellikctl or Drellik";
            LockPlatform::closeLockFile(opened);
            return Result::Busy;
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
    LockPlatform::writeHolder(opened, description + " (process " + std::to_string(LockPlatform::processId()) + ")");
    file = opened;
    return Result::Taken;
}

void DisplayLock::release()
{
    if (file == LockPlatform::kNoLockFile)
        return;
    LockPlatform::writeHolder(file, "");
    LockPlatform::closeLockFile(file);
    file = LockPlatform::kNoLockFile;
}

std::string lockRefusalText(const DisplayLock &lock, DisplayLock::Result result, const std::string &waitLonger)
{
    if (result == DisplayLock::Result::Failed)
        return "The displays' lock cannot be taken: " + lock.error() + "\nNothing was written.";
    return "The displays are being changed by " + lock.holder() + ".\nNothing was written. Try again when it has ended"
        + (waitLonger.empty() ? std::string(".") : ", " + waitLonger + ".");
}
