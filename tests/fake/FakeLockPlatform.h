/* SPDX-License-Identifier: MIT */
/*
 * The lock file of the platform layer as the fake display library's tests
 * see it: one lock in the test process, free unless the test says another
 * program holds it. Linked with drellik_fake_display.
 */
#ifndef DRELLIK_FAKELOCKPLATFORM_H
#define DRELLIK_FAKELOCKPLATFORM_H

#include <string>

/* Another program holds the lock with this line, until cleared with "". */
void setFakeLockHolder(const std::string &holder);

/* Whether the program under test holds the lock now. */
bool fakeLockHeld();

#endif
