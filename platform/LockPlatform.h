/* SPDX-License-Identifier: MIT */
/*
 * The machine-wide lock file that keeps two programs from changing the
 * driver's overrides or a display's mode at once. The system releases it
 * when its holder ends, however it ends, so a killed holder never leaves
 * the displays locked. The holder writes a line saying who it is, for
 * those who find the lock taken.
 *
 * In the platform layer: flock on a file in the system's lock
 * directory on POSIX, LockFileEx on a file in ProgramData on Windows.
 */
#ifndef DRELLIK_LOCKPLATFORM_H
#define DRELLIK_LOCKPLATFORM_H

#include <cstdint>
#include <string>

namespace LockPlatform {

/* An open lock file; kNoLockFile when it could not be opened. */
using LockFile = intptr_t;
constexpr LockFile kNoLockFile = -1;

/* Where the lock lives on this system. */
std::string lockFilePath();

/* Opens (creating when needed) the lock file without taking the lock.
 * error gets the system's reason on failure. */
LockFile openLockFile(std::string &error);

/* Takes the lock if it is free, without waiting; true when taken. */
bool tryLock(LockFile file);

/* The holder's line, as written by the holder; empty when unknown. */
std::string readHolder(LockFile file);

/* Leaves this process's line for those who find the lock taken; best
 * effort, since a file made by another user may be read-only to us. */
void writeHolder(LockFile file, const std::string &holder);

/* Releases the lock (if held) and closes the file. */
void closeLockFile(LockFile file);

/* This process's number, for the holder's line. */
long processId();

} // namespace LockPlatform

#endif
