/* SPDX-License-Identifier: MIT */
/*
 * What drellikctl reads from the user, a file or standard input, taken
 * whole and bounded: an override file or a modeline is a few kilobytes,
 * and a device or stream handed by mistake (/dev/zero) must be refused
 * rather than read until memory runs out.
 */
#ifndef DRELLIK_CTL_INPUTTEXT_H
#define DRELLIK_CTL_INPUTTEXT_H

#include "FilePlatform.h"

#include <cstddef>
#include <functional>
#include <string>

/* "-" names standard input or output instead of a file. */
constexpr const char *kStandardStreamName = "-";

/* The most drellikctl reads of one input; a larger one is refused. */
constexpr std::size_t kMaxInputBytes = std::size_t(4) << 20;
constexpr const char *kMaxInputText = "4 MiB";

/* Reads standard input, at most limit bytes; tests hand their own. */
using StandardInputReader = std::function<FilePlatform::ReadResult(std::size_t limit)>;

/* What messages call the input: the path, or "standard input" for "-". */
std::string inputName(const std::string &path);

/* The contents of path, or of standard input for "-", at most limit
 * bytes, as the platform read them. */
FilePlatform::ReadResult readInput(const std::string &path, const StandardInputReader &readStandardInput,
                                   std::size_t limit);

/* "panel.bin: cannot be read: " and the system's reason. */
std::string cannotBeReadText(const std::string &path, const std::string &reason);

/* The text of path, or of standard input for "-". False with the message
 * to print when the input is empty, larger than kMaxInputBytes or cannot
 * be read (with the system's reason). */
bool readInputText(const std::string &path, const StandardInputReader &readStandardInput, std::string &text,
                   std::string &message);

#endif
