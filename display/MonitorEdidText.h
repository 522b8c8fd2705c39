/* SPDX-License-Identifier: MIT */
/*
 * The texts of a monitor's EDID as people, terminals and JSON read them.
 *
 * A descriptor's text (the monitor's name, its serial) is code page 437:
 * every byte but NUL is a character, and makers write any of them (a
 * Latin-1 name is common). Each byte is read as the character the code
 * page draws for it, control bytes as their glyphs, so that the text is
 * always valid UTF-8 with nothing a terminal would act on, and reads back
 * to the same bytes. The table is the project's own rather than iconv's
 * or the system's code page 437: those map the control bytes to controls,
 * and Windows has no iconv.
 */
#ifndef DRELLIK_MONITOREDIDTEXT_H
#define DRELLIK_MONITOREDIDTEXT_H

#include <cstddef>
#include <string>

namespace MonitorEdid {

/* The most characters a descriptor's text holds. */
constexpr std::size_t kMaxDescriptorText = 13;

/* The text of a descriptor's bytes, given up to their end (NUL). */
std::string descriptorText(const char *bytes);

/* Why a UTF-8 text is none descriptorText gives (too long, a character
 * no descriptor holds); empty when it is one. */
std::string descriptorTextProblem(const std::string &text);

/* The maker's PNP ID as an EDID holds it: three letters of five bits each,
 * "A" to "Z" and, for the codes no letter has, "@" (zero) and "[" to "_".
 * A monitor that gives no maker says "@@@". */
bool isMakerId(const std::string &text);
constexpr const char *kMakerIdRule = "three characters from @ to _ (capital letters, or @@@ for no maker)";

} // namespace MonitorEdid

#endif
