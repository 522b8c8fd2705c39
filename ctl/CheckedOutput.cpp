/* SPDX-License-Identifier: MIT */
#include "CheckedOutput.h"

#include "ExitCodes.h"

#include <cerrno>
#include <cstring>

// Passes each character and block straight on to the C stream and keeps the first error number a
// write or flush there gives. finish flushes once more and puts that number into words, and
// exitStatusWithOutput lets a failure replace only a success status.
CheckedOutput::int_type CheckedOutput::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    return xsputn(&character, 1) == 1 ? c : traits_type::eof();
}

std::streamsize CheckedOutput::xsputn(const char *text, std::streamsize count)
{
    const std::size_t wrote = std::fwrite(text, 1, std::size_t(count), file);
    if (wrote != std::size_t(count))
        keep(errno);
    return std::streamsize(wrote);
}

int CheckedOutput::sync()
{
    if (std::fflush(file) == 0)
        return 0;
    keep(errno);
    return -1;
}

void CheckedOutput::keep(int error)
{
    // Later errors are dropped, so the first reason stands; an error number of 0 becomes EIO,
    // since 0 here means no failure.
    if (failure == 0)
        failure = error != 0 ? error : EIO;
}

bool CheckedOutput::finish(std::string &reason)
{
    sync();
    if (failure == 0 && std::ferror(file))
        failure = EIO;
    if (failure != 0)
        reason = std::strerror(failure);
    return failure == 0;
}

int exitStatusWithOutput(CheckedOutput &output, int status, std::ostream &err)
{
    std::string reason;
    if (output.finish(reason))
        return status;
    err << "standard output: cannot be written: " << reason << "\n";
    return status == ExitSuccess ? ExitBadFile : status;
}
