/* SPDX-License-Identifier: MIT */
/*
 * Files the programs write for the user, written so that they cannot be
 * lost: the new text goes to a temporary file beside the target, reaches
 * the disk, and only then replaces the target in one step. A write that
 * fails or is interrupted leaves the earlier file as it was.
 *
 * Part of the platform layer, but no stand-in is needed for tests: it
 * touches the file system only.
 */
#ifndef DRELLIK_FILEPLATFORM_H
#define DRELLIK_FILEPLATFORM_H

#include <string>

namespace FilePlatform {

/* Writes contents to path as described; false with the system's reason
 * ("No space left on device") in error. */
bool writeFileReplacing(const std::string &path, const std::string &contents, std::string &error);

} // namespace FilePlatform

#endif
