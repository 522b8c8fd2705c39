/* SPDX-License-Identifier: MIT */
/*
 * X11 modelines, read and written. A line is read as the cvt and
 * edid-decode -X tools print it and as X11 configuration files hold it:
 *
 *   [Modeline] ["name"] clock hdisp hsyncstart hsyncend htotal
 *              vdisp vsyncstart vsyncend vtotal [flags]
 *
 * with the clock in MHz and the flags +HSync, -HSync, +VSync, -VSync (in
 * any case) and Interlace; "xrandr --newmode" may take the keyword's
 * place. Where a line has the keyword, the lines without it are skipped,
 * so that the tools' whole output or an X11 configuration file's Monitor
 * section can be pasted; comment and blank lines are skipped always. A
 * text with several modelines is read by the name of one.
 */
#ifndef DRELLIK_TIMING_MODELINE_H
#define DRELLIK_TIMING_MODELINE_H

#include "Timing.h"

#include <cstddef>
#include <string>
#include <vector>

namespace DisplayTiming {

/* The longest mode name read. The driver's record keeps no name; this
 * only bounds what a pasted line may carry. */
constexpr std::size_t kMaxModelineNameLength = 255;

struct ModelineResult {
    bool ok = false;
    Timing timing;
    /* The mode's name, without quotes; empty when the line has none. */
    std::string name;
    /* What the driver's record will not keep exactly: a clock between
     * 10 kHz steps, sync polarities. One sentence each. */
    std::vector<std::string> notes;
    /* Why the line was refused, naming the field. */
    std::string error;
    /* Refused because the text has several modelines and no name, or
     * several of the name, picks one. */
    bool ambiguous = false;
};

/* The text's modeline named name, or its only one when name is empty. */
ModelineResult parseModeline(const std::string &text, const std::string &name = std::string());

/* One line: Modeline "name" clock h... v... [+HSync|-HSync] [+VSync|-VSync]
 * [Interlace]. A polarity that is not known is left out; the clock has
 * the decimals it needs, at least two. */
std::string formatModeline(const Timing &timing, const std::string &name);

} // namespace DisplayTiming

#endif
